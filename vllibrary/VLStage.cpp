#include "vllibrary/VLStage.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Events.hpp"
#include "engine/Lent.hpp"
#include "engine/display/DisplayObject.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace vl {

bool rectIntersectsRect(const StageRect& r, const StageRect& f) {
    return !(f.left > r.right || f.right < r.left || f.top > r.bottom || f.bottom < r.top);
}

void StageConfiguration::schema(Schema<StageConfiguration>& s) {
    using C = StageConfiguration;
    s.field("shouldAddItemOnUpdate", &C::shouldAddItemOnUpdate)
        .field("minimumBufferSize", &C::minimumBufferSize)
        .field("maximumBufferSize", &C::maximumBufferSize)
        .field("stageOffsetLeft", &C::stageOffsetLeft)
        .field("stageOffsetRight", &C::stageOffsetRight)
        .field("stageOffsetTop", &C::stageOffsetTop)
        .field("stageOffsetBottom", &C::stageOffsetBottom)
        .field("stageExitOffsetLeft", &C::stageExitOffsetLeft)
        .field("stageExitOffsetRight", &C::stageExitOffsetRight)
        .field("stageExitOffsetTop", &C::stageExitOffsetTop)
        .field("stageExitOffsetBottom", &C::stageExitOffsetBottom);
}

namespace {

// An owner hook as a live field: reading it gives the hook as it is now (a function of the
// stage and its other arguments, so that a replacement can call the hook it replaced), writing
// a function value replaces it, writing nil switches an optional hook off.
template <class R, class... A>
Value hookValue(const std::function<R(VLStage&, const A&...)>& hook) {
    if (!hook) return {};
    return Value(Function([hook](const Args& args) -> Value {
        auto stage = args.empty() ? nullptr : args[0].asObjectOf<VLStage>();
        if (!stage) throw Error("ERROR : VLStage : a stage hook is called with its stage first");
        std::size_t i = 1;
        auto next = [&]() -> Value { return i < args.size() ? args[i++] : Value(); };
        if constexpr (std::is_void_v<R>) {
            hook(*stage, (static_cast<void>(sizeof(A)), next())...);
            return Value();
        } else {
            return hook(*stage, (static_cast<void>(sizeof(A)), next())...);
        }
    }));
}

template <class R, class... A>
std::function<R(VLStage&, const A&...)> hookOf(const Value& fn, bool required, std::string_view name) {
    if (fn.isNil() && !required) return {};
    if (!fn.isFunction())
        throw Error("ERROR : VLStage : " + std::string(name) + " must be a function" + (required ? "" : " or nil"));
    return [fn](VLStage& stage, const A&... a) -> R {
        Value result = fn.call(Args{Value(stage.shared_from_this()), Value(a)...});
        if constexpr (!std::is_void_v<R>) return result;
    };
}

// The record as a typed stage record, when it reads typed.
const StageRecord* typedRecord(const Value& record) {
    if (!record.isObject()) return nullptr;
    const StageRecord* typed = detail::castObject<StageRecord>(record.asObject().get());
    return typed && typed->readsTyped() ? typed : nullptr;
}

StageRect triggerRect(const StageTrigger& t, const engine::Matrix& toContent) {
    const double hw = t.width / 2, hh = t.height / 2;
    const engine::Point a = toContent.apply(t.x - hw, t.y - hh), b = toContent.apply(t.x + hw, t.y + hh);
    return {a.x, b.x, a.y, b.y};
}

bool erase(std::vector<Value>& list, const Value& v) {
    auto at = std::find(list.begin(), list.end(), v);
    if (at == list.end()) return false;
    list.erase(at);
    return true;
}

}  // namespace

void StageRecord::setField(const Value& key, Value value) {
    const Binding* declared = binding();
    if (!(declared && key.isString() && declared->find(key.asString()))) extended_ = true;
    Object::setField(key, std::move(value));
}

// ---- construction ----

