#pragma once
// VLTabView: a row (or column) of tabs above or below a content view. Each tab is a state
// button (VLStateButton) of two looks, unselected (state false, with the tab's release callback)
// and selected (state true), made by VLStyle.newStateButton from the tab's two button styles.
// Releasing an unselected tab plays its sound and asks `contentCallback(index)` for that tab's
// content; when it gives one, that tab alone shows selected and the new content replaces the
// old, which is destroyed. Releasing the selected tab does nothing (unless its `selectedParams`
// give it a release callback). The shop's three tabs are one.
//
// Layout: the tabs follow each other from the button view's origin, each placed by its top-left
// corner, the next one `buttonOffset` further plus the tab's width (horizontal) or height
// (vertical). The button view and the content view stand at their `x`, `y` and at their
// `zIndex` (1-based) among the tab view's children: by default the tabs draw above the content.
//
// Ownership: the tab view owns both views, the tabs and the content shown; the tabs' callbacks
// hold the tab view weakly.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/display/DisplayObject.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLFactoryModule.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLStateButton.hpp"
#include "vllibrary/VLStyle.hpp"

namespace engine {
class App;
}

namespace vl {

class TabView;
using TabViewPtr = std::shared_ptr<TabView>;

// An x, y step.
struct ControlOffset {
    double x = 0, y = 0;
    static void schema(Schema<ControlOffset>& s);
};

struct TabViewTab {
    std::string label{};                    // in both looks
    StyleRef defaultStyle{}, selectedStyle{};  // button styles of the two looks
    SoundInfoPtr sound{};                   // played when the unselected tab is released
    // Further keys of each look's state record (VLStyle.newStateButton), where the tab view
    // sets none.
    Value defaultParams{}, selectedParams{};
    static void schema(Schema<TabViewTab>& s);
};

struct TabButtonViewParams {
    double x = 0, y = 0;
    std::string orientation = "horizontal";  // or "vertical"
    double zIndex = 2;
    std::optional<ImageParams> backgroundImage{};
    static void schema(Schema<TabButtonViewParams>& s);
};
struct TabContentViewParams {
    double x = 0, y = 0;
    double zIndex = 1;
    std::optional<ImageParams> backgroundImage{};
    static void schema(Schema<TabContentViewParams>& s);
};

using TabContentCallback = std::function<void(const TabViewPtr& tabView, const engine::DisplayObjectPtr& content)>;
struct TabViewCallbacks {
    TabContentCallback onInsert{}, onRemove{};
    static void schema(Schema<TabViewCallbacks>& s);
};

struct TabViewOptions {
    std::vector<TabViewTab> buttons{};
    TabButtonViewParams buttonViewParams{};
    TabContentViewParams contentViewParams{};
    ControlOffset buttonOffset{};
    double initialContentIndex = 1;
    // The content of tab `index` (from 1), or nullptr for none.
    std::function<engine::DisplayObjectPtr(double index)> contentCallback{};
    TabViewCallbacks callbacks{};
    bool ignoreReferencePoint = false;  // inserted content keeps its own anchor
    static void schema(Schema<TabViewOptions>& s);
};

class TabView : public engine::Group {
public:
    using Options = TabViewOptions;
    // What a released tab calls (setContentIndex unless an owner replaced it).
    using ContentIndexHandler = std::function<void(TabView& tabView, double index)>;

    // `new`: the views, the tabs (tab `initialContentIndex` selected), then
    // setContentIndex(initialContentIndex).
    static TabViewPtr create(engine::App& app, Options options);
    VL_BOUND(TabView);
    std::string typeName() const override { return "tabView"; }

    // Asks contentCallback for tab `index`'s content; with one, selects that tab and shows it.
    void setContentIndex(double index);
    // Replaces what the tabs call when released; an empty handler restores setContentIndex.
    void setContentIndexHandler(ContentIndexHandler handler) { handler_ = std::move(handler); }
    // The tab's look only; the content stays.
    void selectButton(double index) { deselectAllButtons(index); }
    // Every tab unselected but `selectedIndex`, which shows selected and comes to the front.
    void deselectAllButtons(double selectedIndex);
    // Replaces the content (onRemove for the old one, then onInsert for the new one).
    void insertTabViewContent(const engine::DisplayObjectPtr& content);
    void removeTabViewContent();
    const engine::DisplayObjectPtr& getContent() const { return content_; }

    // ---- fields ----
    const engine::GroupPtr& buttonView() const { return buttonView_; }
    const engine::GroupPtr& contentView() const { return contentView_; }
    const std::vector<StateButtonPtr>& buttons() const { return buttons_; }
    bool ignoreReferencePoint() const { return ignoreReferencePoint_; }

private:
    explicit TabView(engine::App& app) : app_(app) {}
    void tabReleased(double index);
    engine::App& app_;
    engine::GroupPtr buttonView_, contentView_;
    std::vector<StateButtonPtr> buttons_;
    std::function<engine::DisplayObjectPtr(double)> contentCallback_;
    TabViewCallbacks callbacks_;
    bool ignoreReferencePoint_ = false;
    engine::DisplayObjectPtr content_;
    ContentIndexHandler handler_;
    Value handlerValue_{};  // the dynamic handler an owner set
};

// The module "vllibrary.VLTabView": its `new` is TabView::create.
class TabViewModule : public FactoryModule<TabView, modules::VLTabView> {
public:
    using FactoryModule::FactoryModule;
    VL_BOUND(TabViewModule);
};

}  // namespace vl
