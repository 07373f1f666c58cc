/*
 * Starts a body on a detached thread that catches and reports its own exceptions, so a failing job
 * never ends the process; only a refused spawn does, after its message.
 */
#include "suite-base/job_thread.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace suite {

void start_job_thread(std::string_view who, std::move_only_function<void()> body) {
    try {
        // The name is copied because the caller's view may be gone by the time the thread reports.
        std::thread([who = std::string(who), body = std::move(body)]() mutable {
            try {
                body();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s: un hilo de trabajo terminó con una excepción: %s\n", who.c_str(),
                             error.what());
            } catch (...) {
                std::fprintf(stderr, "%s: un hilo de trabajo terminó con una excepción desconocida\n",
                             who.c_str());
            }
        }).detach();
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "failed to spawn thread: %s\n", error.what());
        // std::_Exit runs no flushing, so buffered output is written first.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(101);
    }
}

}  // namespace suite
