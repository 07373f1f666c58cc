#pragma once
// A ring of at most `capacity` elements, oldest first, that replaces its oldest
// element once full (trail frames, laboratory samples). The slots keep their
// storage: pushing into a full ring copy-assigns over the oldest element, and
// `push_slot` hands it out to be overwritten, so a trail frame of as many agents
// as the one it replaces allocates nothing. Capacity 0 means no bound.

#include <suite-base/check.hpp>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace florvane {

template <typename T>
class Ring {
  public:
    explicit Ring(std::uint64_t capacity = 0) : capacity_(capacity) { slots_.reserve(capacity); }

    std::uint64_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint64_t capacity() const { return capacity_; }

    // Element i counted from the oldest.
    const T& operator[](std::uint64_t i) const {
        suite::check(i < size_, "Ring: índice fuera de rango");
        return slots_[physical(i)];
    }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[size_ - 1]; }

    void push_back(const T& value) { push_slot() = value; }

    // Makes room for a new newest element and returns its slot to be overwritten:
    // the oldest element when full, a slot kept from before a clear, or a new
    // default element.
    T& push_slot() {
        if (capacity_ != 0 && size_ == capacity_) {
            T& slot = slots_[head_];
            head_ = (head_ + 1) % capacity_;
            return slot;
        }
        ++size_;
        if (head_ + size_ - 1 < slots_.size()) return slots_[head_ + size_ - 1];
        return slots_.emplace_back();
    }

    // Empties the ring; the slots keep their storage for later pushes.
    void clear() {
        head_ = 0;
        size_ = 0;
    }

    // The elements as two contiguous runs, oldest first.
    std::pair<std::span<const T>, std::span<const T>> halves() const {
        const std::span<const T> all(slots_);
        if (capacity_ == 0 || head_ + size_ <= slots_.size()) return {all.subspan(head_, size_), {}};
        const std::uint64_t first = slots_.size() - head_;
        return {all.subspan(head_, first), all.subspan(0, size_ - first)};
    }

  private:
    std::uint64_t physical(std::uint64_t i) const {
        const std::uint64_t p = head_ + i;
        return capacity_ != 0 && p >= capacity_ ? p - capacity_ : p;
    }

    std::vector<T> slots_;
    std::uint64_t capacity_ = 0;
    std::uint64_t head_ = 0;
    std::uint64_t size_ = 0;
};

}  // namespace florvane
