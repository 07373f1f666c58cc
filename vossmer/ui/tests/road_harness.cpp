/*
 * Instantiates the RoadApp runtime once, for every test binary that links the harness.
 */
#include "road_harness.hpp"

VOSSMER_UI_RUNTIME_INSTANCE(vossmer::ui::road::RoadApp);
