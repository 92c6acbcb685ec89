/*
 * Shows a vertically scrolling list of equally high rows while keeping only about a screenful of
 * them as display objects. A row's place inside the rows_ group is fixed by its 1-based index, and
 * scrolling moves the group itself, from y 0 at the top down to minY() at the bottom. After a
 * move, updateRender takes rows that left one end and refills them for the other. A touch samples
 * the velocity frame by frame, its release hands that velocity to a fling, and the fling slows by
 * friction and may end in a bounce. Fling, bounce, scrollTo and wheel all drive the same y, so
 * each stops the others before it starts.
 */
#include "vllibrary/VLTableView.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Fonts.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Text.hpp"
#include "engine/input/WheelInput.hpp"
#include "engine/transition/Easing.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace vl {

// Without an over look nothing changes, so a row with only a default look never goes blank.
void TableViewRow::showPressed(bool pressed) {
    if (!overLook) return;
    overLook->setVisible(pressed);
    if (defaultLook) defaultLook->setVisible(!pressed);
}

// The list must be owned by a shared_ptr before createRender runs, because render calls
// shared_from_this; that is why this work is not in the constructor.
std::shared_ptr<TableView> TableView::create(engine::App& app, Options o) {
    auto list = std::shared_ptr<TableView>(new TableView(app));
    if (!o.cat.isNil() || (o.order.isTable() && o.order.asTable()->length() > 0))
        app.console().print("WARNING : VLTableView : newList - categories are not offered; the rows follow the data");
    list->options_ = std::move(o);
    const double rowSize = list->options_.rowSize;
    // Rows are laid out by index alone: with a rowSize of 60 the third entry gets y 120.
    for (std::size_t k = 0; k < list->options_.data.size(); ++k)
        list->entries_.push_back({list->options_.data[k], "data", 0, static_cast<double>(k) * rowSize});
    list->setY(list->options_.top);
    list->rows_ = engine::Group::create();
    list->insert(list->rows_);
    list->viewSize_ = screenGeometry(app).screenHeight - list->options_.top - list->options_.bottom;
    // Enough rows to cover the view, plus spares to recycle, but no more than there are entries. A
    // view of 400 with rows of 60 needs 7 before the spares.
    const int fit = static_cast<int>(std::ceil(list->viewSize_ / rowSize)) + static_cast<int>(kSpareRows);
    list->numRender_ = std::min(fit, static_cast<int>(list->entries_.size()));
    list->createRender();
    // The list holds this listener itself, so a strong pointer in it would keep the list alive for
    // good.
    const std::weak_ptr<TableView> weak = list;
    list->wheel_ = list->on<engine::WheelEvent>([weak](const engine::WheelEvent& e) {
        auto self = weak.lock();
        return self && self->wheel(e);
    });
    return list;
}

double TableView::now() const { return app_.runtime().now(); }

// The group's y when the last row touches the bottom of the view: 10 rows of 60 in a view of 400
// give -200. A list shorter than the view gives 0, so it has nowhere to scroll.
double TableView::minY() const {
    return std::min(0.0, viewSize_ - options_.rowSize * static_cast<double>(entries_.size()));
}

// The order is that of the group's children, which updateRender keeps ascending by index; callers
// rely on front() being the topmost row and back() the lowest.
std::vector<TableViewRowPtr> TableView::rows() const {
    std::vector<TableViewRowPtr> out;
    for (std::size_t i = 0; i < rows_->numChildren(); ++i)
        if (auto row = std::dynamic_pointer_cast<TableViewRow>(rows_->child(i))) out.push_back(row);
    return out;
}

// The id stays in tween_ after a transition has run out, so it has to be checked for life. A
// running scrollTo counts too, since it shares tween_.
bool TableView::bouncing() const { return tween_ != 0 && app_.get<engine::Transitions>().isLive(tween_); }

// ---- building ----

