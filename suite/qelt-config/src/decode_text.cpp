// The text decoders: one pass over the bytes of a layer file, no JSON document
// built except for the members a named provider must capture.

#include "qelt-config/config.hpp"

#include <bitset>
#include <limits>
#include <map>
#include <type_traits>

#include "flatten.hpp"
#include "json_text.hpp"
#include "record_traits.hpp"

namespace qelt {
namespace detail {
namespace {

using suite::json::Reader;
using suite::json::Type;

// A value of the wrong kind (the reader stands on it after `peek`).
[[nodiscard]] Result<void> invalid_type(Reader& r, std::string_view expected) {
    // The offset is taken first, so the error points where the offending value begins.
    const std::size_t at = r.offset();
    auto found = found_name(r);
    if (!found) return std::unexpected(found.error());
    return std::unexpected(
        error_at(r, at, DecodeErrorKind::invalid_type, invalid_type_message(*found, expected)));
}

template <class T>
[[nodiscard]] Result<void> read_text(Reader& r, T& out);

template <class T>
[[nodiscard]] Result<void> read_count(Reader& r, Type type, T& out) {
    // Counts accept only non-negative integers. A float such as 1.0 is an invalid type. A negative
    // value, or one above the field type's maximum (300 for an 8-bit field), is an invalid value.
    if (type != Type::number) return invalid_type(r, expectation<T>());
    const std::size_t start = r.offset();
    auto n = read_number(r, Conversion::kind_only);
    if (!n) return std::unexpected(n.error());
    std::string expected(expectation<T>());
    if (n->kind == JsonValue::Kind::floating)
        return std::unexpected(error_at(r, start, DecodeErrorKind::invalid_type,
                                        invalid_type_message("floating point", expected)));
    if (n->kind == JsonValue::Kind::negative_integer || n->u > std::numeric_limits<T>::max())
        return std::unexpected(error_at(r, start, DecodeErrorKind::invalid_value,
                                        "invalid value: integer, expected " + expected));
    // The range was checked just above, so the cast keeps the value.
    out = static_cast<T>(n->u);
    return {};
}

template <class V>
[[nodiscard]] Result<void> read_map(Reader& r, Type type, std::map<std::string, V>& out) {
    if (type != Type::object) return invalid_type(r, "a map");
    // `enter` spends one level of the nesting budget, and `leave` gives it back once the map is
    // closed. On an error the whole decode stops, so the budget is not restored.
    if (auto level = r.enter(); !level) return fail(level.error());
    if (auto open = r.begin_object(); !open) return fail(open.error());
    // The map is built in a local and moved into `out` only when every entry has been read, so
    // `out` is unchanged on failure.
    std::map<std::string, V> map;
    while (true) {
        auto key = r.next_key();
        if (!key) return fail(key.error());
        if (!*key) break;
        std::string name(**key);
        V value{};
        if (auto read = read_text(r, value); !read) return read;
        // A key met twice keeps its later value.
        map.insert_or_assign(std::move(name), std::move(value));
    }
    r.leave();
    out = std::move(map);
    return {};
}

template <class V>
[[nodiscard]] Result<void> read_list(Reader& r, Type type, std::vector<V>& out) {
    if (type != Type::array) return invalid_type(r, "a sequence");
    if (auto level = r.enter(); !level) return fail(level.error());
    if (auto open = r.begin_array(); !open) return fail(open.error());
    std::vector<V> list;
    while (true) {
        auto more = r.next_element();
        if (!more) return fail(more.error());
        if (!*more) break;
        V value{};
        if (auto read = read_text(r, value); !read) return read;
        list.push_back(std::move(value));
    }
    r.leave();
    out = std::move(list);
    return {};
}

// Two forms are accepted. An object gives keys in any order, skips unknown keys and rejects a
// repeated known key. An array gives fields by position, and may stop early but not run past the
// last field. Any field not given keeps the value from `R{}`.
template <Record R>
[[nodiscard]] Result<void> read_record(Reader& r, Type type, R& out) {
    using Traits = RecordTraits<R>;
    constexpr std::size_t n = field_count<R>;
    if (type != Type::object && type != Type::array) return invalid_type(r, Traits::name);
    if (auto level = r.enter(); !level) return fail(level.error());
    R record{};
    auto read_field = [&](std::size_t i) {
        return with_field(record, i, [&](auto& f) { return read_text(r, f); });
    };
    if (type == Type::object) {
        if (auto open = r.begin_object(); !open) return fail(open.error());
        // One bit for each field index already read, used for the duplicate check.
        std::bitset<32> seen;
        while (true) {
            auto key = r.next_name();
            if (!key) return fail(key.error());
            if (!*key) break;
            // `recognise` returns `skip` for a key the record does not list; such a value is read
            // over and discarded.
            const std::size_t i = recognise(Traits::keys, **key);
            if (i != skip && seen[i])
                return std::unexpected(error_at(r, r.offset(), DecodeErrorKind::duplicate_field,
                                                "duplicate field `" + std::string(Traits::keys[i]) + "`"));
            if (auto colon = r.read_colon(); !colon) return fail(colon.error());
            if (i == skip) {
                if (auto skipped = r.skip_value(); !skipped) return fail(skipped.error());
                continue;
            }
            if (auto read = read_field(i); !read) return read;
            seen.set(i);
        }
    } else {
        if (auto open = r.begin_array(); !open) return fail(open.error());
        for (std::size_t i = 0;; ++i) {
            auto more = r.next_element();
            if (!more) return fail(more.error());
            if (!*more) break;
            // An element beyond the last field is reported at that element's own token.
            if (i == n)
                return std::unexpected(error_at(r, r.token_offset(), DecodeErrorKind::trailing_characters,
                                                "trailing characters"));
            if (auto read = read_field(i); !read) return read;
        }
    }
    r.leave();
    out = std::move(record);
    return {};
}

// `nombre` is read directly. Every other member is parsed into a JSON value and captured in order,
// then decoded as the flattened `LlmSettings` once the object is closed. The provider's settings
// therefore sit beside `nombre` in one object. A missing `nombre` stays at its default.
[[nodiscard]] Result<void> read_named_llm(Reader& r, Type type, NamedLlm& out) {
    if (type != Type::object) return invalid_type(r, "struct NamedLlm");
    if (auto level = r.enter(); !level) return fail(level.error());
    if (auto open = r.begin_object(); !open) return fail(open.error());
    NamedLlm named;
    bool has_nombre = false;
    CaptureList captured;
    while (true) {
        auto key = r.next_name();
        if (!key) return fail(key.error());
        if (!*key) break;
        const bool is_nombre = **key == named_llm_keys[0];
        if (is_nombre && has_nombre)
            return std::unexpected(
                error_at(r, r.offset(), DecodeErrorKind::duplicate_field, "duplicate field `nombre`"));
        std::string name(**key);
        if (auto colon = r.read_colon(); !colon) return fail(colon.error());
        if (is_nombre) {
            if (auto read = read_text(r, named.nombre); !read) return read;
            has_nombre = true;
        } else {
            auto value = parse_value(r);
            if (!value) return std::unexpected(value.error());
            captured.emplace_back(std::move(name), std::move(*value));
        }
    }
    r.leave();
    auto llm = read_flattened_llm_settings(captured);
    // Errors of the flattened read carry no position of their own, so they are placed at the
    // reader's offset after the closing brace.
    if (!llm) return std::unexpected(error_at(r, r.offset(), llm.error().kind, llm.error().message));
    named.llm = std::move(*llm);
    out = std::move(named);
    return {};
}

template <class T>
[[nodiscard]] Result<void> read_text(Reader& r, T& out) {
    // The peeked type is passed down to every branch. Branches are chosen at compile time in this
    // order: string, bool or optional bool, unsigned count, map, vector, named provider, and any
    // other type as a record.
    auto peeked = r.peek();
    if (!peeked) return fail(peeked.error());
    const Type type = *peeked;
    if constexpr (std::is_same_v<T, std::string>) {
        if (type != Type::string) return invalid_type(r, expectation<T>());
        auto s = r.read_string();
        if (!s) return fail(s.error());
        out.assign(*s);
        return {};
    } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::optional<bool>>) {
        // Null is accepted only for the optional form and reads as empty. A plain `bool` given
        // null is an invalid type.
        if (std::is_same_v<T, std::optional<bool>> && type == Type::null) {
            if (auto null = r.read_null(); !null) return fail(null.error());
            out = T{};
            return {};
        }
        if (type != Type::boolean) return invalid_type(r, expectation<T>());
        auto b = r.read_bool();
        if (!b) return fail(b.error());
        out = *b;
        return {};
    } else if constexpr (std::is_unsigned_v<T>) {
        return read_count(r, type, out);
    } else if constexpr (IsMap<T>::value) {
        return read_map(r, type, out);
    } else if constexpr (IsVector<T>::value) {
        return read_list(r, type, out);
    } else if constexpr (std::is_same_v<T, NamedLlm>) {
        return read_named_llm(r, type, out);
    } else {
        return read_record(r, type, out);
    }
}

}  // namespace
}  // namespace detail

template <class R>
std::expected<R, DecodeError> decode_text(std::string_view text) {
    suite::json::Reader reader(text, detail::kReadOptions);
    R record{};
    if (auto read = detail::read_text(reader, record); !read) return std::unexpected(read.error());
    // Only white space may follow the top-level value. Anything else is an error even though the
    // record itself was read in full.
    if (auto end = reader.finish(); !end) return detail::fail(end.error());
    return record;
}

// These explicit instantiations are the only record types this decoder is compiled for; decoding
// any other type needs a line here.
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
