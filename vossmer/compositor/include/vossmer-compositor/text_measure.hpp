#pragma once
// The measured part of a view's text: everything the layout pass needs to
// size a text leaf (colour and runs do not change the size), and the one list
// of its fields that the signatures comparing texts between frames read.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <vossmer-text/style.hpp>

namespace vossmer::compositor {

struct TextSpec;

struct TextMeasure {
    // Limit on the number of lines; with `ellipsis` the text is shortened to fit.
    std::optional<std::size_t> max_lines;
    std::string text;
    std::string features;    // font feature settings
    std::string variations;  // font variation settings
    // Absent: the typesetter's default sans-serif family.
    std::optional<std::string> family;
    // Rich spans; when present and not empty they take over layout.
    std::optional<std::vector<text::TextSpan>> spans;
    float size = 0.0f;
    float weight = 400.0f;
    float line_height = 1.2f;  // factor of `size`
    float letter_spacing = 0.0f;
    float word_spacing = 0.0f;
    float width = 100.0f;  // font stretch in percent
    bool italic = false;
    bool ellipsis = false;
    bool underline = false;
    bool strikethrough = false;
    bool nowrap = false;          // true: only hard line breaks
    bool break_anywhere = false;  // a line may break inside a word
    text::TextAlignment align = text::TextAlignment::Start;

    // The measured part of a view's text.
    static TextMeasure of(const TextSpec& spec);
    friend bool operator==(const TextMeasure&, const TextMeasure&) = default;
};

// What a change of a text field asks for: painting the text again, or
// measuring it again as well.
enum class TextFieldRole : bool { paint, size };

// Every field of the measured part with its role, in declaration order: the
// retained pass's measure signature feeds the `size` fields, the repaint
// cache all of them. A field added to TextMeasure changes its size and stops
// the build at the assert below until it is listed here (and, as the assert
// in the repaint cache asks, fed there).
template <class Visit>
void for_each_text_field(const TextMeasure& m, Visit&& visit) {
    using enum TextFieldRole;
    visit(m.max_lines, size);
    visit(m.text, size);
    visit(m.features, size);
    visit(m.variations, size);
    visit(m.family, size);
    visit(m.spans, size);
    visit(m.size, size);
    visit(m.weight, size);
    visit(m.line_height, size);
    visit(m.letter_spacing, size);
    visit(m.word_spacing, size);
    visit(m.width, size);
    visit(m.italic, size);
    visit(m.ellipsis, size);
    visit(m.underline, paint);
    visit(m.strikethrough, paint);
    visit(m.nowrap, size);
    visit(m.break_anywhere, size);
    visit(m.align, size);
}

// The size of the nineteen fields listed above.
inline constexpr std::size_t kTextMeasureSize = 216;
static_assert(sizeof(TextMeasure) == kTextMeasureSize, "a new text field: list it in for_each_text_field");

}  // namespace vossmer::compositor
