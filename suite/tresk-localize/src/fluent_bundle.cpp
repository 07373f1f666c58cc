/*
 * Stores one locale's messages in a hash map and turns patterns into text. format and
 * format_message build a Scope (arguments, the caller's error list, the stack of message ids being
 * expanded, a placeable counter) and hand it to write, which appends text runs, resolves
 * placeables and recurses into referenced messages with that same Scope, so the cycle check and
 * the budget cover the whole formatting. A placeable that cannot be resolved becomes a placeholder
 * plus a ResolverError, never a failure.
 */
#include "tresk-localize/fluent.hpp"

#include <fmt/format.h>
#include <algorithm>

namespace tresk::fluent {

namespace {

// Fluent's default isolation marks around placeables.
constexpr std::string_view first_strong_isolate = "\u2068";
// write puts these around variable and number placeables only, never around string literals or
// message references.
constexpr std::string_view pop_directional_isolate = "\u2069";

// Bounds the work of one formatting, so that messages that refer to each other
// many times over cannot blow up the output.
constexpr std::size_t placeable_budget = 100;

// What stands in the text for a placeable that could not be resolved: "{$name}"
// for a variable, "{id}" for a message, the literal in braces otherwise.
std::string placeholder(const Expression& expr) {
    // Number and Message share the plain form: a reference to intro gives {intro}, the number 5
    // gives {5}, the string literal hi gives {"hi"}.
    switch (expr.kind) {
        case Expression::Kind::Variable:
            return "{$" + expr.value + "}";
        case Expression::Kind::String:
            return "{\"" + expr.value + "\"}";
        case Expression::Kind::Number:
        case Expression::Kind::Message:
            break;
    }
    return "{" + expr.value + "}";
}

std::string_view kind_name(ResolverErrorKind kind) {
    switch (kind) {
        case ResolverErrorKind::UnknownVariable:
            return "UnknownVariable";
        case ResolverErrorKind::UnknownMessage:
            return "UnknownMessage";
        case ResolverErrorKind::Cyclic:
            return "Cyclic";
        case ResolverErrorKind::TooManyPlaceables:
            return "TooManyPlaceables";
    }
    return "Unknown";
}

}  // namespace

// Linear scan: a repeated name overwrites its value in place, keeping its first position.
void Arguments::set(std::string name, std::string value) {
    for (auto& [n, v] : values_) {
        if (n == name) {
            v = std::move(value);
            return;
        }
    }
    values_.emplace_back(std::move(name), std::move(value));
}

const std::string* Arguments::find(std::string_view name) const {
    for (const auto& [n, v] : values_)
        if (n == name) return &v;
    return nullptr;
}

std::string to_debug(const std::vector<ResolverError>& errors) {
    std::string out = "[";
    for (const ResolverError& e : errors) {
        if (out.size() > 1) out += ", ";
        out += fmt::format("{} {{ name: \"{}\" }}", kind_name(e.kind), e.name);
    }
    return out + "]";
}

std::string to_debug(const std::vector<OverridingError>& errors) {
    std::string out = "[";
    for (const OverridingError& e : errors) {
        if (out.size() > 1) out += ", ";
        out += fmt::format("Overriding {{ kind: \"message\", id: \"{}\" }}", e.id);
    }
    return out + "]";
}

Bundle::Bundle(LanguageIdentifier locale) : locale_(std::move(locale)) {}

// try_emplace leaves an existing entry untouched, so the first definition wins over the bundle's
// and over repeats inside the resource; each losing id is reported once per repeat.
std::vector<OverridingError> Bundle::add_resource(const Resource& resource) {
    std::vector<OverridingError> errors;
    for (const Message& m : resource.messages) {
        if (!messages_.try_emplace(m.id, m.value).second) errors.push_back(OverridingError{m.id});
    }
    return errors;
}

void Bundle::add_resource_overriding(const Resource& resource) {
    // Keys view the resource's message ids and live only for this call; the first occurrence in
    // the resource is kept, while insert_or_assign replaces any earlier bundle definition.
    std::unordered_map<std::string_view, bool> seen;
    for (const Message& m : resource.messages) {
        if (!seen.try_emplace(m.id, true).second) continue;
        messages_.insert_or_assign(m.id, m.value);
    }
}

const Pattern* Bundle::message(std::string_view id) const {
    // The transparent Hash with std::equal_to<> lets a string_view be looked up without building a
    // std::string.
    const auto it = messages_.find(id);
    return it == messages_.end() ? nullptr : &it->second;
}

// errors is a reference, so every nested write appends to the caller's vector; active holds views
// of ids owned by the patterns or, for format_message, by the caller.
struct Bundle::Scope {
    const Arguments* args;
    std::vector<ResolverError>& errors;
    std::vector<std::string_view> active;  // messages being resolved, outermost first
    std::size_t placeables = 0;
};

std::string Bundle::format(const Pattern& pattern, const Arguments* args,
                           std::vector<ResolverError>& errors) const {
    Scope scope{args, errors, {}, 0};
    std::string out;
    write(pattern, scope, out);
    return out;
}

std::optional<std::string> Bundle::format_message(std::string_view id, const Arguments* args,
                                                  std::vector<ResolverError>& errors) const {
    const Pattern* pattern = message(id);
    if (!pattern) return std::nullopt;
    // Seeding active with id makes a message that names itself, such as a = {a}, report Cyclic at
    // once instead of being expanded one level.
    Scope scope{args, errors, {id}, 0};
    std::string out;
    write(*pattern, scope, out);
    return out;
}

void Bundle::write(const Pattern& pattern, Scope& scope, std::string& out) const {
    // A pattern with a single element gets no marks: a value that is only "{ $name }" is written
    // bare.
    const bool isolate = use_isolating_ && pattern.elements.size() > 1;
    for (const auto& element : pattern.elements) {
        if (const auto* text = std::get_if<std::string>(&element)) {
            out += *text;
            continue;
        }
        const Expression& expr = std::get<Expression>(element);
        // The counter is shared by every recursion level and counts each placeable, resolved or
        // not. The 101st makes it 101, equal to budget + 1; any later placeable at any depth
        // counts past 101 and returns silently, so each enclosing write returns at its next
        // placeable.
        if (++scope.placeables > placeable_budget) {
            // The placeable that goes past the budget shows as its placeholder and
            // is reported; everything after it is left out.
            if (scope.placeables == placeable_budget + 1) {
                scope.errors.push_back(ResolverError{ResolverErrorKind::TooManyPlaceables, expr.value});
                out += placeholder(expr);
            }
            return;
        }
        switch (expr.kind) {
            case Expression::Kind::String:
                out += expr.value;
                break;
            case Expression::Kind::Number:
            case Expression::Kind::Variable: {
                // A number literal is its own text; a variable is missing when it is not among the
                // arguments or when there are no arguments at all.
                const std::string* value = expr.kind == Expression::Kind::Number ? &expr.value
                                           : scope.args ? scope.args->find(expr.value)
                                                        : nullptr;
                if (isolate) out += first_strong_isolate;
                if (value) {
                    out += *value;
                } else {
                    scope.errors.push_back(ResolverError{ResolverErrorKind::UnknownVariable, expr.value});
                    out += placeholder(expr);
                }
                if (isolate) out += pop_directional_isolate;
                break;
            }
            case Expression::Kind::Message: {
                const Pattern* target = message(expr.value);
                if (!target) {
                    scope.errors.push_back(ResolverError{ResolverErrorKind::UnknownMessage, expr.value});
                    out += placeholder(expr);
                    break;
                }
                if (std::find(scope.active.begin(), scope.active.end(), expr.value) != scope.active.end()) {
                    scope.errors.push_back(ResolverError{ResolverErrorKind::Cyclic, expr.value});
                    out += placeholder(expr);
                    break;
                }
                // Push and pop around the recursion, so a message used twice side by side, as in
                // "{b} {b}", is not taken for a cycle.
                scope.active.push_back(expr.value);
                write(*target, scope, out);
                scope.active.pop_back();
                break;
            }
        }
    }
}

}  // namespace tresk::fluent
