// Reading the user scenario as the world factory does at every reseed, on the
// UI thread: a pack at the size cap must load well within the runtime's update
// watchdog (goal: at most 50 ms, half of its default 100 ms).

#include <florvane-app/scenario_file.hpp>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <florvane-core/start_params.hpp>
#include <suite-testing/temp_env.hpp>

#include <string>

namespace florvane {
namespace {

// A scenario whose text fills the size cap: parameters, weights and as many
// concepts with hacks and persuasions as fit.
std::string pack_at_cap() {
    Escenario e{start_params(), ZWeights{1.0f, 0.25f, 0.0f, 0.5f, -0.3f}, {}};
    auto concepto = [](int i) {
        Concepto c;
        c.id = "concepto-" + std::to_string(i);
        c.sprite_id = static_cast<std::uint32_t>(i % 9);
        c.pos_x = static_cast<float>(i % 240) + 0.25f;
        c.pos_y = 239.0f - static_cast<float>(i % 197);
        c.radius = 10.5f;
        c.mods = {-0.05f, 0.4f, 0.1f, 0.0f};
        if (i % 2) c.hack = BehaviorHack{trigger::EnergiaBajo{18.0f}, 2, 40};
        if (i % 3 == 0) c.persuasion = Persuasion{{0.9f, 0.1f, 0.5f, 0.2f}, 0.01f};
        return c;
    };
    const std::size_t one = to_json_text(concepto(1)).size() + 16;
    for (int i = 0; to_json_text(e).size() + one < kPackSizeCap; ++i)
        for (int k = 0; k < 256; ++k)
            e.conceptos.add(concepto(i * 256 + k));
    std::string text = to_json_text(e);
    while (text.size() > kPackSizeCap) {
        e.conceptos.items.pop_back();
        text = to_json_text(e);
    }
    return text;
}

// Standard error sent to /dev/null while in scope: every load writes its line.
class QuietStderr {
  public:
    QuietStderr() : saved_(::dup(2)) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(null, 2);
        ::close(null);
    }
    ~QuietStderr() {
        ::dup2(saved_, 2);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_;
};

void BM_LoadUserEscenario(benchmark::State& state) {
    suite::testing::TempDir dir;
    const std::string text = pack_at_cap();
    dir.write("florvane/pack.json", text);
    const auto folder = dir.file("florvane");
    std::size_t concepts = 0;
    {
        QuietStderr quiet;
        for (auto _ : state) {
            auto loaded = load_user_escenario(folder);
            concepts = loaded ? loaded->conceptos.items.size() : 0;
            benchmark::DoNotOptimize(loaded);
        }
    }
    if (concepts == 0) state.SkipWithError("the pack did not load");
    state.counters["concepts"] = static_cast<double>(concepts);
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_LoadUserEscenario)->Name("BM_LoadUserEscenario/4MiB")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace florvane
