#pragma once
// The screen fixture's runtime, compiled once in the fixture library
// (fixture_runtime.cpp) for the fixture program, the headless window and
// every test and benchmark that runs them.

#include "screen_fixture.hpp"

#include <vossmer-ui/runtime.hpp>

VOSSMER_UI_RUNTIME_EXTERN(florvane::testing::ScreenFixture);
