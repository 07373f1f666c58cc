// The profiler's allocation figures in a program linked with the counting
// allocator.
#include "vossmer-ui/diagnostics/perf.hpp"

#include <gtest/gtest.h>

#include <array>
#include <new>
#include <string>
#include <vector>

namespace vossmer::ui::perf {
namespace {

using alloc::ContadorAlloc;
using alloc::Cuentas;

// Direct calls of the allocation functions, which the compiler may not leave
// out as it may an unused new-expression.
void* reservar(std::size_t bytes) {
    return ::operator new(bytes);
}
void soltar(void* block) {
    ::operator delete(block);
}

TEST(ContadorAlloc, CountsEachStageOfAFrame) {
    ASSERT_TRUE(ContadorAlloc::instalado());
    std::array<void*, 8> blocks{};
    std::array<Cuentas, 6> hilo{};
    MarcasAlloc marcas;

    marcas.inicio = MarcasAlloc::ahora();
    hilo[0] = ContadorAlloc::hilo();
    blocks[0] = reservar(100);  // view
    blocks[1] = reservar(100);
    marcas.view = MarcasAlloc::ahora();
    hilo[1] = ContadorAlloc::hilo();
    blocks[2] = reservar(1000);  // mount
    soltar(blocks[1]);
    marcas.mount = MarcasAlloc::ahora();
    hilo[2] = ContadorAlloc::hilo();
    marcas.layout = MarcasAlloc::ahora();  // layout: nothing
    hilo[3] = ContadorAlloc::hilo();
    for (int i = 3; i < 6; ++i)
        blocks[i] = reservar(40);  // paint
    marcas.paint = MarcasAlloc::ahora();
    hilo[4] = ContadorAlloc::hilo();
    blocks[6] = reservar(24);  // the rest of the frame
    for (const int i : {0, 2, 3, 4, 5, 6})
        soltar(blocks[i]);
    marcas.fin = MarcasAlloc::ahora();
    hilo[5] = ContadorAlloc::hilo();

    FrameSample sample;
    marcas.volcar(sample);
    EXPECT_EQ(sample.allocations, (AllocEtapas{7, 2, 1, 0, 3}));

    // Bytes are what the heap reserved: at least what was asked, at most a
    // few words more per block.
    struct Stage {
        const char* name;
        std::uint64_t bytes, asked, blocks, releases;
    };
    const Stage stages[] = {
        {"frame", sample.bytes.frame, 1344, 7, 7}, {"view", sample.bytes.view, 200, 2, 0},
        {"mount", sample.bytes.mount, 1000, 1, 1}, {"layout", sample.bytes.layout, 0, 0, 0},
        {"paint", sample.bytes.paint, 120, 3, 0},
    };
    const Cuentas por_hilo[] = {hilo[5] - hilo[0], hilo[1] - hilo[0], hilo[2] - hilo[1], hilo[3] - hilo[2],
                                hilo[4] - hilo[3]};
    for (std::size_t i = 0; i < std::size(stages); ++i) {
        const Stage& s = stages[i];
        SCOPED_TRACE(s.name);
        EXPECT_GE(s.bytes, s.asked);
        EXPECT_LE(s.bytes, s.asked + 32 * s.blocks);
        EXPECT_EQ(por_hilo[i].asignaciones, s.blocks);
        EXPECT_EQ(por_hilo[i].liberaciones, s.releases);
        EXPECT_EQ(por_hilo[i].bytes, s.bytes);
    }
}

std::string parte_alloc(const std::vector<FrameSample>& samples) {
    const std::string line = linea_report(samples);
    const std::size_t at = line.find(" | alloc");
    return at == std::string::npos ? line : line.substr(at);
}

TEST(Report, AllocationPartWithTheCounter) {
    std::vector<FrameSample> samples(2);
    samples[0].allocations = {10, 4, 2, 0, 3};
    samples[1].allocations = {30, 6, 2, 0, 5};
    samples[0].bytes = {4096, 1024, 2048, 0, 512};
    samples[1].bytes = {8192, 1024, 0, 0, 1536};
    EXPECT_EQ(parte_alloc(samples),
              " | alloc 20/30 (6 KB) [view 5·1K mount 2·1K layout 0·0K paint 4·1K resto 9·3K]");

    // Stages that add up to more than the frame leave no rest.
    samples[0].allocations.frame = samples[1].allocations.frame = 1;
    samples[0].bytes.frame = samples[1].bytes.frame = 1024;
    EXPECT_EQ(parte_alloc(samples),
              " | alloc 1/1 (1 KB) [view 5·1K mount 2·1K layout 0·0K paint 4·1K resto 0·0K]");
}

}  // namespace
}  // namespace vossmer::ui::perf
