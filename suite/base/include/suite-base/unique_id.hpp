#pragma once
// The process-wide counter that names shared bytes (font files, image pixels)
// so that caches can key on an id instead of on content, whichever library made
// the bytes.

#include <atomic>
#include <cstdint>

namespace suite {

// A fresh id: never 0 and never handed out twice in the process, from any thread.
inline std::uint64_t next_unique_id() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace suite
