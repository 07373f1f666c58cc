#pragma once
// A device on the software adapter for every test; the validation layer (on
// in debug builds) must stay silent, and no GPU error may go unnoticed.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vossmer-gpu/gpu.hpp"
#include "vossmer-gpu/readback.hpp"

namespace vossmer::gpu::testing {

// An RGBA8 render target of `on` cleared to `colour`, readable back.
inline Texture cleared_target(const Device& on, const Queue& queue, std::uint32_t w, std::uint32_t h,
                              Color colour) {
    Texture t = on.create_texture({"vossmer-test-texture",
                                   {w, h, 1},
                                   1,
                                   1,
                                   TextureDimension::D2,
                                   TextureFormat::Rgba8Unorm,
                                   TextureUsages::render_attachment | TextureUsages::copy_src});
    CommandEncoder enc = on.create_command_encoder();
    RenderPass pass = enc.begin_render_pass(
        {"fill",
         {RenderPassColorAttachment{
             t.create_view(), std::nullopt, {LoadOp<Color>::clear(colour), StoreOp::Store}}},
         std::nullopt});
    pass.end();
    queue.submit(enc.finish());
    return t;
}

class GpuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto instance_desc = InstanceDescriptor::from_build_config(Backends::vulkan);
        if (without_validation) instance_desc.validation = false;
        instance = Instance::create(instance_desc);
        auto adapter_found = instance.request_adapter({PowerPreference::HighPerformance});
        ASSERT_TRUE(adapter_found) << "no Vulkan adapter (is VK_ICD_FILENAMES pointing at lavapipe?)";
        adapter = *adapter_found;
        auto created =
            adapter.request_device({"vossmer-gpu-test-device", Limits{}, MemoryHints::Performance});
        ASSERT_TRUE(created) << created.error();
        device = created->first;
        queue = created->second;
        device.on_uncaptured_error([this](const Error& e) { errors.push_back(e); });
    }

    void TearDown() override {
        if (device) device.wait_idle();
        EXPECT_TRUE(errors.empty()) << errors.size() << " GPU errors, the first: " << errors.front().message;
        EXPECT_EQ(instance.validation_messages(), 0u)
            << "the validation layer reported problems (see stderr)";
    }

    Texture make_texture(Extent3d size, TextureFormat format, TextureUsages usage,
                         TextureDimension dim = TextureDimension::D2, std::uint32_t samples = 1) {
        return device.create_texture({"vossmer-test-texture", size, 1, samples, dim, format, usage});
    }

    template <class T>
    static std::span<const std::uint8_t> bytes_of(const std::vector<T>& v) {
        return {reinterpret_cast<const std::uint8_t*>(v.data()), v.size() * sizeof(T)};
    }

    // Set by fixtures that measure the layer alone (the validation layer does
    // work of its own in every call).
    bool without_validation = false;
    Instance instance;
    Adapter adapter;
    Device device;
    Queue queue;
    std::vector<Error> errors;
};

}  // namespace vossmer::gpu::testing
