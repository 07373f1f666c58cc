// The reading rule of a pack text: the envelope or the older concepts-only form,
// then the range rule.

#include "florvane-app/scenario_file.hpp"

#include <string>
#include <utility>
#include <variant>

namespace florvane {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Brings values into their ranges and counts those it changed; values already
// inside are left bit for bit. The reader refuses numbers that are not finite.
struct RangeRule {
    std::uint32_t changed = 0;

    template <class T>
    void keep(T& value, T lo, T hi) {
        if (value < lo) {
            value = lo;
            ++changed;
        } else if (value > hi) {
            value = hi;
            ++changed;
        }
    }

    void keep(Concepto& c) {
        using namespace edit_range;
        keep(c.pos_x, kPosMin, kPosMax);
        keep(c.pos_y, kPosMin, kPosMax);
        keep(c.radius, kRadiusMin, kRadiusMax);
        for (float* mod : {&c.mods.materia, &c.mods.psique, &c.mods.poder, &c.mods.oro})
            keep(*mod, kModMin, kModMax);
        if (!c.hack) return;
        keep(c.hack->duration, kDurationMin, kDurationMax);
        keep(c.hack->forced_action, std::uint8_t{0}, kForcedActionMax);
        if (auto* energia = std::get_if<trigger::EnergiaBajo>(&c.hack->trigger))
            keep(energia->value, kEnergiaBajoMin, kEnergiaBajoMax);
        if (auto* edad = std::get_if<trigger::EdadSobre>(&c.hack->trigger))
            keep(edad->value, std::uint32_t{0}, kEdadSobreMax);
    }

    void keep(ZWeights& w) {
        for (float* weight : {&w.materia, &w.psique, &w.poder, &w.oro, &w.degradacion})
            keep(*weight, edit_range::kZWeightMin, edit_range::kZWeightMax);
    }
};

}  // namespace

PackText escenario_from_pack_text(std::string_view text) {
    // Some editors start a UTF-8 file with a byte-order mark; it is no part of the JSON.
    if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
    PackText out;
    std::optional<Escenario> read;
    // The key with its quotes, eleven characters: a shorter text is never an envelope.
    if (text.find("\"conceptos\"") != std::string_view::npos) {
        auto envelope = from_json_text<Escenario>(text);
        if (envelope)
            read = std::move(*envelope);
        else
            out.lines.push_back("florvane · escenario malformado: " + to_string(envelope.error()));
    }
    if (!read) {
        auto bare = conceptos_from_text(text);
        if (!bare) {
            out.lines.push_back("florvane · pack corrupto: " + to_string(bare.error()));
            return out;
        }
        read = Escenario{.params = std::nullopt, .weights = std::nullopt, .conceptos = std::move(*bare)};
    }
    RangeRule rule;
    for (Concepto& c : read->conceptos.items)
        rule.keep(c);
    if (read->weights) rule.keep(*read->weights);
    if (rule.changed > 0)
        out.lines.push_back("florvane · escenario: " + std::to_string(rule.changed) +
                            " valores fuera de rango ajustados");
    out.escenario = std::move(read);
    return out;
}

}  // namespace florvane
