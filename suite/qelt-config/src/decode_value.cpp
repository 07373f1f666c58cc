// The value decoders: a merged JSON value turned into records, consuming it.

#include "qelt-config/config.hpp"

#include <limits>
#include <map>
#include <type_traits>

#include "flatten.hpp"
#include "record_traits.hpp"

namespace qelt {
namespace detail {
namespace {

// Builds a position-less invalid-type error from the kind name the value actually holds and the
// caller's expectation text, for example "invalid type: integer, expected a string".
[[nodiscard]] std::unexpected<DecodeError> invalid_type(const JsonValue& v, std::string_view expected) {
    return std::unexpected(
        DecodeError{DecodeErrorKind::invalid_type, invalid_type_message(to_string(v.kind()), expected), {}});
}

// Declared ahead of its definition because read_record and read_named_llm recurse into it for
// their fields.
template <class T>
[[nodiscard]] Result<void> read_value(JsonValue&& v, T& out);

// Accepts a record either as an object keyed by field names or as an array of fields in
// declaration order. Fields are filled into a fresh default-constructed record, and out is
// assigned only after every field has succeeded, so a failure leaves out as it was.
template <Record R>
[[nodiscard]] Result<void> read_record(JsonValue&& v, R& out) {
    using Traits = RecordTraits<R>;
    constexpr std::size_t n = field_count<R>;
    R record{};
    // with_field maps index i to that field's reference, and the field's own type picks the
    // read_value branch that decodes it.
    auto read_field = [&](std::size_t i, JsonValue&& value) {
        return with_field(record, i, [&](auto& f) { return read_value(std::move(value), f); });
    };
    if (v.is_object()) {
        auto& object = v.as_object();
        for (auto& [key, value] : object) {
            // Keys that are not among Traits::keys come back as skip; fields whose keys never
            // appear keep their defaults.
            std::size_t i = recognise(Traits::keys, key);
            if (i == skip) continue;  // released with the object, unexamined
            if (auto r = read_field(i, std::move(value)); !r) return r;
        }
    } else if (v.is_array()) {
        auto& array = v.as_array();
        // Example with three fields: [a, b] reads fields 0 and 1 and leaves field 2 at its
        // default; [a, b, c, d] reads the first three and then fails with "invalid length 4". A
        // bad element among the first n is reported before the length error.
        for (std::size_t i = 0; i < array.size() && i < n; ++i)
            if (auto r = read_field(i, std::move(array[i])); !r) return r;
        if (array.size() > n)
            return std::unexpected(DecodeError{
                DecodeErrorKind::invalid_length,
                "invalid length " + std::to_string(array.size()) + ", expected fewer elements in array",
                {}});
    } else {
        // Null, scalars and strings all land here, with the record's Traits::name as the
        // expectation.
        return invalid_type(v, Traits::name);
    }
    out = std::move(record);
    return {};
}

// `nombre` is read directly, while every other member is moved into a capture list;
// read_flattened_llm_settings then takes the settings keys from that list. Captured entries it
// does not recognise are dropped when `captured` goes out of scope, so unknown keys are ignored.
[[nodiscard]] Result<void> read_named_llm(JsonValue&& v, NamedLlm& out) {
    if (!v.is_object()) return invalid_type(v, "struct NamedLlm");
    NamedLlm named;
    CaptureList captured;
    auto& object = v.as_object();
    // Extracting nodes moves each key and value out without copying, emptying the object as the
    // loop runs.
    while (!object.empty()) {
        auto node = object.extract(object.begin());
        if (node.key() == named_llm_keys[0]) {
            if (auto r = read_value(std::move(node.mapped()), named.nombre); !r) return r;
        } else {
            captured.emplace_back(std::move(node.key()), std::move(node.mapped()));
        }
    }
    auto llm = read_flattened_llm_settings(captured);
    if (!llm) return std::unexpected(llm.error());
    named.llm = std::move(*llm);
    out = std::move(named);
    return {};
}

// Picks a branch at compile time from the target type. Strings and containers are moved out of v
// rather than copied, and each branch writes out only after the whole value decoded, so out is
// unchanged on failure.
template <class T>
[[nodiscard]] Result<void> read_value(JsonValue&& v, T& out) {
    if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string()) return invalid_type(v, expectation<T>());
        out = std::move(v.as_string());
        return {};
    } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::optional<bool>>) {
        // A null clears an optional bool to unset; a plain bool rejects null as an invalid type.
        if (std::is_same_v<T, std::optional<bool>> && v.is_null()) {
            out = T{};
            return {};
        }
        if (v.kind() != JsonValue::Kind::boolean) return invalid_type(v, expectation<T>());
        out = v.as_bool();
        return {};
    } else if constexpr (std::is_unsigned_v<T>) {
        const bool too_big =
            v.kind() == JsonValue::Kind::unsigned_integer && v.as_unsigned() > std::numeric_limits<T>::max();
        if (too_big || v.kind() == JsonValue::Kind::negative_integer)
            return std::unexpected(
                DecodeError{DecodeErrorKind::invalid_value,
                            "invalid value: integer, expected " + std::string(expectation<T>()),
                            {}});
        if (v.kind() != JsonValue::Kind::unsigned_integer) return invalid_type(v, expectation<T>());
        out = static_cast<T>(v.as_unsigned());
        return {};
    } else if constexpr (IsMap<T>::value) {
        if (!v.is_object()) return invalid_type(v, "a map");
        T map;
        auto& object = v.as_object();
        while (!object.empty()) {
            auto node = object.extract(object.begin());
            typename T::mapped_type value{};
            if (auto r = read_value(std::move(node.mapped()), value); !r) return r;
            map.emplace_hint(map.end(), std::move(node.key()), std::move(value));
        }
        out = std::move(map);
        return {};
    } else if constexpr (IsVector<T>::value) {
        if (!v.is_array()) return invalid_type(v, "a sequence");
        T list;
        auto& array = v.as_array();
        list.reserve(array.size());
        for (auto& element : array) {
            typename T::value_type value{};
            if (auto r = read_value(std::move(element), value); !r) return r;
            list.push_back(std::move(value));
        }
        out = std::move(list);
        return {};
    } else if constexpr (std::is_same_v<T, NamedLlm>) {
        return read_named_llm(std::move(v), out);
    } else {
        // Any other type must satisfy Record to compile here.
        return read_record(std::move(v), out);
    }
}

}  // namespace
}  // namespace detail

