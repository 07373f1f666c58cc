// The screen fixture as a program for the screen tests and benchmarks: the
// application with a start that is the same at every run (screen_fixture.hpp).

#include "fixture_runtime.hpp"
#include "screen_fixture.hpp"

#include <florvane-app/malloc_settings.hpp>
#include <vossmer-ui/runtime.hpp>

int main() {
    florvane::use_program_malloc_settings();
    // The first model and plan are made while the window and the GPU open.
    florvane::FirstModelAhead ahead;
    vossmer::ui::run<florvane::testing::ScreenFixture>([&ahead](const florvane::AppHandle& handle) {
        return florvane::testing::ScreenFixture::init_from(ahead, handle);
    });
    return 0;
}
