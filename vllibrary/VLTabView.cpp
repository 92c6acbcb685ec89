/*
 * Builds a tab bar joined to a content area and binds it for dynamic callers. TabView::create
 * turns the options into two nested groups and a two-look button per tab, then loads the initial
 * content through setContentIndex, which a released tab also reaches by default. Control runs from
 * a button's release callback to tabReleased, which picks the owner's handler or setContentIndex;
 * the latter asks contentCallback_ for a display object, updates the button looks and swaps the
 * content. The order of buttons_ ties a 1-based tab index to its button, and content_ tracks what
 * is shown.
 */
#include "vllibrary/VLTabView.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Modules.hpp"

namespace vl {

void ControlOffset::schema(Schema<ControlOffset>& s) { s.field("x", &ControlOffset::x).field("y", &ControlOffset::y); }

void TabViewTab::schema(Schema<TabViewTab>& s) {
    using T = TabViewTab;
    s.field("label", &T::label).field("defaultStyle", &T::defaultStyle).field("selectedStyle", &T::selectedStyle);
    s.field("sound", &T::sound).field("defaultParams", &T::defaultParams).field("selectedParams", &T::selectedParams);
}

void TabButtonViewParams::schema(Schema<TabButtonViewParams>& s) {
    using P = TabButtonViewParams;
    s.field("x", &P::x).field("y", &P::y).field("orientation", &P::orientation).field("zIndex", &P::zIndex);
    s.field("backgroundImage", &P::backgroundImage);
}

void TabContentViewParams::schema(Schema<TabContentViewParams>& s) {
    using P = TabContentViewParams;
    s.field("x", &P::x).field("y", &P::y).field("zIndex", &P::zIndex).field("backgroundImage", &P::backgroundImage);
}

void TabViewCallbacks::schema(Schema<TabViewCallbacks>& s) {
    s.field("onInsert", &TabViewCallbacks::onInsert).field("onRemove", &TabViewCallbacks::onRemove);
}

void TabViewOptions::schema(Schema<TabViewOptions>& s) {
    using O = TabViewOptions;
    s.field("buttons", &O::buttons).field("buttonViewParams", &O::buttonViewParams);
    s.field("contentViewParams", &O::contentViewParams).field("buttonOffset", &O::buttonOffset);
    s.field("initialContentIndex", &O::initialContentIndex).field("contentCallback", &O::contentCallback);
    s.field("callbacks", &O::callbacks).field("ignoreReferencePoint", &O::ignoreReferencePoint);
}

namespace {
// Inserts `child` at the 1-based position `zIndex` among the group's children.
void insertAt(engine::Group& group, double zIndex, const engine::DisplayObjectPtr& child) {
    // Converts to a 0-based slot and clamps it to the current child count, so a large value
    // appends. With one child present, zIndex 2 gives slot 1 (after it), zIndex 5 is clamped to 1
    // as well, and zIndex 0 becomes slot 0.
    const double index = std::clamp(std::floor(zIndex) - 1, 0.0, static_cast<double>(group.numChildren()));
    group.insert(static_cast<std::size_t>(index), child);
}

// A view: a group at (x, y) with its background's top-left corner at its origin.
engine::GroupPtr makeView(engine::App& app, double x, double y, const std::optional<ImageParams>& background) {
    auto view = engine::Group::create();
    view->setPosition(x, y);
    if (background) {
        // A null image leaves the view without a background; the view itself is still returned.
        if (auto image = VLStyle::newImage(app, *background)) {
            image->setAnchor(0, 0);
            image->setPosition(0, 0);
            view->insert(image);
        }
    }
    return view;
}

// A look's state record: the extra keys converted, under the tab view's own.
ButtonParams lookParams(engine::App& app, const Value& extra) {
    // A value that is not a table, such as an omitted one, becomes an empty record. The caller
    // assigns its own keys after this conversion, so they win over the same keys in the extra
    // record.
    return fromValue<ButtonParams>(extra.isTable() ? VLTable::shallowcopy(extra) : Value::table(),
                                   Where{&app.get<engine::Console>(), "VLTabView", "new"});
}
}  // namespace

TabViewPtr TabView::create(engine::App& app, Options o) {
    auto view = TabViewPtr(new TabView(app));
    view->callbacks_ = std::move(o.callbacks);
    view->contentView_ = makeView(app, o.contentViewParams.x, o.contentViewParams.y, o.contentViewParams.backgroundImage);
    insertAt(*view, o.contentViewParams.zIndex, view->contentView_);
    view->buttonView_ = makeView(app, o.buttonViewParams.x, o.buttonViewParams.y, o.buttonViewParams.backgroundImage);
    // Inserted second, so its zIndex counts the content view as already present: with zIndex 1 for
    // both, the buttons take slot 0 and push the content view after them.
    insertAt(*view, o.buttonViewParams.zIndex, view->buttonView_);

    const std::weak_ptr<TabView> weak = view;
    const bool horizontal = o.buttonViewParams.orientation != "vertical";
    double x = 0, y = 0;
    for (std::size_t i = 0; i < o.buttons.size(); ++i) {
        const TabViewTab& tab = o.buttons[i];
        const double index = static_cast<double>(i + 1);
        ButtonParams normal = lookParams(app, tab.defaultParams);
        normal.state = false;
        normal.style = tab.defaultStyle;
        normal.label = tab.label;
        // A strong capture would form a cycle, since the tab view owns the button that owns this
        // callback. The sound is copied because the options are local to create. Locking also
        // keeps the tab view alive while the handler runs.
        normal.onRelease = [weak, index, sound = tab.sound](const engine::widget::ButtonEvent&) {
            auto self = weak.lock();
            if (!self) return;
            // Played before the content is requested, so it is heard even when the content
            // callback then returns null.
            if (sound) self->app_.get<VLAudio>().playSound(sound);
            self->tabReleased(index);
        };
        ButtonParams selected = lookParams(app, tab.selectedParams);
        selected.state = true;
        selected.style = tab.selectedStyle;
        selected.label = tab.label;
        // The look whose state equals this comparison shows first. An initial index that matches
        // no tab, such as 0, leaves them all unselected.
        auto button = VLStyle::of(app).newStateButton(
            {.states = {std::move(normal), std::move(selected)}, .initialState = index == o.initialContentIndex});
        button->setAnchor(0, 0);
        button->setPosition(x, y);
        view->buttonView_->insert(button);
        view->buttons_.push_back(button);
        // The offset applies on both axes, the button's size on one. Horizontal tabs 100 wide with
        // offset (5, 0) stand at x = 0, 105 and 210; an offset of (5, 3) would also step each one
        // down by 3.
        x += o.buttonOffset.x;
        y += o.buttonOffset.y;
        if (horizontal) x += button->contentWidth();
        else y += button->contentHeight();
    }
    view->contentCallback_ = std::move(o.contentCallback);
    view->ignoreReferencePoint_ = o.ignoreReferencePoint;
    // Must come last: it needs the buttons, the content view and the content callback in place. As
    // callbacks_ is already set, onInsert can run before create returns.
    view->setContentIndex(o.initialContentIndex);
    return view;
}

void TabView::tabReleased(double index) {
    // An owner's handler replaces the default entirely: the looks and content change only if the
    // handler does that itself.
    if (handler_) handler_(*this, index);
    else setContentIndex(index);
}

void TabView::setContentIndex(double index) {
    if (!contentCallback_) return;
    // The content is requested before anything is changed, so a null result leaves the old content
    // and the selected tab as they were.
    auto content = contentCallback_(index);
    if (!content) return;
    deselectAllButtons(index);
    insertTabViewContent(content);
}

void TabView::deselectAllButtons(double selectedIndex) {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const bool selected = static_cast<double>(i + 1) == selectedIndex;
        buttons_[i]->setState(Value(selected));
        // Changes the drawing order within the button view, so the selected tab covers overlapping
        // neighbours. buttons_ keeps its order, and so the indices stay valid.
        if (selected) buttons_[i]->toFront();
    }
}

