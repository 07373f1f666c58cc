/*
 * Checks the context layer's environment switches, limit derivation, error texts and context
 * creation on the software Vulkan adapter. Table tests set one variable per row with ScopedEnv,
 * capture stdout, and compare both the parsed result and the exact log text. As a result, a switch
 * may log only for the values the tables expect it to reject. Context tests call Hal::new_inner
 * directly and rely on the machine offering Vulkan but no GL adapter. The last context test works
 * on the process-wide DEVICE_PERDIDO flag, which it clears before use.
 */
#include "vossmer-hal/hal.hpp"

#include <gtest/gtest.h>

#include <suite-testing/log_capture.hpp>
#include <suite-testing/temp_env.hpp>
#include "vossmer-gpu/readback.hpp"
#include "vossmer-hal/env.hpp"
#include "vossmer-hal/surface.hpp"

namespace vossmer::hal {
namespace {

using suite::testing::ScopedEnv;
using suite::testing::StdoutCapture;

// Normalisation trims whitespace, including non-ASCII spaces such as the no-break and ideographic
// spaces, and lower-cases only A to Z. Input that is not valid UTF-8 gives nullopt instead of a
// string.
TEST(HalEnv, ValuesAreTrimmedAndAsciiLowerCased) {
    EXPECT_EQ(normalizar("  Vk\t"), "vk");
    EXPECT_EQ(normalizar("\u00a0\u3000HDR\u2003"), "hdr");
    EXPECT_EQ(normalizar("ÁrBOL"), "Árbol");  // only ASCII letters change
    EXPECT_EQ(normalizar(""), "");
    EXPECT_EQ(normalizar("\xff\xfe"), std::nullopt);  // not UTF-8: counts as unset
    EXPECT_EQ(normalizar("a\xc3"), std::nullopt);     // truncated sequence
    {
        // leer_variable applies the same UTF-8 check to a real environment variable, so a bad byte
        // sequence reads as nullopt rather than as an error or an empty string.
        ScopedEnv env("VOSSMER_TEST_SWITCH", "\xc3\x28");
        EXPECT_EQ(leer_variable("VOSSMER_TEST_SWITCH"), std::nullopt);
    }
}

TEST(HalSwitches, BackendOverrideTable) {
    struct Case {
        std::optional<std::string> value;
        std::optional<gpu::Backends> want;
        std::string log;
    };
    // Aliases collapse: vk and vulkan give vulkan, and gl, gles, opengl and egl all give gl.
    // Unknown names, including an empty value, return nullopt and log the trimmed, lower-cased
    // value in guillemets; for example, " Wgpu " is logged as «wgpu». An unset variable is the
    // only case that returns nullopt without a log line.
    const std::vector<Case> cases{
        {" vk ", gpu::Backends::vulkan, ""},
        {"Vulkan", gpu::Backends::vulkan, ""},
        {"GL", gpu::Backends::gl, ""},
        {"gles", gpu::Backends::gl, ""},
        {"opengl", gpu::Backends::gl, ""},
        {"egl", gpu::Backends::gl, ""},
        {"primary", gpu::Backends::primary, ""},
        {"ALL", gpu::Backends::all, ""},
        {"metal", std::nullopt,
         "vossmer-hal: VOSSMER_GPU_BACKEND=«metal» no reconocido; uso el default (PRIMARY)\n"},
        {"DX12", std::nullopt,
         "vossmer-hal: VOSSMER_GPU_BACKEND=«dx12» no reconocido; uso el default (PRIMARY)\n"},
        {"d3d12", std::nullopt,
         "vossmer-hal: VOSSMER_GPU_BACKEND=«d3d12» no reconocido; uso el default (PRIMARY)\n"},
        {"", std::nullopt, "vossmer-hal: VOSSMER_GPU_BACKEND=«» no reconocido; uso el default (PRIMARY)\n"},
        {" Wgpu ", std::nullopt,
         "vossmer-hal: VOSSMER_GPU_BACKEND=«wgpu» no reconocido; uso el default (PRIMARY)\n"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("<unset>"));
        // Passing nullopt to ScopedEnv leaves the variable unset for that row, so each row starts
        // from a known environment.
        ScopedEnv env("VOSSMER_GPU_BACKEND", c.value);
        // The capture starts after the variable is set, so only the output of the call under test
        // is compared.
        StdoutCapture out;
        EXPECT_EQ(backend_override(), c.want);
        EXPECT_EQ(out.text(), c.log);
    }
}

TEST(HalSwitches, PowerPreferenceTable) {
    struct Case {
        std::optional<std::string> value;
        gpu::PowerPreference want;
        std::string log;
    };
    const auto low = gpu::PowerPreference::LowPower, high = gpu::PowerPreference::HighPerformance;
    // Unlike the backend switch, a whitespace-only value counts as unset here and gives
    // HighPerformance silently; only a non-empty unknown word such as medio is reported. Both
    // choices accept English and Spanish synonyms.
    const std::vector<Case> cases{
        {"low", low, ""},
        {"Ahorro", low, ""},
        {"Integrada", low, ""},
        {"high", high, ""},
        {"alto", high, ""},
        {"discreta", high, ""},
        {"  ", high, ""},
        {"medio", high, "vossmer-hal: VOSSMER_GPU_POWER=«medio» no reconocido; uso HighPerformance\n"},
        {std::nullopt, high, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("<unset>"));
        ScopedEnv env("VOSSMER_GPU_POWER", c.value);
        StdoutCapture out;
        EXPECT_EQ(power_preference_override(), c.want);
        EXPECT_EQ(out.text(), c.log);
    }
}

TEST(HalSwitches, MemoryHintTableFallsBackToTheAdapterType) {
    // A real context is needed because the fallback reads the adapter's device type.
    auto hal = Hal::new_inner();
    ASSERT_TRUE(hal) << to_string(hal.error());
    const auto mem = gpu::MemoryHints::MemoryUsage, perf = gpu::MemoryHints::Performance;
    // What the adapter decides (memory usage on lavapipe, a CPU adapter).
    const auto own = resolver_memory_hint_para(hal->adapter.info().device_type);
    struct Case {
        std::optional<std::string> value;
        gpu::MemoryHints want;
        std::string log;
    };
    // An empty value and an unset variable both fall back to the adapter's choice without a log
    // line. An unrecognised word also falls back, but logs that it autodetects.
    const std::vector<Case> cases{
        {"low", mem, ""},
        {"MIN", mem, ""},
        {"ram", mem, ""},
        {"memoria", mem, ""},
        {"perf", perf, ""},
        {"performance", perf, ""},
        {" Velocidad ", perf, ""},
        {"", own, ""},
        {std::nullopt, own, ""},
        {"abcdefghijkl", own, "vossmer-hal: VOSSMER_GPU_MEM=«abcdefghijkl» no reconocido; autodetecto\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("<unset>"));
        ScopedEnv env("VOSSMER_GPU_MEM", c.value);
        StdoutCapture out;
        EXPECT_EQ(resolver_memory_hint(hal->adapter), c.want);
        EXPECT_EQ(out.text(), c.log);
    }
    // Of the three device types checked, only Cpu maps to MemoryUsage; discrete and integrated
    // GPUs get Performance.
    EXPECT_EQ(resolver_memory_hint_para(gpu::DeviceType::DiscreteGpu), perf);
    EXPECT_EQ(resolver_memory_hint_para(gpu::DeviceType::IntegratedGpu), perf);
    EXPECT_EQ(resolver_memory_hint_para(gpu::DeviceType::Cpu), mem);
}

TEST(HalLimits, TwoDimensionalMaximumRoundsDownToAPowerOfTwo) {
    struct Case {
        std::uint32_t adapter_2d, want_2d;
    };
    // The 2D maximum is the largest power of two not above the adapter's value. For example, 16000
    // gives 8192 because 16384 exceeds it, 8191 gives 4096, and 0 and 1 stay as they are.
    for (auto [adapter_2d, want_2d] :
         {Case{16000, 8192}, Case{16384, 16384}, Case{0, 0}, Case{1, 1}, Case{8191, 4096}}) {
        SCOPED_TRACE(adapter_2d);
        gpu::Limits adapter;
        adapter.max_texture_dimension_1d = 12345;
        adapter.max_texture_dimension_3d = 777;
        adapter.max_texture_dimension_2d = adapter_2d;
        // The adapter offers 32 bind groups, so an expected result of 4 proves this limit is not
        // copied from the adapter.
        adapter.max_bind_groups = 32;
        const gpu::Limits got = limites_desde(adapter);
        EXPECT_EQ(got.max_texture_dimension_2d, want_2d);
        EXPECT_EQ(got.max_texture_dimension_1d, 12345u);
        EXPECT_EQ(got.max_texture_dimension_3d, 777u);
        EXPECT_EQ(got.max_bind_groups, 4u);  // the WebGPU default, not the adapter's
        // The 1D and 3D maxima pass through unchanged. The non-sampler binding count and the
        // multiview view count come out at fixed values the input never set.
        EXPECT_EQ(got.max_non_sampler_bindings, 1'000'000u);
        EXPECT_EQ(got.max_multiview_view_count, 0u);
    }
}

// The two kinds that carry a detail append it after a colon; NoAdapter has a fixed text.
TEST(HalErrorText, DisplayTexts) {
    EXPECT_EQ(to_string({HalErrorKind::NoAdapter}), "no GPU adapter available");
    EXPECT_EQ(to_string({HalErrorKind::RequestDevice, "x"}), "request_device failed: x");
    EXPECT_EQ(to_string({HalErrorKind::CreateSurface, "y"}), "create_surface failed: y");
}

TEST(Hal, CreatesAContextOnTheSoftwareAdapter) {
    // With the backend switch unset the default set applies, which on the test machine must
    // resolve to Vulkan.
    ScopedEnv backend("VOSSMER_GPU_BACKEND", std::nullopt);
    auto hal = Hal::new_inner();
    ASSERT_TRUE(hal) << to_string(hal.error());
    EXPECT_EQ(hal->adapter.info().backend, gpu::Backend::Vulkan);
    // The device must be created with exactly the limits limites_para derives from the adapter.
    EXPECT_EQ(hal->device.limits(), limites_para(hal->adapter));
    // The context works: a texture round-trips.
    gpu::Texture t =
        hal->device.create_texture({"vossmer-hal-test",
                                    {4, 4, 1},
                                    1,
                                    1,
                                    gpu::TextureDimension::D2,
                                    gpu::TextureFormat::Rgba8Unorm,
                                    gpu::TextureUsages::copy_src | gpu::TextureUsages::copy_dst});
    // 64 bytes is 4 × 4 pixels at 4 bytes each for Rgba8Unorm. The layout's 16 bytes per row (4 px
    // × 4 B) and 4 rows per image match this extent.
    std::vector<std::uint8_t> px(64, 9);
    hal->queue.write_texture({t}, px, {0, 16, 4}, {4, 4, 1});
    auto back = gpu::read_texture(hal->device, hal->queue, t);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bytes, px);
}

TEST(Hal, ExplicitBackendWithoutAdapterFailsWithoutFallback) {
    // An explicit backend narrows the search with no fallback to the default set. With no GL
    // adapter, gl and egl fail with NoAdapter, while vk on the same machine succeeds.
    for (const char* value : {"gl", "egl"}) {
        SCOPED_TRACE(value);
        ScopedEnv backend("VOSSMER_GPU_BACKEND", value);
        auto hal = Hal::new_inner();
        ASSERT_FALSE(hal);
        EXPECT_EQ(hal.error().kind, HalErrorKind::NoAdapter);
    }
    ScopedEnv backend("VOSSMER_GPU_BACKEND", "vk");
    EXPECT_TRUE(Hal::new_inner());
}

TEST(Hal, BackendsTheSwitchDoesNotNameGetTheDefaultSet) {
    // A name the switch rejects is not an error: the default PRIMARY set is used, so the context
    // still lands on Vulkan and the log line says so.
    for (const char* value : {"metal", "dx12", "d3d12"}) {
        SCOPED_TRACE(value);
        ScopedEnv backend("VOSSMER_GPU_BACKEND", value);
        StdoutCapture out;
        auto hal = Hal::new_inner();
        ASSERT_TRUE(hal) << to_string(hal.error());
        EXPECT_EQ(hal->adapter.info().backend, gpu::Backend::Vulkan);
        EXPECT_NE(out.text().find("no reconocido; uso el default (PRIMARY)"), std::string::npos);
    }
}

TEST(Hal, UncapturedErrorsAreLoggedAndIgnored) {
    auto hal = Hal::new_inner();
    ASSERT_TRUE(hal);
    StdoutCapture out;
    // A zero-sized texture is expected to raise an uncaptured validation error. The handler must
    // write exactly one prefixed line and let execution continue past the call.
    hal->device.create_texture({"vacia",
                                {0, 0, 1},
                                1,
                                1,
                                gpu::TextureDimension::D2,
                                gpu::TextureFormat::Rgba8Unorm,
                                gpu::TextureUsages::copy_dst});
    const std::string text = out.text();
    // rfind with a start position of 0 matches only at the beginning, so it checks the prefix; the
    // newline count then pins the output to a single line.
    EXPECT_EQ(text.rfind("vossmer-hal: error vossmer-gpu no capturado (no fatal, ignorado): ", 0), 0u)
        << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

TEST(Hal, EachLostDeviceLogsOnceAndRaisesTheFlagUntilTaken) {
    // The flag is global to the process, so it is cleared first. Each device submits twice after
    // loss, yet the expected output has one line per device, not one per failed submit.
    DEVICE_PERDIDO.store(false);
    auto first = Hal::new_inner();
    auto second = Hal::new_inner();
    ASSERT_TRUE(first && second);
    StdoutCapture out;
    for (Hal* hal : {&*first, &*second}) {
        hal->device.simulate_loss();
        for (int i = 0; i < 2; ++i)
            hal->queue.submit(hal->device.create_command_encoder().finish());
    }
    // exchange(false) both checks that the flag was raised and clears it, so the later load sees
    // only what the drops below do.
    EXPECT_TRUE(DEVICE_PERDIDO.exchange(false));
    EXPECT_EQ(out.text(),
              "vossmer-hal: DEVICE PERDIDO (Unknown): vkQueueSubmit: VK_ERROR_DEVICE_LOST\n"
              "vossmer-hal: DEVICE PERDIDO (Unknown): vkQueueSubmit: VK_ERROR_DEVICE_LOST\n");
    // Dropping contexts on purpose never raises it.
    first = std::unexpected(HalError{});
    // The first context was destroyed by replacing its expected with an error, and the third is
    // destroyed by assigning a default Hal; neither path may raise the flag.
    auto third = Hal::new_inner();
    ASSERT_TRUE(third);
    *third = Hal{};
    EXPECT_FALSE(DEVICE_PERDIDO.load());
}

}  // namespace
}  // namespace vossmer::hal

namespace vossmer::hal {
namespace {

// For both error types, the kind name is printed alone when the detail is empty, and as
// Name(detail) otherwise.
TEST(HalDebugString, VariantNamesWithTheirText) {
    const std::pair<std::string, std::string> rows[] = {
        {debug_string(HalError{HalErrorKind::NoAdapter, {}}), "NoAdapter"},
        {debug_string(HalError{HalErrorKind::RequestDevice, "sin memoria"}), "RequestDevice(sin memoria)"},
        {debug_string(HalError{HalErrorKind::CreateSurface, "x11"}), "CreateSurface(x11)"},
        {debug_string(SurfaceError{SurfaceErrorKind::Timeout, {}}), "Timeout"},
        {debug_string(SurfaceError{SurfaceErrorKind::DeviceLost, {}}), "DeviceLost"},
        {debug_string(SurfaceError{SurfaceErrorKind::Other, "raro"}), "Other(raro)"},
    };
    for (const auto& [shown, expected] : rows) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(shown, expected);
    }
}

}  // namespace
}  // namespace vossmer::hal