TableViewRowPtr TableView::render(const TableViewRowPtr& given, const TableViewEntry& entry, double index) {
    // The background and looks are made once, for a new row, and survive recycling; the content is
    // made anew on each call. The caller places the row, as neither its y nor its parent is set
    // here.
    TableViewRowPtr row = given;
    if (!row) {
        row = TableViewRow::create();
        const double width = options_.bgWidth.value_or(screenGeometry(app_).screenWidth);
        if (options_.backgroundColor) {
            auto fill = engine::Rect::create(width, options_.rowSize);
            fill->setPosition(options_.offsetX + width / 2, options_.rowSize / 2);
            const auto& c = *options_.backgroundColor;
            fill->setFillColor(c.r, c.g, c.b, c.a);
            row->insert(fill);
        }
        auto look = [&](const std::string& file) -> engine::DisplayObjectPtr {
            if (file.empty()) return nullptr;
            auto image = options_.bgWidth && options_.bgHeight
                             ? engine::Image::create(app_, file, *options_.bgWidth, *options_.bgHeight)
                             : engine::Image::create(app_, file);
            if (!image) return nullptr;
            image->setAnchor(0, 0.5);
            image->setPosition(options_.offsetX, 0);
            row->insert(image);
            return image;
        };
        row->defaultLook = look(options_.defaultImage);
        row->overLook = look(options_.overImage);
        if (row->overLook) row->overLook->setVisible(false);
        // Both pointers are weak because the row keeps this listener: a strong one to the row
        // would be a cycle.
        const std::weak_ptr<TableView> weak = std::static_pointer_cast<TableView>(shared_from_this());
        const std::weak_ptr<TableViewRow> weakRow = row;
        row->touch = row->on<engine::TouchEvent>([weak, weakRow](const engine::TouchEvent& e) {
            auto self = weak.lock();
            auto r = weakRow.lock();
            return self && r && self->newListItemHandler(*r, e);
        });
    } else if (row->numChildren() > 0) {
        // Relies on the content being the last child, so anything added to a row must go in before
        // it.
        row->child(row->numChildren() - 1)->removeSelf();  // the content; the looks stay
    }
    engine::DisplayObjectPtr content;
    if (options_.callback) {
        content = options_.callback(entry.objectData);
    } else {
        engine::TextOptions t;
        t.text = entry.objectData.toString();
        t.font = engine::Fonts::kSystemFontBold;
        t.fontSize = kTextSize;
        auto text = engine::Text::create(app_, std::move(t));
        text->setFillColor(1, 1, 1, 1);
        text->setPosition(std::floor(text->width() / 2) + 20, 24);
        content = text;
    }
    if (!content) content = engine::Group::create();  // a row always ends with its content
    row->insert(content);
    // The id is how updateRender and the end checks know which entry a recycled row now shows.
    row->id = index;
    return row;
}

void TableView::createRender() {
    for (int k = 1; k <= numRender_; ++k) {
        const TableViewEntry& entry = entries_[static_cast<std::size_t>(k - 1)];
        auto row = render(nullptr, entry, k);
        row->setPosition(entry.xInit, entry.yInit);
        rows_->insert(row);
    }
}

