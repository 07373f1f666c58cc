/*
 * Defines the screen fixture's UI runtime instance, which the header declares extern.
 */
#include "fixture_runtime.hpp"

VOSSMER_UI_RUNTIME_INSTANCE(florvane::testing::ScreenFixture);
