// The program: the application handed to the UI runtime.

#include <florvane-app/florvane.hpp>
#include <florvane-app/malloc_settings.hpp>
#include <florvane-app/start.hpp>
#include <vossmer-ui/runtime.hpp>

int main() {
    florvane::use_program_malloc_settings();
    // The first model and its plan are made while the window and the GPU
    // open, so that the first frame already shows the map.
    florvane::FirstModelAhead ahead;
    // A failed start ends the process inside `run` (status 3 or 101).
    vossmer::ui::run<florvane::Florvane>(
        [&ahead](const florvane::AppHandle& handle) { return florvane::Florvane::init_from(ahead, handle); });
    return 0;
}
