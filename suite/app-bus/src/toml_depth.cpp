#include "toml_depth.hpp"

#include <vector>

namespace appbus {
namespace {

bool bare_key_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// A cursor over the text that knows strings and comments, and the stack of open
// arrays and inline tables with the depth of each.
class Scan {
  public:
    explicit Scan(std::string_view text) : s_(text) {}

    std::optional<std::string> run() {
        while (i_ < s_.size()) {
            skip_blank_lines();
            if (i_ >= s_.size()) break;
            if (s_[i_] == '[') {
                if (auto refusal = header()) return refusal;
            } else if (auto refusal = key_value(base_)) {
                return refusal;
            }
            skip_to_line_end();
        }
        return std::nullopt;
    }

  private:
    struct Open {
        char close;  // ']' or '}'
        int depth;   // of the container itself
    };

    std::optional<std::string> fail(const char* what) const {
        int line = 1;
        for (std::size_t j = 0; j < i_ && j < s_.size(); ++j)
            if (s_[j] == '\n') ++line;
        return std::string(what) + " (línea " + std::to_string(line) + ")";
    }

    bool at(char c) const { return i_ < s_.size() && s_[i_] == c; }

    void skip_spaces() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t'))
            ++i_;
    }

    void skip_comment() {
        if (!at('#')) return;
        while (i_ < s_.size() && s_[i_] != '\n')
            ++i_;
    }

    void skip_blank_lines() {
        while (i_ < s_.size()) {
            skip_spaces();
            skip_comment();
            if (at('\n') || at('\r')) {
                ++i_;
                continue;
            }
            return;
        }
    }

    // Past the end of the line, strings included (a multi-line string value
    // ends where its quotes do).
    void skip_to_line_end() {
        while (i_ < s_.size() && s_[i_] != '\n') {
            if (s_[i_] == '"' || s_[i_] == '\'')
                skip_string();
            else
                ++i_;
        }
        if (i_ < s_.size()) ++i_;
    }

    // Past a basic, literal or multi-line string starting at `i_`.
    void skip_string() {
        const char quote = s_[i_];
        const std::string_view triple = quote == '"' ? "\"\"\"" : "'''";
        const bool multi = s_.substr(i_, 3) == triple;
        i_ += multi ? 3 : 1;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '\\' && quote == '"') {
                i_ += 2;
                continue;
            }
            if (!multi && c == '\n') return;
            if (multi ? s_.substr(i_, 3) == triple : c == quote) {
                i_ += multi ? 3 : 1;
                // Up to two more quotes belong to a multi-line string's content.
                while (multi && i_ < s_.size() && s_[i_] == quote)
                    ++i_;
                return;
            }
            ++i_;
        }
        i_ = s_.size();
    }

    // The number of dotted segments of the key at `i_`; 0 when there is none.
    int key() {
        int segments = 0;
        while (true) {
            skip_spaces();
            const std::size_t start = i_;
            if (at('"') || at('\''))
                skip_string();
            else
                while (i_ < s_.size() && bare_key_char(s_[i_]))
                    ++i_;
            if (i_ == start) return segments;
            ++segments;
            skip_spaces();
            if (!at('.')) return segments;
            ++i_;
        }
    }

    std::optional<std::string> check_key(int segments, int depth) const {
        if (segments > kMaxKeySegments) return fail("clave de más de 64 segmentos");
        if (depth > kMaxTomlDepth) return fail("anidamiento de más de 256 niveles");
        return std::nullopt;
    }

    std::optional<std::string> header() {
        ++i_;
        if (at('[')) ++i_;
        const int segments = key();
        if (auto refusal = check_key(segments, segments)) return refusal;
        base_ = segments;
        return std::nullopt;
    }

    // A key, "=" and its value, the key's tables starting below `depth`.
    std::optional<std::string> key_value(int depth) {
        const int segments = key();
        if (segments == 0) return std::nullopt;  // not a key: the parser says what it is
        if (auto refusal = check_key(segments, depth + segments)) return refusal;
        skip_spaces();
        if (!at('=')) return std::nullopt;
        ++i_;
        return value(depth + segments);
    }

    // A value whose own depth is `depth`, with every array and inline table in
    // it, up to where it ends.
    std::optional<std::string> value(int depth) {
        std::vector<Open> open;
        // The depth of a value that starts here: the key's, or one below the
        // array it is an element of.
        int next = depth;
        const auto push = [&](char close) -> std::optional<std::string> {
            if (next > kMaxTomlDepth) return fail("anidamiento de más de 256 niveles");
            open.push_back({close, next});
            ++i_;
            return std::nullopt;
        };
        // An inline table's key after "{" or ","; its value starts below it.
        const auto inline_key = [&]() -> std::optional<std::string> {
            const int table = open.back().depth;
            const int segments = key();
            if (segments == 0) return std::nullopt;
            if (auto refusal = check_key(segments, table + segments)) return refusal;
            skip_spaces();
            if (at('=')) ++i_;
            next = table + segments;
            return std::nullopt;
        };
        while (i_ < s_.size()) {
            const char c = s_[i_];
            std::optional<std::string> refusal;
            if (c == '\n' && open.empty()) return std::nullopt;
            if (c == '#') {
                skip_comment();
            } else if (c == '"' || c == '\'') {
                skip_string();
            } else if (c == '[') {
                refusal = push(']');
                if (!refusal) next = open.back().depth + 1;
            } else if (c == '{') {
                refusal = push('}');
                if (!refusal) refusal = inline_key();
            } else if (c == ',' && !open.empty()) {
                ++i_;
                if (open.back().close == '}')
                    refusal = inline_key();
                else
                    next = open.back().depth + 1;
            } else if ((c == ']' || c == '}') && !open.empty()) {
                open.pop_back();
                ++i_;
                if (open.empty()) return std::nullopt;
            } else {
                ++i_;
            }
            if (refusal) return refusal;
        }
        return std::nullopt;
    }

    std::string_view s_;
    std::size_t i_ = 0;
    int base_ = 0;  // the segments of the last table header
};

}  // namespace

std::optional<std::string> toml_too_deep(std::string_view text) {
    return Scan(text).run();
}

}  // namespace appbus
