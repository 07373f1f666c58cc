#pragma once
// The rewind history: the last `capacity` worlds pushed, oldest first, held
// compactly and given back exactly (bit for bit what was pushed). The newest
// world and every `keyframe_every`-th pushed are kept whole; any other keeps
// its small parts whole (concepts, tick caches, actions, tick) and its grid
// layers and agent columns as the difference against the next newer snapshot,
// about half their size, since most values move little in one tick; the tick
// caches' agent lists go beside the differences as one flat block instead of
// an allocation per list. Restoring a snapshot starts from the nearest whole
// one at or after it and steps back through at most keyframe_every − 1
// differences. Capacity 0 means no bound.
//
// Pushing into a full history drops the oldest snapshot and reuses its
// storage; the snapshot that stops being the newest hands its columns to the
// new one, so a full history of equal-sized worlds allocates next to nothing.

#include <florvane-core/world.hpp>

#include <array>

#include <cstdint>
#include <optional>
#include <vector>

namespace florvane {

class History {
  public:
    static constexpr std::uint64_t kKeyframeEvery = 20;

    // keyframe_every 0 is taken as 1 (every snapshot whole).
    explicit History(std::uint64_t capacity = 0, std::uint64_t keyframe_every = kKeyframeEvery);

    std::uint64_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint64_t capacity() const { return capacity_; }

    // Adds `world` as the newest snapshot, dropping the oldest when full.
    void push_back(const World& world);
    // Empties the history; the slots keep their storage for later pushes.
    void clear();

    // Snapshot i counted from the oldest, restored into a copy the history
    // keeps and returned by reference, valid until the next call of `restored`
    // or `operator[]` or a change of the history. Asking for the same snapshot
    // again costs nothing, and for the one before it one difference. Not safe
    // to call on one history from two threads at once. Stops the process on an
    // index out of range.
    const World& restored(std::uint64_t i) const;
    // The same snapshot as a copy of its own.
    World operator[](std::uint64_t i) const { return restored(i); }
    World front() const { return (*this)[0]; }
    World back() const { return (*this)[size_ - 1]; }

    // The bytes held for the grid layers and agent columns of the snapshots,
    // whole or as differences.
    std::uint64_t column_bytes() const;

  private:
    static constexpr std::size_t kColumns = 12;  // grid layers and agent columns

    struct Slot {
        World world;                      // whole, or without its difference columns
        std::vector<std::uint8_t> delta;  // those columns against the next newer snapshot
        std::uint64_t serial = 0;         // the push that wrote it, unique
        bool whole = true;
    };

    std::uint64_t physical(std::uint64_t i) const;
    Slot& take_slot();
    // Stores `slot` (whole) as its difference against `newer` and gives its
    // difference columns to `heir`, whose own are dropped.
    void thin(Slot& slot, const World& newer, World& heir);
    // Turns `world` (the snapshot after `slot`) into the snapshot of `slot`.
    static void step_back(const Slot& slot, World& world);

    std::vector<Slot> slots_;
    std::uint64_t capacity_ = 0;
    std::uint64_t keyframe_every_ = kKeyframeEvery;
    std::uint64_t head_ = 0;
    std::uint64_t size_ = 0;
    std::uint64_t next_serial_ = 0;
    // Where differences are written before they are copied to their slot, and
    // the byte classes each column was best written with last time.
    std::vector<std::uint8_t> scratch_;
    std::array<std::array<std::uint8_t, 2>, kColumns> classes_{};
    mutable World shown_;
    mutable std::optional<std::uint64_t> shown_serial_;
};

}  // namespace florvane
