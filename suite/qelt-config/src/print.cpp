// The debug form of the records, with secrets hidden.

#include "qelt-config/config.hpp"

#include <array>
#include <ostream>

namespace qelt {
namespace {

// The agent's grant: who it was given to, when, until when, and by whose keys.
bool is_grant_key(std::string_view key) {
    // Exact, case-sensitive match. These five names are also AgenteSettings keys in the record
    // tables.
    static constexpr std::array<std::string_view, 5> keys{"vencimiento", "sesion", "concedido_en",
                                                          "autoridades", "concesion_path"};
    for (auto k : keys)
        if (k == key) return true;
    return false;
}

// Walks arrays and objects recursively. Under a credential or grant key, it replaces the whole
// value with the string "<oculto>", whatever its kind, so nothing nested below that key is
// printed. Keys match at any depth, not only inside the agent section.
void redact(JsonValue& value) {
    if (value.is_array()) {
        for (auto& element : value.as_array())
            redact(element);
        return;
    }
    if (!value.is_object()) return;
    for (auto& [key, member] : value.as_object()) {
        if (is_credential_key(key) || is_grant_key(key))
            member = "<oculto>";
        else
            redact(member);
    }
}

// Encodes the record to a JsonValue, hides its secrets, and writes the pretty text. The record
// itself is never changed; only its encoded copy is redacted.
template <class R>
std::ostream& print(std::ostream& out, const R& record) {
    JsonValue value = encode_value(record);
    redact(value);
    return out << value.to_pretty_text();
}

}  // namespace

// Every record's operator<< takes the same encode-redact-print path, so each one hides secrets the
// same way.
std::ostream& operator<<(std::ostream& out, const QeltConfig& r) {
    return print(out, r);
}
std::ostream& operator<<(std::ostream& out, const AiConfig& r) {
    return print(out, r);
}
std::ostream& operator<<(std::ostream& out, const LlmSettings& r) {
    return print(out, r);
}
std::ostream& operator<<(std::ostream& out, const NamedLlm& r) {
    return print(out, r);
}
std::ostream& operator<<(std::ostream& out, const VozSettings& r) {
    return print(out, r);
}
std::ostream& operator<<(std::ostream& out, const SemanticSettings& r) {
    return print(out, r);
}
std::ostream& operator<<(std::ostream& out, const CuotaSettings& r) {
    return print(out, r);
}
std::ostream& operator<<(std::ostream& out, const EntradaConfig& r) {
    return print(out, r);
}
std::ostream& operator<<(std::ostream& out, const DovrintSettings& r) {
    return print(out, r);
}
std::ostream& operator<<(std::ostream& out, const AgenteSettings& r) {
    return print(out, r);
}

}  // namespace qelt
