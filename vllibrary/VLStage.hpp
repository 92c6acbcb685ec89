#pragma once
// VLStage: streams items into and out of a frame around the visible screen while its owner
// moves the stage's group like a camera. The owner buffers stage item records (trigger
// rectangle in the group's coordinates: `triggerX`, `triggerY`, `triggerWidth`,
// `triggerHeight`; optional `triggerTick`, `isRemovable`; the builder `newItem`); every update
// builds the records whose trigger rectangle reaches the insert frame and drops the items that
// left both frames, announcing each step as a "stage" event (StageEvent; its record {name,
// target, phase = "lowBuffer" | "add" | "remove" | "didRemove", item}), first to the group's
// "stage" listeners (target = the group), then as a runtime event (target = the stage).
//
// Within one update: "remove"/"didRemove" of the queued items (last queued first), then of the
// items out of frame (oldest first), then "lowBuffer", then "add" (oldest record first).
// A built record leaves the buffer by identity, so a listener that changes the buffer during
// "add" cannot make the stage drop another record; the scan checks that a record is still
// buffered only once the buffer was changed during the update. Records are buffered newest
// first; missing trigger sizes are 0; a `triggerTick` makes a record wait that many updates once
// it is first in frame (the stage writes `startingTick`). Frame edges may be infinite. `finish`
// removes every item (oldest first, with events) and empties the queue and the buffer; `tick`
// is never reset.
//
// The scan decides a group item by the box of its kept bounds where the box tells (measuring
// them first when none are kept), and remembers a stay so decided: while the item's geometry
// version and parent are the same and its parent's world matrix has only moved, by less than
// the room the box had left in the frame it met, the item stays without being tested again.
// When every item has such a stay, under one parent, the scan checks the parent's move against
// all of them at once, then only that no item changed.
//
// A record of a kind derived from StageRecord is read through its stageTrigger() instead of by
// field names (the stage's scan reads every buffered record every update), as long as it was
// given no field beyond its declared ones; one that was is read by name like any record.
//
// The dynamic face reads and writes the four owner hooks as live fields: reading gives the hook
// as it stands (called with the stage first, so a replacement can call what it replaced),
// writing a function replaces it, nil switches off the two optional ones. Owners place items at
// once with `addItemToStage`.
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "engine/display/Group.hpp"
#include "vllibrary/VLEvents.hpp"

namespace engine {
class App;
}

namespace vl {

struct StageRect {
    double left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const StageRect&) const = default;
};
// Touching edges intersect.
bool rectIntersectsRect(const StageRect& a, const StageRect& frame);

struct StageConfiguration {
    bool shouldAddItemOnUpdate = true;
    double minimumBufferSize = 0;
    double maximumBufferSize = 20;  // kept; the stage applies no limit by it
    // The insert frame in content coordinates (defaults: the screen 30 units wider each side,
    // as the screen stood when the module loaded).
    std::optional<double> stageOffsetLeft{}, stageOffsetRight{}, stageOffsetTop{}, stageOffsetBottom{};
    // The remove frame; a missing edge is the insert frame's.
    std::optional<double> stageExitOffsetLeft{}, stageExitOffsetRight{}, stageExitOffsetTop{}, stageExitOffsetBottom{};
    static void schema(Schema<StageConfiguration>& s);
};

// What a buffered record gives the stage: its trigger rectangle (centre and size, in the
// group's coordinates) and `isRemovable`.
struct StageTrigger {
    double x = 0, y = 0, width = 0, height = 0;
    bool removable = false;
};

// A record kind that answers the stage typed. stageTrigger() must agree with what its fields
// read by name (`triggerX`, `triggerY`, `triggerWidth`, `triggerHeight` and `isRemovable`, a
// missing size as 0), and its `triggerTick` reads nil. Writing a field it does not declare
// (an expando, `triggerTick` say) makes the stage read it by name from then on.
class StageRecord : public Object {
public:
    virtual StageTrigger stageTrigger() const = 0;
    // False once a field beyond the declared ones was written.
    bool readsTyped() const { return !extended_; }
    void setField(const Value& key, Value value) override;

private:
    bool extended_ = false;
};

enum class StagePhase { LowBuffer, Add, Remove, DidRemove };