// Runs after the group has moved. Each pass takes the row at one end of the child order, refills
// it and moves it to the other end, so children stay sorted by index; the lambdas look the ends up
// afresh because they change with every pass.
void TableView::updateRender() {
    const auto n = static_cast<double>(entries_.size());
    // With fewer than two rows there is no second to last, and when every entry already has a row
    // there is nothing to recycle.
    if (numRender_ < 2 || static_cast<std::size_t>(numRender_) >= entries_.size()) return;
    const double size = options_.rowSize;
    // The view's edges in the group's own coordinates: at y -130 a view of 400 spans 130 to 530.
    const double y = rows_->y(), topEdge = -y, bottomEdge = viewSize_ - y;
    auto first = [&] { return std::static_pointer_cast<TableViewRow>(rows_->child(0)); };
    auto last = [&] { return std::static_pointer_cast<TableViewRow>(rows_->child(rows_->numChildren() - 1)); };
    auto secondToLast = [&] { return rows_->child(rows_->numChildren() - 2); };
    if (secondToLast()->y() + size < bottomEdge) {
        while (secondToLast()->y() + size < bottomEdge && last()->id < n) {
            const double at = last()->y() + size;
            // The index follows from the place: at 480 with rows of 60 gives 8 + 1 = 9, whose
            // entry is entries_[8]. Rounding absorbs small floating-point errors, and the loop's
            // id check keeps the index within the entries.
            const double index = std::round(at / size) + 1;
            auto row = render(first(), entries_[static_cast<std::size_t>(index) - 1], index);
            row->toFront();
            row->setY(at);
        }
    } else if (first()->y() > topEdge) {
        // Scrolling back: the last row is refilled with the entry before the first one, until the
        // top edge is covered or entry 1 is reached.
        while (first()->y() > topEdge && first()->id > 1) {
            const double at = first()->y() - size;
            const double index = first()->id - 1;
            auto row = render(last(), entries_[static_cast<std::size_t>(index) - 1], index);
            rows_->insert(0, row);
            row->setY(at);
        }
    }
}

// ---- motion ----

void TableView::stopFling() { fling_.disconnect(); }

// lastFlingTime_ must be set before this, since the first scrollList step measures its elapsed
// time from it.
void TableView::startFling() {
    const std::weak_ptr<TableView> weak = std::static_pointer_cast<TableView>(shared_from_this());
    fling_ = app_.runtime().on<engine::EnterFrameEvent>([weak](const engine::EnterFrameEvent&) {
        if (auto self = weak.lock()) self->scrollList();
    });
}

void TableView::cancelBounce() {
    if (tween_) app_.get<engine::Transitions>().cancel(tween_);
    tween_ = 0;
}

// The fling has to stop first, or scrollList would go on moving the group against the transition.
void TableView::bounceTo(double y) {
    stopFling();
    velocity_ = 0;
    cancelBounce();
    moveCat();
    engine::TransitionParams t;
    t.time = kBounceTime;
    t.easing = engine::easingByName("outQuad");
    t.values = {{"y", y}};
    tween_ = app_.get<engine::Transitions>().to(rows_, std::move(t));
}

// One frame of the fling. The distance depends on the time since the last step, while friction is
// applied once per step.
void TableView::scrollList() {
    // The step goes on after the fling has stopped, so a list let go at rest beyond an end still
    // reaches the checks below and springs back.
    if (std::fabs(velocity_) < kStopSpeed) {
        velocity_ = 0;
        stopFling();
    }
    const double t = now();
    velocity_ *= kFriction;
    rows_->setY(std::floor(rows_->y() + velocity_ * (t - lastFlingTime_)));
    lastFlingTime_ = t;
    moveCat();
    // Recycling comes before the end checks, which read the ids of the first and last rows.
    updateRender();
    if (entries_.empty()) return;
    const auto currentRows = rows();
    const double n = static_cast<double>(entries_.size());
    const double total = options_.rowSize * n;
    const double y = rows_->y();
    if (currentRows.front()->id == 1 && y > 0) {
        bounceTo(0);
    } else if (currentRows.back()->id == n && y < 0) {
        // For 10 rows of 60 in a view of 400, the bounce starts below -230, half a row beyond the
        // resting place, and returns to -200. A list shorter than the view goes back to 0.
        if (total > viewSize_ && y < viewSize_ - total - options_.rowSize / 2) bounceTo(std::ceil(viewSize_ - total));
        else if (total < viewSize_) bounceTo(0);
    }
}

// Runs each frame while a finger is down. A finger held still samples a velocity of 0, so a pause
// before release leaves no fling.
void TableView::trackVelocity() {
    const double t = now(), y = rows_->y();
    // Two samples at the same time would divide by zero; the earlier velocity is kept instead.
    if (t > sampleTime_) velocity_ = (y - sampleY_) / (t - sampleTime_);
    sampleTime_ = t;
    sampleY_ = y;
}

