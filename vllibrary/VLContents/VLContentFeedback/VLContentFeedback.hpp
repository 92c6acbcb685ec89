#pragma once
// VLContents.VLContentFeedback.VLContentFeedback: the content the rating scheduler pushes when
// it prompts. A dispatcher: `new(stack, params)` returns the content that the target content
// module makes with the same stack and parameters. The remote "VLFeedbackConfig" (read once,
// when the module loads) chooses the target, `targetContent`: "VLContentScreening" (the
// five-star vote; the default) or "VLContentRating" (straight to the rate popup); a remote value
// naming any other module (this dispatcher included) is refused with a warning at load and the
// vote is shown. `disableCustomStylesheet` (default false) drops the parameters' `stylesheet`;
// without it, a rating target gets the custom rate stylesheet of the parameters' `stars`
// (VLContentFeedbackDefaultData's customRateStylesheet), or none, so that it uses its own.
// The target is loaded by name ("<libPath>VLContents.<target>.<target>").
#include <string>

#include "engine/Binding.hpp"
#include "vllibrary/VLContentStack.hpp"

namespace engine {
class App;
}

namespace vl {

struct FeedbackRemoteConfig {
    std::string targetContent = "VLContentScreening";
    bool disableCustomStylesheet = false;
    static void schema(Schema<FeedbackRemoteConfig>& s);
};

class ContentFeedbackModule : public ModuleObject, public ContentFactory {
public:
    static constexpr const char* kScreening = "VLContentScreening";
    static constexpr const char* kRating = "VLContentRating";

    explicit ContentFeedbackModule(engine::App& app);
    VL_BOUND(ContentFeedbackModule);
    engine::DisplayObjectPtr newContent(const std::shared_ptr<ContentStack>& stack, const Args& args) override;

    // The remote choice as it holds for this run (the target always one of the two).
    const FeedbackRemoteConfig& remote() const { return remote_; }
    // The target's full module name.
    std::string targetModule() const;

private:
    FeedbackRemoteConfig remote_;
};

}  // namespace vl
