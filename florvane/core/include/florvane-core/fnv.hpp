#pragma once
// 64-bit FNV-1a over the bytes of plain values: the fingerprint of worlds and plans.

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace florvane {

class Fnv1a {
  public:
    static constexpr std::uint64_t kOffset = 0xcbf29ce484222325ULL;
    static constexpr std::uint64_t kPrime = 0x100000001b3ULL;

    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ ^= p[i];
            hash_ *= kPrime;
        }
    }
    void u8(std::uint8_t v) { bytes(&v, 1); }
    void u32(std::uint32_t v) { bytes(&v, sizeof v); }
    void u64(std::uint64_t v) { bytes(&v, sizeof v); }
    // The bit pattern, so -0.0 and 0.0 differ and every NaN payload counts.
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    void text(std::string_view s) {
        u64(s.size());
        bytes(s.data(), s.size());
    }
    template <typename T>
    void span(std::span<const T> values) {
        bytes(values.data(), values.size_bytes());
    }

    std::uint64_t value() const { return hash_; }

  private:
    std::uint64_t hash_ = kOffset;
};

}  // namespace florvane
