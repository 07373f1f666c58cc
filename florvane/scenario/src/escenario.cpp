#include <florvane-scenario/escenario.hpp>

namespace florvane {

namespace {

constexpr std::array kZWeightsMembers{
    required_member<&ZWeights::materia>("materia"),
    required_member<&ZWeights::psique>("psique"),
    required_member<&ZWeights::poder>("poder"),
    required_member<&ZWeights::oro>("oro"),
    required_member<&ZWeights::degradacion>("degradacion"),
};
constexpr JsonRecordForm<ZWeights> kZWeightsForm{"struct ZWeights", "struct ZWeights with 5 elements",
                                                 kZWeightsMembers};

constexpr std::array kEscenarioMembers{
    optional_member<&Escenario::params>("params"),
    optional_member<&Escenario::weights>("weights"),
    optional_member<&Escenario::conceptos>("conceptos"),
};
constexpr JsonRecordForm<Escenario> kEscenarioForm{"struct Escenario", "struct Escenario with 3 elements",
                                                   kEscenarioMembers};

}  // namespace

void write_json(JsonWriter& writer, const ZWeights& weights) {
    write_record(writer, kZWeightsForm, weights);
}

JsonResult<void> read_json(JsonReader& reader, ZWeights& out) {
    return read_record(reader, kZWeightsForm, out);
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
    if (escenario.params) write_params_member(writer, &*escenario.params);
    write_weights_member(writer, escenario.weights ? &*escenario.weights : nullptr);
    write_conceptos_member(writer, escenario.conceptos);
    writer.end_object();
}

JsonResult<void> read_json(JsonReader& reader, Escenario& out) {
    return read_record(reader, kEscenarioForm, out);
}

}  // namespace florvane
