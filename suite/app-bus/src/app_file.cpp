/*
 * Reads an application description file from TOML into an AppFile and writes one back. Reading
 * first refuses text nested too deeply, then parses it with toml++. It walks the top-level keys
 * and the launch table or array in the order they were written, so the first bad value in the file
 * is the one reported, and it skips unknown keys. Only after that walk does it check that id,
 * label and launch were present. Writing goes through a Writer that checks each value is UTF-8
 * before it appends a TOML line, with the top-level keys written before the [launch] header. Every
 * failure is an AppFileError whose message is its display text.
 */
#include <app-bus/app_file.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <utility>

#include <toml++/toml.h>
#include <suite-base/utf8.hpp>

#include "toml_depth.hpp"

namespace appbus {

// The display text is the message itself, so the returned view lives only as long as `error`.
std::string_view to_string(const AppFileError& error) {
    return error.message;
}

namespace {

using Result = std::expected<void, AppFileError>;

// How a value found in the file is named in type errors.
std::string describe(const toml::node& node) {
    // Strings are shown in quotes with quotes, backslashes and the common control characters
    // escaped, so a value that spans lines still gives a one-line message: a tab inside the value
    // shows as \t.
    if (const auto* s = node.as_string()) {
        std::string out = "string \"";
        for (char c : s->get()) {
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                default:
                    out += c;
            }
        }
        return out + "\"";
    }
    if (const auto* i = node.as_integer()) return "integer `" + std::to_string(i->get()) + "`";
    // Fixed notation keeps any exponent out of the text, and 400 characters hold the longest
    // finite double (about 309 integer digits). A whole number gains ".0", so 3.0 reads `3.0`
    // rather than `3`, while 2.5 stays `2.5`. NaN and the infinities are named before to_chars is
    // reached.
    if (const auto* f = node.as_floating_point()) {
        const double v = f->get();
        if (v != v) return "floating point `NaN`";
        if (v == std::numeric_limits<double>::infinity()) return "floating point `inf`";
        if (v == -std::numeric_limits<double>::infinity()) return "floating point `-inf`";
        char buf[400];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
        std::string text(buf, ec == std::errc{} ? end : buf);
        if (text.find('.') == std::string::npos) text += ".0";
        return "floating point `" + text + "`";
    }
    if (const auto* b = node.as_boolean()) return b->get() ? "boolean `true`" : "boolean `false`";
    if (node.is_array()) return "sequence";
    if (node.is_table()) return "map";
    // Anything not matched above is a date, a time or a date-time, the node kinds toml++ has left.
    return "datetime";
}

// Messages read like "invalid type: integer `5`, expected a string".
[[nodiscard]] AppFileError invalid_type(const toml::node& found, std::string_view expected) {
    return {AppFileErrorKind::invalid_type,
            "invalid type: " + describe(found) + ", expected " + std::string(expected)};
}

Result read_text(const toml::node& node, std::string& out) {
    const auto* s = node.as_string();
    if (s == nullptr) return std::unexpected(invalid_type(node, "a string"));
    out = s->get();
    return {};
}

// On a type error this passes on read_text's error and leaves `out` unchanged; on success `out` is
// always engaged, even for an empty string.
Result read_optional_text(const toml::node& node, std::optional<std::string>& out) {
    std::string text;
    if (auto r = read_text(node, text); !r) return r;
    out = std::move(text);
    return {};
}

// Elements are gathered in a local vector and assigned only when every one is a string. So ["a",
// 1] fails on its second element and leaves `out` as it was.
Result read_texts(const toml::node& node, std::vector<std::string>& out) {
    const auto* array = node.as_array();
    if (array == nullptr) return std::unexpected(invalid_type(node, "a sequence"));
    std::vector<std::string> texts;
    texts.reserve(array->size());
    for (const toml::node& element : *array) {
        std::string text;
        if (auto r = read_text(element, text); !r) return r;
        texts.push_back(std::move(text));
    }
    out = std::move(texts);
    return {};
}

bool before_in_document(const toml::source_position& a, const toml::source_position& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
}

// The entries of a table in the order they were written (toml++ keeps tables
// sorted by key).
std::vector<std::pair<std::string_view, const toml::node*>> in_document_order(const toml::table& table) {
    std::vector<std::pair<std::string_view, const toml::node*>> entries;
    entries.reserve(table.size());
    for (const auto& [key, node] : table)
        entries.emplace_back(key.str(), &node);
    // Sorting by where each value starts restores the written order. stable_sort keeps the key
    // order for any ties.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return before_in_document(a.second->source().begin, b.second->source().begin);
    });
    return entries;
}

