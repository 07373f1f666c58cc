// Rendering and fingerprinting a scene shaped like the application's side
// panel: 1120 × 720 with 300 rounded rectangles, 200 text runs and 20 icons.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "vossmer-gpu/gpu.hpp"
#include "vossmer-raster/huella.hpp"
#include "vossmer-raster/renderer.hpp"

namespace vossmer::raster {
namespace {

// The font handed to glyph runs, plus a FreeType library and face opened over its bytes; the face
// is used only to map characters to glyph indices.
struct PanelFont {
    Font font;
    FT_Library ft = nullptr;
    FT_Face face = nullptr;
};

const PanelFont& panel_font() {
    // Built on the first call and kept for the program's life, so every scene that `panel` records
    // shares one font and one face.
    static const PanelFont f = [] {
        PanelFont p;
        std::ifstream in("/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
                         std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        p.font = Font::from_blob(std::make_shared<const Blob>(std::move(bytes)));
        FT_Init_FreeType(&p.ft);
        FT_New_Memory_Face(p.ft, p.font.bytes.data(), FT_Long(p.font.bytes.size()), 0, &p.face);
        return p;
    }();
    return f;
}

// `shift` moves one row so that two variants of the panel differ.
Scene panel(double shift) {
    Scene s;
    const Color panel_bg{0.12f, 0.13f, 0.16f, 1};
    const Color card{0.18f, 0.19f, 0.23f, 1};
    const Color border{0.3f, 0.32f, 0.38f, 1};
    const Color text{0.9f, 0.9f, 0.92f, 1};
    const Color accent{0.35f, 0.55f, 0.95f, 1};
    s.fill(FillRule::non_zero, Affine{}, panel_bg, std::nullopt, Rect{0, 0, 1120, 720});
    Stroke edge;
    edge.width = 1;
    // 300 rounded rectangles: cards with borders, slider tracks and buttons.
    for (int i = 0; i < 300; ++i) {
        // Three columns 370 px apart and rows 7 px apart, so the 300 rectangles fill 100 rows;
        // only rectangle 150, the first column of row 50 at y 350, takes `shift`.
        const double col = (i % 3) * 370 + 10, row = (i / 3) * 7.0 + (i == 150 ? shift : 0.0);
        const Rect r{col, row, col + 350, row + 6};
        // Every tenth rectangle gets a shadow and every fourth the accent colour, which makes 30
        // shadows.
        if (i % 10 == 0) s.draw_blurred_rounded_rect(Affine{}, r, Color{0, 0, 0, 0.35f}, 4, 3);
        s.fill(FillRule::non_zero, Affine{}, i % 4 == 0 ? accent : card, std::nullopt,
               RoundedRect::uniform(r, 3));
        // Every other rectangle gets a border, 150 strokes in all, inset by half a pixel so that
        // the 1 px stroke centred on the path ends at the card's outer edge.
        if (i % 2 == 0)
            s.stroke(edge, Affine{}, border, std::nullopt, RoundedRect::uniform(r.inflate(-0.5, -0.5), 3));
    }
    // 200 text runs of 18 glyphs at 13 px.
    const std::string label = "Poblacion 1234 ok";
    std::vector<Glyph> glyphs;
    float x = 0;
    // One glyph per character, with its index looked up in the FreeType face; x advances by a
    // fixed 0.6 of the size, 7.8 px at 13 px, as for monospaced text.
    for (char c : label) {
        glyphs.push_back({FT_Get_Char_Index(panel_font().face, FT_ULong(c)), x, 0});
        x += 13 * 0.6f;
    }
    // Every run shares the same glyph list; with four columns 280 px apart and rows 14 px apart,
    // run 199 lands at x 856, y 698.
    for (int i = 0; i < 200; ++i) {
        GlyphRun run;
        run.font = panel_font().font;
        run.font_size = 13;
        run.transform = Affine::translate((i % 4) * 280 + 16, (i / 4) * 14 + 12);
        run.glyphs = glyphs;
        run.brush = text;
        s.draw_glyphs(run);
    }
    // 20 stroked line icons on a 24 × 24 grid.
    Stroke icon;
    icon.width = 2;
    for (int i = 0; i < 20; ++i) {
        // Icons sit 34 px apart down the column at x 1080; the twentieth starts at y 666.
        const Affine at = Affine::translate(1080, 20 + i * 34.0);
        BezPath p;
        p.move_to({4, 12});
        p.line_to({10, 18});
        p.line_to({20, 6});
        // Each icon is two strokes sharing one transform: a two-segment polyline and a circle of
        // radius 10.
        s.stroke(icon, at, text, std::nullopt, p);
        s.stroke(icon, at, text, std::nullopt, Circle{{12, 12}, 10});
    }
    return s;
}

// A full redraw: the base colour alternates, so nothing can be kept.
void BM_SceneRender(benchmark::State& state) {
    const Scene a = panel(0);
    Renderer r;
    bool flip = false;
    for (auto _ : state) {
        auto px = r.render_to_pixels(a, 1120, 720, flip ? Color{0, 0, 0, 1} : Color{0.01f, 0, 0, 1});
        benchmark::DoNotOptimize(px);
        flip = !flip;
    }
}
BENCHMARK(BM_SceneRender)->Name("BM_SceneRender/panel")->Unit(benchmark::kMillisecond);

// One card moves by a pixel each frame: only its neighbourhood is drawn again.
void BM_SceneRenderOneChange(benchmark::State& state) {
    const Scene a = panel(0), b = panel(1);
    Renderer r;
    bool flip = false;
    for (auto _ : state) {
        // Alternating between the two scenes means each frame differs from the one before only in
        // the row of rectangle 150, one pixel up or down.
        auto px = r.render_to_pixels(flip ? a : b, 1120, 720, Color{0, 0, 0, 1});
        benchmark::DoNotOptimize(px);
        flip = !flip;
    }
}
BENCHMARK(BM_SceneRenderOneChange)->Name("BM_SceneRender/panel_one_change")->Unit(benchmark::kMillisecond);

// The same scene and base colour on every iteration, so the output never changes; timed in
// microseconds rather than milliseconds.
void BM_SceneRenderUnchanged(benchmark::State& state) {
    const Scene a = panel(0);
    Renderer r;
    for (auto _ : state) {
        auto px = r.render_to_pixels(a, 1120, 720, Color{0, 0, 0, 1});
        benchmark::DoNotOptimize(px);
    }
}
BENCHMARK(BM_SceneRenderUnchanged)->Name("BM_SceneRender/panel_unchanged")->Unit(benchmark::kMicrosecond);

// The whole road into a GPU texture on the software adapter: one card changes
// per frame, so the changed rectangle is drawn, uploaded and the frame blitted.
void BM_SceneRenderToView(benchmark::State& state) {
    // A missing adapter, device or renderer skips this benchmark with an error instead of failing
    // it, and the other benchmarks still run.
    const gpu::Instance instance = gpu::Instance::create({gpu::Backends::vulkan, false});
    const auto adapter = instance.request_adapter({gpu::PowerPreference::HighPerformance});
    if (!adapter) {
        state.SkipWithError("no Vulkan adapter");
        return;
    }
    auto created = adapter->request_device({"vossmer-raster-bench", gpu::Limits{}, {}});
    if (!created) {
        state.SkipWithError("no device");
        return;
    }
    const auto& [device, queue] = *created;
    const gpu::Texture target =
        device.create_texture({"vossmer-raster-bench-target",
                               {1120, 720, 1},
                               1,
                               1,
                               gpu::TextureDimension::D2,
                               gpu::TextureFormat::Rgba8Unorm,
                               gpu::TextureUsages::render_attachment | gpu::TextureUsages::copy_src});
    const gpu::TextureView view = target.create_view();
    auto renderer = Renderer::create(device);
    if (!renderer) {
        state.SkipWithError("no renderer");
        return;
    }
    const Scene a = panel(0), b = panel(1);
    bool flip = false;
    for (auto _ : state) {
        auto done = renderer->render_to_view(device, queue, flip ? a : b, view, 1120, 720, Color{0, 0, 0, 1});
        benchmark::DoNotOptimize(done);
        // Waiting for the device on each iteration makes the timing cover the GPU's work, not only
        // recording and submission.
        device.wait_idle();
        flip = !flip;
    }
}
BENCHMARK(BM_SceneRenderToView)->Name("BM_SceneRenderToView/panel_one_change")->Unit(benchmark::kMillisecond);

void BM_SceneFingerprint(benchmark::State& state) {
    const Scene a = panel(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(huella::huella_escena(a));
    // Throughput counts each path-data and draw-data entry as 4 bytes and each glyph as 12, as an
    // estimate of the encoded scene's size.
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(a.encoding().path_data.size() * 4 +
                                         a.encoding().draw_data.size() * 4 +
                                         a.encoding().resources.glyphs.size() * 12));
}
BENCHMARK(BM_SceneFingerprint)->Unit(benchmark::kMicrosecond);

// Times recording the panel scene alone, with no rendering; the font is loaded only on the first
// call.
void BM_SceneRecord(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(panel(0));
}
BENCHMARK(BM_SceneRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vossmer::raster
