#pragma once
// A hash map from 64-bit ids (layout node ids, memo and animation keys) to
// values: open addressing with linear probing in one flat array, so clearing
// keeps the storage and a frame of steady size inserts without allocating.
// Every map hashes with a seed of its own, drawn from one process-wide random
// seed (a map of layout ids may place them in slot order from a place the seed
// draws); nothing may depend on the iteration order.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace vossmer::compositor {

// A fresh seed for one map: the process-wide random seed (drawn once) mixed
// with a counter. Thread-safe.
std::uint64_t next_map_seed();

// Where a key's probe starts: a random function of the key and the map's seed.
struct SeededHome {
    static std::size_t home(std::uint64_t key, std::uint64_t seed, std::size_t mask) {
        const unsigned __int128 p = static_cast<unsigned __int128>(key ^ seed) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(static_cast<std::uint64_t>(p) ^ static_cast<std::uint64_t>(p >> 64)) &
               mask;
    }
};

// For layout node ids, whose low 32 bits are slots counted up from 0: keys
// land in consecutive buckets from a place the seed draws, so a walk over
// nodes in the order their ids were made reads the map in order.
struct SlotHome {
    static std::size_t home(std::uint64_t key, std::uint64_t seed, std::size_t mask) {
        return static_cast<std::size_t>((key & 0xffffffffu) + seed) & mask;
    }
};

