// The laboratory tab: its charts, the ensemble and the homeostasis loop are
// still to come; until then the tab holds the phase-diagram section alone.
#include <florvane-app/panel.hpp>

namespace florvane {

void append_lab_tab(PanelRows& rows, const Model& model, const WorldStats&,
                    const vossmer::theme::Theme& theme, const PanelPalettes& palettes) {
    append_phase_section(rows, model, theme, palettes);
}

}  // namespace florvane
