// Line splitting, gap filling and the plain road, which every highlighting road
// shares.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <suite-base/utf8.hpp>
#include <vossmer-text-editor-core/highlight.hpp>

#include "highlight_chars.hpp"
#include "highlight_lines.hpp"

namespace vossmer::editor {

std::size_t count_chars(std::string_view text) {
    // Runs of ASCII go eight bytes at a time; a long line of code is mostly
    // ASCII, and the plain road counts every line at every keystroke.
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (i + 8 <= text.size()) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, sizeof word);
            if ((word & kHighBits) == 0) {
                i += 8;
                count += 8;
                continue;
            }
        }
        i += static_cast<unsigned char>(text[i]) < 0x80 ? 1 : suite::decode_utf8_at(text, i).length;
        ++count;
    }
    return count;
}

void decode_line_into(std::string_view line, std::u32string& out) {
    out.clear();
    for (std::size_t i = 0; i < line.size();) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if (byte < 0x80) {
            out.push_back(byte);
            ++i;
            continue;
        }
        const suite::Utf8Step step = suite::decode_utf8_at(line, i);
        out.push_back(step.cp);
        i += step.length;
    }
}

void fill_gaps_into(const std::vector<Span>& spans, std::size_t line_length, LineSpans& out) {
    out.clear();
    std::size_t cursor = 0;
    for (const Span& span : spans) {
        // Clamped into [0, line_length], and a reversed span made empty at its start.
        const std::size_t start = std::min(span.start, line_length);
        const std::size_t end = std::clamp(span.end, start, line_length);
        if (cursor < start) out.push_back({cursor, start, SpanKind::Plain});
        if (cursor < end) {
            out.push_back({std::max(start, cursor), end, span.kind});
            cursor = end;
        }
    }
    if (cursor < line_length || out.empty()) out.push_back({cursor, line_length, SpanKind::Plain});
}

LineSpans fill_gaps(std::vector<Span> spans, std::size_t line_length) {
    LineSpans out;
    fill_gaps_into(spans, line_length, out);
    return out;
}

std::vector<std::string_view> iterate_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    // Breaks counted with find (memchr underneath), far faster than a test of
    // every byte on a line of megabytes.
    std::size_t breaks = 0;
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
        ++breaks;
    lines.reserve(breaks + 1);
    std::size_t from = 0;
    for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', from)) {
        std::string_view line = text.substr(from, lf - from);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        from = lf + 1;
    }
    lines.push_back(text.substr(from));
    return lines;
}

std::vector<LineSpans> plain_lines(std::string_view text) {
    const std::vector<std::string_view> lines = iterate_lines(text);
    std::vector<LineSpans> result;
    result.reserve(lines.size());
    for (std::string_view line : lines)
        result.push_back({Span{0, count_chars(line), SpanKind::Plain}});
    return result;
}

bool empieza_en_mayuscula(std::string_view text) {
    if (text.empty()) return false;
    return highlight_chars::starts_capitalised(suite::decode_utf8_at(text, 0).cp);
}

}  // namespace vossmer::editor