VLStage::VLStage(engine::App& app, std::shared_ptr<engine::Group> group, StageConfiguration configuration)
    : app_(app), group_(std::move(group)) {
    if (!group_) throw Error("ERROR : VLStage : new - a stage needs its group");
    addItem = [](VLStage& stage, const Value& record) {
        Value item = record.get("newItem")(record);
        if (auto object = item.asObjectOf<engine::DisplayObject>()) stage.group()->insert(object);
        return item;
    };
    removeItem = [](VLStage&, const Value& item) {
        if (auto object = item.asObjectOf<engine::DisplayObject>()) object->removeSelf();
    };
    const StageRect defaults = app.get<StageModule>().defaultInsertFrame;
    configuration.stageOffsetLeft = configuration.stageOffsetLeft.value_or(defaults.left);
    configuration.stageOffsetRight = configuration.stageOffsetRight.value_or(defaults.right);
    configuration.stageOffsetTop = configuration.stageOffsetTop.value_or(defaults.top);
    configuration.stageOffsetBottom = configuration.stageOffsetBottom.value_or(defaults.bottom);
    config_ = configuration;
}

std::shared_ptr<VLStage> VLStage::create(engine::App& app, std::shared_ptr<engine::Group> group,
                                         StageConfiguration configuration) {
    auto stage = std::make_shared<VLStage>(app, std::move(group), configuration);
    stage->setConfiguration(stage->config_);
    return stage;
}

void VLStage::setConfiguration(const StageConfiguration& configuration) {
    clearBuffer();
    memosCleared();  // they hold for the frames they were found in
    StageConfiguration next = configuration;
    next.stageOffsetLeft = next.stageOffsetLeft.value_or(*config_.stageOffsetLeft);
    next.stageOffsetRight = next.stageOffsetRight.value_or(*config_.stageOffsetRight);
    next.stageOffsetTop = next.stageOffsetTop.value_or(*config_.stageOffsetTop);
    next.stageOffsetBottom = next.stageOffsetBottom.value_or(*config_.stageOffsetBottom);
    config_ = next;
    updateBuffer();
}

// ---- geometry ----

StageRect VLStage::getInsertFrameAbsolute() const {
    return {*config_.stageOffsetLeft, *config_.stageOffsetRight, *config_.stageOffsetTop, *config_.stageOffsetBottom};
}

StageRect VLStage::getRemoveFrameAbsolute() const {
    const StageRect in = getInsertFrameAbsolute();
    return {config_.stageExitOffsetLeft.value_or(in.left), config_.stageExitOffsetRight.value_or(in.right),
            config_.stageExitOffsetTop.value_or(in.top), config_.stageExitOffsetBottom.value_or(in.bottom)};
}

StageRect VLStage::toLocal(const StageRect& r, const engine::Matrix& groupWorld) {
    // What the group's contentToLocal gives for each corner, with its matrix inverted once.
    const auto inverse = groupWorld.inverse();
    if (!inverse) return r;
    const engine::Point a = inverse->apply(r.left, r.top), b = inverse->apply(r.right, r.bottom);
    return {a.x, b.x, a.y, b.y};
}

StageRect VLStage::getItemParamsRect(const Value& record) const { return paramsRect(record, group_->worldMatrix()); }

StageRect VLStage::paramsRect(const Value& record, const engine::Matrix& toContent) {
    if (const StageRecord* typed = typedRecord(record)) return triggerRect(typed->stageTrigger(), toContent);
    static const Value kX("triggerX"), kY("triggerY"), kWidth("triggerWidth"), kHeight("triggerHeight");
    return triggerRect({record.get(kX).numberOr(0), record.get(kY).numberOr(0), record.get(kWidth).numberOr(0),
                        record.get(kHeight).numberOr(0)},
                       toContent);
}

engine::Point VLStage::getStageOffset() const { return group_->contentToLocal(0, 0).value_or(engine::Point{}); }

bool VLStage::shouldInsertItemWithParams(const Value& record) {
    return shouldInsert(record, group_->worldMatrix());
}

bool VLStage::shouldInsert(const Value& record, const engine::Matrix& toContent) {
    static const Value kTriggerTick("triggerTick"), kStartingTick("startingTick");
    if (const StageRecord* typed = typedRecord(record))  // no triggerTick: in frame is enough
        return rectIsInFrame(triggerRect(typed->stageTrigger(), toContent));
    const bool inFrame = rectIsInFrame(paramsRect(record, toContent));
    if (!inFrame) return false;
    const Value triggerTick = record.get(kTriggerTick);
    if (triggerTick.isNil()) return true;
    if (record.get(kStartingTick).isNil()) record.set(kStartingTick, tick_);
    return tick_ - record.get(kStartingTick).numberOr(tick_) >= triggerTick.numberOr(0);
}