Result read_launch_table(const toml::table& table, LaunchFile& launch) {
    // Keys other than the five launch keys are skipped without error.
    for (const auto& [key, node] : in_document_order(table)) {
        // A default-constructed Result is success, so an unrecognised key passes the check below.
        Result r;
        if (key == "exec")
            r = read_optional_text(*node, launch.exec);
        else if (key == "args")
            r = read_texts(*node, launch.args);
        else if (key == "action")
            r = read_optional_text(*node, launch.action);
        else if (key == "wasm")
            r = read_optional_text(*node, launch.wasm);
        else if (key == "grant")
            r = read_optional_text(*node, launch.grant);
        if (!r) return r;
    }
    return {};
}

// The positional form: exec, args, action, wasm, grant; missing trailing
// elements keep their defaults.
Result read_launch_array(const toml::array& array, LaunchFile& launch) {
    // Five elements at most. Fewer leave the later fields as they were, so ["prog", ["-v"]] sets
    // exec and args only, and six elements fail with "invalid length 6, expected 5 elements in
    // sequence".
    constexpr std::size_t fields = 5;
    if (array.size() > fields)
        return std::unexpected(AppFileError{AppFileErrorKind::invalid_length,
                                            "invalid length " + std::to_string(array.size()) + ", expected " +
                                                std::to_string(fields) + " elements in sequence"});
    for (std::size_t i = 0; i < array.size(); ++i) {
        // get(i) is non-null because i is below size().
        const toml::node& node = *array.get(i);
        Result r;
        switch (i) {
            case 0:
                r = read_optional_text(node, launch.exec);
                break;
            case 1:
                r = read_texts(node, launch.args);
                break;
            case 2:
                r = read_optional_text(node, launch.action);
                break;
            case 3:
                r = read_optional_text(node, launch.wasm);
                break;
            // Only index 4 reaches this branch, since the size check caps i at 4.
            default:
                r = read_optional_text(node, launch.grant);
                break;
        }
        if (!r) return r;
    }
    return {};
}

// Both the [launch] table form and the positional array form are accepted. Any other value, such
// as a plain string, fails naming "struct LaunchFile".
Result read_launch(const toml::node& node, LaunchFile& launch) {
    if (const auto* table = node.as_table()) return read_launch_table(*table, launch);
    if (const auto* array = node.as_array()) return read_launch_array(*array, launch);
    return std::unexpected(invalid_type(node, "struct LaunchFile"));
}

[[nodiscard]] AppFileError missing(std::string_view field) {
    return {AppFileErrorKind::missing_field, "missing field `" + std::string(field) + "`"};
}

// Appends `text` as a TOML basic string.
void quote(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        // The unsigned copy stops bytes above 0x7F, which are negative as char, from counting as
        // controls in the u < 0x20 test.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (u < 0x20 || u == 0x7F) {
                    char escaped[8];
                    // A backslash, "u" and four hex digits make six characters, so eight bytes
                    // hold them with the NUL.
                    std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(u));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// Builds the file text line by line. Each method validates before appending, so a failing call
// adds nothing to the output.
class Writer {
  public:
    // UTF-8 is checked before anything is appended, because quote copies high bytes unchanged and
    // a TOML file must be UTF-8.
    Result text(std::string_view key, std::string_view value) {
        if (!suite::is_valid_utf8(value))
            return std::unexpected(AppFileError{AppFileErrorKind::invalid_text,
                                                "`" + std::string(key) + "` no es UTF-8 válido"});
        out_ += key;
        out_ += " = ";
        quote(out_, value);
        out_ += '\n';
        return {};
    }

