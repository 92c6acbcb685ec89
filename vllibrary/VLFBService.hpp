#pragma once
// VLFBService: the player's Facebook data — profile ("userInfo"), received app requests
// ("inboundRequests"), profile pictures ("pictures": user id -> {filename, directory, width,
// height}, `directory` the base directory's name "TemporaryDirectory", ...) and friends
// ("friendsList") — kept in an observable store (VLAsyncData) saved after every write under
// its logical file name, so that screens show the last known data at once and hear each change
// as the notification <prefix> + key with (value, key); the service also posts <prefix> +
// "loggedIn" with (logged in or not, "loggedIn"). `new(config)` of VLFBService makes a service
// (config copied: `filename` "vlfbservice.json", `notificationsPrefix` "kFacebookService",
// other fields go on to the store); the module VLFBServiceSingleton is one made with the
// defaults and started.
//
// It follows the Facebook client VLFB: start() listens to {"VLFB", "requestBegan", "2"} (a
// logout goes out: the store is emptied and saved, "loggedIn" false) and {"VLFB",
// "requestFinished", "1"} (a login ended: unless it was a login for more permissions, a success
// fetches the profile with disconnectOnFailure and a failure logs out; "loggedIn" either way),
// restores the store, and logs in again when VLFB.didLogin() and not VLFBConfig's
// dontReconnectOnStart. stop() stops listening, saves and empties the store.
//
// Fetched values pass the storing rule: written when a text, number or boolean, or a record
// without a true isError that is not empty (friendsList: empty too); anything else leaves the
// key as it was. Fetches: fetchUserInfo (false stored after a failed fetch; with
// disconnectOnFailure also a logout); fetchInboundRequests (optionally without duplicates — a
// request whose decoded data equals an earlier one's of the same sender is deleted at Facebook
// and dropped, "Delete request ERROR" and its dump when that fails; requests without data are
// deleted, the others stored); fetchPicture (once a run per user unless ignoreSessionCache: a
// second call only notifies "pictures" from a 0 ms timer; no stored profile: "me", stored under
// the id ""); fetchUserFriendsList (the event "vl_fb_friends" with vl_number_of_friends).
// broadcastCurrentState drops pictures whose file is gone and notifies every key.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLFB.hpp"

namespace engine {
class App;
}

namespace vl {

class AsyncData;

struct FBServiceUserInfoParams {
    bool disconnectOnFailure = false;
    static void schema(Schema<FBServiceUserInfoParams>& s);
};
struct FBServiceRequestsParams {
    bool filterDuplicatedRequests = false;
    static void schema(Schema<FBServiceRequestsParams>& s);
};
struct FBServicePictureParams {
    std::optional<std::string> userId{};  // default: the stored profile's id
    double width = 40, height = 40;
    bool ignoreSessionCache = false;
    static void schema(Schema<FBServicePictureParams>& s);
};
struct FBServiceFriendsParams {
    Value fields{};  // a set of field names
    static void schema(Schema<FBServiceFriendsParams>& s);
};

class FBService : public Object {
public:
    static constexpr const char* kUserInfo = "userInfo";
    static constexpr const char* kInboundRequests = "inboundRequests";
    static constexpr const char* kPictures = "pictures";
    static constexpr const char* kFriendsList = "friendsList";
    static constexpr const char* kDefaultFile = "vlfbservice.json";
    static constexpr const char* kDefaultPrefix = "kFacebookService";

    static std::shared_ptr<FBService> create(engine::App& app, const Value& config = {});
    FBService(engine::App& app, const Value& config);
    VL_BOUND(FBService);
    std::string typeName() const override { return "VLFBService"; }

    void start();
    void stop();
    void connect();
    void disconnect();
    void broadcastCurrentState();
    void fetchUserInfo(FBServiceUserInfoParams params = {});
    void fetchInboundRequests(FBServiceRequestsParams params = {});
    void fetchPicture(FBServicePictureParams params = {});
    void fetchUserFriendsList(FBServiceFriendsParams params);
    void sendRequest(const Value& request, FacebookCallback callback = {});
    void deleteRequest(const Value& request, FacebookCallback callback = {}, bool doNotDeleteLocal = false);
    void deleteAllInboundRequests();

    // The storing rule: whether `value` may be written under `key`.
    static bool storable(const Value& value, bool allowEmpty);
    AsyncData& store() { return *store_; }
    Value data(const char* key) const;
    bool listening() const { return !listeners_.empty(); }

private:
    void put(const char* key, const Value& value);
    void postLoggedIn(bool loggedIn);
    void loginEnded(const Value& request, const Value& event);
    void loggedOut();
    Value withoutDuplicates(const Value& requests);

    engine::App& app_;
    std::shared_ptr<AsyncData> store_;
    std::set<std::string> picturesThisRun_;
    std::vector<engine::ScopedConnection> listeners_;
};

// The module VLFBService: `new(config)`.
class FBServiceModule : public ModuleObject {
public:
    explicit FBServiceModule(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(FBServiceModule);
};

// The module VLFBServiceSingleton: a service with the default configuration, started.
class FBServiceSingleton : public ModuleObject {
public:
    explicit FBServiceSingleton(engine::App& app);
    const std::shared_ptr<FBService>& service() const { return service_; }

private:
    std::shared_ptr<FBService> service_;
};

}  // namespace vl
