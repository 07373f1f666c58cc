#pragma once
// The suite configuration record `QeltConfig` and its sections: plain values
// with their defaults, their JSON form (from text, from a value, to a value)
// and the small queries callers use instead of reading raw strings.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qelt-config/config_error.hpp"
#include "qelt-config/decode_error.hpp"
#include "qelt-config/json_value.hpp"
#include "qelt-config/layers.hpp"

namespace qelt {

// One AI provider's settings. A provider counts as set when `backend` is not blank.
struct LlmSettings {
    std::string backend;
    std::string model;
    std::string api_key;  // a credential: never logged, saved into "credenciales.json"
    std::string endpoint;
    std::string alcance;

    bool is_set() const;

    friend bool operator==(const LlmSettings&, const LlmSettings&) = default;
};

// A further AI provider with its name; in JSON its settings sit flattened beside `nombre`.
struct NamedLlm {
    std::string nombre;
    LlmSettings llm;

    friend bool operator==(const NamedLlm&, const NamedLlm&) = default;
};

struct SemanticSettings {
    bool enabled = false;
    std::string socket;
    std::uint64_t dim = 0;

    friend bool operator==(const SemanticSettings&, const SemanticSettings&) = default;
};

inline constexpr std::string_view default_llamado = "talvine";

struct VozSettings {
    std::string stt;
    std::string tts;
    std::string llamado;
    bool wake = false;
    bool manos_libres = false;

    // `llamado` trimmed, or "talvine" when that is empty. Views into this record or a static text.
    std::string_view effective_llamado() const;

    friend bool operator==(const VozSettings&, const VozSettings&) = default;
};

// The `ai` section: the principal provider, further named providers, routes by
// role and by application, semantic search and voice. The principal is not an
// element of `ias`: its label is `principal_nombre` trimmed, or "principal".
struct AiConfig {
    LlmSettings llm;
    std::string principal_nombre;
    std::vector<NamedLlm> ias;
    std::map<std::string, std::string> por_rol;
    std::map<std::string, std::string> por_app;
    SemanticSettings semantic;
    VozSettings voz;

    // Queries.
    std::string principal_label() const;
    // The label, then every `ias` name as stored.
    std::vector<std::string> nombres() const;
    // The settings of the provider of that exact name; the principal for its label.
    const LlmSettings* por_nombre(std::string_view nombre) const;
    // The provider for an application (first) or a role; anything unresolved gives the principal.
    const LlmSettings& resolve(std::optional<std::string_view> rol,
                               std::optional<std::string_view> app) const;
    // `base` trimmed ("IA" when blank), or with " 2", " 3"… appended until no provider has the name.
    std::string nombre_ia_unico(std::string_view base) const;

    // Changes; each reports what it did.
    std::string agregar_ia();
    std::optional<std::string> duplicar_ia(std::string_view nombre);
    bool eliminar_ia(std::string_view nombre);
    bool renombrar_ia(std::string_view viejo, std::string_view nuevo);
    // Sets "backend", "model", "api_key" or "endpoint" of a provider; any other field is refused.
    bool set_ia_campo(std::string_view nombre, std::string_view campo, std::string_view valor);
    // Swaps a named provider with the principal, keeping list positions.
    bool hacer_principal(std::string_view nombre);

    friend bool operator==(const AiConfig&, const AiConfig&) = default;
};

struct CuotaSettings {
    std::string certificador_bin;
    std::uint64_t historias = 0;

    friend bool operator==(const CuotaSettings&, const CuotaSettings&) = default;
};

// Scroll-wheel direction per device: "natural" (after trimming) means reversed.
struct EntradaConfig {
    std::string rueda_raton;
    std::string rueda_touchpad;

    bool raton_natural() const;
    bool touchpad_natural() const;

    friend bool operator==(const EntradaConfig&, const EntradaConfig&) = default;
};

struct DovrintSettings {
    bool reactiva = true;
    bool titila_idle = true;

    friend bool operator==(const DovrintSettings&, const DovrintSettings&) = default;
};

// What a hosted agent may do. The eight switches have three states (unset, on, off).
struct AgenteSettings {
    std::string perfil;
    std::optional<bool> observe;
    std::optional<bool> compositor;
    std::optional<bool> control_plane;
    std::optional<bool> deploy;
    std::optional<bool> unit_restart;
    std::optional<bool> identity_bus;
    std::optional<bool> network;
    std::optional<bool> root;
    std::string vencimiento;
    std::string sesion;
    std::uint64_t concedido_en = 0;
    bool revocado = false;
    bool exigir_firma = false;
    std::vector<std::string> autoridades;
    std::string concesion_path;
    std::vector<std::uint64_t> escritorios;
    std::vector<std::string> unidades;
    std::vector<std::string> deploy_origenes;
    std::vector<std::string> deploy_destinos;
    std::vector<std::string> equipos;

