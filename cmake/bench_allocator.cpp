// Linked into every benchmark binary: large blocks come from the heap and freed
// memory stays mapped, so a benchmark measures its work rather than the page
// faults of fresh mappings (on this VM a 1 MB copy into new mappings costs 50
// times the copy itself, and whether a block is mapped afresh depends on what
// ran before). The application makes the same choice at start-up.

#include <malloc.h>

namespace {

const bool kAllocatorTuned = [] {
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    return true;
}();

}  // namespace
