#include <florvane-app/app_menu.hpp>
#include <florvane-app/menubar_spec.hpp>
#include <florvane-app/start.hpp>

#include <suite-testing/temp_env.hpp>
#include <vossmer-clipboard/clipboard.hpp>

#include <benchmark/benchmark.h>

#include <memory>

namespace florvane {
namespace {

// What the view and the overlay build at every redraw: the bar's model from
// the start model and the menu bar's description over it.
void BM_AppMenu(benchmark::State& state) {
    suite::testing::TempDir home{"XDG_CONFIG_HOME"};
    const Model model = first_model(std::make_unique<vossmer::clipboard::MemClipboard>());
    for (auto _ : state) {
        const appbus::AppMenu menus = app_menu(model);
        const auto spec = menubar_spec(menus, model.menubar_open, model.theme);
        benchmark::DoNotOptimize(spec.on_command.get());
        benchmark::DoNotOptimize(menus.menus.data());
    }
}
BENCHMARK(BM_AppMenu);

}  // namespace
}  // namespace florvane
