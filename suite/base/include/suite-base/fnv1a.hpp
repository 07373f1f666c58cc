#pragma once
// The one 64-bit FNV-1a: the fingerprint of worlds and plans, and the
// signatures the retained pass compares between frames. Values are fed as
// little-endian bytes, so a pinned fingerprint does not depend on the host.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace suite {

class Fnv1a {
  public:
    static constexpr std::uint64_t kOffset = 0xcbf29ce484222325ULL;
    static constexpr std::uint64_t kPrime = 0x100000001b3ULL;

    void byte(std::uint8_t b) {
        hash_ ^= b;
        hash_ *= kPrime;
    }
    // The object representation of `size` bytes at `data`.
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            byte(p[i]);
    }
    void u8(std::uint8_t v) { byte(v); }
    void u32(std::uint32_t v) { little_endian(v, 4); }
    void u64(std::uint64_t v) { little_endian(v, 8); }
    // The bit pattern, so -0.0 and 0.0 differ and every NaN payload counts.
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    // Length first, so that adjacent strings cannot trade bytes.
    void text(std::string_view s) {
        u64(s.size());
        bytes(s.data(), s.size());
    }
    template <typename T>
    void span(std::span<const T> values) {
        bytes(values.data(), values.size_bytes());
    }

    [[nodiscard]] std::uint64_t value() const { return hash_; }

  private:
    void little_endian(std::uint64_t v, int count) {
        for (int i = 0; i < count; ++i)
            byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }

    std::uint64_t hash_ = kOffset;
};

}  // namespace suite
