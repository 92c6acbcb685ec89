#pragma once
// engine::Lent<C>: a container's storage lent to one use and taken back, emptied, when the use
// ends (however it ends). A list rebuilt every frame so keeps its capacity from frame to frame
// and allocates nothing once it has grown; a nested use finds the storage lent and starts from
// an empty container of its own.
//
//     engine::Lent<std::vector<Item>> batch(spare_);  // spare_: a member, empty between uses
//     batch->swap(queue_);
//     for (auto& item : *batch) run(item);
#include <utility>

namespace engine {

template <class C>
class Lent {
public:
    explicit Lent(C& home) : home_(home), value_(std::move(home)) { value_.clear(); }
    ~Lent() {
        value_.clear();
        home_ = std::move(value_);
    }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;

    C& operator*() { return value_; }
    C* operator->() { return &value_; }

private:
    C& home_;
    C value_;
};

}  // namespace engine