// Consumes the value and returns the decoded record or the first error; errors raised while
// decoding carry no text position.
template <class R>
std::expected<R, DecodeError> decode_value(JsonValue value) {
    R record{};
    if (auto r = detail::read_value(std::move(value), record); !r) return std::unexpected(r.error());
    return record;
}

// Explicit instantiations keep the template body in this file; only these ten record types can be
// decoded from outside.
template std::expected<QeltConfig, DecodeError> decode_value<QeltConfig>(JsonValue);
template std::expected<AiConfig, DecodeError> decode_value<AiConfig>(JsonValue);
template std::expected<LlmSettings, DecodeError> decode_value<LlmSettings>(JsonValue);
template std::expected<NamedLlm, DecodeError> decode_value<NamedLlm>(JsonValue);
template std::expected<VozSettings, DecodeError> decode_value<VozSettings>(JsonValue);
template std::expected<SemanticSettings, DecodeError> decode_value<SemanticSettings>(JsonValue);
template std::expected<CuotaSettings, DecodeError> decode_value<CuotaSettings>(JsonValue);
template std::expected<EntradaConfig, DecodeError> decode_value<EntradaConfig>(JsonValue);
template std::expected<DovrintSettings, DecodeError> decode_value<DovrintSettings>(JsonValue);
template std::expected<AgenteSettings, DecodeError> decode_value<AgenteSettings>(JsonValue);

std::expected<QeltConfig, DecodeError> QeltConfig::from_json_value(JsonValue value) {
    return decode_value<QeltConfig>(std::move(value));
}

}  // namespace qelt
