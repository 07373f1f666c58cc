#pragma once
// Internals of the font collection shared by the layout engine.

#include <vossmer-text/font.hpp>

#include <hb.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vossmer::text {

// Font-wide metrics divided by units per em (multiply by the font size).
struct FaceMetrics {
    float ascent = 0.8f;
    float descent = 0.2f;
    float leading = 0.0f;
    float underline_offset = -0.1f;
    float underline_size = 0.05f;
    float strikethrough_offset = 0.3f;
    float strikethrough_size = 0.05f;
};

// One face of the collection. Installed faces are loaded on first use.
struct Face {
    std::string family;
    FontAttributes attrs;
    std::string path;  // installed fonts; empty for registered data
    std::uint32_t index = 0;
    FontData data;
    hb_font_t* font = nullptr;  // scale = units per em
    float upem = 1000.0f;
    FaceMetrics metrics;
    bool failed = false;
};

// Lowercases ASCII letters.
std::string ascii_lower(std::string_view s);

struct FontContext::Impl {
    Impl(bool system_fonts);
    ~Impl();

    std::vector<Face> faces;
    // lowercase family name -> faces of that family
    std::unordered_map<std::string, std::vector<std::uint32_t>> families;
    std::vector<std::string> family_order;  // display names, first seen order
    std::array<std::vector<std::string>, generic_family_count> generics;
    std::unordered_map<std::string, std::vector<std::string>> fallbacks;   // script tag -> families
    std::unordered_map<std::string, std::vector<std::uint32_t>> resolved;  // stack key -> faces
    std::unordered_map<char32_t, std::int32_t> system_fallback;            // code point -> face or -1
    bool system = false;

    // Loads the face; false when the font cannot be read.
    bool load(std::uint32_t face);
    hb_font_t* hb(std::uint32_t face) { return load(face) ? faces[face].font : nullptr; }
    bool covers(std::uint32_t face, char32_t cp);
    // The best face of a family for the attributes (CSS matching).
    std::optional<std::uint32_t> match(std::string_view family, const FontAttributes& a) const;
    // Faces of the stack, in order, one per family present in the collection;
    // an empty stack means sans-serif.
    const std::vector<std::uint32_t>& resolve(const FontStack& stack, const FontAttributes& a);
    // A face for a code point the stack does not cover: the script's fallback
    // families, then fontconfig's choice, then any registered face.
    std::optional<std::uint32_t> fallback(std::string_view script, char32_t cp, const FontAttributes& a);
    std::uint32_t add_face(Face f);
    std::optional<std::uint32_t> find_installed(std::string_view path, std::uint32_t index) const;
    void enumerate_system();
    void load_system_generics();
};

}  // namespace vossmer::text
