#pragma once
// The device's credential store (app.get<engine::CredentialStore>()): small secrets — the keys
// that encrypt saved credentials — kept apart from the player's saved data. Phones hold them in
// the system's keychain or keystore; the desktop, which has neither here, keeps each one in a
// file of its own, readable by the user alone, in the folder ".credentials" (itself private) of
// the documents directory. A secret's name is a plain file name (letters, digits, "-", "_",
// "."); any other is refused.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class App;

class CredentialStore {
public:
    explicit CredentialStore(App& app);
    virtual ~CredentialStore() = default;
    CredentialStore(const CredentialStore&) = delete;
    CredentialStore& operator=(const CredentialStore&) = delete;

    // The secret saved under `name`; nothing when there is none (or the name is refused).
    virtual std::optional<std::string> secret(std::string_view name);
    // Saves `value` under `name`, replacing what was there; false when it could not be saved.
    virtual bool setSecret(std::string_view name, std::string_view value);
    virtual bool removeSecret(std::string_view name);

    static bool acceptableName(std::string_view name);

private:
    std::string folder_;
};

}  // namespace engine