bool VLStage::shouldRemoveItemParams(const Value& record) const {
    return shouldRemoveParams(record, group_->worldMatrix());
}

bool VLStage::shouldRemoveParams(const Value& record, const engine::Matrix& toContent) const {
    static const Value kIsRemovable("isRemovable");
    if (const StageRecord* typed = typedRecord(record)) {
        const StageTrigger t = typed->stageTrigger();
        return t.removable && rectIsOutOfFrame(triggerRect(t, toContent));
    }
    return record.get(kIsRemovable).truthy() && rectIsOutOfFrame(paramsRect(record, toContent));
}

// One parent of the items a scan tests, taken once while the scan tests items of that parent:
// the parent's world matrix (what worldMatrix() gives, to the bit: it is worldMatrix()), and,
// when an item has to be measured, the local matrices of the chain, nearest parent first, so
// that an item's world matrix is its own local matrix multiplied by them in the order
// worldMatrix() multiplies them, the same to the bit, without asking every group of the chain
// again (a children-anchored group measures its children for it) for every item.
struct VLStage::ParentChain {
    static constexpr std::size_t kDepth = 12;  // deeper chains take worldMatrix()
    // A matrix as plain numbers, so that the chain's storage is not filled in before use (only
    // the first `depth` are ever read).
    struct Local {
        double a, b, c, d, tx, ty;
        Local& operator=(const engine::Matrix& m) {
            a = m.a, b = m.b, c = m.c, d = m.d, tx = m.tx, ty = m.ty;
            return *this;
        }
        engine::Matrix matrix() const { return {a, b, c, d, tx, ty}; }
    };
    const engine::Group* parent = nullptr;
    bool taken = false;
    engine::Matrix parentWorld;  // the parent's world matrix
    // The locals, taken with the first item measured (most scans decide every item by its memo
    // or its box, which need the parent's world matrix only).
    bool localsTaken = false, fits = false;
    std::array<Local, kDepth> locals;
    std::size_t depth = 0;
    // The stage's frames, taken with the chain.
    bool framesTaken = false;
    StageRect insertFrame{}, removeFrame{};

    // Taken again for the next item: what ran since may have moved a group or changed a frame.
    void invalidate() { taken = framesTaken = false; }
    void takeFrames(const VLStage& stage) {
        if (framesTaken) return;
        insertFrame = stage.getInsertFrameAbsolute();
        removeFrame = stage.getRemoveFrameAbsolute();
        framesTaken = true;
    }
    // rectIsOutOfFrame with the frames taken.
    bool outOfFrames(const StageRect& r) const {
        return !rectIntersectsRect(r, removeFrame) && !rectIntersectsRect(r, insertFrame);
    }
    bool holds(const engine::Group* p) const { return taken && p == parent; }
    void take(const engine::Group* p) {
        if (holds(p)) return;
        parent = p;
        taken = true;
        localsTaken = false;
        parentWorld = p ? p->worldMatrix() : engine::Matrix{};
    }
    void takeLocals() {
        if (localsTaken) return;
        localsTaken = true;
        depth = 0;
        fits = true;
        for (const engine::Group* q = parent; q; q = q->parent()) {
            if (depth == kDepth) {
                fits = false;
                break;
            }
            locals[depth++] = q->localMatrix();
        }
    }
    engine::Matrix worldOf(const engine::DisplayObject& object) {
        take(object.parent());
        takeLocals();
        if (!fits) return object.worldMatrix();
        engine::Matrix m = object.localMatrix();
        for (std::size_t i = 0; i < depth; ++i) m = locals[i].matrix() * m;
        return m;
    }
    // The world matrix of `group` when the chain holds it.
    const engine::Matrix* worldOfParent(const engine::Group* group) const {
        return taken && parent == group ? &parentWorld : nullptr;
    }
    // The world matrix up to the rounding of another order of products: the parent's world
    // matrix times the object's local one.
    engine::Matrix nearWorldOf(const engine::DisplayObject& object) {
        take(object.parent());
        return parentWorld * object.localMatrix();
    }
};

