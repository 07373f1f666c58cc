#pragma once
// A parser and formatter for the subset of Fluent our catalogs use: comments,
// one-line messages ("id = value"), and placeables holding a variable
// reference, a string or number literal, or a reference to another message.
// Everything else Fluent defines (terms, attributes, selectors, functions,
// multi-line values) is reported as a syntax error instead of being misread.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "tresk-localize/language_id.hpp"

namespace tresk::fluent {

enum class SyntaxErrorKind {
    ExpectedEntry,           // a line that is neither blank, a comment nor a message
    ExpectedToken,           // `detail` holds the token that was expected
    ExpectedValue,           // a message with nothing after "="; `detail` is its id
    ExpectedExpression,      // "{" not followed by anything a placeable may hold
    UnbalancedClosingBrace,  // "}" in text
    UnterminatedString,      // a string literal that reaches the end of the line
    InvalidEscape,           // `detail` holds the escape sequence
    Unsupported,             // valid Fluent outside our subset; `detail` names it
    TooDeep,                 // placeables nested deeper than `detail` levels
};

// One syntax error; `line` and `column` count from 1, the column in bytes.
struct SyntaxError {
    SyntaxErrorKind kind;
    std::size_t line = 0;
    std::size_t column = 0;
    std::string detail;

    bool operator==(const SyntaxError&) const = default;
};

// Spanish display text, e.g. "línea 3, columna 7: se esperaba «=»".
std::string to_string(const SyntaxError& error);

struct Expression {
    enum class Kind { Variable, String, Number, Message };
    Kind kind;
    std::string value;  // variable name (without "$"), literal value, number text or message id

    bool operator==(const Expression&) const = default;
};

// A message value: literal text runs and placeables in order.
struct Pattern {
    std::vector<std::variant<std::string, Expression>> elements;

    bool operator==(const Pattern&) const = default;
};

struct Message {
    std::string id;
    Pattern value;

    bool operator==(const Message&) const = default;
};

// The messages of one source text in source order, repeated ids included.
struct Resource {
    std::vector<Message> messages;
};

// Parsing never stops at the first error: every line is examined, and the
// messages that parsed are returned beside the errors. A line in error is
// dropped as a whole.
struct ParseResult {
    Resource resource;
    std::vector<SyntaxError> errors;
};

[[nodiscard]] ParseResult parse(std::string_view source);

// Named string arguments of one formatting; setting a name twice keeps the
// later value.
class Arguments {
  public:
    void set(std::string name, std::string value);
    const std::string* find(std::string_view name) const;
    bool empty() const { return values_.empty(); }

  private:
    std::vector<std::pair<std::string, std::string>> values_;
};

enum class ResolverErrorKind {
    UnknownVariable,    // `name` was not among the arguments
    UnknownMessage,     // no message `name` in the bundle
    Cyclic,             // message `name` refers back to itself
    TooManyPlaceables,  // the formatting went past its placeable budget
};

struct ResolverError {
    ResolverErrorKind kind;
    std::string name;

    bool operator==(const ResolverError&) const = default;
};

// Debug form of a list of errors, e.g. `[UnknownVariable { name: "count" }]`.
std::string to_debug(const std::vector<ResolverError>& errors);

// A message id that was already in the bundle when a resource was added
// without overriding; the first definition stayed.
struct OverridingError {
    std::string id;

    bool operator==(const OverridingError&) const = default;
};

std::string to_debug(const std::vector<OverridingError>& errors);
std::string to_debug(const std::vector<SyntaxError>& errors);

// The messages of one locale. Formatting is const and touches no shared
// mutable state, so one bundle may format on many threads at once.
class Bundle {
  public:
    explicit Bundle(LanguageIdentifier locale);

    const LanguageIdentifier& locale() const { return locale_; }

    // Whether placeables are wrapped in Unicode isolation marks (FSI ... PDI),
    // as Fluent does by default. Our bundles turn this off.
    void set_use_isolating(bool on) { use_isolating_ = on; }

    // Adds the resource's messages; an id already present keeps its first
    // definition and is reported.
    [[nodiscard]] std::vector<OverridingError> add_resource(const Resource& resource);

    // Adds the resource's messages, replacing those of the same id. Within the
    // resource itself the first definition of an id still wins.
    void add_resource_overriding(const Resource& resource);

    // The message's value, or null when the bundle has no such message.
    const Pattern* message(std::string_view id) const;

    std::size_t size() const { return messages_.size(); }

    // Formats a pattern. Placeables that cannot be resolved are written as
    // "{$name}" (missing variable) or "{id}" (missing or cyclic message) and
    // reported in `errors`; the rest of the text is still produced. One
    // formatting resolves at most 100 placeables, references followed included:
    // the one past that is written as its placeholder and reported
    // (`TooManyPlaceables`), and the text after it is left out.
    std::string format(const Pattern& pattern, const Arguments* args,
                       std::vector<ResolverError>& errors) const;

    // Formats the message `id` as above, a reference back to `id` itself
    // counting as a cycle from the start. Null when there is no such message.
    std::optional<std::string> format_message(std::string_view id, const Arguments* args,
                                              std::vector<ResolverError>& errors) const;

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Scope;

    void write(const Pattern& pattern, Scope& scope, std::string& out) const;

    LanguageIdentifier locale_;
    bool use_isolating_ = true;
    std::unordered_map<std::string, Pattern, Hash, std::equal_to<>> messages_;
};

}  // namespace tresk::fluent
