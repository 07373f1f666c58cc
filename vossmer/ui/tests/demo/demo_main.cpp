// The demo application as a program of its own, for the tests that run the
// runtime in a child process on the real windowing back end. Switches:
// VOSSMER_DEMO_HILOS starts a periodic thread and a long job from `init`;
// VOSSMER_DEMO_TICK starts a periodic message every 100 ms and writes
// "demo: cuenta {n}" after the n-th; VOSSMER_DEMO_DOBLE makes an event loop
// before `run` makes its own.

#include "demo_app.hpp"

#include <vossmer-ui/runtime.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace std::chrono_literals;
using vossmer::ui::demo::Demo;
using vossmer::ui::demo::DemoMsg;

int main() {
    if (std::getenv("VOSSMER_DEMO_HILOS")) {
        Demo::on_init = [](const vossmer::ui::Handle<DemoMsg>& handle) {
            handle.spawn_periodic(50ms, [] { return DemoMsg{"tick"}; });
            handle.spawn([] {
                std::this_thread::sleep_for(60s);
                return DemoMsg{"late"};
            });
        };
    }
    if (std::getenv("VOSSMER_DEMO_TICK")) {
        Demo::on_init = [](const vossmer::ui::Handle<DemoMsg>& handle) {
            handle.spawn_periodic(100ms, [] { return DemoMsg{"tick"}; });
        };
        Demo::on_update = [](const vossmer::ui::demo::DemoModel& model) {
            std::printf("demo: cuenta %zu\n", model.seen.size());
            std::fflush(stdout);
        };
    }
    // Held until the process ends, so that `run` cannot make a second one.
    std::unique_ptr<vossmer::ui::Backend> first;
    if (std::getenv("VOSSMER_DEMO_DOBLE")) {
        auto backend = vossmer::ui::create_sdl_backend();
        if (!backend) {
            std::fprintf(stderr, "demo: first loop: %s\n", backend.error().c_str());
            return 2;
        }
        first = std::move(*backend);
    }
    vossmer::ui::run<Demo>();
    std::printf("demo: run returned\n");
    std::fflush(stdout);
    return 0;
}
