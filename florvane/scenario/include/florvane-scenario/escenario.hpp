#pragma once
// The scenario record, what the user scenario file holds, and the JSON form of
// it and of the relief weights. It lives apart from florvane-core because the
// relief weights belong to the projection library, which builds on the core.

#include <optional>

#include <florvane-core/scenario_json.hpp>
#include <florvane-core/world.hpp>
#include <florvane-iso/iso.hpp>

namespace florvane {

// The parameters in force (optional), the relief weights of the drawing
// (optional) and the concepts placed on the map.
struct Escenario {
    std::optional<SimParams> params;
    std::optional<ZWeights> weights;
    Conceptos conceptos;

    bool operator==(const Escenario&) const = default;
};

// ZWeights: the object of its five weights in layer order, all required.
void write_json(JsonWriter& writer, const ZWeights& weights);
[[nodiscard]] JsonResult<void> read_json(JsonReader& reader, ZWeights& out);

// The three members of the scenario object, each written while that object is
// open: separator, indentation, key and value. A member given no value writes
// null.
void write_params_member(JsonWriter& writer, const SimParams* params);
void write_weights_member(JsonWriter& writer, const ZWeights* weights);
void write_conceptos_member(JsonWriter& writer, const Conceptos& conceptos);

// The scenario object: `params` only when there are parameters, then `weights`
// (null without weights) and `conceptos`.
void write_json(JsonWriter& writer, const Escenario& escenario);
// Every member is optional: "{}" and "[]" read as no parameters, no weights and
// no concepts; null reads as none for `params` and `weights` and is an error for
// `conceptos`. Keys of other records (such as the `items` of an older
// concepts-only file) are skipped like any unknown key.
[[nodiscard]] JsonResult<void> read_json(JsonReader& reader, Escenario& out);

}  // namespace florvane
