#pragma once
// `ContadorAlloc`: the counting allocator as the frame profiler sees it. The
// tree replaces the global allocation functions once, in the object library
// `suite-alloc-counter`; a program links it with the CMake option
// FV_ALLOC_COUNTER=ON and `fv_count_allocations(<target>)` (tests and
// benchmarks name it in their DEPS). This reads its counters, and reads zeros
// in a program that does not link it.

#include <cstdint>

namespace vossmer::ui::alloc {

// Counts of the global allocation functions: allocations, releases and bytes
// allocated (the sizes the heap reserved, at least those asked for).
struct Cuentas {
    std::uint64_t asignaciones = 0;
    std::uint64_t liberaciones = 0;
    std::uint64_t bytes = 0;

    // The counts between an earlier reading `desde` and this one.
    [[nodiscard]] Cuentas operator-(const Cuentas& desde) const {
        return {asignaciones - desde.asignaciones, liberaciones - desde.liberaciones, bytes - desde.bytes};
    }
    bool operator==(const Cuentas&) const = default;
};

struct ContadorAlloc {
    // Whether the counting allocator is linked into this program.
    static bool instalado();
    // The whole process since it started: ASIGNACIONES, LIBERACIONES, BYTES.
    static Cuentas proceso();
    // The calling thread since it started: HILO_ASIGNACIONES, HILO_LIBERACIONES,
    // HILO_BYTES.
    static Cuentas hilo();
};

}  // namespace vossmer::ui::alloc
