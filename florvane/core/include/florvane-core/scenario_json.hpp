#pragma once
// The JSON form of the simulation records a scenario is made of: the parameters
// and the concepts. Writers emit the exact indented text (members in a fixed
// order, every member every time, null for absent optional values); readers take
// the object or the array form, skip unknown keys, refuse duplicates and fill in
// the optional members. Generic entry points: from_json_text<T> and
// to_json_text (suite-json/record.hpp).

#include <array>
#include <string_view>

#include <florvane-core/params.hpp>
#include <florvane-core/world.hpp>
#include <suite-json/record.hpp>

namespace florvane {

// The scenario's names for the shared JSON vocabulary. The reader's default
// options are the scenario file's rules: columns count characters and a skipped
// value may open at most 128 levels.
using JsonReader = suite::json::Reader;
using JsonWriter = suite::json::Writer;
template <class T>
using JsonResult = suite::json::Result<T>;
using suite::json::from_json_text;
using suite::json::to_json_text;
using suite::json::to_string;

// The values the reader gives absent members of SimParams (not the
// application's start values).
inline constexpr std::array<std::array<float, 4>, 6> kJsonDefaultActionWeights{{
    {0.0f, -0.5f, 1.0f, 0.0f},  // Mover
    {0.6f, 0.0f, 0.0f, 0.8f},   // Extraer
    {0.0f, 0.0f, 1.0f, 0.0f},   // Sincronizar
    {1.0f, -0.4f, 0.0f, 0.0f},  // Intercambiar
    {1.0f, 0.0f, 0.0f, 0.0f},   // Replicar
    {0.0f, -0.8f, 0.0f, 1.0f},  // Degradar
}};
inline constexpr std::array<float, 6> kJsonDefaultActionWeightsExt{0.4f, 0.0f, 0.6f, 0.8f, 0.0f, -0.2f};

// Enumerations: written as their variant name; read from the name or from an
// object holding the name as its only key (with null, or the value of a
// Trigger variant that carries one).
void write_json(JsonWriter& writer, TradeTarget value);
void write_json(JsonWriter& writer, ActionPolicy value);
void write_json(JsonWriter& writer, const Trigger& value);
[[nodiscard]] JsonResult<void> read_json(JsonReader& reader, TradeTarget& out);
[[nodiscard]] JsonResult<void> read_json(JsonReader& reader, ActionPolicy& out);
[[nodiscard]] JsonResult<void> read_json(JsonReader& reader, Trigger& out);
namespace trigger {
// Trigger is a std::variant of this namespace's types: the shared record
// readers find its two functions here by argument-dependent lookup.
using florvane::read_json;
using florvane::write_json;
}  // namespace trigger

// Records. The readers fill `out` only on success.
void write_json(JsonWriter& writer, const SimParams& params);
void write_json(JsonWriter& writer, const LayerMods& mods);
void write_json(JsonWriter& writer, const BehaviorHack& hack);
void write_json(JsonWriter& writer, const Persuasion& persuasion);
void write_json(JsonWriter& writer, const Concepto& concepto);
void write_json(JsonWriter& writer, const Conceptos& conceptos);
[[nodiscard]] JsonResult<void> read_json(JsonReader& reader, SimParams& out);
[[nodiscard]] JsonResult<void> read_json(JsonReader& reader, LayerMods& out);
[[nodiscard]] JsonResult<void> read_json(JsonReader& reader, BehaviorHack& out);
[[nodiscard]] JsonResult<void> read_json(JsonReader& reader, Persuasion& out);
[[nodiscard]] JsonResult<void> read_json(JsonReader& reader, Concepto& out);
[[nodiscard]] JsonResult<void> read_json(JsonReader& reader, Conceptos& out);

}  // namespace florvane
