// The kind tables of the parsed road: which span kind each leaf of a Rust or
// Python syntax tree shows, from its node kind, its parent, its field and its
// text.

#include <vossmer-text-editor-core/treesitter.hpp>

#include <algorithm>

namespace vossmer::editor {
namespace {

// Linear scan with an exact byte match.
bool is_one_of(std::string_view text, std::span<const std::string_view> names) {
    return std::ranges::find(names, text) != names.end();
}

// A parent such as "line_comment" or "block_comment": at least 7 bytes ending
// in "comment".
bool is_comment_kind(std::string_view kind) {
    return kind.size() >= 7 && kind.ends_with("comment");
}

// The four ranges are the printable ASCII bytes that are not letters or digits, so '_' counts; a
// plain char at 0x80 or above is outside every range.
constexpr bool is_ascii_punctuation(char c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

// Both identifier tables end here when no parent or field rule applies: the name test chooses
// Type, otherwise Identifier.
std::optional<SpanKind> identifier_by_case(std::string_view text) {
    return empieza_en_mayuscula(text) ? SpanKind::Type : SpanKind::Identifier;
}

namespace rust {

// Checked on the parent before the leaf's own kind, so a quote or escape token directly under one
// of these shows as String.
constexpr std::string_view kStringParents[] = {"char_literal", "string_literal", "raw_string_literal",
                                               "byte_string_literal"};
// Matched on the node kind; "macro_rules!" keeps its bang, so a kind of "macro_rules" alone is not
// a keyword here.
constexpr std::string_view kKeywords[] = {
    "fn",     "if",     "as",     "in",      "let",      "mut",         "for",   "use",    "mod",
    "pub",    "ref",    "dyn",    "gen",     "box",      "try",         "else",  "loop",   "impl",
    "enum",   "type",   "move",   "self",    "Self",     "const",       "match", "while",  "break",
    "trait",  "where",  "crate",  "super",   "async",    "await",       "union", "static", "return",
    "struct", "unsafe", "extern", "default", "continue", "macro_rules!"};
// Literal token kinds and literal node kinds side by side; a leaf whose kind is any of them is a
// Constant.
constexpr std::string_view kConstants[] = {"true", "false", "integer_literal", "float_literal",
                                           "boolean_literal"};
constexpr std::string_view kStrings[] = {"char_literal",        "string_literal", "raw_string_literal",
                                         "byte_string_literal", "string_content", "escape_sequence"};
// Reached only when the parent is not itself a comment kind, which rust_kind checks earlier.
constexpr std::string_view kComments[] = {"line_comment", "block_comment", "doc_comment"};
constexpr std::string_view kTypes[] = {"primitive_type", "type_identifier"};
constexpr std::string_view kFields[] = {"field_identifier", "shorthand_field_identifier"};
constexpr std::string_view kFunctionItems[] = {"function_item", "function_signature_item"};
constexpr std::string_view kCallers[] = {"call_expression", "generic_function"};
constexpr std::string_view kNamedByMacro[] = {"attribute", "macro_invocation", "macro_definition"};

std::optional<SpanKind> identifier(std::string_view parent, std::optional<std::string_view> field,
                                   std::string_view text) {
    // The name of a function item, or the callee of a call, shows as Function; under any other
    // field of those parents the later rules decide.
    if (field == "name" && is_one_of(parent, kFunctionItems)) return SpanKind::Function;
    if (field == "function" && is_one_of(parent, kCallers)) return SpanKind::Function;
    // Any field under an attribute or macro node shows as Function.
    if (is_one_of(parent, kNamedByMacro)) return SpanKind::Function;
    if (parent == "lifetime") return SpanKind::Type;
    return identifier_by_case(text);
}

}  // namespace rust

namespace python {

constexpr std::string_view kStringParents[] = {"concatenated_string", "string"};
constexpr std::string_view kKeywords[] = {
    "if",     "as",     "in",     "is",     "or",      "def",      "for",     "not",   "and",    "try",
    "del",    "elif",   "else",   "from",   "with",    "pass",     "case",    "True",  "None",   "class",
    "while",  "raise",  "yield",  "break",  "False",   "async",    "await",   "match", "return", "import",
    "except", "global", "lambda", "assert", "finally", "continue", "nonlocal"};
// Lowercase kinds; leaves of kind True, None or False match kKeywords first in python_kind and
// show as Keyword.
constexpr std::string_view kConstants[] = {"true", "none", "false", "float", "integer"};
constexpr std::string_view kStrings[] = {"string", "string_start", "string_content", "string_end",
                                         "escape_sequence"};

// An identifier's kind by its parent and field, first row that matches; an
// empty field matches any field.
struct IdentifierRow {
    std::string_view parent;
    std::string_view field;
    SpanKind kind;
};
// Example: an identifier under "attribute" with field "object" matches no row and falls to the
// case rule, while the same parent with field "attribute" gives Identifier.
constexpr IdentifierRow kIdentifiers[] = {
    {"call", "function", SpanKind::Function},
    {"type", "", SpanKind::Type},
    {"decorator", "", SpanKind::Function},
    {"attribute", "attribute", SpanKind::Identifier},
    {"class_definition", "name", SpanKind::Type},
    {"keyword_argument", "name", SpanKind::Identifier},
    {"function_definition", "name", SpanKind::Function},
};

std::optional<SpanKind> identifier(std::string_view parent, std::optional<std::string_view> field,
                                   std::string_view text) {
    // A missing field never equals a row's non-empty field, so such a leaf matches only rows whose
    // field is empty.
    for (const IdentifierRow& row : kIdentifiers)
        if (row.parent == parent && (row.field.empty() || field == row.field)) return row.kind;
    return identifier_by_case(text);
}

}  // namespace python

}  // namespace

// A kind made only of ASCII punctuation is Punctuation when listed and Operator otherwise, so "+="
// or "!" is an Operator; an empty kind, or one with any letter, digit or other byte, gets no kind.
std::optional<SpanKind> simbolo(std::string_view kind) {
    static constexpr std::string_view kPunctuation[] = {"#", "(", ")", ",", ".",  ":",  ";",
                                                        "[", "]", "{", "}", "::", "->", "=>"};
    if (kind.empty() || !std::ranges::all_of(kind, is_ascii_punctuation)) return std::nullopt;
    return is_one_of(kind, kPunctuation) ? SpanKind::Punctuation : SpanKind::Operator;
}

std::optional<SpanKind> rust_kind(std::string_view kind, std::string_view parent,
                                  std::optional<std::string_view> field, std::string_view text) {
    // The first match decides: parent rules come before kind rules, and identifiers go through the
    // field rules before the final punctuation test.
    if (is_one_of(parent, rust::kStringParents)) return SpanKind::String;
    if (is_comment_kind(parent)) return SpanKind::Comment;
    if (is_one_of(kind, rust::kKeywords)) return SpanKind::Keyword;
    if (is_one_of(kind, rust::kConstants)) return SpanKind::Constant;
    if (is_one_of(kind, rust::kStrings)) return SpanKind::String;
    if (is_one_of(kind, rust::kComments)) return SpanKind::Comment;
    if (is_one_of(kind, rust::kTypes)) return SpanKind::Type;
    if (is_one_of(kind, rust::kFields)) return SpanKind::Identifier;
    if (kind == "identifier") return rust::identifier(parent, field, text);
    // Any other kind ends here; a nullopt result means the leaf places no span.
    return simbolo(kind);
}

std::optional<SpanKind> python_kind(std::string_view kind, std::string_view parent,
                                    std::optional<std::string_view> field, std::string_view text) {
    // Same order as rust_kind; a leaf directly under a string or a concatenated string shows as
    // String whatever its own kind.
    if (is_one_of(parent, python::kStringParents)) return SpanKind::String;
    if (is_comment_kind(parent)) return SpanKind::Comment;
    if (is_one_of(kind, python::kKeywords)) return SpanKind::Keyword;
    if (is_one_of(kind, python::kConstants)) return SpanKind::Constant;
    if (is_one_of(kind, python::kStrings)) return SpanKind::String;
    if (kind == "comment") return SpanKind::Comment;
    // Two kinds are compared by name here instead of through a table.
    if (kind == "type_conversion") return SpanKind::Type;
    if (kind == "identifier") return python::identifier(parent, field, text);
    return simbolo(kind);
}

}  // namespace vossmer::editor
