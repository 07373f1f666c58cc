#include "vossmer-ui/eventloop/control_flow.hpp"

#include <chrono>
#include <climits>

namespace vossmer::ui {

// Turns a ControlFlow into a timeout in ms: -1 waits forever, 0 polls, and a deadline becomes the
// time left.
int timeout_ms(const ControlFlow& flow, motion::Clock::time_point now) {
    switch (flow.kind) {
        case ControlFlow::Kind::Wait:
            return -1;
        case ControlFlow::Kind::Poll:
            return 0;
        case ControlFlow::Kind::WaitUntil:
            break;
    }
    if (flow.until <= now) return 0;
    // Rounded up, so 1.2 ms left becomes 2 ms, and capped at INT_MAX.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(flow.until - now);
    return left.count() >= INT_MAX ? INT_MAX : static_cast<int>(left.count());
}

}  // namespace vossmer::ui
