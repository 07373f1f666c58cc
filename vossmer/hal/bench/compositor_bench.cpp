// The compositor passes on a 1120 × 720 frame target, each recorded,
// submitted and waited for: a backdrop blur of a panel, a colour filter over
// the whole frame and the overlay layer composited over it.
#include <benchmark/benchmark.h>

#include "vossmer-hal/compositor_blur.hpp"
#include "vossmer-hal/compositor_color_filter.hpp"
#include "vossmer-hal/compositor_overlay.hpp"
#include "vossmer-hal/hal.hpp"

namespace {

using namespace vossmer;
using namespace vossmer::hal;

constexpr std::uint32_t W = 1120, H = 720;

// Passes both sample and render into these frame textures, hence the two usages.
gpu::Texture frame_texture(const Hal& hal) {
    return hal.device.create_texture(
        {"vossmer-bench-frame",
         {W, H, 1},
         1,
         1,
         gpu::TextureDimension::D2,
         gpu::TextureFormat::Rgba8Unorm,
         gpu::TextureUsages::texture_binding | gpu::TextureUsages::render_attachment});
}

template <class Record>
void run_pass(benchmark::State& state, Record record) {
    // Each benchmark makes its own context; a failure skips the benchmark with the error text
    // instead of aborting.
    auto hal = Hal::new_inner();
    if (!hal) return state.SkipWithError(to_string(hal.error()).c_str());
    gpu::Texture target = frame_texture(*hal);
    gpu::Texture source = frame_texture(*hal);
    // `record` runs once and returns the per-iteration closure. The compositor it creates lives in
    // that closure, so the scratch texture made on the first call is reused by every timed
    // iteration.
    auto once = record(*hal, target.create_view(), source.create_view());
    // Two untimed calls first, so shader compilation and scratch creation stay out of the
    // measurement.
    for (int i = 0; i < 2; ++i)
        once();  // shaders compiled, scratch made
    for (auto _ : state)
        once();
}

void BM_BlurPanel(benchmark::State& state) {
    // With the radius min(ceil(3 sigma), 32), the registered sigmas 4 and 20 give kernel radii 12
    // and 32 (60 capped).
    const float sigma = static_cast<float>(state.range(0));
    run_pass(state, [&](const Hal& hal, gpu::TextureView target, gpu::TextureView) {
        return [&hal, target, sigma, blur = std::make_shared<BlurCompositor>(hal.device)] {
            gpu::CommandEncoder encoder = hal.device.create_command_encoder({"vossmer-bench"});
            // A 400×400 panel spanning x 360..760 and y 160..560, entirely inside the 1120×720
            // frame.
            blur->blur(hal.device, hal.queue, encoder, target, W, H, {360, 160, 400, 400}, sigma);
            hal.queue.submit(encoder.finish());
            hal.device.wait_idle();
        };
    });
}
// Real time is reported because each iteration blocks on `wait_idle` rather than using CPU.
BENCHMARK(BM_BlurPanel)->Arg(4)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColorFilterFrame(benchmark::State& state) {
    run_pass(state, [&](const Hal& hal, gpu::TextureView target, gpu::TextureView) {
        return [&hal, target, filter = std::make_shared<ColorFilterCompositor>(hal.device)] {
            gpu::CommandEncoder encoder = hal.device.create_command_encoder({"vossmer-bench"});
            // The identity matrix leaves the pixels unchanged, so the timing covers the full-frame
            // apply pass and the copy back.
            filter->apply(hal.device, hal.queue, encoder, target, W, H, {0, 0, W, H}, identity_color_matrix);
            hal.queue.submit(encoder.finish());
            hal.device.wait_idle();
        };
    });
}
BENCHMARK(BM_ColorFilterFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OverlayFrame(benchmark::State& state) {
    run_pass(state, [&](const Hal& hal, gpu::TextureView target, gpu::TextureView source) {
        return [&hal, target, source,
                overlay = std::make_shared<OverlayCompositor>(hal.device, OverlayBlend::Premultiplied)] {
            gpu::CommandEncoder encoder = hal.device.create_command_encoder({"vossmer-bench"});
            // Composites the whole `source` frame over the whole `target` with premultiplied
            // blending.
            overlay->composite(hal.device, hal.queue, encoder, target, source);
            hal.queue.submit(encoder.finish());
            hal.device.wait_idle();
        };
    });
}
BENCHMARK(BM_OverlayFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