// An item leaves when its content bounds meet neither frame. A group that kept its children's
// bounds (a children-anchored one measured them for its matrix) has them under `world` as a box
// that holds its content bounds, up to the rounding of another order of products (here and in
// `world`, which may be multiplied in another order than worldMatrix()), which the margin covers;
// under a matrix that neither turns nor shears the box is those bounds. So a box
// grown by the margin that meets neither frame leaves, and an unturned box shrunk by it that
// meets one stays; anything else is measured as for any item.
std::optional<bool> VLStage::leavesByKeptBounds(const engine::Group& group, ParentChain& chain, StayMemo* memo) const {
    if (memo) memo->item = nullptr;
    const engine::Bounds* kept = group.keptChildrenBounds();
    if (!kept || kept->empty()) return std::nullopt;  // an empty group is its origin
    const engine::Matrix world = chain.nearWorldOf(group);
    const bool unturned = world.b == 0 && world.c == 0;
    engine::Bounds t;
    if (unturned) {  // two corners say it
        t.add(world.apply(kept->xMin, kept->yMin));
        t.add(world.apply(kept->xMax, kept->yMax));
    } else {
        t = kept->transformed(world);
    }
    const double margin = engine::roundingMargin(t, world);
    chain.takeFrames(*this);
    if (chain.outOfFrames({t.xMin - margin, t.xMax + margin, t.yMin - margin, t.yMax + margin})) return true;
    if (unturned && t.xMax - t.xMin > 2 * margin && t.yMax - t.yMin > 2 * margin &&
        !chain.outOfFrames({t.xMin + margin, t.xMax - margin, t.yMin + margin, t.yMax - margin})) {
        if (memo && chain.worldOfParent(group.parent())) rememberStay(group, t, margin, chain, *memo);
        return false;
    }
    return std::nullopt;
}

// Remembering a stay. Between two scans of an item whose geometry version is the same (its
// local matrix and kept bounds unchanged), whose parent is the same and whose parent's world
// matrix has the same turning part (a, b, c, d to the bit), the box test above differs only by
// the parent's move (dx, dy): the box is the old one moved by it, up to a few roundings, far
// below the margin. So the box is remembered shrunk by twice the margin: while it, moved by
// (dx, dy), still meets the frame it met, the box shrunk by the margin of the new test meets it
// too (that margin grows by at most 4e-9 per unit moved, which the moves allowed, at most 1e5,
// keep under the spare margin of 1e-3), and the test would say "stays" again.
void VLStage::rememberStay(const engine::Group& group, const engine::Bounds& t, double margin, const ParentChain& chain,
                           StayMemo& memo) {
    constexpr double kFarthest = 1e5;
    const double m = 2 * margin;
    if (!(t.xMax - t.xMin > 2 * m && t.yMax - t.yMin > 2 * m)) return;
    const StageRect box{t.xMin + m, t.xMax - m, t.yMin + m, t.yMax - m};
    for (const StageRect* f : {&chain.removeFrame, &chain.insertFrame}) {
        if (!rectIntersectsRect(box, *f)) continue;
        memo.item = &group;
        memo.parent = group.parent();
        memo.version = group.geometryVersion();
        memo.parentWorld = *chain.worldOfParent(group.parent());
        // The moves under which the box still meets the frame (touching edges meet).
        memo.dxMin = std::max(f->left - box.right, -kFarthest);
        memo.dxMax = std::min(f->right - box.left, kFarthest);
        memo.dyMin = std::max(f->top - box.bottom, -kFarthest);
        memo.dyMax = std::min(f->bottom - box.top, kFarthest);
        return;
    }
}

inline bool VLStage::staysByMemo(const Value& item, const StayMemo& memo, ParentChain& chain) {
    // The memo's item is known without a cast: it is the item held where the memo stands.
    if (!memo.item || !item.isObject() || item.asObject().get() != static_cast<const Object*>(memo.item)) return false;
    const engine::Group& group = *memo.item;
    if (!group.keptChildrenBounds() || group.geometryVersion() != memo.version) return false;
    chain.take(group.parent());
    const engine::Matrix* world = chain.worldOfParent(memo.parent);
    if (!world) return false;
    const engine::Matrix& was = memo.parentWorld;
    if (world->a != was.a || world->b != was.b || world->c != was.c || world->d != was.d) return false;
    const double dx = world->tx - was.tx, dy = world->ty - was.ty;
    return dx >= memo.dxMin && dx <= memo.dxMax && dy >= memo.dyMin && dy <= memo.dyMax;
}