    // An absent value writes no line at all, so it reads back as absent.
    Result optional_text(std::string_view key, const std::optional<std::string>& value) {
        if (!value) return {};
        return text(key, *value);
    }

    // An empty list still writes a line such as `handles = []`. Every element is checked before
    // the first byte of the line goes out.
    Result texts(std::string_view key, const std::vector<std::string>& values) {
        for (const std::string& value : values)
            if (!suite::is_valid_utf8(value))
                return std::unexpected(AppFileError{AppFileErrorKind::invalid_text,
                                                    "`" + std::string(key) + "` no es UTF-8 válido"});
        out_ += key;
        out_ += " = [";
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0) out_ += ", ";
            quote(out_, values[i]);
        }
        out_ += "]\n";
        return {};
    }

    void raw(std::string_view line) { out_ += line; }
    std::string take() { return std::move(out_); }

  private:
    std::string out_;
};

}  // namespace

std::expected<AppFile, AppFileError> AppFile::from_toml(std::string_view text) {
    // The depth check runs before toml++ sees the text, so deeply nested input is refused with
    // kind too_deep without being parsed.
    if (auto refusal = toml_too_deep(text))
        return std::unexpected(AppFileError{AppFileErrorKind::too_deep, "TOML rechazado: " + *refusal});
    toml::table root;
    try {
        root = toml::parse(text);
    } catch (const toml::parse_error& error) {
        // The start of the faulty span gives the line and column in the syntax message.
        const toml::source_position& at = error.source().begin;
        return std::unexpected(
            AppFileError{AppFileErrorKind::syntax, "TOML inválido (línea " + std::to_string(at.line) +
                                                       ", columna " + std::to_string(at.column) +
                                                       "): " + std::string(error.description())});
    }

    AppFile file;
    // Presence is tracked apart from the values because an empty id or label still counts as
    // present. The presence checks run only after every value has read well, so a wrong type is
    // reported before a missing field.
    bool has_id = false, has_label = false, has_launch = false;
    for (const auto& [key, node] : in_document_order(root)) {
        Result r;
        if (key == "id") {
            r = read_text(*node, file.id);
            has_id = true;
        } else if (key == "label") {
            r = read_text(*node, file.label);
            has_label = true;
        } else if (key == "icon") {
            r = read_optional_text(*node, file.icon);
        } else if (key == "category") {
            r = read_optional_text(*node, file.category);
        } else if (key == "handles") {
            r = read_texts(*node, file.handles);
        } else if (key == "launch") {
            r = read_launch(*node, file.launch);
            has_launch = true;
        }
        if (!r) return std::unexpected(std::move(r.error()));
    }
    // Missing fields are reported in the fixed order id, label, launch: a file lacking both label
    // and launch reports label.
    if (!has_id) return std::unexpected(missing("id"));
    if (!has_label) return std::unexpected(missing("label"));
    if (!has_launch) return std::unexpected(missing("launch"));
    return file;
}

std::expected<std::string, AppFileError> AppFile::to_toml() const {
    Writer w;
    // Every call in the braced initialiser runs, left to right, even after one has failed. The
    // first failure in that order is returned, and the partial text is dropped.
    const Result steps[] = {
        w.text("id", id),
        w.text("label", label),
        w.optional_text("icon", icon),
        w.optional_text("category", category),
        w.texts("handles", handles),
    };
    for (const Result& r : steps)
        if (!r) return std::unexpected(r.error());
    // The top-level keys must come before the [launch] header, since every key after a header
    // belongs to that table. A minimal file ends as `handles = []`, a blank line, `[launch]`,
    // `exec = "prog"` and `args = []`.
    w.raw("\n[launch]\n");
    const Result launch_steps[] = {
        w.optional_text("exec", launch.exec),     w.texts("args", launch.args),
        w.optional_text("action", launch.action), w.optional_text("wasm", launch.wasm),
        w.optional_text("grant", launch.grant),
    };
    for (const Result& r : launch_steps)
        if (!r) return std::unexpected(r.error());
    return w.take();
}

}  // namespace appbus
