#include "florvane-sim/history.hpp"

#include "word_delta.hpp"

#include <suite-base/check.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace florvane {

namespace {

// The columns a thinned snapshot keeps as differences, in the order they are
// written: every grid layer and every agent column of 32-bit words. `f` is
// called with the same column of each world given.
template <typename F, typename... W>
void for_each_column(F&& f, W&... w) {
    f(w.grid.materia...);
    f(w.grid.psique...);
    f(w.grid.poder...);
    f(w.grid.oro...);
    f(w.grid.degradacion...);
    f(w.lemmings.x...);
    f(w.lemmings.y...);
    f(w.lemmings.edad...);
    f(w.lemmings.energia...);
    f(w.lemmings.psi...);
    f(w.lemmings.hack_timer...);
    f(w.lemmings.psi5...);
}

using AgentLists = std::vector<std::vector<std::uint32_t>>;

// The bytes `write_lists` takes for these lists.
std::uint64_t lists_bytes(const AgentLists& lists) {
    std::uint64_t words = 1 + lists.size();
    for (const auto& list : lists)
        words += list.size();
    return 4 * words;
}

void put(std::uint8_t*& out, std::uint32_t word) {
    std::memcpy(out, &word, sizeof word);
    out += sizeof word;
}

std::uint32_t take(const std::uint8_t*& in) {
    std::uint32_t word;
    std::memcpy(&word, in, sizeof word);
    in += sizeof word;
    return word;
}

// The tick caches' agent lists as their count, the length of each, then their
// entries in order: one block instead of an allocation per list.
std::uint8_t* write_lists(std::uint8_t* out, const AgentLists& lists) {
    constexpr std::uint64_t kMost = UINT32_MAX;
    suite::check(lists.size() <= kMost, "History: demasiadas listas de agentes");
    put(out, static_cast<std::uint32_t>(lists.size()));
    for (const auto& list : lists) {
        suite::check(list.size() <= kMost, "History: lista de agentes demasiado larga");
        put(out, static_cast<std::uint32_t>(list.size()));
    }
    for (const auto& list : lists) {
        if (list.empty()) continue;
        std::memcpy(out, list.data(), 4 * list.size());
        out += 4 * list.size();
    }
    return out;
}

// The lists `write_lists` wrote, into `lists`, whose storage is reused.
void read_lists(const std::uint8_t* in, AgentLists& lists) {
    lists.resize(take(in));
    const std::uint8_t* entries = in + 4 * lists.size();
    for (auto& list : lists) {
        list.resize(take(in));
        if (list.empty()) continue;
        std::memcpy(list.data(), entries, 4 * list.size());
        entries += 4 * list.size();
    }
}

template <typename T>
std::uint64_t words_of(const std::vector<T>& column) {
    static_assert(sizeof(T) % 4 == 0, "a difference column holds whole 32-bit words");
    return column.size() * (sizeof(T) / 4);
}

}  // namespace

History::History(std::uint64_t capacity, std::uint64_t keyframe_every)
    : capacity_(capacity), keyframe_every_(keyframe_every == 0 ? 1 : keyframe_every) {
    slots_.reserve(capacity);
}

std::uint64_t History::physical(std::uint64_t i) const {
    const std::uint64_t p = head_ + i;
    return capacity_ != 0 && p >= capacity_ ? p - capacity_ : p;
}

History::Slot& History::take_slot() {
    if (capacity_ != 0 && size_ == capacity_) {
        Slot& slot = slots_[head_];
        head_ = (head_ + 1) % capacity_;
        return slot;
    }
    ++size_;
    if (head_ + size_ - 1 < slots_.size()) return slots_[head_ + size_ - 1];
    return slots_.emplace_back();
}

void History::push_back(const World& world) {
    const bool had_newest = size_ > 0;
    const std::uint64_t newest = had_newest ? physical(size_ - 1) : 0;
    Slot& slot = take_slot();
    const auto index = static_cast<std::uint64_t>(&slot - slots_.data());
    if (had_newest && newest != index) {
        Slot& previous = slots_[newest];
        if (previous.serial % keyframe_every_ != 0) thin(previous, world, slot.world);
    }
    slot.world = world;
    slot.delta.clear();
    slot.whole = true;
    slot.serial = next_serial_++;
}

