// The laboratory tab: its charts, the ensemble and the phase-diagram lab are
// still to come; until then the tab is empty.
#include <florvane-app/panel.hpp>

namespace florvane {

void append_lab_tab(PanelRows&, const Model&, const WorldStats&, const vossmer::theme::Theme&,
                    const PanelPalettes&) {}

}  // namespace florvane