    friend bool operator==(const AgenteSettings&, const AgenteSettings&) = default;
};

std::string default_theme_variant();
std::string default_accent();
std::string default_lang();
std::map<std::string, bool> default_modules();

// The suite configuration: 19 keys, five of them sections and one a map of module switches.
struct QeltConfig {
    std::string theme_variant = default_theme_variant();
    std::string accent = default_accent();
    std::string lang = default_lang();
    bool timefmt_24h = true;
    bool confirmar_destructivas = true;
    std::map<std::string, bool> modules = default_modules();
    bool dientes_outside = false;
    bool sidebar_docked = true;
    std::uint8_t talvine_opacidad = 92;
    std::string wallpaper_provider;
    std::uint32_t wallpaper_interval_hours = 6;
    std::string wallpaper_kind;
    std::string wallpaper_anim_path;
    std::string wallpaper_procedural;
    AiConfig ai;
    CuotaSettings cuota;
    EntradaConfig entrada;
    DovrintSettings dovrint;
    AgenteSettings agente;

    friend bool operator==(const QeltConfig&, const QeltConfig&) = default;

    // The stored switch of a module, or true when the map has no entry for it.
    bool module_enabled(std::string_view name) const;
    // Flips a module's switch; a missing entry becomes false.
    void toggle_module(std::string_view name);

    // Decodes one JSON text (a whole layer file) straight from its bytes. A key
    // met twice in one object is an error; errors carry line and column.
    [[nodiscard]] static std::expected<QeltConfig, DecodeError> from_json_text(std::string_view text);
    // Decodes a JSON value (the merged layers), consuming it.
    [[nodiscard]] static std::expected<QeltConfig, DecodeError> from_json_value(JsonValue value);
    // The value encoding: an object with keys in byte order, empty optional parts left out.
    JsonValue to_json_value() const;

    // The effective configuration: defaults, then the layer files. Never fails:
    // a merged value that does not decode gives the defaults whole.
    static QeltConfig load();
    // One layer file read on its own; absent for System, a missing file or a broken one (with a warning).
    static std::optional<QeltConfig> load_layer(ConfigLayer layer);

    // "config.json" in the configuration folder.
    static std::optional<std::filesystem::path> path();
    // The file of a layer: absent for System.
    static std::optional<std::filesystem::path> path_for(ConfigLayer layer);

    // Writes the layer sparsely (only what differs from the layers below it); for
    // User the credentials go to "credenciales.json". Returns the written path.
    std::expected<std::filesystem::path, ConfigError> save_to(ConfigLayer layer) const;
    std::expected<std::filesystem::path, ConfigError> save() const { return save_to(ConfigLayer::User); }
};

// The theme name for a variant, compared after lower-casing ASCII letters:
// "Aurora", "Sunset", "Light", "Dark" or "Ruxo"; anything else gives none.
std::optional<std::string_view> canonical_theme_name(std::string_view variant);

// Record decoders and encoders of the sections, for callers and tests that read
// or write one section alone. Text decoders read one whole text (only white
// space may follow); they start the nesting budget at 128 like the top level.
template <class Record>
[[nodiscard]] std::expected<Record, DecodeError> decode_text(std::string_view text);
template <class Record>
[[nodiscard]] std::expected<Record, DecodeError> decode_value(JsonValue value);
template <class Record>
JsonValue encode_value(const Record& record);

// Debug form of a record (its JSON value, indented) for diagnostics and test
// output. Credentials and the agent's grant data are shown as "<oculto>".
std::ostream& operator<<(std::ostream& out, const QeltConfig& record);
std::ostream& operator<<(std::ostream& out, const AiConfig& record);
std::ostream& operator<<(std::ostream& out, const LlmSettings& record);
std::ostream& operator<<(std::ostream& out, const NamedLlm& record);
std::ostream& operator<<(std::ostream& out, const VozSettings& record);
std::ostream& operator<<(std::ostream& out, const SemanticSettings& record);
std::ostream& operator<<(std::ostream& out, const CuotaSettings& record);
std::ostream& operator<<(std::ostream& out, const EntradaConfig& record);
std::ostream& operator<<(std::ostream& out, const DovrintSettings& record);
std::ostream& operator<<(std::ostream& out, const AgenteSettings& record);

}  // namespace qelt
