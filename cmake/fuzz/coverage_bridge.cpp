// Coverage feedback for libFuzzer from code compiled by g++.
//
// libFuzzer learns which inputs are interesting from clang's inline 8-bit
// counters, which g++ cannot emit. g++ can call __sanitizer_cov_trace_pc at the
// start of every basic block (-fsanitize-coverage=trace-pc); this file turns
// those calls into edge counters (the hash of the previous and the current
// block, as AFL does) kept in the section libFuzzer reads as "extra counters"
// and clears before every run. libFuzzer's own __sanitizer_cov_trace_pc, which
// only reports that the mode is unsupported, is made weak when the fuzzing
// build copies the runtime, so this definition wins. The comparison hooks
// (-fsanitize-coverage=trace-cmp) go to libFuzzer directly, except the two for
// floating point that it does not define.

#include <cstdint>

extern "C" {

__attribute__((section("__libfuzzer_extra_counters"), used)) std::uint8_t fv_fuzz_edge_counters[1 << 16];

namespace {
__attribute__((tls_model("initial-exec"))) thread_local std::uintptr_t previous_block = 0;
}

__attribute__((no_sanitize("address", "undefined"))) void __sanitizer_cov_trace_pc() {
    const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    const std::uintptr_t block = (pc * 0x9E3779B97F4A7C15ull) >> 48;
    std::uint8_t& counter = fv_fuzz_edge_counters[(block ^ previous_block) & 0xFFFF];
    if (counter != 0xFF) ++counter;
    previous_block = block >> 1;
}

void __sanitizer_cov_trace_cmpf(float, float) {}
void __sanitizer_cov_trace_cmpd(double, double) {}
}
