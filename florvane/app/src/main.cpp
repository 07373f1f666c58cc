// The program: the application handed to the UI runtime.

#include <florvane-app/florvane.hpp>
#include <florvane-app/malloc_settings.hpp>
#include <vossmer-ui/runtime.hpp>

int main() {
    florvane::use_program_malloc_settings();
    // A failed start ends the process inside `run` (status 3 or 101).
    vossmer::ui::run<florvane::Florvane>();
    return 0;
}
