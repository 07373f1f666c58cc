#pragma once
// Fingerprints of a recorded scene: one linear pass over its streams with a fast
// 64-bit hash from a fixed seed, so that equal scenes give equal values in every
// frame and every run and a caller can skip rendering an unchanged scene. Floats
// enter as bit patterns (-0.0 and 0.0 differ); images and fonts enter by id and
// size, never by content.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "vossmer-raster/scene.hpp"

namespace vossmer::raster::huella {

// A running 64-bit hash: not cryptographic, deterministic across runs.
class Hasher {
  public:
    static constexpr std::uint64_t default_seed = 0x9e3779b97f4a7c15ull;

    explicit Hasher(std::uint64_t seed = default_seed) : h_(seed) {}
    void write_u64(std::uint64_t v);
    void write_u32(std::uint32_t v) { write_u64(v); }
    void write_f32(float v);
    // Bytes as they lie in memory: deterministic for one platform.
    void write_bytes(std::span<const std::uint8_t> bytes);
    std::uint64_t finish() const;

  private:
    std::uint64_t h_;
    std::uint64_t len_ = 0;
};

// The whole fingerprint: every stream, the styles and the counters. Always present.
std::optional<std::uint64_t> huella_escena(const Scene& scene);

// Six independent fingerprints, named "path_tags", "path_data", "draw_tags",
// "draw_data", "transforms" and "resources", in that order. Styles and counters
// are not covered. An empty stream gives the hash of no input, except
// "resources", which always feeds its (zero) counts.
std::array<std::pair<std::string_view, std::uint64_t>, 6> huella_por_tramo(const Scene& scene);

// A copy of the path-data stream, each word read as an f32.
std::vector<float> coords_de_paths(const Scene& scene);

// The resources part of the fingerprint: patches (by kind and fields; images by
// id, format, alpha type and size), colour stops, glyphs, glyph runs (fonts by
// blob id and face index) and normalised coordinates, each list after its count.
void hash_resources(const Resources& resources, Hasher& hasher);
// The six f32 of one transform as bit patterns.
void hash_transform(const Transform& transform, Hasher& hasher);

}  // namespace vossmer::raster::huella
