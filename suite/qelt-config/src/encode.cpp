// The value encoding of the configuration records.

#include "qelt-config/config.hpp"

#include <map>
#include <type_traits>

#include "record_traits.hpp"

namespace qelt {
namespace detail {
namespace {

// Declared ahead because encode_named and encode_record call it for nested values.
template <class T>
JsonValue encode(const T& v);

// Writes `nombre` and the settings keys into one flat object, the form read_named_llm reads back.
// The lambda takes const std::string&, so every LlmSettings field is expected to be a string.
JsonValue encode_named(const NamedLlm& named) {
    JsonValue::Object o;
    o.emplace("nombre", named.nombre);
    const auto& keys = RecordTraits<LlmSettings>::keys;
    for (std::size_t i = 0; i < keys.size(); ++i)
        with_field(named.llm, i, [&](const std::string& f) { o.emplace(std::string(keys[i]), f); });
    return o;
}

// Always produces the object form keyed by field names, never the array form the decoder also
// accepts.
template <Record R>
JsonValue encode_record(const R& record) {
    using Traits = RecordTraits<R>;
    JsonValue::Object o;
    for (std::size_t i = 0; i < field_count<R>; ++i) {
        with_field(record, i, [&]<class F>(const F& field) {
            // An unset optional bool is left out entirely; on decoding, an absent key leaves the
            // field at its default.
            if constexpr (std::is_same_v<F, std::optional<bool>>) {
                if (field)
                    o.emplace(std::string(Traits::keys[i]),
                              JsonValue(*field));  // unset: left out, never null
            } else {
                // omit_when_empty is a bit mask by field index. Example: mask 0b100 drops field 2
                // when it is empty, while fields 0 and 1 are written even when empty; only fields
                // with an empty() member are tested.
                if constexpr (requires { field.empty(); }) {
                    if ((Traits::omit_when_empty >> i & 1u) && field.empty()) return;
                }
                o.emplace(std::string(Traits::keys[i]), encode(field));
            }
        });
    }
    return o;
}

template <class T>
JsonValue encode(const T& v) {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool>) {
        return JsonValue(v);
    } else if constexpr (std::is_unsigned_v<T>) {
        return JsonValue::unsigned_integer(v);
    } else if constexpr (std::is_same_v<T, NamedLlm>) {
        return encode_named(v);
    } else if constexpr (requires { typename T::mapped_type; }) {
        JsonValue::Object o;
        for (const auto& [key, value] : v)
            o.emplace_hint(o.end(), key, encode(value));
        return o;
    } else if constexpr (requires { typename T::value_type; }) {
        JsonValue::Array a;
        a.reserve(v.size());
        for (const auto& element : v)
            a.push_back(encode(element));
        return a;
    } else {
        return encode_record(v);
    }
}

}  // namespace
}  // namespace detail

template <class R>
JsonValue encode_value(const R& record) {
    return detail::encode(record);
}

// Instantiations for the same ten record types that can be decoded.
template JsonValue encode_value<QeltConfig>(const QeltConfig&);
template JsonValue encode_value<AiConfig>(const AiConfig&);
template JsonValue encode_value<LlmSettings>(const LlmSettings&);
template JsonValue encode_value<NamedLlm>(const NamedLlm&);
template JsonValue encode_value<VozSettings>(const VozSettings&);
template JsonValue encode_value<SemanticSettings>(const SemanticSettings&);
template JsonValue encode_value<CuotaSettings>(const CuotaSettings&);
template JsonValue encode_value<EntradaConfig>(const EntradaConfig&);
template JsonValue encode_value<DovrintSettings>(const DovrintSettings&);
template JsonValue encode_value<AgenteSettings>(const AgenteSettings&);

JsonValue QeltConfig::to_json_value() const {
    return encode_value(*this);
}

}  // namespace qelt