// The scan's stay. Each memo says its item stays while the parent's world matrix has the memo's
// turning part and dx = fl(tx - was.tx) lies in [dxMin, dxMax] (dy likewise). With one turning
// part for all, the bounds below turn each memo's range into one for tx itself: txMin is
// was.tx + dxMin rounded, then moved up by an ulp, so it is at least the exact sum; any tx at
// or above it has tx - was.tx >= dxMin exactly, and rounding, which keeps order, gives
// dx >= dxMin (dxMin is a double). So tx in the intersection of the memos' ranges means every
// memo holds, and with each item's own part of its memo (kept bounds, geometry version and
// parent the same) checked, every item stays as its memo says. While the stage's item changes
// stand and no memo was written, the memos are those the stay was found from, for the same
// items (each held by items_).
bool VLStage::scanStays(ParentChain& chain) const {
    const ScanStay& s = scanStay_;
    if (s.state != ScanStay::Found || s.itemChanges != itemChanges_) return false;
    chain.take(s.parent);
    const engine::Matrix& world = chain.parentWorld;
    if (world.a != s.a || world.b != s.b || world.c != s.c || world.d != s.d) return false;
    if (!(world.tx >= s.txMin && world.tx <= s.txMax && world.ty >= s.tyMin && world.ty <= s.tyMax)) return false;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const StayMemo& memo = stayMemos_[i];
        const engine::Group& group = *memo.item;
        if (!group.keptChildrenBounds() || group.geometryVersion() != memo.version || group.parent() != s.parent)
            return false;
    }
    return true;
}

void VLStage::findScanStay() {
    ScanStay& s = scanStay_;
    s.state = ScanStay::None;
    if (items_.empty() || items_.size() > kStayMemos) return;
    constexpr double kUp = std::numeric_limits<double>::infinity();
    const StayMemo& first = stayMemos_[0];
    s.parent = first.parent;
    s.a = first.parentWorld.a, s.b = first.parentWorld.b, s.c = first.parentWorld.c, s.d = first.parentWorld.d;
    s.txMin = s.tyMin = -kUp;
    s.txMax = s.tyMax = kUp;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const StayMemo& memo = stayMemos_[i];
        const Value& item = items_[i];
        if (!memo.item || !item.isObject() || item.asObject().get() != static_cast<const Object*>(memo.item)) return;
        const engine::Matrix& was = memo.parentWorld;
        if (memo.parent != s.parent || was.a != s.a || was.b != s.b || was.c != s.c || was.d != s.d) return;
        s.txMin = std::max(s.txMin, std::nextafter(was.tx + memo.dxMin, kUp));
        s.txMax = std::min(s.txMax, std::nextafter(was.tx + memo.dxMax, -kUp));
        s.tyMin = std::max(s.tyMin, std::nextafter(was.ty + memo.dyMin, kUp));
        s.tyMax = std::min(s.tyMax, std::nextafter(was.ty + memo.dyMax, -kUp));
    }
    s.itemChanges = itemChanges_;
    s.state = ScanStay::Found;
}

bool VLStage::shouldRemoveItem(const Value& item) const {
    ParentChain chain;
    return shouldRemoveItem(item, chain, nullptr);
}

