/*
 * Each specialisation pairs a keys array with a tuple of pointers to members at the same
 * positions, so key i names field i. recognise turns a key into that index, and with_field turns
 * an index back into a typed reference for one generic callable. Record admits only types that
 * have a specialisation. omit_when_empty is a bit mask over the same positions. IsMap, IsVector
 * and expectation let the decoders detect container kinds and word type-mismatch messages.
 */
#pragma once
// The key tables of the configuration records, shared by the text decoder, the
// value decoder and the encoder: each record's name, its keys in declaration
// order (which is also the position order of the array form) and the members
// they fill.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "qelt-config/config.hpp"

namespace qelt::detail {

// Declared but never defined. A type without a specialisation stays incomplete, so the Record
// concept rejects it.
template <class R>
struct RecordTraits;  // NamedLlm has none: it is read and written by hand.

// True only when a RecordTraits specialisation with a name exists. expectation relies on this to
// pick a record's name as its wording.
template <class R>
concept Record = requires {
    RecordTraits<R>::name;
};

// The key recogniser: the field position of `key`, or `skip` for any other key.
inline constexpr std::size_t skip = static_cast<std::size_t>(-1);

// A linear scan in which the first match wins. Comparing the sizes first rejects most keys
// cheaply. Example: with EntradaConfig's keys, "rueda_touchpad" gives 1 and "foo" gives skip. skip
// is the largest size_t, so it can never be a real index.
template <std::size_t N>
constexpr std::size_t recognise(const std::array<std::string_view, N>& keys, std::string_view key) {
    for (std::size_t i = 0; i < N; ++i)
        if (keys[i].size() == key.size() && keys[i] == key) return i;
    return skip;
}

// Calls `f` with a reference to field `i` of `r` and returns its result.
template <class R, class F>
auto with_field(R& r, std::size_t i, F&& f) {
    using T = RecordTraits<std::remove_const_t<R>>;
    // The result type comes from calling f on field 0. f must therefore return that same type, or
    // one assignable to it, for every field type.
    constexpr std::size_t n = std::tuple_size_v<decltype(T::members)>;
    using Ret = decltype(f(r.*std::get<0>(T::members)));
    // A template lambda invoked immediately folds over every index, and only the index equal to i
    // calls f. An out-of-range i, such as skip, calls nothing: a void f returns and a non-void one
    // yields a value-initialised Ret.
    return [&]<std::size_t... I>(std::index_sequence<I...>)->Ret {
        if constexpr (std::is_void_v<Ret>) {
            ((i == I ? f(r.*std::get<I>(T::members)) : void()), ...);
        } else {
            // Ret must be default-constructible and assignable, because the field's result is
            // assigned into it inside the fold.
            Ret out{};
            ((i == I ? void(out = f(r.*std::get<I>(T::members))) : void()), ...);
            return out;
        }
    }
    (std::make_index_sequence<n>{});
}

// Counts keys, while with_field counts members. Every specialisation must keep both the same
// length and in the same order, or indices will point at the wrong field.
template <class R>
inline constexpr std::size_t field_count = RecordTraits<R>::keys.size();

template <>
struct RecordTraits<QeltConfig> {
    // The name doubles as the expectation text reported when a value of another kind stands where
    // this record belongs.
    static constexpr std::string_view name = "struct QeltConfig";
    // Nineteen keys for nineteen members, position by position.
    static constexpr std::array<std::string_view, 19> keys{"theme_variant",
                                                           "accent",
                                                           "lang",
                                                           "timefmt_24h",
                                                           "confirmar_destructivas",
                                                           "modules",
                                                           "dientes_outside",
                                                           "sidebar_docked",
                                                           "talvine_opacidad",
                                                           "wallpaper_provider",
                                                           "wallpaper_interval_hours",
                                                           "wallpaper_kind",
                                                           "wallpaper_anim_path",
                                                           "wallpaper_procedural",
                                                           "ai",
                                                           "cuota",
                                                           "entrada",
                                                           "dovrint",
                                                           "agente"};
    static constexpr auto members = std::make_tuple(
        &QeltConfig::theme_variant, &QeltConfig::accent, &QeltConfig::lang, &QeltConfig::timefmt_24h,
        &QeltConfig::confirmar_destructivas, &QeltConfig::modules, &QeltConfig::dientes_outside,
        &QeltConfig::sidebar_docked, &QeltConfig::talvine_opacidad, &QeltConfig::wallpaper_provider,
        &QeltConfig::wallpaper_interval_hours, &QeltConfig::wallpaper_kind, &QeltConfig::wallpaper_anim_path,
        &QeltConfig::wallpaper_procedural, &QeltConfig::ai, &QeltConfig::cuota, &QeltConfig::entrada,
        &QeltConfig::dovrint, &QeltConfig::agente);
    // Fields the encoder leaves out while empty (bit i: field i).
    static constexpr std::uint32_t omit_when_empty = 0;
};

template <>
struct RecordTraits<EntradaConfig> {
    static constexpr std::string_view name = "struct EntradaConfig";
    static constexpr std::array<std::string_view, 2> keys{"rueda_raton", "rueda_touchpad"};
    static constexpr auto members =
        std::make_tuple(&EntradaConfig::rueda_raton, &EntradaConfig::rueda_touchpad);
    static constexpr std::uint32_t omit_when_empty = 0;
};

template <>
struct RecordTraits<DovrintSettings> {
    static constexpr std::string_view name = "struct DovrintSettings";
    static constexpr std::array<std::string_view, 2> keys{"reactiva", "titila_idle"};
    static constexpr auto members =
        std::make_tuple(&DovrintSettings::reactiva, &DovrintSettings::titila_idle);
    static constexpr std::uint32_t omit_when_empty = 0;
};

template <>
struct RecordTraits<CuotaSettings> {
    static constexpr std::string_view name = "struct CuotaSettings";
    static constexpr std::array<std::string_view, 2> keys{"certificador_bin", "historias"};
    static constexpr auto members =
        std::make_tuple(&CuotaSettings::certificador_bin, &CuotaSettings::historias);
    static constexpr std::uint32_t omit_when_empty = 0;
};

template <>
struct RecordTraits<LlmSettings> {
    static constexpr std::string_view name = "struct LlmSettings";
    // api_key matches is_credential_key. Saving the user layer therefore moves it to the
    // credentials file, and printing hides it.
    static constexpr std::array<std::string_view, 5> keys{"backend", "model", "api_key", "endpoint",
                                                          "alcance"};
    static constexpr auto members =
        std::make_tuple(&LlmSettings::backend, &LlmSettings::model, &LlmSettings::api_key,
                        &LlmSettings::endpoint, &LlmSettings::alcance);
    static constexpr std::uint32_t omit_when_empty = 0;
};

template <>
struct RecordTraits<SemanticSettings> {
    static constexpr std::string_view name = "struct SemanticSettings";
    static constexpr std::array<std::string_view, 3> keys{"enabled", "socket", "dim"};
    static constexpr auto members =
        std::make_tuple(&SemanticSettings::enabled, &SemanticSettings::socket, &SemanticSettings::dim);
    static constexpr std::uint32_t omit_when_empty = 0;
};

template <>
struct RecordTraits<VozSettings> {
    static constexpr std::string_view name = "struct VozSettings";
    static constexpr std::array<std::string_view, 5> keys{"stt", "tts", "llamado", "wake", "manos_libres"};
    static constexpr auto members =
        std::make_tuple(&VozSettings::stt, &VozSettings::tts, &VozSettings::llamado, &VozSettings::wake,
                        &VozSettings::manos_libres);
    static constexpr std::uint32_t omit_when_empty = 0;
};

template <>
struct RecordTraits<AiConfig> {
    static constexpr std::string_view name = "struct AiConfig";
    static constexpr std::array<std::string_view, 7> keys{"llm",     "principal_nombre", "ias", "por_rol",
                                                          "por_app", "semantic",         "voz"};
    static constexpr auto members =
        std::make_tuple(&AiConfig::llm, &AiConfig::principal_nombre, &AiConfig::ias, &AiConfig::por_rol,
                        &AiConfig::por_app, &AiConfig::semantic, &AiConfig::voz);
    // Bits 2, 3 and 4 (mask 28) are ias, por_rol and por_app, the three fields the encoder leaves
    // out while empty.
    static constexpr std::uint32_t omit_when_empty = (1u << 2) | (1u << 3) | (1u << 4);
};

template <>
struct RecordTraits<AgenteSettings> {
    static constexpr std::string_view name = "struct AgenteSettings";
    // Positions 9, 10, 11, 14 and 15 are the five grant keys the printer hides. The omit mask
    // below covers positions 16 through 20.
    static constexpr std::array<std::string_view, 21> keys{
        "perfil",          "observe",         "compositor",  "control_plane",  "deploy",      "unit_restart",
        "identity_bus",    "network",         "root",        "vencimiento",    "sesion",      "concedido_en",
        "revocado",        "exigir_firma",    "autoridades", "concesion_path", "escritorios", "unidades",
        "deploy_origenes", "deploy_destinos", "equipos"};
    static constexpr auto members = std::make_tuple(
        &AgenteSettings::perfil, &AgenteSettings::observe, &AgenteSettings::compositor,
        &AgenteSettings::control_plane, &AgenteSettings::deploy, &AgenteSettings::unit_restart,
        &AgenteSettings::identity_bus, &AgenteSettings::network, &AgenteSettings::root,
        &AgenteSettings::vencimiento, &AgenteSettings::sesion, &AgenteSettings::concedido_en,
        &AgenteSettings::revocado, &AgenteSettings::exigir_firma, &AgenteSettings::autoridades,
        &AgenteSettings::concesion_path, &AgenteSettings::escritorios, &AgenteSettings::unidades,
        &AgenteSettings::deploy_origenes, &AgenteSettings::deploy_destinos, &AgenteSettings::equipos);
    // The five lists other than `autoridades`; unset switches are left out by kind.
    static constexpr std::uint32_t omit_when_empty =
        (1u << 16) | (1u << 17) | (1u << 18) | (1u << 19) | (1u << 20);
};

// A table of the one key that the hand-written NamedLlm code adds, laid out like the record tables
// so recognise can scan it.
inline constexpr std::array<std::string_view, 1> named_llm_keys{"nombre"};

// The two container kinds of the records: string-keyed maps and lists.
template <class T>
struct IsMap : std::false_type {};
// Matches only std::map with std::string keys. Other key types, and unordered maps, are not maps
// here.
template <class V>
struct IsMap<std::map<std::string, V>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
// Matches only std::vector with the default allocator.
template <class V>
struct IsVector<std::vector<V>> : std::true_type {};

// Expectation texts of the value kinds, in the JSON library's usual wording.
template <class T>
constexpr std::string_view expectation() {
    // Each branch is checked in order, and the last covers every type not named above, lists among
    // them. Records that have traits report their name, e.g. "struct AiConfig". NamedLlm is named
    // directly because it has no traits.
    if constexpr (std::is_same_v<T, std::string>)
        return "a string";
    else if constexpr (std::is_same_v<T, bool>)
        return "a boolean";
    else if constexpr (std::is_same_v<T, std::optional<bool>>)
        return "option";
    else if constexpr (std::is_same_v<T, std::uint8_t>)
        return "u8";
    else if constexpr (std::is_same_v<T, std::uint32_t>)
        return "u32";
    else if constexpr (std::is_same_v<T, std::uint64_t>)
        return "u64";
    else if constexpr (std::is_same_v<T, NamedLlm>)
        return "struct NamedLlm";
    else if constexpr (Record<T>)
        return RecordTraits<T>::name;
    else
        return "a sequence";
}

}  // namespace qelt::detail