void History::clear() {
    head_ = 0;
    size_ = 0;
}

void History::thin(Slot& slot, const World& newer, World& heir) {
    std::uint64_t most = word_delta::kSlack + lists_bytes(slot.world.ctx.buckets);
    for_each_column([&](const auto& older) { most += word_delta::max_bytes(words_of(older)); },
                    std::as_const(slot.world));
    if (scratch_.size() < most) scratch_.resize(most);

    // Each column with the classes that would have suited it best last time.
    std::uint8_t* out = scratch_.data();
    std::size_t k = 0;
    for_each_column(
        [&](const auto& older, const auto& newer_column) {
            word_delta::Widths widths{};
            const word_delta::Classes last{classes_[k][0], classes_[k][1]};
            out = word_delta::write_column(out, last.a == 0 ? word_delta::Classes{} : last, older.data(),
                                           words_of(older), newer_column.data(), words_of(newer_column),
                                           widths);
            const word_delta::Classes best = word_delta::best_classes(widths);
            classes_[k++] = {best.a, best.b};
        },
        std::as_const(slot.world), newer);
    out = write_lists(out, slot.world.ctx.buckets);
    slot.delta.assign(scratch_.data(), out + word_delta::kSlack);

    for_each_column([](auto& from, auto& to) { to = std::exchange(from, {}); }, slot.world, heir);
    heir.ctx.buckets = std::exchange(slot.world.ctx.buckets, {});
    slot.whole = false;
}

void History::step_back(const Slot& slot, World& world) {
    // The difference columns and the agent lists aside, the small parts from
    // the slot, the lists and the columns back, the columns stepped back.
    World columns;
    for_each_column([](auto& from, auto& to) { to = std::move(from); }, world, columns);
    AgentLists lists = std::move(world.ctx.buckets);
    world = slot.world;
    world.ctx.buckets = std::move(lists);
    for_each_column([](auto& from, auto& to) { to = std::move(from); }, columns, world);

    const std::uint8_t* in = slot.delta.data();
    for_each_column(
        [&](auto& column) {
            using T = typename std::remove_reference_t<decltype(column)>::value_type;
            const std::uint64_t newer_words = words_of(column);
            column.resize(word_delta::older_words(in) / (sizeof(T) / 4));
            in = word_delta::read_column(in, column.data(), newer_words);
        },
        world);
    read_lists(in, world.ctx.buckets);
}

std::uint64_t History::column_bytes() const {
    std::uint64_t bytes = 0;
    for (std::uint64_t i = 0; i < size_; ++i) {
        const Slot& slot = slots_[physical(i)];
        bytes += slot.delta.capacity();
        for_each_column(
            [&](const auto& column) {
                using T = typename std::remove_reference_t<decltype(column)>::value_type;
                bytes += column.capacity() * sizeof(T);
            },
            slot.world);
    }
    return bytes;
}

const World& History::restored(std::uint64_t i) const {
    suite::check(i < size_, "History: índice fuera de rango");
    // The nearest whole snapshot at or after i; the newest always is.
    std::uint64_t whole = i;
    while (!slots_[physical(whole)].whole) {
        ++whole;
        suite::check(whole < size_, "History: sin instantánea entera tras la pedida");
    }
    // Start from the copy restored last when it lies on the way.
    std::uint64_t from = whole;
    bool reuse = false;
    for (std::uint64_t c = i; shown_serial_ && c <= whole; ++c)
        if (slots_[physical(c)].serial == *shown_serial_) {
            from = c;
            reuse = true;
            break;
        }
    if (!reuse) shown_ = slots_[physical(whole)].world;
    for (std::uint64_t k = from; k > i; --k)
        step_back(slots_[physical(k - 1)], shown_);
    shown_serial_ = slots_[physical(i)].serial;
    return shown_;
}

}  // namespace florvane