bool VLStage::shouldRemoveItem(const Value& item, ParentChain& chain, StayMemo* memo) const {
    const engine::DisplayObject* object =
        item.isObject() ? detail::castObject<engine::DisplayObject>(item.asObject().get()) : nullptr;
    if (object) {
        if (object->kind() == engine::DisplayObject::Kind::Group) {
            const auto& group = static_cast<const engine::Group&>(*object);
            // A scan measures the bounds of a group that keeps none (a group that does not
            // anchor its children is never measured otherwise): the box of the bounds then
            // decides at once, and while the group does not change, later scans skip it or
            // decide it by the box again instead of walking its parts.
            if (memo && !group.keptChildrenBounds()) (void)group.childrenBounds();
            if (auto leaves = leavesByKeptBounds(group, chain, memo)) return *leaves;
        }
        const engine::Matrix world = chain.worldOf(*object);
        // A part of the item in either frame keeps it (its bounds reach that frame too), which
        // spares the whole union for every item but those about to leave.
        const auto bounds = [](const StageRect& r) { return engine::Bounds{r.left, r.top, r.right, r.bottom}; };
        if (object->partTouches(world, bounds(getInsertFrameAbsolute())) ||
            object->partTouches(world, bounds(getRemoveFrameAbsolute())))
            return false;
        const engine::Bounds b = object->contentBounds();
        return rectIsOutOfFrame({b.xMin, b.xMax, b.yMin, b.yMax});
    }
    // An item without display bounds that records its rectangle (centre x, y and its width and
    // height, in the group's coordinates: the grid's placeholder tiles) leaves by that; any
    // other leaves only when asked.
    const Value width = item.get("width"), height = item.get("height");
    if (!width.isNumber() || !height.isNumber()) return false;
    return rectIsOutOfFrame(triggerRect(
        {item.get("x").numberOr(0), item.get("y").numberOr(0), width.asNumber(), height.asNumber()}, group_->worldMatrix()));
}

// ---- events ----

Value StageEvent::toValue() const {
    Value e = engine::makeEvent(kName);
    e.set("target", Value(target));
    e.set("phase", Value(kPhases.name(phase)));
    if (!item.isNil()) e.set("item", item);
    return e;
}

StageEvent StageEvent::fromValue(const Value& r) {
    return {objectOf(r.get("target")), kPhases.from(r.get("phase"), StagePhase::Add), r.get("item")};
}

void VLStage::dispatchStageEvent(StagePhase phase, const Value& item) {
    StageEvent event{shared_from_this(), phase, item};
    group_->dispatchEvent(event);
    app_.runtime().dispatchEvent(StageEvent{shared_from_this(), phase, item});
}

// ---- items ----

void VLStage::memoInserted(std::size_t at) {
    scanStay_.state = ScanStay::Unknown;
    if (at >= kStayMemos) return;
    std::move_backward(stayMemos_.begin() + static_cast<std::ptrdiff_t>(at), stayMemos_.end() - 1, stayMemos_.end());
    stayMemos_[at] = {};
}

void VLStage::memoErased(std::size_t at) {
    scanStay_.state = ScanStay::Unknown;
    if (at >= kStayMemos) return;
    std::move(stayMemos_.begin() + static_cast<std::ptrdiff_t>(at) + 1, stayMemos_.end(),
              stayMemos_.begin() + static_cast<std::ptrdiff_t>(at));
    stayMemos_.back() = {};
}

void VLStage::removeItemFromStage(const Value& item) {
    if (std::find(items_.begin(), items_.end(), item) == items_.end()) return;
    dispatchStageEvent(StagePhase::Remove, item);
    if (auto at = std::find(items_.begin(), items_.end(), item); at != items_.end()) {
        memoErased(static_cast<std::size_t>(at - items_.begin()));
        items_.erase(at);
        ++itemChanges_;
    }
    removeItem(*this, item);
    dispatchStageEvent(StagePhase::DidRemove, item);
}

void VLStage::removeItemsFromStage(const std::vector<Value>& items) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) removeItemFromStage(*it);
}

void VLStage::removeAllItemsFromStage() {
    removeItemsFromStage(std::vector<Value>(items_));
    items_.clear();
    memosCleared();
    ++itemChanges_;
    toRemove_.clear();
    buffer_.clear();
    ++bufferChanges_;
}

void VLStage::finish() {
    if (onFinish) onFinish(*this);
    removeAllItemsFromStage();
}

void VLStage::addItemToStage(const Value& record) {
    Value item = addItem(*this, record);
    items_.insert(items_.begin(), item);
    memoInserted(0);
    ++itemChanges_;
    dispatchStageEvent(StagePhase::Add, item);
}

void VLStage::buildFromBuffer(const Value& record) {
    addItemToStage(record);
    if (erase(buffer_, record)) ++bufferChanges_;  // by identity: "add" listeners may move the buffer
}

void VLStage::reserveBuffer(std::size_t records) {
    buffer_.reserve(records);
    scratch_[2].reserve(records);  // update's copy of the buffer
}

