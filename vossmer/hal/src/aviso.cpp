#include "vossmer-hal/aviso.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

namespace vossmer::hal::aviso {

namespace {

std::atomic<bool> ENMUDECIDO{false};

// At program start: a write to a pipe without reader then fails with EPIPE
// instead of killing the process.
[[maybe_unused]] const bool sigpipe_ignored = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}();

}  // namespace

bool enmudecido() {
    return ENMUDECIDO.load(std::memory_order_relaxed);
}

void escribir_linea(std::string_view line) {
    if (enmudecido()) return;
    std::string text;
    text.reserve(line.size() + 1);
    text.append(line);
    text.push_back('\n');
    // The stdio lock of stdout is the one every writer of standard output in
    // the process shares (printf, std::cout synchronised with stdio...).
    flockfile(stdout);
    errno = 0;
    const std::size_t written = fwrite_unlocked(text.data(), 1, text.size(), stdout);
    const int flushed = fflush_unlocked(stdout);
    const int error = errno;
    const bool failed = written != text.size() || flushed != 0 || ferror_unlocked(stdout);
    clearerr_unlocked(stdout);
    funlockfile(stdout);
    if (failed && error == EPIPE) ENMUDECIDO.exchange(true);
}

}  // namespace vossmer::hal::aviso
