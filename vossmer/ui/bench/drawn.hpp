// A runtime of a benchmark's application over the fake back end and the fake
// GPU stack, after its first frame. The application sizes its view from its
// static `nodes`.

#pragma once

#include <vossmer-ui/eventloop/fake_backend.hpp>
#include <vossmer-ui/redraw/gpu_stack_fake.hpp>
#include <vossmer-ui/runtime.hpp>

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace vossmer::ui::bench {

template <App A>
struct Drawn {
    std::unique_ptr<FakeBackend> owned = std::make_unique<FakeBackend>();
    FakeBackend& fake = *owned;
    FakeGpuStack gpu;
    EventLoop<typename A::Msg> loop{std::move(owned)};
    Runtime<A> runtime{loop.create_proxy(), gpu};

    explicit Drawn(std::size_t nodes) {
        A::nodes = nodes;
        fake.push(WindowId{1}, OtherWindowEvent{});
        if (!loop.run(runtime)) std::abort();
    }
    RuntimeState<A>& state() { return *runtime.state(); }
};

}  // namespace vossmer::ui::bench
