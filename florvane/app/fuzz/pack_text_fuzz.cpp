// Fuzz target of the pack reading rule (content test, envelope, older form,
// range rule): any bytes give a scenario or lines, never a crash; a scenario
// that was read lies inside the editors' ranges and reads back unchanged from
// its own text, without a line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include <florvane-app/scenario_file.hpp>

namespace {

using namespace florvane;
using namespace florvane::edit_range;

bool inside(float v, float lo, float hi) {
    return v >= lo && v <= hi;
}

bool in_ranges(const Escenario& e) {
    for (const Concepto& c : e.conceptos.items) {
        if (!inside(c.pos_x, kPosMin, kPosMax) || !inside(c.pos_y, kPosMin, kPosMax)) return false;
        if (!inside(c.radius, kRadiusMin, kRadiusMax)) return false;
        for (float mod : {c.mods.materia, c.mods.psique, c.mods.poder, c.mods.oro})
            if (!inside(mod, kModMin, kModMax)) return false;
        if (!c.hack) continue;
        if (c.hack->duration < kDurationMin || c.hack->duration > kDurationMax) return false;
        if (c.hack->forced_action > kForcedActionMax) return false;
        if (auto* energia = std::get_if<trigger::EnergiaBajo>(&c.hack->trigger);
            energia && !inside(energia->value, kEnergiaBajoMin, kEnergiaBajoMax))
            return false;
        if (auto* edad = std::get_if<trigger::EdadSobre>(&c.hack->trigger);
            edad && edad->value > kEdadSobreMax)
            return false;
    }
    if (!e.weights) return true;
    for (float w :
         {e.weights->materia, e.weights->psique, e.weights->poder, e.weights->oro, e.weights->degradacion})
        if (!inside(w, kZWeightMin, kZWeightMax)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const PackText read = escenario_from_pack_text(text);
    if (!read.escenario) {
        if (read.lines.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    if (!in_ranges(*read.escenario)) std::abort();
    const PackText again = escenario_from_pack_text(to_json_text(*read.escenario));
    if (!again.escenario || !(*again.escenario == *read.escenario) || !again.lines.empty()) std::abort();
    return 0;
}
