/*
 * Instantiates the input test application's runtime once, matching the header's extern
 * declaration.
 */
#include "input_app.hpp"

VOSSMER_UI_RUNTIME_INSTANCE(vossmer::ui::input_test::InputApp);
