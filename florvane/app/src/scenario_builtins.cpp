// The four built-in concept sets, embedded from florvane/app/scenarios/.

#include "florvane-app/scenario_file.hpp"

#include <embed/florvane_scenario_andes.hpp>
#include <embed/florvane_scenario_capitalismo.hpp>
#include <embed/florvane_scenario_default.hpp>
#include <embed/florvane_scenario_mesopotamia.hpp>

#include <span>

namespace florvane {
namespace {

// A view over the embedded bytes, not a copy, so the text lives only as long as those bytes.
std::string_view as_text(std::span<const unsigned char> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

// "default" must stay at index 0, because default_conceptos reads that entry.
std::array<BuiltinEscenario, 4> builtin_escenarios() {
    return {{
        {"default", as_text(florvane_scenario_default())},
        {"andes", as_text(florvane_scenario_andes())},
        {"mesopotamia", as_text(florvane_scenario_mesopotamia())},
        {"capitalismo", as_text(florvane_scenario_capitalismo())},
    }};
}

JsonResult<Conceptos> conceptos_from_text(std::string_view text) {
    return from_json_text<Conceptos>(text);
}

Conceptos default_conceptos() {
    // A built-in text that fails to parse yields an empty Conceptos.
    return conceptos_from_text(builtin_escenarios()[0].text).value_or(Conceptos{});
}

}  // namespace florvane