template <typename V, typename Home = SeededHome>
class IdMap {
  public:
    IdMap() : seed_(next_map_seed()) {}
    ~IdMap() { destroy_all(); }
    IdMap(IdMap&& other) noexcept
        : seed_(other.seed_),
          slots_(std::move(other.slots_)),
          buckets_(std::exchange(other.buckets_, 0)),
          size_(std::exchange(other.size_, 0)) {}
    IdMap& operator=(IdMap&& other) noexcept {
        if (this != &other) {
            destroy_all();
            seed_ = other.seed_;
            slots_ = std::move(other.slots_);
            buckets_ = std::exchange(other.buckets_, 0);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    IdMap(const IdMap& other) : seed_(next_map_seed()) {
        reserve(other.size_);
        other.for_each([&](std::uint64_t key, const V& value) { insert_or_assign(key, value); });
    }
    IdMap& operator=(const IdMap& other) {
        if (this != &other) {
            IdMap copy(other);
            *this = std::move(copy);
        }
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t bucket_count() const { return buckets_; }
    // Entries the storage holds before the next insertion reallocates.
    std::size_t capacity() const { return capacity_of(buckets_); }

    V* find(std::uint64_t key) {
        const std::size_t i = index_of(key);
        return i == buckets_ ? nullptr : slots_[i].value();
    }
    const V* find(std::uint64_t key) const { return const_cast<IdMap*>(this)->find(key); }
    // Starts loading the bucket where a lookup of `key` begins, for a caller
    // that looks up many keys in a row; changes nothing.
    void prefetch(std::uint64_t key) const {
        if (buckets_ != 0) __builtin_prefetch(&slots_[home(key)]);
    }
    bool contains(std::uint64_t key) const { return find(key) != nullptr; }

  private:
    struct Slot;

  public:
    // Lookups that try the bucket where a key's probe starts and nothing
    // more (the caller falls back to `find`), over plain copies of the map's
    // storage pointer, mask and seed, which a loop that also stores 64-bit
    // words keeps in registers. Valid while the map is not changed.
    class Reader {
      public:
        // The value under `key` when it sits where its probe starts, else null.
        const V* find_first(std::uint64_t key) const {
            const Slot& s = slots_[Home::home(key, seed_, mask_)];
            return s.key == key && s.full ? s.value() : nullptr;
        }

      private:
        friend class IdMap;
        Reader(const Slot* slots, std::size_t mask, std::uint64_t seed)
            : slots_(slots), mask_(mask), seed_(seed) {}
        const Slot* slots_;
        std::size_t mask_;
        std::uint64_t seed_;
    };
    // An empty map's reader looks at one empty slot.
    Reader reader() const {
        return buckets_ == 0 ? Reader(&empty_slot_, 0, seed_) : Reader(slots_.get(), buckets_ - 1, seed_);
    }

    // Inserts or replaces (the older value is destroyed); returns the stored value.
    template <typename... Args>
    V& insert_or_assign(std::uint64_t key, Args&&... args) {
        if (V* existing = find(key)) {
            existing->~V();
            return *::new (static_cast<void*>(existing)) V(std::forward<Args>(args)...);
        }
        if (size_ + 1 > capacity()) rehash(buckets_for(size_ + 1));
        std::size_t i = home(key);
        while (slots_[i].full)
            i = (i + 1) & (buckets_ - 1);
        Slot& s = slots_[i];
        V* v = ::new (static_cast<void*>(s.storage)) V(std::forward<Args>(args)...);
        s.key = key;
        s.full = true;
        ++size_;
        return *v;
    }

    // Removes the entry; false when there was none.
    bool erase(std::uint64_t key) {
        std::size_t hole = index_of(key);
        if (hole == buckets_) return false;
        slots_[hole].value()->~V();
        slots_[hole].full = false;
        --size_;
        // Backward shift: pull later entries of the probe run into the hole.
        const std::size_t mask = buckets_ - 1;
        for (std::size_t j = (hole + 1) & mask; slots_[j].full; j = (j + 1) & mask) {
            const std::size_t want = home(slots_[j].key);
            const bool movable = ((j - want) & mask) >= ((j - hole) & mask);
            if (!movable) continue;
            Slot& from = slots_[j];
            Slot& to = slots_[hole];
            ::new (static_cast<void*>(to.storage)) V(std::move(*from.value()));
            to.key = from.key;
            to.full = true;
            from.value()->~V();
            from.full = false;
            hole = j;
        }
        return true;
    }

    // Removes every entry, keeping the storage.
    void clear() {
        for (std::size_t i = 0; i < buckets_ && size_ > 0; ++i)
            if (slots_[i].full) {
                slots_[i].value()->~V();
                slots_[i].full = false;
                --size_;
            }
    }

    // Makes room for `n` entries without further reallocation.
    void reserve(std::size_t n) {
        if (n > capacity()) rehash(buckets_for(n));
    }

    // Clearing between frames: when the storage holds more than four times the
    // entries (at least one counted), it first shrinks to the smallest table
    // holding twice the entries, so a peak is not kept; then every entry goes.
    void limpiar() {
        const std::size_t k = size_ > 0 ? size_ : 1;
        if (capacity() > 4 * k) {
            const std::size_t target = buckets_for(2 * k);
            if (target < buckets_) rehash(target);
        }
        clear();
    }

    template <typename F>
    void for_each(F&& f) {
        for (std::size_t i = 0; i < buckets_; ++i)
            if (slots_[i].full) f(slots_[i].key, *slots_[i].value());
    }
    template <typename F>
    void for_each(F&& f) const {
        for (std::size_t i = 0; i < buckets_; ++i)
            if (slots_[i].full) f(slots_[i].key, std::as_const(*slots_[i].value()));
    }

    // The smallest bucket count whose capacity holds `n` entries.
    static std::size_t buckets_for(std::size_t n) {
        std::size_t b = 4;
        while (capacity_of(b) < n)
            b *= 2;
        return b;
    }

  private:
    struct Slot {
        std::uint64_t key = 0;
        bool full = false;
        alignas(V) std::byte storage[sizeof(V)];
        V* value() { return std::launder(reinterpret_cast<V*>(storage)); }
        const V* value() const { return std::launder(reinterpret_cast<const V*>(storage)); }
    };

    // At most seven eighths of the buckets are used, so a probe always ends.
    static constexpr std::size_t capacity_of(std::size_t buckets) { return buckets * 7 / 8; }

    // The bucket holding `key`, or `buckets_` when it is absent.
    std::size_t index_of(std::uint64_t key) const {
        if (size_ == 0) return buckets_;
        for (std::size_t i = home(key);; i = (i + 1) & (buckets_ - 1)) {
            if (!slots_[i].full) return buckets_;
            if (slots_[i].key == key) return i;
        }
    }

    std::size_t home(std::uint64_t key) const { return Home::home(key, seed_, buckets_ - 1); }

    void rehash(std::size_t buckets) {
        std::unique_ptr<Slot[]> old = std::exchange(slots_, std::make_unique<Slot[]>(buckets));
        const std::size_t old_buckets = std::exchange(buckets_, buckets);
        for (std::size_t i = 0; i < old_buckets; ++i) {
            Slot& s = old[i];
            if (!s.full) continue;
            std::size_t j = home(s.key);
            while (slots_[j].full)
                j = (j + 1) & (buckets_ - 1);
            ::new (static_cast<void*>(slots_[j].storage)) V(std::move(*s.value()));
            slots_[j].key = s.key;
            slots_[j].full = true;
            s.value()->~V();
        }
    }

    void destroy_all() {
        if constexpr (!std::is_trivially_destructible_v<V>) clear();
        size_ = 0;
    }

    static inline const Slot empty_slot_{};

    std::uint64_t seed_;
    std::unique_ptr<Slot[]> slots_;
    std::size_t buckets_ = 0;
    std::size_t size_ = 0;
};

}  // namespace vossmer::compositor
