#include "vossmer-ui/handle.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <system_error>

namespace vossmer::ui::detail {

void start_detached(std::move_only_function<void()> body) {
    try {
        std::thread([body = std::move(body)]() mutable {
            try {
                body();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "vossmer-ui: un hilo de trabajo terminó con una excepción: %s\n",
                             error.what());
            } catch (...) {
                std::fprintf(stderr,
                             "vossmer-ui: un hilo de trabajo terminó con una excepción desconocida\n");
            }
        }).detach();
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "failed to spawn thread: %s\n", error.what());
        std::fflush(stdout);
        std::fflush(stderr);
        // Other threads may still run: leave without running static destructors
        // under them.
        std::_Exit(101);
    }
}

}  // namespace vossmer::ui::detail
