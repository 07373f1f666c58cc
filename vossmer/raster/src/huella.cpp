/*
 * Computes 64-bit fingerprints of a scene's encoding with a multiply-and-fold hash. Hasher mixes
 * each write into its running state, counts the bytes written, and folds that length in at finish.
 * huella_escena feeds each stream with its element count first, then the resources and the
 * encoding's counters and flags; huella_por_tramo hashes six parts separately so differing parts
 * can be told apart. coords_de_paths copies the path data words out as floats.
 */
#include "vossmer-raster/huella.hpp"

#include <bit>
#include <cstring>
#include <type_traits>

namespace vossmer::raster::huella {

namespace {

constexpr std::uint64_t p0 = 0xa0761d6478bd642full;
constexpr std::uint64_t p1 = 0xe7037ed1a0b428dbull;
constexpr std::uint64_t p2 = 0x8ebc6af09c88c6e3ull;

// 64×64 → 128-bit multiply folded to 64 bits: the mixing step of the hash.
inline std::uint64_t mum(std::uint64_t a, std::uint64_t b) {
    // unsigned __int128 is a GCC/Clang extension; the full product's low and high halves are XORed
    // together.
    const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

inline std::uint64_t read_u64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
std::span<const std::uint8_t> as_bytes(const std::vector<T>& v) {
    // Floats lack unique object representations, so Transform and Glyph are let through by name
    // and checked for padding by the size assertions below.
    static_assert(std::has_unique_object_representations_v<T> || std::is_same_v<T, Transform> ||
                  std::is_same_v<T, Glyph>);
    return {reinterpret_cast<const std::uint8_t*>(v.data()), v.size() * sizeof(T)};
}

// Transforms and glyphs are hashed as raw bytes: make sure they have no padding.
static_assert(sizeof(Transform) == 6 * sizeof(float));
static_assert(sizeof(Glyph) == 12);
// Styles are also hashed as raw bytes in huella_escena, hence their size check.
static_assert(sizeof(Style) == 8);

void hash_words(const std::vector<std::uint32_t>& words, Hasher& h) {
    // The count goes in before the bytes so that data moved from one stream into the next changes
    // the hash.
    h.write_u64(words.size());
    h.write_bytes(as_bytes(words));
}

void hash_transforms(const std::vector<Transform>& ts, Hasher& h) {
    h.write_u64(ts.size());
    h.write_bytes(as_bytes(ts));
}

}  // namespace

void Hasher::write_u64(std::uint64_t v) {
    // Every call counts 8 bytes, whatever the value's width.
    h_ = mum(h_ ^ p0, v ^ p1);
    len_ += 8;
}

void Hasher::write_f32(float v) {
    // Hashes the bit pattern, so 0.0 and -0.0 differ while NaNs with identical bits match.
    write_u64(std::bit_cast<std::uint32_t>(v));
}

void Hasher::write_bytes(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    std::uint64_t h = h_;
    // Whole 16-byte blocks are mixed two words at a time; a shorter tail is zero-padded to 16 and
    // mixed with p2 and its length n, so "abc" (n = 3) and "abc\0" (n = 4) hash differently.
    while (n >= 16) {
        h = mum(read_u64(p) ^ h ^ p0, read_u64(p + 8) ^ p1);
        p += 16;
        n -= 16;
    }
    if (n > 0) {
        std::uint8_t tail[16] = {};
        std::memcpy(tail, p, n);
        h = mum(read_u64(tail) ^ h ^ p2, read_u64(tail + 8) ^ p1 ^ n);
    }
    h_ = h;
    // Adds the full byte count, tail included, to the length that finish folds in.
    len_ += bytes.size();
}

std::uint64_t Hasher::finish() const {
    return mum(h_ ^ p2, len_ ^ p0);
}

void hash_transform(const Transform& t, Hasher& h) {
    // Two floats per write, the lower index in the low 32 bits; three writes cover all six
    // entries.
    h.write_u64(std::uint64_t{std::bit_cast<std::uint32_t>(t.m[0])} |
                (std::uint64_t{std::bit_cast<std::uint32_t>(t.m[1])} << 32));
    h.write_u64(std::uint64_t{std::bit_cast<std::uint32_t>(t.m[2])} |
                (std::uint64_t{std::bit_cast<std::uint32_t>(t.m[3])} << 32));
    h.write_u64(std::uint64_t{std::bit_cast<std::uint32_t>(t.m[4])} |
                (std::uint64_t{std::bit_cast<std::uint32_t>(t.m[5])} << 32));
}

void hash_resources(const Resources& r, Hasher& h) {
    // Each patch is preceded by a tag, 0 ramp, 1 glyph run, 2 image, so equal fields in different
    // variants do not collide.
    h.write_u64(r.patches.size());
    for (const Patch& patch : r.patches) {
        if (const auto* ramp = std::get_if<RampPatch>(&patch)) {
            h.write_u32(0);
            h.write_u32(ramp->draw_data_offset);
            h.write_u64(std::uint64_t{ramp->stops_start} | (std::uint64_t{ramp->stops_end} << 32));
            h.write_u32(static_cast<std::uint32_t>(ramp->extend));
        } else if (const auto* run = std::get_if<GlyphRunPatch>(&patch)) {
            h.write_u32(1);
            h.write_u32(run->run_index);
        } else {
            const auto& img = std::get<ImagePatch>(patch);
            h.write_u32(2);
            h.write_u32(img.draw_data_offset);
            // An image with no data hashes an id of 0.
            h.write_u64(img.image.data ? img.image.data->id() : 0);
            // Format takes the low byte and alpha type the byte above it.
            h.write_u32(static_cast<std::uint32_t>(img.image.format) |
                        (static_cast<std::uint32_t>(img.image.alpha_type) << 8));
            h.write_u64(std::uint64_t{img.image.width} | (std::uint64_t{img.image.height} << 32));
        }
    }

    h.write_u64(r.color_stops.size());
    for (const ColorStop& s : r.color_stops) {
        h.write_f32(s.offset);
        h.write_u64(std::uint64_t{std::bit_cast<std::uint32_t>(s.components[0])} |
                    (std::uint64_t{std::bit_cast<std::uint32_t>(s.components[1])} << 32));
        h.write_u64(std::uint64_t{std::bit_cast<std::uint32_t>(s.components[2])} |
                    (std::uint64_t{std::bit_cast<std::uint32_t>(s.components[3])} << 32));
        h.write_u32(static_cast<std::uint32_t>(s.space) | (std::uint32_t{s.flags} << 8));
    }

    h.write_u64(r.glyphs.size());
    h.write_bytes(as_bytes(r.glyphs));

    h.write_u64(r.glyph_runs.size());
    for (const EncodedGlyphRun& run : r.glyph_runs) {
        h.write_u64(run.font.id);
        h.write_u32(run.font.index);
        hash_transform(run.transform, h);
        // The presence flag is written first, so an absent glyph transform differs from any
        // present one.
        h.write_u32(run.glyph_transform.has_value());
        if (run.glyph_transform) hash_transform(*run.glyph_transform, h);
        h.write_f32(run.font_size);
        h.write_u32(run.hint);
        h.write_u64(std::uint64_t{run.style.flags_and_miter_limit} |
                    (std::uint64_t{run.style.line_width} << 32));
        h.write_u64(std::uint64_t{run.glyphs_start} | (std::uint64_t{run.glyphs_end} << 32));
        h.write_u64(std::uint64_t{run.coords_start} | (std::uint64_t{run.coords_end} << 32));
    }

    h.write_u64(r.normalized_coords.size());
    // Normalized coordinates are hashed as their raw int16 bytes, two per value.
    h.write_bytes({reinterpret_cast<const std::uint8_t*>(r.normalized_coords.data()),
                   r.normalized_coords.size() * sizeof(std::int16_t)});
}

// Always yields a value; no path here returns an empty optional.
std::optional<std::uint64_t> huella_escena(const Scene& scene) {
    const Encoding& e = scene.encoding();
    Hasher h;
    h.write_u64(e.path_tags.size());
    h.write_bytes(e.path_tags);
    hash_words(e.path_data, h);
    hash_words(e.draw_tags, h);
    hash_words(e.draw_data, h);
    hash_transforms(e.transforms, h);
    h.write_u64(e.styles.size());
    h.write_bytes(as_bytes(e.styles));
    hash_resources(e.resources, h);
    // Counters are packed two per word, the first in the low 32 bits.
    h.write_u64(std::uint64_t{e.n_paths} | (std::uint64_t{e.n_path_segments} << 32));
    h.write_u64(std::uint64_t{e.n_clips} | (std::uint64_t{e.n_open_clips} << 32));
    h.write_u32(e.flags);
    return h.finish();
}

// Each part uses a fresh hasher with no count prefix; styles, counts and flags appear in no part,
// so equal parts do not imply an equal huella_escena.
std::array<std::pair<std::string_view, std::uint64_t>, 6> huella_por_tramo(const Scene& scene) {
    const Encoding& e = scene.encoding();
    const auto over = [](std::span<const std::uint8_t> bytes) {
        Hasher h;
        h.write_bytes(bytes);
        return h.finish();
    };
    Hasher res;
    hash_resources(e.resources, res);
    return {{
        {"path_tags", over(e.path_tags)},
        {"path_data", over(as_bytes(e.path_data))},
        {"draw_tags", over(as_bytes(e.draw_tags))},
        {"draw_data", over(as_bytes(e.draw_data))},
        {"transforms", over(as_bytes(e.transforms))},
        {"resources", res.finish()},
    }};
}

std::vector<float> coords_de_paths(const Scene& scene) {
    const auto& words = scene.encoding().path_data;
    std::vector<float> out(words.size());
    // Copies the bits of each 32-bit word into a float; the copy is skipped on empty input, when
    // data() may be null.
    if (!words.empty()) std::memcpy(out.data(), words.data(), words.size() * sizeof(float));
    return out;
}

}  // namespace vossmer::raster::huella
