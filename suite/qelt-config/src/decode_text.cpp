// The text decoders: one pass over the bytes of a layer file, no JSON document
// built except for the members a named provider must capture.

#include "qelt-config/config.hpp"

#include <bitset>
#include <limits>
#include <map>
#include <type_traits>

#include "flatten.hpp"
#include "record_traits.hpp"
#include "scanner.hpp"

namespace qelt {
namespace detail {
namespace {

template <class T>
struct IsMap : std::false_type {};
template <class V>
struct IsMap<std::map<std::string, V>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class V>
struct IsVector<std::vector<V>> : std::true_type {};

struct Text {
    Scanner& s;
    Budget& budget;
};

// A value of the wrong kind; a byte that starts no value at all is a syntax error.
Result<void> invalid_type(Scanner& s, std::string_view expected) {
    const char c = s.peek();
    const bool value_start = c == '"' || c == '{' || c == '[' || c == 't' || c == 'f' || c == 'n' ||
                             c == '-' || (c >= '0' && c <= '9');
    if (!value_start) return std::unexpected(s.error(DecodeErrorKind::syntax, "expected value"));
    auto found = s.found_name();
    if (!found) return std::unexpected(found.error());
    return std::unexpected(s.error(DecodeErrorKind::invalid_type, invalid_type_message(*found, expected)));
}

template <class T>
Result<void> read_text(Text& t, T& out);

template <class T>
Result<void> read_count(Text& t, T& out) {
    Scanner& s = t.s;
    char c = s.peek();
    if (c != '-' && (c < '0' || c > '9')) return invalid_type(s, expectation<T>());
    std::size_t start = s.offset();
    auto n = s.read_number(false);
    if (!n) return std::unexpected(n.error());
    std::string expected(expectation<T>());
    if (n->kind == JsonValue::Kind::floating)
        return std::unexpected(s.error_at(start, DecodeErrorKind::invalid_type,
                                          invalid_type_message("floating point", expected)));
    if (n->kind == JsonValue::Kind::negative_integer || n->u > std::numeric_limits<T>::max())
        return std::unexpected(s.error_at(start, DecodeErrorKind::invalid_value,
                                          "invalid value: integer, expected " + expected));
    out = static_cast<T>(n->u);
    return {};
}

template <class V>
Result<void> read_map(Text& t, std::map<std::string, V>& out) {
    Scanner& s = t.s;
    if (s.peek() != '{') return invalid_type(s, "a map");
    if (auto r = enter(s, t.budget); !r) return r;
    s.bump();
    std::map<std::string, V> map;
    if (auto r = s.expect_more("an object"); !r) return r;
    if (s.peek() == '}') {
        s.bump();
    } else {
        std::string key;
        for (bool closed = false; !closed;) {
            if (auto r = s.expect_more("an object"); !r) return r;
            if (s.peek() != '"')
                return std::unexpected(s.error(DecodeErrorKind::syntax, "key must be a string"));
            if (auto r = s.read_string(&key); !r) return r;
            if (auto r = s.expect_char(':', "an object"); !r) return r;
            V value{};
            if (auto r = read_text(t, value); !r) return r;
            map.insert_or_assign(std::move(key), std::move(value));
            if (auto r = s.comma_or_close('}', closed, "an object"); !r) return r;
        }
    }
    leave(t.budget);
    out = std::move(map);
    return {};
}

template <class V>
Result<void> read_list(Text& t, std::vector<V>& out) {
    Scanner& s = t.s;
    if (s.peek() != '[') return invalid_type(s, "a sequence");
    if (auto r = enter(s, t.budget); !r) return r;
    s.bump();
    std::vector<V> list;
    if (auto r = s.expect_more("a list"); !r) return r;
    if (s.peek() == ']') {
        s.bump();
    } else {
        for (bool closed = false; !closed;) {
            V value{};
            if (auto r = read_text(t, value); !r) return r;
            list.push_back(std::move(value));
            if (auto r = s.comma_or_close(']', closed, "a list"); !r) return r;
        }
    }
    leave(t.budget);
    out = std::move(list);
    return {};
}

template <Record R>
Result<void> read_record(Text& t, R& out) {
    using Traits = RecordTraits<R>;
    constexpr std::size_t n = field_count<R>;
    Scanner& s = t.s;
    const char open = s.peek();
    if (open != '{' && open != '[') return invalid_type(s, Traits::name);
    if (auto r = enter(s, t.budget); !r) return r;
    s.bump();
    R record{};
    auto read_field = [&](std::size_t i) {
        return with_field(record, i, [&](auto& f) { return read_text(t, f); });
    };
    if (open == '{') {
        std::bitset<32> seen;
        if (auto r = s.expect_more("an object"); !r) return r;
        if (s.peek() == '}') {
            s.bump();
        } else {
            std::string key;
            for (bool closed = false; !closed;) {
                if (auto r = s.expect_more("an object"); !r) return r;
                if (s.peek() != '"')
                    return std::unexpected(s.error(DecodeErrorKind::syntax, "key must be a string"));
                if (auto r = s.read_string(&key); !r) return r;
                std::size_t i = recognise(Traits::keys, key);
                if (i != skip && seen[i])
                    return std::unexpected(s.error(DecodeErrorKind::duplicate_field,
                                                   "duplicate field `" + std::string(Traits::keys[i]) + "`"));
                if (auto r = s.expect_char(':', "an object"); !r) return r;
                if (i == skip) {
                    if (auto r = s.skip_value(); !r) return r;
                } else {
                    if (auto r = read_field(i); !r) return r;
                    seen.set(i);
                }
                if (auto r = s.comma_or_close('}', closed, "an object"); !r) return r;
            }
        }
    } else {
        if (auto r = s.expect_more("a list"); !r) return r;
        if (s.peek() == ']') {
            s.bump();
        } else {
            for (std::size_t i = 0;; ++i) {
                if (auto r = read_field(i); !r) return r;
                if (auto r = s.expect_more("a list"); !r) return r;
                if (s.peek() == ']') {
                    s.bump();
                    break;
                }
                if (s.peek() != ',')
                    return std::unexpected(s.error(DecodeErrorKind::syntax, "expected `,` or `]`"));
                const std::size_t comma = s.offset();
                s.bump();
                s.skip_ws();
                if (i + 1 == n) {
                    // A surplus element: fail at the comma that introduces it.
                    if (!s.at_end() && s.peek() == ']')
                        return std::unexpected(
                            s.error_at(comma, DecodeErrorKind::trailing_comma, "trailing comma"));
                    return std::unexpected(
                        s.error_at(comma, DecodeErrorKind::trailing_characters, "trailing characters"));
                }
                if (auto r = s.expect_more("a list"); !r) return r;
                if (s.peek() == ']')
                    return std::unexpected(s.error(DecodeErrorKind::trailing_comma, "trailing comma"));
            }
        }
    }
    leave(t.budget);
    out = std::move(record);
    return {};
}

Result<void> read_named_llm(Text& t, NamedLlm& out) {
    Scanner& s = t.s;
    if (s.peek() != '{') return invalid_type(s, "struct NamedLlm");
    if (auto r = enter(s, t.budget); !r) return r;
    s.bump();
    NamedLlm named;
    bool has_nombre = false;
    CaptureList captured;
    if (auto r = s.expect_more("an object"); !r) return r;
    if (s.peek() == '}') {
        s.bump();
    } else {
        std::string key;
        for (bool closed = false; !closed;) {
            if (auto r = s.expect_more("an object"); !r) return r;
            if (s.peek() != '"')
                return std::unexpected(s.error(DecodeErrorKind::syntax, "key must be a string"));
            if (auto r = s.read_string(&key); !r) return r;
            const bool is_nombre = key == named_llm_keys[0];
            if (is_nombre && has_nombre)
                return std::unexpected(s.error(DecodeErrorKind::duplicate_field, "duplicate field `nombre`"));
            if (auto r = s.expect_char(':', "an object"); !r) return r;
            if (is_nombre) {
                if (auto r = read_text(t, named.nombre); !r) return r;
                has_nombre = true;
            } else {
                auto value = s.parse_value(t.budget);
                if (!value) return std::unexpected(value.error());
                captured.emplace_back(std::move(key), std::move(*value));
            }
            if (auto r = s.comma_or_close('}', closed, "an object"); !r) return r;
        }
    }
    leave(t.budget);
    auto llm = read_flattened_llm_settings(captured);
    if (!llm) return std::unexpected(s.error(llm.error().kind, llm.error().message));
    named.llm = std::move(*llm);
    out = std::move(named);
    return {};
}

template <class T>
Result<void> read_text(Text& t, T& out) {
    Scanner& s = t.s;
    if (auto r = s.expect_more("a value"); !r) return r;
    if constexpr (std::is_same_v<T, std::string>) {
        if (s.peek() != '"') return invalid_type(s, expectation<T>());
        return s.read_string(&out);
    } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::optional<bool>>) {
        const char c = s.peek();
        if (std::is_same_v<T, std::optional<bool>> && c == 'n') {
            if (auto r = s.read_literal("null"); !r) return r;
            out = T{};
            return {};
        }
        if (c != 't' && c != 'f') return invalid_type(s, expectation<T>());
        if (auto r = s.read_literal(c == 't' ? "true" : "false"); !r) return r;
        out = c == 't';
        return {};
    } else if constexpr (std::is_unsigned_v<T>) {
        return read_count(t, out);
    } else if constexpr (IsMap<T>::value) {
        return read_map(t, out);
    } else if constexpr (IsVector<T>::value) {
        return read_list(t, out);
    } else if constexpr (std::is_same_v<T, NamedLlm>) {
        return read_named_llm(t, out);
    } else {
        return read_record(t, out);
    }
}

}  // namespace
}  // namespace detail

