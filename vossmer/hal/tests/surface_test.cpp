// Colour tiers, present modes and the loss simulation setting: pure functions
// of their inputs and the environment, no window needed.
#include "vossmer-hal/surface.hpp"

#include <gtest/gtest.h>

#include <limits>

#include <suite-testing/log_capture.hpp>
#include <suite-testing/temp_env.hpp>

namespace vossmer::hal {
namespace {

using gpu::PresentMode;
using gpu::TextureFormat;
using suite::testing::ScopedEnv;
using suite::testing::StdoutCapture;

// The Occluded and DeviceLost texts tell the caller how to react: skip the frame for a covered
// window, and rebuild the whole GPU stack for a lost device. Other is the only kind that appends
// its free text after a prefix.
TEST(SurfaceError, DisplayTexts) {
    EXPECT_EQ(to_string(SurfaceError{SurfaceErrorKind::Lost}), "surface lost");
    EXPECT_EQ(to_string(SurfaceError{SurfaceErrorKind::Outdated}), "surface outdated");
    EXPECT_EQ(to_string(SurfaceError{SurfaceErrorKind::OutOfMemory}), "surface out of memory");
    EXPECT_EQ(to_string(SurfaceError{SurfaceErrorKind::Timeout}), "surface timeout");
    EXPECT_EQ(to_string(SurfaceError{SurfaceErrorKind::Occluded}),
              "ventana tapada (no es falla: saltear el cuadro)");
    EXPECT_EQ(to_string(SurfaceError{SurfaceErrorKind::DeviceLost}),
              "device lost (full GPU-stack rebuild required)");
    EXPECT_EQ(to_string(SurfaceError{SurfaceErrorKind::Other, "Validation"}), "surface error: Validation");
}

TEST(ColourTiers, SwapchainFormatAndReportLines) {
    using F = TextureFormat;
    struct Case {
        std::optional<std::string> value;
        std::vector<F> formats;
        std::string label;
        std::optional<F> want;
        std::string log;
    };
    // VOSSMER_COLOR picks a tier, and each tier tries its preferred formats in its own order, not
    // the surface's: srgb8 takes Bgra8Unorm even when Rgba8Unorm is listed first. When no
    // preferred format is offered, the tests expect the surface's first format, logged as degraded
    // with both lists. An unset or blank variable means srgb8 with no log line. hdr and f16 select
    // float16, 10bit selects rgb10, and 8 selects srgb8. An empty format list gives nullopt.
    const std::vector<Case> cases{
        {std::nullopt, {F::Bgra8Unorm, F::Rgba8Unorm}, "ventana", F::Bgra8Unorm, ""},
        {"  ", {F::Rgba8Unorm, F::Bgra8Unorm}, "ventana", F::Bgra8Unorm, ""},
        {" HDR ",
         {F::Bgra8Unorm, F::Rgba16Float},
         "ventana",
         F::Rgba16Float,
         "vossmer-hal[ventana]: VOSSMER_COLOR=float16 concedido: Rgba16Float\n"},
        {"f16",
         {F::Rgb10a2Unorm, F::Bgra8Unorm},
         "ventana",
         F::Rgb10a2Unorm,
         "vossmer-hal[ventana]: VOSSMER_COLOR=float16 DEGRADADO a Rgb10a2Unorm: la surface no ofrece ninguno "
         "de "
         "[Rgba16Float]; ofrece [Rgb10a2Unorm, Bgra8Unorm]\n"},
        {"rgb10",
         {F::Bgra8Unorm},
         "ventana",
         F::Bgra8Unorm,
         "vossmer-hal[ventana]: VOSSMER_COLOR=rgb10 DEGRADADO a Bgra8Unorm: la surface no ofrece ninguno de "
         "[Rgb10a2Unorm]; ofrece [Bgra8Unorm]\n"},
        {"srgb8",
         {F::Rgba16Float, F::Rgb10a2Unorm},
         "layer",
         F::Rgba16Float,
         "vossmer-hal[layer]: VOSSMER_COLOR=srgb8 DEGRADADO a Rgba16Float: la surface no ofrece ninguno de "
         "[Bgra8Unorm, Rgba8Unorm]; ofrece [Rgba16Float, Rgb10a2Unorm]\n"},
        {"10bit",
         {F::Rgb10a2Unorm},
         "ventana",
         F::Rgb10a2Unorm,
         "vossmer-hal[ventana]: VOSSMER_COLOR=rgb10 concedido: Rgb10a2Unorm\n"},
        {"8",
         {},
         "ventana",
         std::nullopt,
         "vossmer-hal[ventana]: VOSSMER_COLOR=srgb8: la surface no ofrece ningún formato\n"},
        // Unrecognised: reported on each of the two readings.
        {"Ultra",
         {F::Bgra8Unorm},
         "ventana",
         F::Bgra8Unorm,
         "vossmer-hal: VOSSMER_COLOR=«ultra» no reconocido; uso srgb8\n"
         "vossmer-hal: VOSSMER_COLOR=«ultra» no reconocido; uso srgb8\n"
         "vossmer-hal[ventana]: VOSSMER_COLOR=srgb8 concedido: Bgra8Unorm\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("<unset>"));
        ScopedEnv env("VOSSMER_COLOR", c.value);
        StdoutCapture out;
        EXPECT_EQ(formato_de_swapchain(c.formats, c.label), c.want);
        EXPECT_EQ(out.text(), c.log);
    }
    // Called directly with 2, elegir_formato picks Rgb10a2Unorm over Rgba8Unorm; a lone
    // Rgba32Float with 0 gives nullopt.
    EXPECT_EQ(elegir_formato(std::vector<F>{F::Rgba8Unorm, F::Rgb10a2Unorm}, 2), F::Rgb10a2Unorm);
    EXPECT_EQ(elegir_formato(std::vector<F>{F::Rgba32Float}, 0), std::nullopt);
}

TEST(PresentModes, ChoiceHonoursSupportedRequestsSilently) {
    using M = PresentMode;
    struct Case {
        std::optional<std::string> value;
        std::vector<M> supported;
        M want;
    };
    // With no request, Mailbox wins when supported, and Fifo otherwise. A request is honoured only
    // when the surface supports it. An unsupported, unknown or empty request falls back to that
    // default order: immediate with {Fifo, Mailbox} gives Mailbox. No row may log anything.
    const std::vector<Case> cases{
        {std::nullopt, {M::Fifo, M::Mailbox}, M::Mailbox},
        {std::nullopt, {M::Fifo, M::Immediate}, M::Fifo},
        {"immediate", {M::Fifo, M::Mailbox}, M::Mailbox},
        {"immediate", {M::Fifo}, M::Fifo},
        {" NoVsync ", {M::Fifo, M::Immediate, M::Mailbox}, M::Immediate},
        {"vsync", {M::Fifo, M::Mailbox}, M::Fifo},
        {"FifoRelaxed", {M::Fifo, M::FifoRelaxed, M::Mailbox}, M::FifoRelaxed},
        {"fifo_relaxed", {M::Fifo, M::FifoRelaxed}, M::FifoRelaxed},
        {"mailbox", {M::Fifo}, M::Fifo},
        {"turbo", {M::Fifo, M::Mailbox}, M::Mailbox},
        {"", {M::Fifo, M::Immediate}, M::Fifo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("<unset>"));
        ScopedEnv env("VOSSMER_PRESENT_MODE", c.value);
        StdoutCapture out;
        EXPECT_EQ(choose_present_mode(c.supported), c.want);
        EXPECT_EQ(out.text(), "");
    }
}

TEST(DeviceLossSimulation, PeriodParsing) {
    struct Case {
        const char* raw;
        std::optional<std::uint64_t> want;
    };
    // The period must be a whole number from 1 up to the uint64 maximum, and surrounding
    // whitespace and a leading plus are accepted. Zero, a lone sign, a minus, trailing text, inner
    // spaces, an empty string and one past the maximum all give nullopt.
    const std::vector<Case> cases{
        {"3", 3},
        {" +600 ", 600},
        {"1", 1},
        {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
        {"18446744073709551616", std::nullopt},
        {"0", std::nullopt},
        {"-3", std::nullopt},
        {"abc", std::nullopt},
        {"3x", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(periodo_simulacion(c.raw), c.want);
    }
}

}  // namespace
}  // namespace vossmer::hal
