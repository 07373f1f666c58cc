/*
 * Tunes glibc malloc: mmap only for blocks of 64 MiB or more, trim above 256 MiB, and a single
 * arena.
 */
#include "florvane-app/malloc_settings.hpp"

#include <malloc.h>

namespace florvane {

void use_program_malloc_settings() {
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_ARENA_MAX, 1);
}

}  // namespace florvane