template <class R>
std::expected<R, DecodeError> decode_text(std::string_view text) {
    detail::Scanner s(text);
    detail::Budget budget;
    detail::Text t{s, budget};
    R record{};
    if (auto r = detail::read_text(t, record); !r) return std::unexpected(r.error());
    s.skip_ws();
    if (!s.at_end())
        return std::unexpected(s.error(DecodeErrorKind::trailing_characters, "trailing characters"));
    return record;
}

template std::expected<QeltConfig, DecodeError> decode_text<QeltConfig>(std::string_view);
template std::expected<AiConfig, DecodeError> decode_text<AiConfig>(std::string_view);
template std::expected<LlmSettings, DecodeError> decode_text<LlmSettings>(std::string_view);
template std::expected<NamedLlm, DecodeError> decode_text<NamedLlm>(std::string_view);
template std::expected<VozSettings, DecodeError> decode_text<VozSettings>(std::string_view);
template std::expected<SemanticSettings, DecodeError> decode_text<SemanticSettings>(std::string_view);
template std::expected<CuotaSettings, DecodeError> decode_text<CuotaSettings>(std::string_view);
template std::expected<EntradaConfig, DecodeError> decode_text<EntradaConfig>(std::string_view);
template std::expected<DovrintSettings, DecodeError> decode_text<DovrintSettings>(std::string_view);
template std::expected<AgenteSettings, DecodeError> decode_text<AgenteSettings>(std::string_view);

std::expected<QeltConfig, DecodeError> QeltConfig::from_json_text(std::string_view text) {
    return decode_text<QeltConfig>(text);
}

}  // namespace qelt