// The event "stage" (vllibrary/VLEvents.hpp).
struct StageEvent {
    static constexpr std::string_view kName = "stage";
    static constexpr EventPhases<StagePhase, 4> kPhases{{"lowBuffer", "add", "remove", "didRemove"}};
    ObjectPtr target;  // the group for the group's listeners, the stage for the runtime's
    StagePhase phase = StagePhase::Add;
    Value item{};      // nil for "lowBuffer"
    Value toValue() const;
    static StageEvent fromValue(const Value& record);
    void setTarget(const ObjectPtr& object) { target = object; }
};

class VLStage : public Object {
public:
    VLStage(engine::App& app, std::shared_ptr<engine::Group> group, StageConfiguration configuration);
    VL_BOUND(VLStage);
    static std::shared_ptr<VLStage> create(engine::App& app, std::shared_ptr<engine::Group> group,
                                           StageConfiguration configuration = {});
    std::string typeName() const override { return "stage"; }

    // ---- owner hooks (replaceable) ----
    // Builds a record's item (default: the record's `newItem` called with the record, the
    // result inserted on top of the group).
    std::function<Value(VLStage&, const Value& record)> addItem;
    // Takes an item off the display (default: removes its display object).
    std::function<void(VLStage&, const Value& item)> removeItem;
    // Refills a low buffer; runs once per low-buffer check.
    std::function<void(VLStage&)> addNewItemParamsToBuffer;
    // Runs first in finish.
    std::function<void(VLStage&)> onFinish;

    // ---- operations ----
    void init() { update(); }
    void finish();
    // Gives the group's world matrix as the update leaves it when the update took it after the
    // last hook or listener it ran (what an owner asking for the frame at once would compute
    // again), else nothing.
    std::optional<engine::Matrix> update(std::optional<double> tick = std::nullopt);
    void setConfiguration(const StageConfiguration& configuration);
    void clearBuffer() {
        buffer_.clear();
        ++bufferEdits_;
        ++bufferChanges_;
    }
    void addParamsToBuffer(const Value& record) {
        buffer_.insert(buffer_.begin(), record);
        ++bufferEdits_;
        ++bufferChanges_;
    }
    // Room for `records` buffered at once, in the buffer and in the update's copy of it, for an
    // owner that buffers in batches and knows its largest while it loads: buffering and updating
    // then take no heap room. More still fit, the room growing as before.
    void reserveBuffer(std::size_t records);
    // A number is a 1-based buffer position; anything else is looked up by identity.
    void removeParamsFromBuffer(const Value& recordOrPosition);
    void removeItemOnUpdate(const Value& item) { toRemove_.push_back(item); }
    void removeItemFromStage(const Value& item);
    void removeItemsFromStage(const std::vector<Value>& items);
    void removeAllItemsFromStage();
    void addItemToStage(const Value& record);
    void updateBuffer();

    Value firstItem() const { return items_.empty() ? Value() : items_.back(); }
    Value lastItem() const { return items_.empty() ? Value() : items_.front(); }
    const std::vector<Value>& items() const { return items_; }
    // Counts every change of the items list (an item added or removed).
    std::uint64_t itemChanges() const { return itemChanges_; }
    const std::vector<Value>& itemParamsBuffer() const { return buffer_; }
    const std::vector<Value>& itemsToRemove() const { return toRemove_; }
    // Counts every change of the buffer, the stage's own (a record built or dropped) included:
    // an owner that sees the same count again knows the buffer holds what it held then.
    std::uint64_t bufferChanges() const { return bufferChanges_; }
    double tick() const { return tick_; }
    const std::shared_ptr<engine::Group>& group() const { return group_; }
    const StageConfiguration& configuration() const { return config_; }

    // ---- geometry ----
    StageRect getItemParamsRect(const Value& record) const;
    StageRect getInsertFrameAbsolute() const;
    StageRect getRemoveFrameAbsolute() const;
    StageRect getInsertFrame() const { return toLocal(getInsertFrameAbsolute()); }
    // The same, with the group's world matrix given (as update() gave it).
    StageRect getInsertFrame(const engine::Matrix& groupWorld) const {
        return toLocal(getInsertFrameAbsolute(), groupWorld);
    }
    StageRect getRemoveFrame() const { return toLocal(getRemoveFrameAbsolute()); }
    bool rectIsInFrame(const StageRect& r) const { return rectIntersectsRect(r, getInsertFrameAbsolute()); }
    bool rectIsOutOfFrame(const StageRect& r) const {
        return !rectIntersectsRect(r, getRemoveFrameAbsolute()) && !rectIntersectsRect(r, getInsertFrameAbsolute());
    }
    bool shouldInsertItemWithParams(const Value& record);
    bool shouldRemoveItemParams(const Value& record) const;
    bool shouldRemoveItem(const Value& item) const;
    // The content origin in the group's coordinates.
    engine::Point getStageOffset() const;

