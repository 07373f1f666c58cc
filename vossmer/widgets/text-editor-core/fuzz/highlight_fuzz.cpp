// Fuzz target of the highlighter: any bytes, in any language, must give one
// span list per line, each sorted, without holes or overlaps and covering the
// line; and gap filling must give such a list from any spans at all.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <suite-base/utf8.hpp>
#include <vossmer-text-editor-core/highlight.hpp>

namespace {

using vossmer::editor::LineSpans;
using vossmer::editor::Span;
using vossmer::editor::SpanKind;

void require(bool condition) {
    if (!condition) std::abort();
}

void require_well_formed(const LineSpans& spans, std::size_t length) {
    require(!spans.empty());
    std::size_t cursor = 0;
    for (const Span& span : spans) {
        require(span.start == cursor && span.start <= span.end);
        cursor = span.end;
    }
    require(cursor == length);
}

// Random spans read from the input, four bytes each.
void check_fill_gaps(std::string_view bytes) {
    if (bytes.empty()) return;
    const std::size_t length = static_cast<unsigned char>(bytes[0]) % 64;
    std::vector<Span> spans;
    for (std::size_t k = 1; k + 3 <= bytes.size() && spans.size() < 64; k += 3) {
        const auto at = [&](std::size_t j) {
            return static_cast<std::size_t>(static_cast<unsigned char>(bytes[j]));
        };
        spans.push_back({at(k) % 80, at(k + 1) % 80, static_cast<SpanKind>(at(k + 2) % 10)});
    }
    require_well_formed(vossmer::editor::fill_gaps(spans, length), length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const vossmer::editor::Language language(
        static_cast<vossmer::editor::Language::Id>(data[0] % vossmer::editor::Language::count));
    const auto result = vossmer::editor::Highlighter{language}.highlight(text);
    const auto lines = vossmer::editor::iterate_lines(text);
    require(result.size() == lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k)
        require_well_formed(result[k], suite::decode_utf8(lines[k]).size());
    check_fill_gaps(text);
    return 0;
}