void VLStage::removeParamsFromBuffer(const Value& recordOrPosition) {
    ++bufferEdits_;
    ++bufferChanges_;
    if (recordOrPosition.isNumber()) {
        const double at = recordOrPosition.asNumber();
        if (at >= 1 && at <= static_cast<double>(buffer_.size()))
            buffer_.erase(buffer_.begin() + static_cast<std::ptrdiff_t>(at - 1));
        return;
    }
    erase(buffer_, recordOrPosition);
}

void VLStage::updateBuffer() {
    if (static_cast<double>(buffer_.size()) >= config_.minimumBufferSize) return;
    dispatchStageEvent(StagePhase::LowBuffer);
    if (addNewItemParamsToBuffer) addNewItemParamsToBuffer(*this);
}

std::optional<engine::Matrix> VLStage::update(std::optional<double> tick) {
    auto self = shared_from_this();  // a listener may drop the owner's last hold
    tick_ = tick ? *tick : tick_ + 1;
    // The lists walked below are copies (listeners may change the stage's own), kept in storage
    // that is reused from update to update, lent only when a copy is taken; each lent list is
    // given back at the end of the update, holding what it held until then.
    using LentList = engine::Lent<std::vector<Value>>;
    std::optional<LentList> lentQueued, lentPresent, lentRecords;
    if (!toRemove_.empty()) {
        std::vector<Value>& queued = *lentQueued.emplace(scratch_[0]);
        queued.swap(toRemove_);
        for (auto it = queued.rbegin(); it != queued.rend(); ++it) removeItemFromStage(*it);
    }
    // The items are tested newest last, from a copy: removals run listeners. Until the first
    // removal the items are what the copy would hold (the tests run no code of others), so the
    // copy, of the items not passed yet, is taken only then. Its room grows with the items as it
    // would if the copy were always taken, so that taking it later needs none.
    if (scratch_[1].capacity() < items_.size()) scratch_[1].reserve(items_.size());
    std::vector<Value>* present = nullptr;
    ParentChain chain;
    // When the scan's stay says every item stays, each item's memo would say so in turn.
    for (std::size_t i = scanStays(chain) ? 0 : items_.size(); i-- > 0;) {
        // Until the first removal the items stand where their memos do.
        StayMemo* memo = !present && i < kStayMemos ? &stayMemos_[i] : nullptr;
        const Value& item = present ? (*present)[i] : items_[i];
        if (memo && staysByMemo(item, *memo, chain)) continue;
        if (memo) scanStay_.state = ScanStay::Unknown;  // the test below may write the memo
        if (!shouldRemoveItem(item, chain, memo)) continue;
        if (!present) {
            present = &*lentPresent.emplace(scratch_[1]);
            present->assign(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        }
        removeItemFromStage((*present)[i]);
        chain.invalidate();  // the removal's hooks and listeners may move groups
    }
    if (scanStay_.state == ScanStay::Unknown && !present) findScanStay();
    // A refill runs others' code, which may move groups.
    if (static_cast<double>(buffer_.size()) < config_.minimumBufferSize) chain.invalidate();
    updateBuffer();
    // The scan goes over the records as they stand now; once a listener has changed the
    // buffer, each record is checked to be still there before it is looked at. Until the scan
    // first builds or drops a record the buffer is what a copy of it would hold (the tests run
    // no code of others), so the copy, of the records not passed yet, is taken only then.
    if (scratch_[2].capacity() < buffer_.size()) scratch_[2].reserve(buffer_.size());
    std::vector<Value>* records = nullptr;
    const std::uint64_t edits = bufferEdits_;
    // The group's matrix and the frames, taken again after the listeners of an "add" (they may
    // move the group or set the configuration).
    std::optional<engine::Matrix> toContent;
    StageRect insertFrame{}, removeFrame{};
    for (std::size_t i = buffer_.size(); i-- > 0;) {
        const Value& record = records ? (*records)[i] : buffer_[i];
        if (bufferEdits_ != edits && std::find(buffer_.begin(), buffer_.end(), record) == buffer_.end()) continue;
        if (!toContent) {
            // The scan's chain holds it when the items' parent is the group and nothing ran since.
            const engine::Matrix* taken = chain.worldOfParent(group_.get());
            toContent = taken ? *taken : group_->worldMatrix();
            chain.invalidate();  // taken once: an "add" below may move the group
            insertFrame = getInsertFrameAbsolute();
            removeFrame = getRemoveFrameAbsolute();
        }
        bool insert;
        if (const StageRecord* typed = typedRecord(record)) {
            // What shouldInsert and shouldRemoveParams decide for a typed record, from one
            // trigger and one rectangle (nothing runs between the two questions).
            const StageTrigger t = typed->stageTrigger();
            const StageRect r = triggerRect(t, *toContent);
            const bool inFrame = rectIntersectsRect(r, insertFrame);
            insert = config_.shouldAddItemOnUpdate && inFrame;
            if (!insert && !(t.removable && !inFrame && !rectIntersectsRect(r, removeFrame))) continue;
        } else {
            insert = config_.shouldAddItemOnUpdate && shouldInsert(record, *toContent);
            if (!insert && !shouldRemoveParams(record, *toContent)) continue;
        }
        if (!records) {
            records = &*lentRecords.emplace(scratch_[2]);
            records->assign(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        }
        if (insert) {
            buildFromBuffer((*records)[i]);
            toContent.reset();
        } else if (erase(buffer_, (*records)[i])) {
            ++bufferChanges_;
        }
    }
    // Nothing that may move a group ran after it was taken (the tests and the erasing run no
    // code of others).
    return toContent;
}

void VLStage::bind(Binder<VLStage>& b) {
    using S = VLStage;
    b.name("VLStage")
        .method("init", &S::init)
        .method("finish", &S::finish)
        .method("update", [](S& s, std::optional<double> tick) { s.update(tick); })
        .method("clearBuffer", &S::clearBuffer)
        .method("firstItem", &S::firstItem)
        .method("lastItem", &S::lastItem)
        .method("addParamsToBuffer", &S::addParamsToBuffer)
        .method("removeParamsFromBuffer", &S::removeParamsFromBuffer)
        .method("removeItemOnUpdate", &S::removeItemOnUpdate)
        .method("removeItemFromStage", &S::removeItemFromStage)
        .method("removeAllItemsFromStage", &S::removeAllItemsFromStage)
        .method("addItemToStage", &S::addItemToStage)
        .method("updateBuffer", &S::updateBuffer)
        .property("items", &S::items)
        .property("itemParamsBuffer", &S::itemParamsBuffer)
        .property("itemsToRemove", &S::itemsToRemove)
        .property("tick", &S::tick)
        .property("group", [](const S& s) { return Value(std::static_pointer_cast<Object>(s.group())); })
        .property(
            "addItem", [](const S& s) { return hookValue(s.addItem); },
            [](S& s, const Value& fn) { s.addItem = hookOf<Value, Value>(fn, true, "addItem"); })
        .property(
            "removeItem", [](const S& s) { return hookValue(s.removeItem); },
            [](S& s, const Value& fn) { s.removeItem = hookOf<void, Value>(fn, true, "removeItem"); })
        .property(
            "addNewItemParamsToBuffer", [](const S& s) { return hookValue(s.addNewItemParamsToBuffer); },
            [](S& s, const Value& fn) { s.addNewItemParamsToBuffer = hookOf<void>(fn, false, "addNewItemParamsToBuffer"); })
        .property(
            "onFinish", [](const S& s) { return hookValue(s.onFinish); },
            [](S& s, const Value& fn) { s.onFinish = hookOf<void>(fn, false, "onFinish"); });
}

// ---- the module ----

StageModule::StageModule(engine::App& app) : ModuleObject(app) {
    const ScreenGeometry g = screenGeometry(app);
    defaultInsertFrame = {g.screenLeft - 30, g.screenRight + 30, g.screenTop - 30, g.screenBottom + 30};
}

void StageModule::bind(Binder<StageModule>& b) {
    b.name("VLStage").function("new", [](engine::App& app, const Value& params, const Where& where) {
        auto group = params.get("group").asObjectOf<engine::Group>();
        if (!group) throw Error(where.error("params.group must be a display group"));
        return VLStage::create(app, group, fromValue<StageConfiguration>(params.get("configuration"), where));
    });
}

VL_REGISTER_MODULE(modules::VLStage, moduleValue<StageModule>);

}  // namespace vl