    void dispatchStageEvent(StagePhase phase, const Value& item = {});

private:
    StageRect toLocal(const StageRect& r) const { return toLocal(r, group_->worldMatrix()); }
    static StageRect toLocal(const StageRect& r, const engine::Matrix& groupWorld);
    // The record tests with the group's matrix to content coordinates given.
    static StageRect paramsRect(const Value& record, const engine::Matrix& toContent);
    bool shouldInsert(const Value& record, const engine::Matrix& toContent);
    bool shouldRemoveParams(const Value& record, const engine::Matrix& toContent) const;
    // The item test with the local matrices of the items' parent chain taken once for a scan.
    struct ParentChain;
    // What a scan found of an item that stayed by the box of its kept bounds: the item, its
    // geometry version and parent then, the parent's world matrix then, and how far that matrix
    // may move (turning, scaling and shearing not) with the item's box still surely meeting the
    // frame it met. While all of that holds the box test would say "stays" again (VLStage.cpp).
    struct StayMemo {
        const engine::Group* item = nullptr;  // none when null
        const engine::Group* parent = nullptr;
        std::uint64_t version = 0;
        engine::Matrix parentWorld;
        double dxMin = 0, dxMax = 0, dyMin = 0, dyMax = 0;
    };
    bool shouldRemoveItem(const Value& item, ParentChain& chain, StayMemo* memo) const;
    // Whether a group with kept bounds leaves, decided by their box alone where it can be; a
    // "stays" decided so is written to `memo` when one is given.
    std::optional<bool> leavesByKeptBounds(const engine::Group& group, ParentChain& chain, StayMemo* memo) const;
    static void rememberStay(const engine::Group& group, const engine::Bounds& box, double margin,
                             const ParentChain& chain, StayMemo& memo);
    // Whether the memo says the item stays.
    static bool staysByMemo(const Value& item, const StayMemo& memo, ParentChain& chain);
    // The memos follow items_ position for position, for the first kStayMemos items.
    static constexpr std::size_t kStayMemos = 16;
    void memoInserted(std::size_t at);
    void memoErased(std::size_t at);
    void memosCleared() {
        stayMemos_.fill({});
        scanStay_.state = ScanStay::Unknown;
    }
    // What every memo says at once, when every item has one, all under one parent with one
    // turning part: the parent, that turning part, and the translations of the parent's world
    // matrix under which every memo says its item stays (VLStage.cpp). It is found again after
    // a memo is written or moved, at the end of a scan that removed nothing.
    struct ScanStay {
        enum State { Unknown, None, Found } state = Unknown;
        std::uint64_t itemChanges = 0;
        const engine::Group* parent = nullptr;
        double a = 0, b = 0, c = 0, d = 0;
        double txMin = 0, txMax = 0, tyMin = 0, tyMax = 0;
    };
    // Whether the scan's stay says every item stays (the chain then holds its parent).
    bool scanStays(ParentChain& chain) const;
    void findScanStay();
    void buildFromBuffer(const Value& record);
    engine::App& app_;
    std::shared_ptr<engine::Group> group_;
    StageConfiguration config_;
    std::vector<Value> items_, toRemove_, buffer_;
    std::array<StayMemo, kStayMemos> stayMemos_{};
    ScanStay scanStay_;
    std::uint64_t itemChanges_ = 0;  // itemChanges()
    // The storage of update's copies (engine::Lent).
    std::array<std::vector<Value>, 3> scratch_;
    double tick_ = 0;
    std::uint64_t bufferEdits_ = 0;  // changes of the buffer through the operations
    std::uint64_t bufferChanges_ = 0;  // every change of the buffer (bufferChanges())
};

// The module "vllibrary.VLStage": `new` {group, configuration}. The default insert edges are
// taken from the screen geometry once, when the module loads.
class StageModule : public ModuleObject {
public:
    explicit StageModule(engine::App& app);
    VL_BOUND(StageModule);
    StageRect defaultInsertFrame;
};

}  // namespace vl
