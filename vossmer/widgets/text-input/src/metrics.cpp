/*
 * Measures text for the field and the area: widths of strings and of character prefixes, and the
 * column under an x position. Measuring goes through a per-thread typesetter made on first use, or
 * through one the caller passes. Columns count characters and are mapped to byte offsets by
 * char_boundaries. Metricas carries the family, size and line height used by every measurement.
 */
#include "vossmer-text-input/metrics.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <suite-base/utf8.hpp>
#include <vossmer-text/typesetter.hpp>

namespace vossmer::text_input {

namespace {

// A clamp that keeps NaN.
float clamp_keep_nan(float v, float lo, float hi) {
    // NaN fails both comparisons and comes back unchanged.
    return v < lo ? lo : v > hi ? hi : v;
}

// The last code point of well-formed UTF-8 text that is not empty.
char32_t last_char(std::string_view text) {
    // utf8_char_start steps back from the last byte to the start of its character, so the text
    // must not be empty.
    return suite::decode_utf8_at(text, suite::utf8_char_start(text, text.size() - 1)).cp;
}

// The width of the first k characters, whose ends `ends` lists; a prefix
// ending in white space is measured with "0" appended, minus "0".
template <typename Measure>
float prefix_on(std::string_view text, const std::vector<std::size_t>& ends, std::size_t k, Measure measure) {
    if (k == 0 || text.empty()) return 0.0f;
    // A k past the character count measures the whole text.
    const std::string_view prefix = text.substr(0, ends[std::min(k, ends.size() - 1)]);
    if (!suite::is_white_space(last_char(prefix))) return measure(prefix);
    std::string padded(prefix);
    padded += '0';
    return measure(padded) - measure("0");
}

}  // namespace

Metricas Metricas::mono(float size) {
    Metricas m;
    m.familia = "Liberation Mono";
    m.tamano = size;
    // Example: size 13 gives 18.2, rounded to 18.
    m.alto_linea = std::round(1.4f * size);
    return m;
}

// Only the size and line height change; every other field is copied. Example: line height 18 at
// zoom 1.25 gives 22.5, rounded to 23.
Metricas Metricas::con_zoom(const Metricas& metricas, float zoom) {
    const float z = clamp_keep_nan(zoom, 0.5f, 3.0f);
    Metricas m = metricas;
    m.tamano = metricas.tamano * z;
    m.alto_linea = std::round(metricas.alto_linea * z);
    return m;
}

text::Typesetter& measure_ts() {
    // One typesetter per thread, made on first use and kept for the thread's life.
    thread_local std::unique_ptr<text::Typesetter> ts;
    if (!ts) ts = std::make_unique<text::Typesetter>();
    return *ts;
}

float medir_con(text::Typesetter& ts, std::string_view text, const Metricas& metricas) {
    if (text.empty()) return 0.0f;
    std::optional<std::string_view> family;
    if (metricas.familia) family = *metricas.familia;
    return ts
        .layout(text, metricas.tamano, std::nullopt, text::TextAlignment::Start, 1.2f, false, family, 400.0f,
                false, false, 0.0f, 0.0f)
        .width();
}

float medir_crudo(std::string_view text, const Metricas& metricas) {
    if (text.empty()) return 0.0f;  // without creating the measuring typesetter
    return medir_con(measure_ts(), text, metricas);
}

float ancho_con_ts(text::Typesetter& ts, std::string_view text) {
    return medir_con(ts, text, Metricas{});
}

// One entry per character at its first byte, plus the byte length, so n characters give n + 1
// entries and empty text gives {0}. Example: "añb", with ñ two bytes long, gives {0, 1, 3, 4}.
std::vector<std::size_t> char_boundaries(std::string_view text) {
    std::vector<std::size_t> out;
    out.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (suite::is_utf8_lead(text[i])) out.push_back(i);
    out.push_back(text.size());
    return out;
}

float measure_prefix(text::Typesetter& ts, std::string_view text, std::size_t n, const Metricas& metricas) {
    return prefix_on(text, char_boundaries(text), n,
                     [&](std::string_view s) { return medir_con(ts, s, metricas); });
}

float prefix_width_m(std::string_view text, std::size_t n, const Metricas& metricas) {
    if (n == 0 || text.empty()) return 0.0f;  // without creating the measuring typesetter
    return measure_prefix(measure_ts(), text, n, metricas);
}

float prefix_width(std::string_view text, std::size_t n) {
    return prefix_width_m(text, n, Metricas{});
}

// Returns the column nearest x after taking pad off it: points before the text, or NaN, give 0,
// and points past the end give the character count.
std::size_t col_from_x_pad_m(std::string_view text, float x, float pad, const Metricas& metricas) {
    const std::vector<std::size_t> ends = char_boundaries(text);
    const std::size_t count = ends.size() - 1;
    const float a = std::fmax(x - pad, 0.0f);
    if (count == 0 || !(a > 0.0f)) return 0;
    const auto width = [&](std::size_t k) {
        return prefix_on(text, ends, k, [&](std::string_view s) { return medir_crudo(s, metricas); });
    };
    // The smallest k in [1, count] whose prefix is wider than a.
    std::size_t lo = 1, hi = count + 1;
    float w_hi = 0.0f;
    // After the search, the caret goes before character lo if a lies left of the midpoint of the
    // prefix widths on either side of it. Example: prefix widths 8, 16 and 24 with a = 13 give lo
    // 2; the midpoint 12 is not past 13, so the column is 2, while a = 11 gives 1.
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const float w = width(mid);
        if (w > a) {
            hi = mid;
            w_hi = w;
        } else {
            lo = mid + 1;
        }
    }
    // No prefix is wider than a, so x lies past the last character.
    if (lo > count) return count;
    // Every change of hi stored its width, so w_hi is width(lo).
    return (width(lo - 1) + w_hi) / 2.0f > a ? lo - 1 : lo;
}

}  // namespace vossmer::text_input
