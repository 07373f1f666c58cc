#pragma once
// Fonts as the layout engine sees them: shared font bytes, CSS family lists and
// the font collection (installed fonts plus fonts registered from memory).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vossmer::text {

// The bytes of one font file and the index of a face inside it. Copies share
// the bytes; `id` is unique per registered or loaded file in the process (taken
// from suite::next_unique_id, the counter the vector scene names its blobs with,
// so the scene can name fonts by id).
class FontData {
  public:
    FontData() = default;
    // Wraps bytes that live as long as the program (embedded data).
    static FontData from_static(std::span<const unsigned char> bytes, std::uint32_t index = 0);
    // Takes ownership of a copy of the bytes.
    static FontData from_bytes(std::vector<unsigned char> bytes, std::uint32_t index = 0);
    // Bytes kept alive by `owner`.
    static FontData from_shared(std::shared_ptr<const void> owner, std::span<const unsigned char> bytes,
                                std::uint32_t index);

    // The same file (same id and bytes) with another face index.
    FontData with_index(std::uint32_t index) const;

    std::span<const unsigned char> bytes() const { return bytes_; }
    // What keeps the bytes alive (null for bytes that live as long as the program).
    const std::shared_ptr<const void>& owner() const { return owner_; }
    std::uint32_t index() const { return index_; }
    std::uint64_t id() const { return id_; }
    bool empty() const { return bytes_.empty(); }
    // Same file and face.
    bool operator==(const FontData& o) const { return id_ == o.id_ && index_ == o.index_; }

  private:
    std::shared_ptr<const void> owner_;
    std::span<const unsigned char> bytes_;
    std::uint64_t id_ = 0;
    std::uint32_t index_ = 0;
};

// The CSS generic font families.
enum class GenericFamily : std::uint8_t {
    serif,
    sans_serif,
    monospace,
    cursive,
    fantasy,
    system_ui,
    ui_serif,
    ui_sans_serif,
    ui_monospace,
    ui_rounded,
    emoji,
    math,
    fangsong,
};
inline constexpr std::size_t generic_family_count = 13;

// The CSS keyword of a generic family ("sans-serif", "emoji"...).
std::string_view to_string(GenericFamily g);
// The generic family of a CSS keyword (ASCII case-insensitive), if it is one.
std::optional<GenericFamily> generic_family_from_name(std::string_view name);

// One entry of a font stack: a family name or a generic family.
using FontFamily = std::variant<std::string, GenericFamily>;
using FontStack = std::vector<FontFamily>;

// Parses a CSS font-family list: comma separated, quoted names taken as written,
// unquoted generic keywords become generic families, other unquoted names have
// their blanks collapsed. Empty entries are dropped.
FontStack parse_font_stack(std::string_view css);

// An OpenType feature setting: tag and value (1 on, 0 off, or an alternate).
struct FontFeature {
    std::uint32_t tag = 0;
    std::uint32_t value = 1;
    bool operator==(const FontFeature&) const = default;
};
// A variation axis setting: tag and coordinate.
struct FontVariation {
    std::uint32_t tag = 0;
    float value = 0.0f;
    bool operator==(const FontVariation&) const = default;
};

constexpr std::uint32_t make_tag(char a, char b, char c, char d) {
    return (std::uint32_t(std::uint8_t(a)) << 24) | (std::uint32_t(std::uint8_t(b)) << 16) |
           (std::uint32_t(std::uint8_t(c)) << 8) | std::uint32_t(std::uint8_t(d));
}

// Parses CSS font-feature-settings ("\"liga\" 0, \"tnum\", 'ss01' on"). Entries
// that are not a quoted four-letter tag with an optional on/off/integer value
// are skipped.
std::vector<FontFeature> parse_font_features(std::string_view css);
// Parses CSS font-variation-settings ("\"wght\" 650, \"wdth\" 80"); malformed
// entries are skipped.
std::vector<FontVariation> parse_font_variations(std::string_view css);

// Attributes that pick a face inside a family, CSS style.
struct FontAttributes {
    float weight = 400.0f;  // CSS weight
    bool italic = false;
    float stretch = 1.0f;  // 1 = normal width, 0.75 = condensed...
    bool operator==(const FontAttributes&) const = default;
};

// The font collection: installed fonts found through fontconfig, fonts
// registered from memory, the generic family lists and the per-script fallback
// families. Not thread-safe: one owner uses it at a time.
class FontContext {
  public:
    // `system_fonts` enumerates the installed fonts through fontconfig.
    explicit FontContext(bool system_fonts = true);
    ~FontContext();
    FontContext(FontContext&&) noexcept;
    FontContext& operator=(FontContext&&) noexcept;
    FontContext(const FontContext&) = delete;
    FontContext& operator=(const FontContext&) = delete;

    // Registers every face of the font file; returns the names of the families
    // it added faces to (empty when the data is not a font).
    std::vector<std::string> register_fonts(const FontData& data);

    // The families a generic family resolves to, in order.
    std::span<const std::string> generic_families(GenericFamily g) const;
    void set_generic_families(GenericFamily g, std::vector<std::string> families);

    // Fallback families tried for a cluster of the given ISO 15924 script
    // ("Zyyy" is Common) when the font stack covers it not.
    std::span<const std::string> fallback_families(std::string_view script) const;
    void append_fallback_families(std::string_view script, std::span<const std::string> families);

    // Every family name of the collection (each family once, as first seen).
    std::vector<std::string> family_names() const;
    // Whether a family of this name exists, ignoring ASCII case.
    bool has_family(std::string_view name) const;

    struct Impl;
    Impl& impl() { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vossmer::text
