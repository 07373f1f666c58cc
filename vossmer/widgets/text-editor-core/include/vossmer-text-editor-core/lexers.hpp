#pragma once
// The hand-written lexers: languages whose shape the keyword-spec tokenizer
// cannot follow (data formats, markup, patches, WebAssembly text). Each takes
// the whole text and gives one span list per line as `iterate_lines` splits
// it, each list sorted, without holes or overlaps and covering its line.
// Columns count characters. A lexer that carries state from one line to the
// next (CSS, markup, Markdown) starts every call afresh. None can fail.

#include <string_view>
#include <vector>

#include <vossmer-text-editor-core/highlight.hpp>

namespace vossmer::editor::wat {
// WebAssembly text, line by line: strings, "$" names, parentheses, ";;"
// comments, numbers, keywords, value types and dotted instructions.
std::vector<LineSpans> highlight(std::string_view text);
}  // namespace vossmer::editor::wat

namespace vossmer::editor::json {
// The tokenizer with the JSON record, then every string followed (after
// spaces only, not tabs) by ":" becomes a Function: an object key.
std::vector<LineSpans> highlight(std::string_view text);
}  // namespace vossmer::editor::json

namespace vossmer::editor::ron {
// The tokenizer with the RON record, then every identifier followed (after
// spaces only) by ":" becomes a Function: a field name.
std::vector<LineSpans> highlight(std::string_view text);
}  // namespace vossmer::editor::ron

namespace vossmer::editor::toml {
// Whether ";" also starts a comment line, as it does in INI files.
enum class Ini : bool { no, yes };
// Line by line: comments, "[section]" headers, "key = value" lines and values
// (strings, numbers and dates, true and false, bare words, brackets).
std::vector<LineSpans> highlight(std::string_view text, Ini ini);
}  // namespace vossmer::editor::toml

namespace vossmer::editor::yaml {
// Line by line: comments, list and document markers, "key:" and values
// (strings, anchors and aliases, numbers, the boolean and null words).
std::vector<LineSpans> highlight(std::string_view text);
}  // namespace vossmer::editor::yaml

namespace vossmer::editor::css {
// Selectors outside rule blocks, property names and values inside, at-rules,
// colours, numbers; block comments and blocks carry across lines.
std::vector<LineSpans> highlight(std::string_view text);
}  // namespace vossmer::editor::css

namespace vossmer::editor::diff {
// One span over each whole line, by how the line starts: file headers, hunk
// headers, added and removed lines.
std::vector<LineSpans> highlight(std::string_view text);
}  // namespace vossmer::editor::diff

namespace vossmer::editor::marcado {
// HTML and XML: tags, attribute names, quoted values, character entities;
// comments and tags carry across lines.
std::vector<LineSpans> highlight(std::string_view text);
}  // namespace vossmer::editor::marcado

namespace vossmer::editor::markdown {
// Block shapes (headings, quotes, rules, list markers, code fences, which
// carry across lines), then emphasis, links and code inside a line. Linear in
// the length of each line, however many delimiters go unmatched.
std::vector<LineSpans> highlight(std::string_view text);
}  // namespace vossmer::editor::markdown