// Runs each frame from the touch until the delay has passed, then disconnects itself. The wait
// lets a drag begin without lighting up the row under the finger.
void TableView::showHighlight() {
    if (now() - touchDownTime_ <= kHighlightDelay) return;
    if (auto old = highlighted_.lock()) old->showPressed(false);
    if (auto row = pressed_.lock()) {
        row->showPressed(true);
        highlighted_ = row;
    }
    highlightCheck_.disconnect();
}

void TableView::moveRows(double dy) {
    // Half speed while pulled past either end's resting place.
    const bool pastTop = !rows().empty() && rows().front()->id == 1 && rows_->y() > 0;
    const bool pastBottom = !rows().empty() && rows().back()->id == static_cast<double>(entries_.size()) && rows_->y() < minY();
    // The ends are checked before the move, so the step that crosses an end goes at full speed and
    // later ones at half: a drag of 10 then moves the rows by 5.
    rows_->setY(rows_->y() + ((pastTop || pastBottom) ? dy / 2 : dy));
    updateRender();
}

bool TableView::newListItemHandler(TableViewRow& row, const engine::TouchEvent& e) {
    const engine::StagePtr& stage = app_.get<engine::Display>().stage();
    // The setting belongs to the module, not to this list; when it is on, a row's pressed look
    // stays after the finger lifts or moves.
    const bool kept = app_.get<TableViewModule>().keptSelection();
    const auto rowPtr = std::static_pointer_cast<TableViewRow>(row.shared_from_this());
    const std::weak_ptr<TableView> weak = std::static_pointer_cast<TableView>(shared_from_this());
    switch (e.phase) {
        case engine::TouchPhase::Began:
            stage->setFocus(rowPtr, e.id);
            // Marks that this row saw the touch begin. Later phases on a row without the mark are
            // consumed but change nothing.
            row.isFocus = true;
            // lastY_ follows the finger to give each drag step, while startY_ stays put to tell a
            // tap from a drag at release.
            startY_ = lastY_ = e.y;
            velocity_ = 0;
            cancelBounce();
            stopFling();
            moveCat();
            // tracker_ has two uses: it samples the velocity during a touch and recycles rows
            // during scrollTo.
            tracker_ = app_.runtime().on<engine::EnterFrameEvent>([weak](const engine::EnterFrameEvent&) {
                if (auto self = weak.lock()) self->trackVelocity();
            });
            if (row.overLook) {
                pressed_ = rowPtr;
                touchDownTime_ = now();
                highlightCheck_ = app_.runtime().on<engine::EnterFrameEvent>([weak](const engine::EnterFrameEvent&) {
                    if (auto self = weak.lock()) self->showHighlight();
                });
            }
            return true;
        case engine::TouchPhase::Moved:
            if (!row.isFocus) return true;
            // A drag is no press, so a highlight still waiting for its delay is called off.
            highlightCheck_.disconnect();
            if (!kept) row.showPressed(false);
            moveRows(e.y - lastY_);
            lastY_ = e.y;
            return true;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled: {
            if (!row.isFocus) return true;
            // The order matters: the release time gives the fling its starting point, and sampling
            // stops so that the fling's own motion does not overwrite the velocity.
            lastFlingTime_ = e.time;
            tracker_.disconnect();
            startFling();
            Value result = true;
            const engine::Bounds b = row.contentBounds();
            const bool onRow = e.x >= b.xMin && e.x <= b.xMax && e.y >= b.yMin && e.y <= b.yMax;
            const double travel = e.y - startY_;
            // A tap has to end on the row and within the tolerance of where it began, up or down.
            if (onRow && travel > -kTapTolerance && travel < kTapTolerance) {
                // A quick tap can end before the highlight delay, so the pressed look moves here
                // from the row that had it.
                if (auto old = highlighted_.lock(); old && old.get() != &row) {
                    row.showPressed(true);
                    old->showPressed(false);
                    highlighted_ = rowPtr;
                }
                if (options_.onRelease) {
                    const Value answer = options_.onRelease(e);
                    // A nil answer leaves the touch handled; another answer decides by its truth,
                    // so false reports the touch as not handled.
                    if (!answer.isNil()) result = answer;
                } else {
                    app_.console().print("WARNING : VLTableView : newListItemHandler - a tapped row needs onRelease");
                }
            }
            if (!kept) row.showPressed(false);
            highlightCheck_.disconnect();
            stage->setFocus(nullptr, e.id);
            row.isFocus = false;
            return result.truthy();
        }
    }
    return true;
}