void TabView::removeTabViewContent() {
    if (!content_) return;
    // content_ is emptied before onRemove runs, so getContent gives null there and a nested
    // removal returns at once. The local pointer keeps the old object alive until removeSelf,
    // which comes after the callback so that the callback still sees it in place.
    auto old = std::move(content_);
    content_.reset();
    Value(std::static_pointer_cast<Object>(contentView_)).set("content", Value());
    if (callbacks_.onRemove) callbacks_.onRemove(std::static_pointer_cast<TabView>(self()), old);
    old->removeSelf();
}

void TabView::insertTabViewContent(const engine::DisplayObjectPtr& content) {
    removeTabViewContent();
    // Null content therefore acts as a plain removal.
    if (!content) return;
    if (!ignoreReferencePoint_) content->setAnchor(0, 0);
    content->setPosition(0, 0);
    contentView_->insert(content);
    content_ = content;
    // Mirrors content_ as a "content" key on the content view for dynamic readers;
    // removeTabViewContent clears it, and the two must change together.
    Value(std::static_pointer_cast<Object>(contentView_)).set("content", Value(std::static_pointer_cast<Object>(content)));
    if (callbacks_.onInsert) callbacks_.onInsert(std::static_pointer_cast<TabView>(self()), content);
}

void TabView::bind(Binder<TabView>& b) {
    b.name("VLTabView")
        .include<engine::Group>()
        // An owner may replace it; the tabs call what the field holds.
        .property(
            "setContentIndex",
            [](const TabView& t) {
                if (!t.handlerValue_.isNil()) return t.handlerValue_;
                // This function calls the C++ method directly and does not go through handler_. An
                // owner can read the field, install a replacement and call the earlier function
                // from it without recursing. A wrong receiver or a non-numeric index does nothing.
                return Value(Function([](const Args& a) {
                    auto self = a.empty() ? nullptr : a[0].asObjectOf<TabView>();
                    if (self && a.size() > 1 && a[1].isNumber()) self->setContentIndex(a[1].asNumber());
                    return Value();
                }));
            },
            [](TabView& t, const Value& handler) {
                // The value is kept next to the C++ wrapper so that reading the field gives back
                // the owner's own function. Assigning nil restores the default for both the tabs
                // and the reader.
                t.handlerValue_ = handler;
                if (handler.isFunction())
                    t.setContentIndexHandler([handler](TabView& self, double index) {
                        handler.call({Value(std::static_pointer_cast<Object>(self.self())), index});
                    });
                else
                    t.setContentIndexHandler({});
            })
        .method("selectButton", &TabView::selectButton)
        .method("deselectAllButtons", &TabView::deselectAllButtons)
        .method("insertTabViewContent", &TabView::insertTabViewContent)
        .method("removeTabViewContent", &TabView::removeTabViewContent)
        .method("getContent", &TabView::getContent)
        .property("buttonView", [](const TabView& t) { return t.buttonView(); })
        .property("contentView", [](const TabView& t) { return t.contentView(); })
        .property("buttons", [](const TabView& t) { return t.buttons(); })
        .property("ignoreReferencePoint", [](const TabView& t) { return t.ignoreReferencePoint(); });
}

void TabViewModule::bind(Binder<TabViewModule>& b) {
    b.name("VLTabView").function("new", [](TabViewModule& m, const TabViewOptions& o) { return m.create(o); });
}

VL_REGISTER_MODULE(modules::VLTabView, moduleValue<TabViewModule>);

}  // namespace vl
