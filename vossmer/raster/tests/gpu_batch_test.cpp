// The batch rasteriser: its arithmetic (target size, scissor, chunking), the
// records it collects, and what a flush draws on the software adapter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "vossmer-gpu/gpu.hpp"
#include "vossmer-gpu/readback.hpp"
#include "vossmer-raster/atlas_textura.hpp"
#include "vossmer-raster/gpu_batch.hpp"
#include "vossmer-raster/gpu_pipelines.hpp"

namespace vossmer::raster {
namespace {

using Rgba = std::array<std::uint8_t, 4>;
// NaN feeds the non-finite rows: a target extent of 1, a skipped line segment and a ring stroke
// treated as a full disc.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr Color red{1, 0, 0, 1};
constexpr Color blue{0, 0, 1, 1};
constexpr Color white{1, 1, 1, 1};

// ---------------------------------------------------------------------------
// Arithmetic

TEST(GpuBatchArithmetic, TargetSizesAreRoundedAndNeverZero) {
    // Each pair is a requested size and the expected extent. Halves round up (10.5 → 11, 10.49 →
    // 10). Zero, negative and NaN sizes give 1. 1e20 saturates at the largest uint32 instead of
    // wrapping.
    const std::vector<std::pair<float, std::uint32_t>> cases{
        {0.4f, 1},  {10.5f, 11}, {10.49f, 10},         {0.0f, 1},
        {-3.0f, 1}, {nan, 1},    {1e20f, 4294967295u}, {640.0f, 640},
    };
    for (const auto& [in, want] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(target_extent(in), want);
    }
}

// The rows show an odd x or y moving back one pixel while the size grows by one, so the end stays
// put: x 5..14 becomes 4..14 with width 11. The area is then clipped to the 100 × 80 target, e.g.
// x 98 + width 10 is cut to width 2. A start on or past an edge, or a zero size, gives no area at
// all.
TEST(GpuBatchArithmetic, ScissorTable) {
    struct Case {
        const char* name;
        std::optional<ScissorRect> scissor;
        std::optional<ScratchArea> want;
    };
    const std::vector<Case> cases{
        {"no scissor: the whole target", std::nullopt, ScratchArea{0, 0, 100, 80}},
        {"odd start widens to the even pixel before", ScissorRect{5, 6, 10, 10}, ScratchArea{4, 6, 11, 10}},
        {"at the right edge", ScissorRect{99, 0, 10, 10}, ScratchArea{98, 0, 2, 10}},
        {"past the right edge", ScissorRect{100, 0, 10, 10}, std::nullopt},
        {"past the bottom edge", ScissorRect{0, 80, 10, 10}, std::nullopt},
        {"zero height", ScissorRect{0, 3, 10, 0}, std::nullopt},
        {"odd y clipped at the bottom", ScissorRect{0, 79, 5, 50}, ScratchArea{0, 78, 5, 2}},
        {"larger than the target", ScissorRect{0, 0, 1000, 1000}, ScratchArea{0, 0, 100, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scratch_area(100, 80, c.scissor), c.want);
    }
}

// units_per_chunk takes the limit before the granularity, which is not the field order here.
// Worked rows: 100 / 24 fits 4 vertices, rounded down to 3; 256 MiB / 24 = 11184810.67, floored to
// 11184810, which is already a multiple of 3. A limit below one granule still yields one granule.
// A record size or granularity of 0 counts as 1.
TEST(GpuBatchArithmetic, RecordsPerChunk) {
    struct Case {
        std::uint32_t record, granularity;
        std::uint64_t limit;
        std::uint32_t want;
    };
    const std::vector<Case> cases{
        {24, 3, 100, 3},  // 4 vertices fit, rounded down to one triangle
        {32, 1, 100, 3},
        {48, 1, 10, 1},    // smaller than a record: still one record
        {24, 3, 10, 3},    // still one whole triangle
        {0, 0, 100, 100},  // 0 counts as 1
        {1, 3, 1ull << 40, 4294967295u},
        {24, 3, 256ull << 20, 11184810},
    };
    for (const auto& c : cases) {
        // The trace prints record/granularity/limit, so a failing row can be told apart.
        SCOPED_TRACE(testing::Message() << c.record << "/" << c.granularity << "/" << c.limit);
        EXPECT_EQ(units_per_chunk(c.record, c.limit, c.granularity), c.want);
    }
}

// ---------------------------------------------------------------------------
// GPU fixture

class GpuBatchTest : public ::testing::Test {
  protected:
    // Builds a Vulkan device and pipelines for Rgba8Unorm, the same format target() creates. A
    // failed ASSERT here skips the test body, so the tests below can dereference pipelines without
    // a check.
    void SetUp() override {
        instance = gpu::Instance::create(gpu::InstanceDescriptor::from_build_config(gpu::Backends::vulkan));
        auto adapter = instance.request_adapter({gpu::PowerPreference::HighPerformance});
        ASSERT_TRUE(adapter) << "no Vulkan adapter (is VK_ICD_FILENAMES pointing at lavapipe?)";
        auto created = adapter->request_device({"vossmer-batch-test", gpu::Limits{}});
        ASSERT_TRUE(created) << created.error();
        device = created->first;
        queue = created->second;
        // GPU errors are only collected here; TearDown turns them into a test failure after the
        // device is idle.
        device.on_uncaptured_error([this](const gpu::Error& e) { errors.push_back(e); });
        pipelines.emplace(device, gpu::TextureFormat::Rgba8Unorm);
    }

    // TearDown waits for the device before releasing the pipelines and checking errors, so errors
    // from work still in flight are counted. The streamed message, and with it errors.front(), is
    // only evaluated when the expectation fails, which means the list is non-empty.
    void TearDown() override {
        if (device) device.wait_idle();
        pipelines.reset();
        EXPECT_TRUE(errors.empty()) << errors.size() << " GPU errors, the first: " << errors.front().message;
        EXPECT_EQ(instance.validation_messages(), 0u) << "the validation layer complained (see stderr)";
    }

    // Creates a w × h texture that can be rendered into, written by the fill upload and read back,
    // and sets every texel to fill.
    gpu::Texture target(std::uint32_t w, std::uint32_t h, Rgba fill) {
        gpu::Texture t =
            device.create_texture({"vossmer-test-target",
                                   {w, h, 1},
                                   1,
                                   1,
                                   gpu::TextureDimension::D2,
                                   gpu::TextureFormat::Rgba8Unorm,
                                   gpu::TextureUsages::render_attachment | gpu::TextureUsages::copy_dst |
                                       gpu::TextureUsages::copy_src});
        // Widening w to size_t first keeps w * h * 4 out of 32-bit arithmetic. The bytes repeat
        // the four channels of fill in order.
        std::vector<std::uint8_t> bytes(std::size_t{w} * h * 4);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = fill[i % 4];
        queue.write_texture({t}, bytes, {0, w * 4, h}, {w, h, 1});
        return t;
    }

    // Flushes into `t` (kept, unless `load` says otherwise) and submits.
    void flush(GpuBatch&& batch, const gpu::Texture& t,
               gpu::LoadOp<gpu::Color> load = gpu::LoadOp<gpu::Color>::load()) {
        // The batch is taken as an rvalue and consumed by flush, so it cannot be flushed twice.
        // The target's own width and height are passed as the drawing extent.
        gpu::CommandEncoder encoder = device.create_command_encoder({"vossmer-test-encoder"});
        std::move(batch).flush(device, queue, encoder, t.create_view(), static_cast<float>(t.width()),
                               static_cast<float>(t.height()), load);
        queue.submit(encoder.finish());
    }

    // On a readback failure this records a non-fatal failure and returns empty TextureData, so the
    // test keeps running.
    gpu::TextureData read(const gpu::Texture& t) {
        auto data = gpu::read_texture(device, queue, t);
        EXPECT_TRUE(data) << data.error();
        return data ? *data : gpu::TextureData{};
    }

    gpu::Instance instance;
    gpu::Device device;
    gpu::Queue queue;
    // Held in an optional because it can only be built once SetUp has a device, and TearDown drops
    // it explicitly after wait_idle.
    std::optional<GpuPipelines> pipelines;
    std::vector<gpu::Error> errors;
};

// Compares channel by channel within tolerance, so a blend result such as 0.5 × 255 = 127.5 passes
// whether it rounds to 127 or 128.
void expect_rgba(Rgba got, Rgba want, int tolerance, const std::string& where) {
    SCOPED_TRACE(where);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(got[c], want[c], tolerance) << "channel " << c;
}

// ---------------------------------------------------------------------------
// Records

TEST_F(GpuBatchTest, AppendersPackTheirRecords) {
    GpuBatch batch(*pipelines);
    const PixelPoint three[] = {{0, 0}, {10, 0}, {10, 10}};
    batch.add_polyline(three, red);
    // A single-point span has no segment, so the line count stays at 2.
    batch.add_polyline(std::span(three, 1), red);
    EXPECT_EQ(batch.counts().lines, 2u) << "three points make two segments, one point none";

    batch.set_line_width(3.5f);
    batch.add_line(1, 2, 3, 4, blue);
    // With no length or a NaN end there is no direction, so neither of these two calls adds a
    // record.
    batch.add_line(5, 5, 5, 5, blue);    // no length
    batch.add_line(nan, 5, 6, 5, blue);  // NaN end
    ASSERT_EQ(batch.counts().lines, 3u) << "segments without a direction are skipped";
    // The last float of the final line record holds the width that was in force when the line was
    // added.
    EXPECT_EQ(batch.lines().back(), 3.5f) << "the current line width is copied";

    batch.add_ring(1, 2, 3, -1, white);
    batch.add_ring(1, 2, 3, nan, white);
    batch.add_ring(1, 2, 3, 1.5f, white);
    batch.add_disc(1, 2, 3, white);
    const auto discs = batch.discs();
    // Each ring or disc record is 8 floats with the stroke at index 3. A stroke of -1 or NaN is
    // stored as 0, the same value add_disc stores.
    ASSERT_EQ(discs.size(), 4u * 8);
    EXPECT_EQ(discs[3], 0.0f) << "stroke -1: full disc";
    EXPECT_EQ(discs[8 + 3], 0.0f) << "NaN stroke: full disc";
    EXPECT_EQ(discs[16 + 3], 1.5f);
    EXPECT_EQ(discs[24 + 3], 0.0f);

    const PixelPoint seven[7] = {};
    // The list is consumed in whole triples: six of the seven points make two triangles. add_tri
    // then adds three more vertices, giving 9.
    batch.add_tri_list(seven, red);
    batch.add_tri({0, 0}, {1, 0}, {0, 1}, red, blue, white);
    EXPECT_EQ(batch.counts().tri_vertices, 9u) << "the seventh point is left out";
    // Vertex records are 6 floats. Index 6 × 6 + 5 is the last float of the seventh vertex, which
    // is the first vertex added by add_tri.
    EXPECT_EQ(batch.tri_vertices()[6 * 6 + 5], 1.0f);

    batch.add_rect(1, 2, 3, 4, red);
    batch.add_glyph(1, 2, 3, 4, {0, 0, 1, 1}, red);
    // Besides 3 lines and 9 triangle vertices, the 4 matches the four ring/disc records and the
    // two 1s match the single rectangle and the single glyph.
    EXPECT_EQ(batch.counts(), (BatchCounts{3, 9, 1, 4, 1}));
}

TEST_F(GpuBatchTest, ChunkedBuffersNeverSplitATriangle) {
    // 12 vertices of 6 floats: 288 bytes. A 100-byte limit fits 4 records of 24 bytes, rounded
    // down to 3 so no triangle is split. That gives 4 chunks of 72 bytes.
    std::vector<float> vertices(12 * 6, 1.0f);
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(vertices.data()), vertices.size() * 4);
    auto chunks = chunked_buffers(device, queue, "vossmer-test-chunks", bytes, tri_vertex_bytes, 3, 100);
    ASSERT_EQ(chunks.size(), 4u);
    for (const auto& [buffer, records] : chunks) {
        EXPECT_EQ(records, 3u);
        EXPECT_EQ(buffer.size(), 72u);
    }
    // Empty input yields no chunks rather than an empty buffer.
    EXPECT_TRUE(chunked_buffers(device, queue, "vossmer-test-chunks", {}, 24, 3, 100).empty());
}

// ---------------------------------------------------------------------------
// Drawing

TEST_F(GpuBatchTest, KindsDrawInTheirFixedOrder) {
    gpu::Texture t = target(32, 32, {0, 0, 0, 255});
    GpuBatch batch(*pipelines);
    // The kinds are drawn rectangles first, then triangles, whatever order they were added in.
    batch.add_tri({0, 0}, {32, 0}, {0, 32}, red, red, red);  // upper-left half
    batch.add_rect(0, 0, 32, 32, blue);                      // added later, drawn first
    flush(std::move(batch), t);
    auto img = read(t);
    expect_rgba(img.rgba8(4, 4), {255, 0, 0, 255}, 1, "the triangle lies over the rectangle");
    expect_rgba(img.rgba8(28, 28), {0, 0, 255, 255}, 1, "the rectangle elsewhere");
}

TEST_F(GpuBatchTest, StraightColoursBlendOverTheTarget) {
    gpu::Texture t = target(16, 16, {0, 0, 0, 255});
    GpuBatch batch(*pipelines);
    // Colours are straight (not premultiplied): red at alpha 0.5 over black gives 0.5 × 255 ≈ 128
    // in red, and alpha stays 255.
    batch.add_rect(0, 0, 8, 16, {1, 0, 0, 0.5f});
    flush(std::move(batch), t);
    auto img = read(t);
    expect_rgba(img.rgba8(3, 8), {128, 0, 0, 255}, 2, "half red over black");
    expect_rgba(img.rgba8(12, 8), {0, 0, 0, 255}, 0, "untouched");
}

TEST_F(GpuBatchTest, OpaqueTrianglesCoverAndTranslucentOnesBlend) {
    // All-opaque triangles take the pipeline without blending; one translucent
    // vertex anywhere in the batch must bring blending back for all of them.
    struct Case {
        const char* name;
        float second_alpha;
        Rgba upper_left, lower_right;
    };
    // In the translucent case, green at 0.5 over the blue rectangle gives about 128 green and 127
    // blue. Red keeps full coverage because its alpha is 1 even under blending.
    const Case cases[] = {
        {"all opaque", 1.0f, {255, 0, 0, 255}, {0, 255, 0, 255}},
        {"one translucent", 0.5f, {255, 0, 0, 255}, {0, 128, 127, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gpu::Texture t = target(32, 32, {0, 0, 0, 255});
        GpuBatch batch(*pipelines);
        batch.add_rect(0, 0, 32, 32, blue);
        batch.add_tri({0, 0}, {32, 0}, {0, 32}, red, red, red);
        const Color green{0, 1, 0, c.second_alpha};
        batch.add_tri({32, 0}, {32, 32}, {0, 32}, green, green, green);
        flush(std::move(batch), t);
        auto img = read(t);
        expect_rgba(img.rgba8(4, 4), c.upper_left, 1, "opaque red over the rectangle");
        expect_rgba(img.rgba8(28, 28), c.lower_right, 2, "green over the rectangle");
    }
}

TEST_F(GpuBatchTest, ClearLoadOperationClearsOutsideThePrimitives) {
    gpu::Texture t = target(16, 16, {0, 255, 0, 255});
    GpuBatch batch(*pipelines);
    batch.add_rect(0, 0, 4, 4, red);
    gpu::CommandEncoder encoder = device.create_command_encoder({"vossmer-test-encoder"});
    // The clear colour replaces the green fill everywhere the rectangle does not cover.
    const gpu::Operations<gpu::Color> ops{gpu::LoadOp<gpu::Color>::clear({0, 0, 1, 1}), gpu::StoreOp::Store};
    std::move(batch).flush(device, queue, encoder, t.create_view(), 16, 16, ops);
    queue.submit(encoder.finish());
    auto img = read(t);
    expect_rgba(img.rgba8(1, 1), {255, 0, 0, 255}, 1, "inside");
    expect_rgba(img.rgba8(10, 10), {0, 0, 255, 255}, 1, "cleared");
}

TEST_F(GpuBatchTest, DiscAndRingCoverage) {
    struct Case {
        const char* name;
        float stroke;
        Rgba centre;
    };
    // The ring has radius 12 at (32, 32). A stroke of 4 leaves the hole out to radius 8, so the
    // centre stays black. A stroke of -1, like 0, fills the disc.
    const std::vector<Case> cases{
        {"disc", 0, {255, 255, 255, 255}},
        {"ring with a hole", 4, {0, 0, 0, 255}},
        {"stroke -1 is a full disc", -1, {255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gpu::Texture t = target(64, 64, {0, 0, 0, 255});
        GpuBatch batch(*pipelines);
        batch.add_ring(32, 32, 12, c.stroke, white);
        flush(std::move(batch), t);
        auto img = read(t);
        expect_rgba(img.rgba8(32, 32), c.centre, 1, "centre");
        // Pixel centres 10 px right of the centre: inside the disc and the ring.
        expect_rgba(img.rgba8(42, 32), {255, 255, 255, 255}, 1, "near the rim");
        // Pixel (32, 47) has its centre 15.5 px below the centre, which is past the radius of 12.
        expect_rgba(img.rgba8(32, 47), {0, 0, 0, 255}, 0, "outside");
        const auto edge = img.rgba8(44, 32)[0];  // centre 12.5 px away: on the edge
        EXPECT_GT(edge, 20);
        EXPECT_LT(edge, 235);
    }
}

TEST_F(GpuBatchTest, NegativeLineWidthDrawsNothing) {
    gpu::Texture t = target(16, 16, {0, 0, 0, 255});
    GpuBatch batch(*pipelines);
    // A negative width has to leave no trace; a width of 2 set afterwards applies only to the
    // second line.
    batch.set_line_width(-2);
    batch.add_line(0, 8, 16, 8, white);
    batch.set_line_width(2);
    batch.add_line(8, 0, 8, 16, white);
    flush(std::move(batch), t);
    auto img = read(t);
    expect_rgba(img.rgba8(2, 8), {0, 0, 0, 255}, 0, "negative width");
    expect_rgba(img.rgba8(8, 2), {255, 255, 255, 255}, 1, "width 2");
    // The width-2 line centred on x = 8 spans 7..9, so the centre of pixel 10, at 10.5, lies
    // outside it.
    expect_rgba(img.rgba8(10, 2), {0, 0, 0, 255}, 0, "beside the line");
}

TEST_F(GpuBatchTest, ScissorLimitsTheCompositeToTheEvenAlignedArea) {
    gpu::Texture t = target(32, 32, {0, 0, 0, 255});
    GpuBatch batch(*pipelines);
    // Per scratch_area, the scissor 5..14 widens to the even start 4 with width 11, so red covers
    // pixels 4..14 in both axes.
    batch.set_scissor(ScissorRect{5, 5, 10, 10});
    batch.add_rect(0, 0, 32, 32, red);
    // The blue 2 × 2 square covers pixels 6 and 7. Finding it at (6, 7) shows the scratch origin
    // is subtracted back when compositing.
    batch.add_rect(6, 6, 2, 2, blue);  // full-target coordinates still
    flush(std::move(batch), t);
    auto img = read(t);
    expect_rgba(img.rgba8(4, 4), {255, 0, 0, 255}, 1, "origin moved to the even pixel");
    expect_rgba(img.rgba8(14, 14), {255, 0, 0, 255}, 1, "last pixel of the rectangle");
    expect_rgba(img.rgba8(6, 7), {0, 0, 255, 255}, 1, "shifted by the origin correctly");
    expect_rgba(img.rgba8(3, 3), {0, 0, 0, 255}, 0, "before");
    expect_rgba(img.rgba8(15, 15), {0, 0, 0, 255}, 0, "after");
}

TEST_F(GpuBatchTest, NothingIsRecordedForEmptyBatchesOrScissors) {
    gpu::Texture t = target(16, 16, {0, 255, 0, 255});
    // Each flush below has nothing to draw. If any of them ran the clear, the green target would
    // turn red.
    const auto clear = gpu::LoadOp<gpu::Color>::clear({1, 0, 0, 1});
    {
        // Glyphs need an atlas, and none is set, so nothing is drawn.
        GpuBatch only_glyphs(*pipelines);  // and no atlas
        only_glyphs.add_glyph(0, 0, 16, 16, {0, 0, 1, 1}, white);
        flush(std::move(only_glyphs), t, clear);
    }
    {
        GpuBatch outside(*pipelines);
        // The scissor starts at x 16, the right edge of a 16-wide target, so scratch_area gives no
        // area.
        outside.set_scissor(ScissorRect{16, 0, 4, 4});
        outside.add_rect(0, 0, 16, 16, white);
        flush(std::move(outside), t, clear);
    }
    flush(GpuBatch(*pipelines), t, clear);
    expect_rgba(read(t).rgba8(8, 8), {0, 255, 0, 255}, 0, "the clear never ran");
    // No flush was counted by the pool, since none of the three reached drawing.
    EXPECT_EQ(pipelines->pool_stats().flushes, 0u);
}

TEST_F(GpuBatchTest, ChunkedFlushDrawsEveryTriangle) {
    gpu::Texture t = target(32, 8, {0, 0, 0, 255});
    GpuBatch batch(*pipelines);
    // 100 bytes hold 3 vertices, so the 8 triangles (24 vertices) span several buffers, one
    // triangle each.
    batch.max_buffer_bytes(100);
    for (int i = 0; i < 4; ++i) {  // four 8 × 8 squares, two triangles each
        const float x = i * 8.0f;
        batch.add_tri({x, 0}, {x + 8, 0}, {x + 8, 8}, white, white, white);
        batch.add_tri({x, 0}, {x + 8, 8}, {x, 8}, white, white, white);
    }
    flush(std::move(batch), t);
    auto img = read(t);
    // Sampling every third column on a row near the top and one near the bottom touches both
    // triangles of every square.
    for (std::uint32_t x = 0; x < 32; x += 3)
        for (std::uint32_t y : {1u, 6u})
            expect_rgba(img.rgba8(x, y), {255, 255, 255, 255}, 1,
                        std::to_string(x) + "," + std::to_string(y));
    EXPECT_GE(pipelines->pool_stats().vertex_buffers, 6u) << "one buffer per three vertices";
}

TEST_F(GpuBatchTest, GlyphsTakeTheirAlphaFromTheAtlas) {
    AtlasTextura atlas(device, *pipelines, 8);
    std::vector<std::uint8_t> image(64, 0);
    // The first upload zeroes the whole 8 × 8 atlas, so only the second upload's region can show.
    ASSERT_TRUE(atlas.subir(queue, image, 0, 0, 8, 8));
    std::fill(image.begin(), image.end(), 255);
    // Partly outside: only columns and rows 4..7 are uploaded.
    ASSERT_TRUE(atlas.subir(queue, image, 4, 4, 10, 10));
    // A 63-byte image is refused even for a 1 × 1 region, which matches the error message checked
    // in the next test.
    EXPECT_FALSE(atlas.subir(queue, std::span(image).first(63), 0, 0, 1, 1)) << "a short image is refused";

    gpu::Texture t = target(16, 16, {0, 0, 0, 255});
    GpuBatch batch(*pipelines);
    batch.set_atlas(&atlas);
    // An 8 × 8 quad over the full UV range maps each atlas texel to one target pixel, so coverage
    // follows columns and rows 4..7.
    batch.add_glyph(0, 0, 8, 8, {0, 0, 1, 1}, {0, 1, 0, 1});
    flush(std::move(batch), t);
    auto img = read(t);
    expect_rgba(img.rgba8(5, 6), {0, 255, 0, 255}, 1, "covered");
    expect_rgba(img.rgba8(2, 6), {0, 0, 0, 255}, 0, "uncovered column");
    expect_rgba(img.rgba8(6, 2), {0, 0, 0, 255}, 0, "uncovered row");
    expect_rgba(img.rgba8(12, 12), {0, 0, 0, 255}, 0, "outside the quad");
}

TEST_F(GpuBatchTest, AtlasOfSideZeroIsOnePixel) {
    AtlasTextura atlas(device, *pipelines, 0);
    // A side of 0 is raised to 1, and the texture follows the adjusted side.
    EXPECT_EQ(atlas.side(), 1u);
    EXPECT_EQ(atlas.texture().width(), 1u);
    EXPECT_EQ(to_string(AtlasError::ImagenCorta), "la imagen es más chica que el atlas");
}

TEST_F(GpuBatchTest, PooledResourcesAreReusedButNeverShared) {
    gpu::Texture a = target(32, 32, {0, 0, 0, 255});
    gpu::Texture b = target(32, 32, {0, 0, 0, 255});
    // Two flushes into one encoder: each needs its own scratch and buffers.
    auto paint_both = [&] {
        gpu::CommandEncoder encoder = device.create_command_encoder({"vossmer-test-encoder"});
        GpuBatch first(*pipelines);
        first.add_rect(0, 0, 32, 32, red);
        std::move(first).flush(device, queue, encoder, a.create_view(), 32, 32,
                               gpu::LoadOp<gpu::Color>::load());
        GpuBatch second(*pipelines);
        second.add_rect(0, 0, 32, 32, blue);
        std::move(second).flush(device, queue, encoder, b.create_view(), 32, 32,
                                gpu::LoadOp<gpu::Color>::load());
        queue.submit(encoder.finish());
        // Waiting here lets the next run and the reads see finished work.
        device.wait_idle();
    };
    paint_both();
    expect_rgba(read(a).rgba8(16, 16), {255, 0, 0, 255}, 1, "first target");
    expect_rgba(read(b).rgba8(16, 16), {0, 0, 255, 255}, 1, "second target");
    const BatchPoolStats after_first = pipelines->pool_stats();
    for (int i = 0; i < 5; ++i)
        paint_both();
    const BatchPoolStats steady = pipelines->pool_stats();
    // Six runs of paint_both, two flushes each, make 12.
    EXPECT_EQ(steady.flushes, 12u);
    // Once the first run has filled the pool, later runs create no textures or buffers.
    EXPECT_EQ(steady.textures_created, after_first.textures_created);
    EXPECT_EQ(steady.buffers_created, after_first.buffers_created);
    expect_rgba(read(a).rgba8(16, 16), {255, 0, 0, 255}, 1, "first target at the end");
    expect_rgba(read(b).rgba8(16, 16), {0, 0, 255, 255}, 1, "second target at the end");
}

}  // namespace
}  // namespace vossmer::raster
