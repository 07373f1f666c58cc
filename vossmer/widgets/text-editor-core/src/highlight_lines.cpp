// Line splitting, gap filling and the plain road, which every highlighting road
// shares.

#include <algorithm>

#include <suite-base/utf8.hpp>
#include <vossmer-text-editor-core/highlight.hpp>

#include "highlight_chars.hpp"
#include "highlight_lines.hpp"

namespace vossmer::editor {

std::size_t count_chars(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count)
        i += static_cast<unsigned char>(text[i]) < 0x80 ? 1 : suite::decode_utf8_at(text, i).length;
    return count;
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
    lines.reserve(static_cast<std::size_t>(std::ranges::count(text, '\n')) + 1);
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
    std::vector<LineSpans> result;
    for (std::string_view line : iterate_lines(text))
        result.push_back({Span{0, count_chars(line), SpanKind::Plain}});
    return result;
}

bool empieza_en_mayuscula(std::string_view text) {
    if (text.empty()) return false;
    return highlight_chars::starts_capitalised(suite::decode_utf8_at(text, 0).cp);
}

}  // namespace vossmer::editor
