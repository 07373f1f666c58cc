#pragma once
// The message type of the compositor's tests.

#include <variant>

namespace vossmer::compositor::testing {

struct Clicked {
    int id = 0;
    friend bool operator==(const Clicked&, const Clicked&) = default;
};
struct Entered {
    friend bool operator==(const Entered&, const Entered&) = default;
};
using Msg = std::variant<Clicked, Entered>;

}  // namespace vossmer::compositor::testing
