// The laboratory tab's phase-diagram section: still to come; until then it adds
// no rows.
#include <florvane-app/panel.hpp>

namespace florvane {

void append_phase_section(PanelRows&, const Model&, const vossmer::theme::Theme&, const PanelPalettes&) {}

}  // namespace florvane