// ---- operations ----

void TableView::enableSelected() { app_.get<TableViewModule>().setKeptSelection(); }

// The frame listeners and the transition stop before the children go, so that none of them works
// on rows already removed.
void TableView::cleanUp() {
    fling_.disconnect();
    tracker_.disconnect();
    highlightCheck_.disconnect();
    cancelBounce();
    while (numChildren() > 0) child(numChildren() - 1)->removeSelf();
}

void TableView::scrollTo(double y, double ms) {
    // Keeps the position as asked for, even where the target below is clamped.
    yVal_ = y;
    stopFling();
    cancelBounce();
    velocity_ = 0;
    // In a view of 400 with 10 rows of 60, -500 becomes -200 and 50 becomes 0. minY() is never
    // above 0, as std::clamp needs its bounds in order.
    const double target = std::clamp(y, minY(), 0.0);
    engine::TransitionParams t;
    t.time = ms;
    t.easing = engine::easingByName("outQuad");
    t.values = {{"y", target}};
    // The rows recycle as they pass.
    const std::weak_ptr<TableView> weak = std::static_pointer_cast<TableView>(shared_from_this());
    tracker_ = app_.runtime().on<engine::EnterFrameEvent>([weak](const engine::EnterFrameEvent&) {
        if (auto self = weak.lock()) self->updateRender();
    });
    t.onComplete = [weak](const std::shared_ptr<engine::PropertyTarget>&) {
        if (auto self = weak.lock()) {
            // One last pass for the final position, after which the per-frame recycling is no
            // longer needed.
            self->updateRender();
            self->tracker_.disconnect();
        }
    };
    tween_ = app_.get<engine::Transitions>().to(rows_, std::move(t));
}

bool TableView::wheel(const engine::WheelEvent& e) {
    // False leaves the event unhandled.
    if (e.scrollY == 0 || entries_.empty()) return false;
    stopFling();
    cancelBounce();
    // The wheel stops dead at either end, so unlike a drag it needs no bounce.
    rows_->setY(std::clamp(rows_->y() + e.scrollY, minY(), 0.0));
    updateRender();
    return true;
}

// ---- the faces ----

void TableViewOptions::schema(Schema<TableViewOptions>& s) {
    using O = TableViewOptions;
    s.field("data", &O::data).field("callback", &O::callback);
    // Callers write `default`, which is a C++ keyword and so cannot be the member's name.
    s.field("default", &O::defaultImage).field("over", &O::overImage);
    s.field("bgWidth", &O::bgWidth).field("bgHeight", &O::bgHeight).field("onRelease", &O::onRelease);
    s.field("top", &O::top).field("bottom", &O::bottom).field("offsetX", &O::offsetX).field("rowSize", &O::rowSize);
    s.field("backgroundColor", &O::backgroundColor).field("cat", &O::cat).field("order", &O::order);
}

void TableViewRow::bind(Binder<TableViewRow>& b) {
    using R = TableViewRow;
    b.name("tableViewRow")
        .include<engine::Group>()
        .property("id", &R::id)
        .property("isFocus", &R::isFocus)
        .property("default", [](const R& r) { return r.defaultLook; })
        .property("over", [](const R& r) { return r.overLook; });
}

