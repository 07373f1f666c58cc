/*
 * Expands the runtime instance macro once for the demo's application type.
 */
#include "demo_app.hpp"

VOSSMER_UI_RUNTIME_INSTANCE(vossmer::ui::demo::Demo);
