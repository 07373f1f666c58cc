/*
 * Implements the JSON form of ZWeights and Escenario. Reading, and the writing of ZWeights, go
 * through suite::json's record reader and writer, each driven by a constant table of members. In
 * ZWeights all five weights are required; in Escenario all three members are optional. The
 * Escenario writer is built by hand from the three member writers, so that `params` is left out
 * when absent while `weights` is written as null.
 */
#include <florvane-scenario/escenario.hpp>

namespace florvane {

namespace json = suite::json;

namespace {

// The table order sets the key order when writing and the position of each member in the array
// form, so "[1.0, 0.0, 0.0, 0.0, 0.0]" reads materia first. Reordering the table changes both.
constexpr std::array kZWeightsMembers{
    json::required_member<&ZWeights::materia>("materia"),
    json::required_member<&ZWeights::psique>("psique"),
    json::required_member<&ZWeights::poder>("poder"),
    json::required_member<&ZWeights::oro>("oro"),
    json::required_member<&ZWeights::degradacion>("degradacion"),
};
// The name string is the one quoted in read errors, as in "expected struct ZWeights".
constexpr json::RecordForm<ZWeights> kZWeightsForm{"struct ZWeights", kZWeightsMembers};

constexpr std::array kEscenarioMembers{
    json::optional_member<&Escenario::params>("params"),
    json::optional_member<&Escenario::weights>("weights"),
    json::optional_member<&Escenario::conceptos>("conceptos"),
};
constexpr json::RecordForm<Escenario> kEscenarioForm{"struct Escenario", kEscenarioMembers};

}  // namespace

void write_json(JsonWriter& writer, const ZWeights& weights) {
    json::write_record(writer, kZWeightsForm, weights);
}

JsonResult<void> read_json(JsonReader& reader, ZWeights& out) {
    return json::read_record(reader, kZWeightsForm, out);
}

void write_params_member(JsonWriter& writer, const SimParams* params) {
    writer.key("params");
    if (params)
        write_json(writer, *params);
    else
        writer.null();
}

void write_weights_member(JsonWriter& writer, const ZWeights* weights) {
    writer.key("weights");
    if (weights)
        write_json(writer, *weights);
    else
        writer.null();
}

void write_conceptos_member(JsonWriter& writer, const Conceptos& conceptos) {
    writer.key("conceptos");
    write_json(writer, conceptos);
}

void write_json(JsonWriter& writer, const Escenario& escenario) {
    writer.begin_object();
    // `params` is written only when it is present. `weights` is always written, as null when
    // absent, and `conceptos` always follows.
    if (escenario.params) write_params_member(writer, &*escenario.params);
    write_weights_member(writer, escenario.weights ? &*escenario.weights : nullptr);
    write_conceptos_member(writer, escenario.conceptos);
    writer.end_object();
}

JsonResult<void> read_json(JsonReader& reader, Escenario& out) {
    return json::read_record(reader, kEscenarioForm, out);
}

}  // namespace florvane
