// The label/value row of the tabs and the stable key of a text that keys
// their enter animations.
#include <florvane-app/panel.hpp>

#include <vossmer-to-raster/to_raster.hpp>

#include <bit>
#include <cstring>
#include <utility>

namespace florvane {

using vossmer::layout::Dimension;

// Builds a 20-high, full-width row with its children centred vertically. The label grows from a
// zero basis and takes whatever width the value leaves, while the value keeps a fixed 90 and never
// shrinks. In a 300-wide row with no other spacing, the label gets 210. Both texts are size 12:
// the label is start-aligned in the secondary colour, the value end-aligned in the main one.
PanelView stat_row(std::string_view label, std::string_view value, const vossmer::theme::Theme& theme) {
    PanelView name;
    name.attrs.style.flex_grow = 1.0f;
    name.attrs.style.flex_basis = Dimension::length(0.0f);
    name.attrs.style.size.height = Dimension::percent(1.0f);
    PanelView shown;
    shown.attrs.style.size = {Dimension::length(90.0f), Dimension::percent(1.0f)};
    shown.attrs.style.flex_shrink = 0.0f;

    PanelRows children;
    children.push_back(std::move(name).text_aligned(std::string(label), 12.0f,
                                                    vossmer::to_raster(theme.text_secondary),
                                                    vossmer::text::TextAlignment::Start));
    children.push_back(std::move(shown).text_aligned(
        std::string(value), 12.0f, vossmer::to_raster(theme.text), vossmer::text::TextAlignment::End));
    PanelView row;
    row.attrs.style.size = {Dimension::percent(1.0f), Dimension::length(20.0f)};
    row.attrs.style.align_items = vossmer::layout::AlignItems::center;
    return std::move(row).children(std::move(children));
}

namespace {

// Four 64-bit lanes mixed by add, rotate and xor; compress folds one message word into v3 before a
// single round and into v0 after it.
struct SipState {
    std::uint64_t v0, v1, v2, v3;

    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }
    void compress(std::uint64_t m) {
        v3 ^= m;
        round();
        v0 ^= m;
    }
};

// The little-endian word of up to eight bytes.
std::uint64_t word(std::span<const std::uint8_t> bytes) {
    std::uint64_t m = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        m |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return m;
}

}  // namespace

// Compresses each whole 8-byte word in order, then one last word holding the 0 to 7 leftover bytes
// in its low bytes and the length modulo 256 in its top byte. For example, 13 bytes give one full
// word, then a word of five bytes or'd with 13 << 56.
std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> bytes) {
    SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
               k1 ^ 0x7465646279746573ULL};
    const std::size_t whole = bytes.size() / 8 * 8;
    for (std::size_t i = 0; i < whole; i += 8)
        s.compress(word(bytes.subspan(i, 8)));
    s.compress(word(bytes.subspan(whole)) | (static_cast<std::uint64_t>(bytes.size() & 0xff) << 56));
    // Finalization: a marker xored into v2, three rounds, then the four lanes xored together.
    s.v2 ^= 0xff;
    s.round();
    s.round();
    s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::uint64_t key_of(std::string_view text) {
    // Panel texts are short: hash from the stack, with the heap for long ones.
    constexpr std::size_t kInline = 128;
    std::uint8_t inline_bytes[kInline];
    std::vector<std::uint8_t> heap;
    std::uint8_t* bytes = inline_bytes;
    // The hashed input is the text plus one 0xff marker byte, so a 127-byte text still fits the
    // stack buffer and a 128-byte one takes the heap.
    if (text.size() + 1 > kInline) {
        heap.resize(text.size() + 1);
        bytes = heap.data();
    }
    // The copy is skipped for an empty text, whose view may have a null data pointer; that key
    // hashes the lone marker byte.
    if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
    bytes[text.size()] = 0xff;
    return siphash13(0, 0, std::span<const std::uint8_t>(bytes, text.size() + 1));
}

}  // namespace florvane