void TableView::bind(Binder<TableView>& b) {
    using T = TableView;
    // The bound scrollTo goes to the top when no y is given and takes the bounce's time when no
    // duration is given.
    b.name("tableView")
        .include<engine::Group>()
        .method("enableSelected", &T::enableSelected)
        .method("cleanUp", &T::cleanUp)
        .method("scrollTo", [](T& t, std::optional<double> y, std::optional<double> ms) { t.scrollTo(y.value_or(0), ms.value_or(kBounceTime)); })
        .property("listItems", &T::listItems)
        .property("top", &T::top)
        .property("bottom", &T::bottom)
        .property("rowSize", &T::rowSize)
        .property("viewSize", &T::viewSize)
        .property("numRender", &T::numRender)
        .property("itemData",
                  [](const T& t) {
                      // Built anew on each read, so adding or removing records in it does not
                      // change the list's entries.
                      Value list = Value::table();
                      for (const auto& e : t.itemData())
                          list.asTable()->push(Value::record(
                              {{"objectData", e.objectData}, {"typeData", e.typeData}, {"xInit", e.xInit}, {"yInit", e.yInit}}));
                      return list;
                  })
        .property("c", [](const T&) { return Value::table(); })
        .property("yVal", &T::yVal);
}

std::shared_ptr<TableView> TableViewModule::newList(TableViewOptions options) {
    auto list = TableView::create(app(), std::move(options));
    current_ = list;
    return list;
}

// Compares the values, not the keys, one by one; anything but a table contains nothing.
bool TableViewModule::in_table(const Value& list, const Value& value) {
    if (!list.isTable()) return false;
    for (const auto& [key, v] : list.asTable()->entries())
        if (v == value) return true;
    return false;
}

void TableViewModule::bind(Binder<TableViewModule>& b) {
    using M = TableViewModule;
    // The steps act on the current list, the one made last.
    auto current = [](M& m) {
        auto list = m.currentList();
        if (!list) throw Error("ERROR : VLTableView : no list - newList makes one first");
        return list;
    };
    b.name("VLTableView")
        .function("newList", &M::newList)
        .function("in_table", [](const Value& list, const Value& value) { return M::in_table(list, value); })
        .function("newListItem",
                  [current](M& m, double index) -> TableViewRowPtr {
                      auto list = current(m);
                      // Written as a negated range so that NaN is refused too: its comparisons are
                      // false, and it must not reach the cast to an index.
                      if (!(index >= 1 && index <= static_cast<double>(list->itemData().size()))) return nullptr;
                      return list->render(nullptr, list->itemData()[static_cast<std::size_t>(index) - 1], index);
                  })
        .function("render",
                  [current](M& m, const TableViewRowPtr& row, double index) -> TableViewRowPtr {
                      auto list = current(m);
                      // An index out of range hands the given row back untouched; a nil row with a
                      // valid index gets a new row.
                      if (!(index >= 1 && index <= static_cast<double>(list->itemData().size()))) return row;
                      return list->render(row, list->itemData()[static_cast<std::size_t>(index) - 1], index);
                  })
        .function("newListItemHandler",
                  [current](M& m, const TableViewRowPtr& row, const engine::TouchEvent& event) {
                      // A nil row answers false before the current list is looked up, so it raises
                      // no error even when no list exists.
                      return row && current(m)->newListItemHandler(*row, event);
                  })
        .function("createRender", [current](M& m) { current(m)->createRender(); })
        .function("updateRender", [current](M& m) { current(m)->updateRender(); })
        .function("scrollList", [current](M& m) { current(m)->scrollList(); })
        .function("moveCat", [current](M& m) { current(m)->moveCat(); })
        .function("trackVelocity", [current](M& m) { current(m)->trackVelocity(); })
        .function("showHighlight", [current](M& m) { current(m)->showHighlight(); });
}

VL_REGISTER_MODULE(modules::VLTableView, moduleValue<TableViewModule>);

}  // namespace vl
