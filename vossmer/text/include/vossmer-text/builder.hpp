#pragma once
// Building a layout: a text, default style properties for all of it and
// properties for byte ranges, shaped into a Layout by a LayoutContext.

#include <cstddef>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include <vossmer-text/font.hpp>
#include <vossmer-text/layout.hpp>
#include <vossmer-text/style.hpp>

namespace vossmer::text {

namespace prop {
struct FontSize {
    float value;
};
struct LineHeight {
    float factor;
};  // relative to the font size
struct FontWeight {
    float value;
};
struct Italic {
    bool value;
};
struct Stack {
    FontStack stack;
};
struct Underline {
    bool value;
};
struct Strikethrough {
    bool value;
};
struct LetterSpacing {
    float value;
};
struct WordSpacing {
    float value;
};
struct OverflowWrapAnywhere {
    bool value;
};
struct Features {
    std::vector<FontFeature> value;
};
struct Variations {
    std::vector<FontVariation> value;
};
struct Stretch {
    float value;
};  // 1 = normal
struct Brush {
    RunBrush value;
};
}  // namespace prop

using StyleProperty =
    std::variant<prop::FontSize, prop::LineHeight, prop::FontWeight, prop::Italic, prop::Stack,
                 prop::Underline, prop::Strikethrough, prop::LetterSpacing, prop::WordSpacing,
                 prop::OverflowWrapAnywhere, prop::Features, prop::Variations, prop::Stretch, prop::Brush>;

class LayoutContext;

// Collects the style of a text; `build` shapes it. Properties pushed later win
// where ranges overlap; ranges are clamped to the text.
class LayoutBuilder {
  public:
    void push_default(StyleProperty p);
    void push(StyleProperty p, TextRange range);
    // Shapes the text. The layout has no lines until Layout::break_all_lines
    // (or Layout::break_and_align) runs.
    Layout build();

    std::string_view text() const { return text_; }

  private:
    friend class LayoutContext;
    LayoutBuilder(LayoutContext& lcx, FontContext& fcx, std::string_view text, float scale, bool quantize);

    struct Pushed {
        StyleProperty prop;
        TextRange range;
    };
    LayoutContext* lcx_;
    FontContext* fcx_;
    std::string_view text_;
    float scale_;
    bool quantize_;
    std::vector<StyleProperty> defaults_;
    std::vector<Pushed> ranged_;
};

// Scratch state reused across layouts (break iterators, shaping buffers).
class LayoutContext {
  public:
    LayoutContext();
    ~LayoutContext();
    LayoutContext(LayoutContext&&) noexcept;
    LayoutContext& operator=(LayoutContext&&) noexcept;

    // A builder over `text`, which must outlive it. `quantize` rounds line
    // metrics to whole pixels.
    LayoutBuilder builder(FontContext& fonts, std::string_view text, float scale = 1.0f,
                          bool quantize = true);

    struct Impl;
    Impl& impl() { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vossmer::text
