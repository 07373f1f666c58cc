#pragma once
// The GPU device layer: a small implementation of the WebGPU object model over
// Vulkan. Every object is a shared handle (copying it shares the GPU object,
// which lives until its last holder and the last submitted command buffer that
// uses it are gone). Mistakes that WebGPU validates (zero sizes, limits, usage
// mismatches) and Vulkan failures are reported to the device's error scopes or
// its uncaptured-error handler, never thrown; the faulty call is skipped and an
// object created by it is invalid (using it reports another error).
//
// Conventions kept from WebGPU so that shaders keep their arithmetic: clip
// space has y up (the layer flips the viewport), depth runs 0..1, texture
// coordinates and framebuffer coordinates have their origin at the top-left.
//
// Shaders are SPIR-V; resources are bound at (set = group, binding = binding),
// textures and samplers as separate bindings (GLSL `uniform texture2D t;`,
// `uniform sampler s;`, `texture(sampler2D(t, s), uv)`). A library compiles its
// GLSL at build time with `fv_shaders(<target> <files>)` (cmake/Shaders.cmake)
// and passes the embedded words to create_shader_module. Tests read pixels
// back with read_texture (vossmer-gpu/readback.hpp).
//
// Recording and submission reuse what earlier frames allocated (encoders and
// their lists, staging memory for queue writes, submission records): once
// warm, a frame that records the same kind of work makes no heap allocation in
// the layer, as long as the caller keeps its own descriptors (a render pass's
// attachment list, long labels) from frame to frame.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "vossmer-gpu/types.hpp"

namespace vossmer::gpu {

namespace detail {
struct InstanceImpl;
struct AdapterImpl;
struct DeviceImpl;
struct BufferImpl;
struct TextureImpl;
struct TextureViewImpl;
struct SamplerImpl;
struct ShaderModuleImpl;
struct BindGroupLayoutImpl;
struct BindGroupImpl;
struct PipelineLayoutImpl;
struct RenderPipelineImpl;
struct EncoderImpl;
struct SurfaceImpl;
}  // namespace detail

class Adapter;
class Device;
class Queue;
class Surface;

// ---------------------------------------------------------------------------
// Resources

struct BufferDescriptor {
    std::string label{};
    std::uint64_t size = 0;
    BufferUsages usage = BufferUsages::none;
};

class Buffer {
  public:
    Buffer() = default;
    std::uint64_t size() const;
    BufferUsages usage() const;
    const std::string& label() const;
    bool valid() const;
    // The buffer's own memory when the CPU sees it coherently (unified-memory
    // and software adapters); empty otherwise. Writes land without a copy
    // through the queue, so the caller must know that no submitted or pending
    // command uses the buffer meanwhile, queue writes to it included.
    std::span<std::uint8_t> host_mapping() const;
    explicit operator bool() const { return impl_ != nullptr; }
    bool operator==(const Buffer& o) const { return impl_ == o.impl_; }

    std::shared_ptr<detail::BufferImpl> impl_{};
};

struct TextureDescriptor {
    std::string label{};
    Extent3d size{};
    std::uint32_t mip_level_count = 1;
    std::uint32_t sample_count = 1;
    TextureDimension dimension = TextureDimension::D2;
    TextureFormat format = TextureFormat::Rgba8Unorm;
    TextureUsages usage = TextureUsages::none;
};

struct TextureViewDescriptor {
    std::string label{};
    std::optional<TextureFormat> format{};
    std::optional<TextureViewDimension> dimension{};
    TextureAspect aspect = TextureAspect::All;
    std::uint32_t base_mip_level = 0;
    std::optional<std::uint32_t> mip_level_count{};
    std::uint32_t base_array_layer = 0;
    std::optional<std::uint32_t> array_layer_count{};
};

class TextureView;

class Texture {
  public:
    Texture() = default;
    TextureView create_view(const TextureViewDescriptor& desc = {}) const;
    Extent3d size() const;
    std::uint32_t width() const { return size().width; }
    std::uint32_t height() const { return size().height; }
    std::uint32_t depth_or_array_layers() const { return size().depth_or_array_layers; }
    std::uint32_t mip_level_count() const;
    std::uint32_t sample_count() const;
    TextureDimension dimension() const;
    TextureFormat format() const;
    TextureUsages usage() const;
    const std::string& label() const;
    bool valid() const;
    explicit operator bool() const { return impl_ != nullptr; }
    bool operator==(const Texture& o) const { return impl_ == o.impl_; }

    std::shared_ptr<detail::TextureImpl> impl_{};
};

class TextureView {
  public:
    TextureView() = default;
    Texture texture() const;
    TextureFormat format() const;
    // Size of the view's first mip level.
    Extent3d size() const;
    bool valid() const;
    explicit operator bool() const { return impl_ != nullptr; }
    bool operator==(const TextureView& o) const { return impl_ == o.impl_; }

    std::shared_ptr<detail::TextureViewImpl> impl_{};
};

struct SamplerDescriptor {
    std::string label{};
    AddressMode address_mode_u = AddressMode::ClampToEdge;
    AddressMode address_mode_v = AddressMode::ClampToEdge;
    AddressMode address_mode_w = AddressMode::ClampToEdge;
    FilterMode mag_filter = FilterMode::Nearest;
    FilterMode min_filter = FilterMode::Nearest;
    FilterMode mipmap_filter = FilterMode::Nearest;
    float lod_min_clamp = 0.0f;
    float lod_max_clamp = 32.0f;
    std::optional<CompareFunction> compare{};
    std::uint16_t anisotropy_clamp = 1;
};

class Sampler {
  public:
    Sampler() = default;
    bool valid() const;
    explicit operator bool() const { return impl_ != nullptr; }
    std::shared_ptr<detail::SamplerImpl> impl_{};
};

struct ShaderModuleDescriptor {
    std::string label{};
    std::span<const std::uint32_t> spirv{};
};

class ShaderModule {
  public:
    ShaderModule() = default;
    bool valid() const;
    explicit operator bool() const { return impl_ != nullptr; }
    std::shared_ptr<detail::ShaderModuleImpl> impl_{};
};

// ---------------------------------------------------------------------------
// Binding

enum class BufferBindingType : std::uint8_t { Uniform, Storage, ReadOnlyStorage };
struct BufferBindingLayout {
    BufferBindingType type = BufferBindingType::Uniform;
    bool has_dynamic_offset = false;
    std::uint64_t min_binding_size = 0;  // 0: no minimum
};

enum class SamplerBindingType : std::uint8_t { Filtering, NonFiltering, Comparison };
struct SamplerBindingLayout {
    SamplerBindingType type = SamplerBindingType::Filtering;
};

enum class TextureSampleType : std::uint8_t { Float, UnfilterableFloat, Depth, Sint, Uint };
struct TextureBindingLayout {
    TextureSampleType sample_type = TextureSampleType::Float;
    TextureViewDimension view_dimension = TextureViewDimension::D2;
    bool multisampled = false;
};

enum class StorageTextureAccess : std::uint8_t { WriteOnly, ReadOnly, ReadWrite };
struct StorageTextureBindingLayout {
    StorageTextureAccess access = StorageTextureAccess::WriteOnly;
    TextureFormat format = TextureFormat::Rgba8Unorm;
    TextureViewDimension view_dimension = TextureViewDimension::D2;
};

using BindingType = std::variant<BufferBindingLayout, SamplerBindingLayout, TextureBindingLayout,
                                 StorageTextureBindingLayout>;

struct BindGroupLayoutEntry {
    std::uint32_t binding = 0;
    ShaderStages visibility = ShaderStages::none;
    BindingType type{};
};

struct BindGroupLayoutDescriptor {
    std::string label{};
    std::vector<BindGroupLayoutEntry> entries{};
};

class BindGroupLayout {
  public:
    BindGroupLayout() = default;
    bool valid() const;
    explicit operator bool() const { return impl_ != nullptr; }
    std::shared_ptr<detail::BindGroupLayoutImpl> impl_{};
};

struct BufferBinding {
    Buffer buffer{};
    std::uint64_t offset = 0;
    std::optional<std::uint64_t> size{};  // absent: to the end of the buffer
};

using BindingResource = std::variant<BufferBinding, Sampler, TextureView>;

struct BindGroupEntry {
    std::uint32_t binding = 0;
    BindingResource resource{};
};

struct BindGroupDescriptor {
    std::string label{};
    BindGroupLayout layout{};
    std::vector<BindGroupEntry> entries{};
};

class BindGroup {
  public:
    BindGroup() = default;
    bool valid() const;
    explicit operator bool() const { return impl_ != nullptr; }
    std::shared_ptr<detail::BindGroupImpl> impl_{};
};

struct PipelineLayoutDescriptor {
    std::string label{};
    std::vector<BindGroupLayout> bind_group_layouts{};
};

class PipelineLayout {
  public:
    PipelineLayout() = default;
    bool valid() const;
    explicit operator bool() const { return impl_ != nullptr; }
    std::shared_ptr<detail::PipelineLayoutImpl> impl_{};
};

// ---------------------------------------------------------------------------
// Render pipelines

struct VertexAttribute {
    VertexFormat format = VertexFormat::Float32x4;
    std::uint64_t offset = 0;
    std::uint32_t shader_location = 0;
};

struct VertexBufferLayout {
    std::uint64_t array_stride = 0;
    VertexStepMode step_mode = VertexStepMode::Vertex;
    std::vector<VertexAttribute> attributes{};
};

struct VertexState {
    ShaderModule module{};
    std::string entry_point = "main";
    std::vector<VertexBufferLayout> buffers{};
};

struct ColorTargetState {
    TextureFormat format = TextureFormat::Rgba8Unorm;
    std::optional<BlendState> blend{};  // absent: replace
    ColorWrites write_mask = ColorWrites::all;
};

struct FragmentState {
    ShaderModule module{};
    std::string entry_point = "main";
    std::vector<ColorTargetState> targets{};
};

struct PrimitiveState {
    PrimitiveTopology topology = PrimitiveTopology::TriangleList;
    std::optional<IndexFormat> strip_index_format{};
    FrontFace front_face = FrontFace::Ccw;
    CullMode cull_mode = CullMode::None;
    PolygonMode polygon_mode = PolygonMode::Fill;
};

struct DepthStencilState {
    TextureFormat format = TextureFormat::Depth32Float;
    bool depth_write_enabled = false;
    CompareFunction depth_compare = CompareFunction::Always;
    std::int32_t depth_bias = 0;
    float depth_bias_slope_scale = 0.0f;
};

struct MultisampleState {
    std::uint32_t count = 1;
    std::uint64_t mask = ~0ull;
    bool alpha_to_coverage_enabled = false;
};

struct RenderPipelineDescriptor {
    std::string label{};
    PipelineLayout layout{};
    VertexState vertex{};
    PrimitiveState primitive{};
    std::optional<DepthStencilState> depth_stencil{};
    MultisampleState multisample{};
    std::optional<FragmentState> fragment{};
};

class RenderPipeline {
  public:
    RenderPipeline() = default;
    bool valid() const;
    explicit operator bool() const { return impl_ != nullptr; }
    std::shared_ptr<detail::RenderPipelineImpl> impl_{};
};

// ---------------------------------------------------------------------------
// Commands

struct ImageCopyTexture {
    Texture texture{};
    std::uint32_t mip_level = 0;
    Origin3d origin{};
    TextureAspect aspect = TextureAspect::All;
};

// Layout of texel data in memory. bytes_per_row and rows_per_image may be left
// out only when the copy has a single row / a single image.
struct ImageDataLayout {
    std::uint64_t offset = 0;
    std::optional<std::uint32_t> bytes_per_row{};
    std::optional<std::uint32_t> rows_per_image{};
};

struct ImageCopyBuffer {
    Buffer buffer{};
    ImageDataLayout layout{};
};

struct RenderPassColorAttachment {
    TextureView view{};
    std::optional<TextureView> resolve_target{};
    Operations<Color> ops{};
};

struct RenderPassDepthStencilAttachment {
    TextureView view{};
    std::optional<Operations<float>> depth_ops{};
};

struct RenderPassDescriptor {
    std::string label{};
    std::vector<std::optional<RenderPassColorAttachment>> color_attachments{};
    std::optional<RenderPassDepthStencilAttachment> depth_stencil_attachment{};
};

// A finished list of commands, consumed by `Queue::submit`.
class CommandBuffer {
  public:
    CommandBuffer() = default;
    explicit operator bool() const { return impl_ != nullptr; }
    std::shared_ptr<detail::EncoderImpl> impl_{};
};

class CommandEncoder;

// Records into its encoder until `end` (or its destruction). The viewport
// starts as the whole attachment with depth 0..1 and the scissor as the whole
// attachment. Bind groups may be set before the pipeline.
class RenderPass {
  public:
    RenderPass() = default;
    RenderPass(RenderPass&& o) noexcept;
    RenderPass& operator=(RenderPass&& o) noexcept;
    RenderPass(const RenderPass&) = delete;
    RenderPass& operator=(const RenderPass&) = delete;
    ~RenderPass();

    void set_pipeline(const RenderPipeline& pipeline);
    void set_bind_group(std::uint32_t index, const BindGroup& group,
                        std::span<const std::uint32_t> dynamic_offsets = {});
    void set_vertex_buffer(std::uint32_t slot, const Buffer& buffer, std::uint64_t offset = 0,
                           std::optional<std::uint64_t> size = std::nullopt);
    void set_index_buffer(const Buffer& buffer, IndexFormat format, std::uint64_t offset = 0,
                          std::optional<std::uint64_t> size = std::nullopt);
    // In pixels of the attachment, y downwards from the top-left corner.
    void set_viewport(float x, float y, float width, float height, float min_depth, float max_depth);
    void set_scissor_rect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);
    void set_blend_constant(Color color);
    void draw(std::uint32_t vertex_count, std::uint32_t instance_count = 1, std::uint32_t first_vertex = 0,
              std::uint32_t first_instance = 0);
    void draw_indexed(std::uint32_t index_count, std::uint32_t instance_count = 1,
                      std::uint32_t first_index = 0, std::int32_t base_vertex = 0,
                      std::uint32_t first_instance = 0);
    void end();

  private:
    friend class CommandEncoder;
    bool open() const;
    bool usable() const;  // open, else reported
    std::shared_ptr<detail::EncoderImpl> enc_{};
    std::uint64_t id_ = 0;
};

struct CommandEncoderDescriptor {
    std::string label{};
};

class CommandEncoder {
  public:
    CommandEncoder() = default;
    // Only one render pass may be open at a time; beginning another ends it.
    RenderPass begin_render_pass(const RenderPassDescriptor& desc);
    void copy_buffer_to_buffer(const Buffer& src, std::uint64_t src_offset, const Buffer& dst,
                               std::uint64_t dst_offset, std::uint64_t size);
    void copy_buffer_to_texture(const ImageCopyBuffer& src, const ImageCopyTexture& dst, Extent3d size);
    void copy_texture_to_buffer(const ImageCopyTexture& src, const ImageCopyBuffer& dst, Extent3d size);
    void copy_texture_to_texture(const ImageCopyTexture& src, const ImageCopyTexture& dst, Extent3d size);
    void clear_buffer(const Buffer& buffer, std::uint64_t offset = 0,
                      std::optional<std::uint64_t> size = std::nullopt);
    CommandBuffer finish();
    explicit operator bool() const { return impl_ != nullptr; }

    std::shared_ptr<detail::EncoderImpl> impl_{};
};

// ---------------------------------------------------------------------------
// Instance, adapter, device, queue

struct InstanceDescriptor {
    Backends backends = Backends::primary;
    // Turn on the Khronos validation layer when it is installed; its messages
    // are printed on standard error and counted (see validation_messages).
    bool validation = false;
    // The flags a build gets by default: validation in debug builds.
    static InstanceDescriptor from_build_config(Backends backends);
};

struct RequestAdapterOptions {
    PowerPreference power_preference = PowerPreference::None;
    bool force_fallback_adapter = false;
    const Surface* compatible_surface = nullptr;
};

struct DeviceDescriptor {
    std::string label{};
    Limits required_limits{};
    MemoryHints memory_hints = MemoryHints::Performance;
};

class Instance {
  public:
    Instance() = default;
    static Instance create(const InstanceDescriptor& desc);
    Backends backends() const;
    std::optional<Adapter> request_adapter(const RequestAdapterOptions& options) const;
    std::vector<Adapter> enumerate_adapters() const;
    // Wraps a VkSurfaceKHR made by a window library for this instance (see
    // native_handle); the surface takes ownership of it.
    [[nodiscard]] std::expected<Surface, std::string> adopt_surface(std::uint64_t vk_surface) const;
    // Creates a presentation surface for an X11 window from raw Xlib handles
    // (a Display* and a Window id).
    [[nodiscard]] std::expected<Surface, std::string> create_surface_xlib(void* display,
                                                                          unsigned long window) const;
    // The VkInstance, for window libraries that create presentation surfaces;
    // null when the instance has no Vulkan back end.
    void* native_handle() const;
    // Keeps `object` (a window, a display connection) alive as long as the
    // instance lives.
    void retain(std::shared_ptr<const void> object) const;
    // Number of error and warning messages of the validation layer so far.
    std::uint64_t validation_messages() const;
    explicit operator bool() const { return impl_ != nullptr; }

    std::shared_ptr<detail::InstanceImpl> impl_{};
};

class Adapter {
  public:
    Adapter() = default;
    AdapterInfo info() const;
    Limits limits() const;
    bool is_surface_supported(const Surface& surface) const;
    [[nodiscard]] std::expected<std::pair<Device, Queue>, std::string> request_device(
        const DeviceDescriptor& desc) const;
    explicit operator bool() const { return impl_ != nullptr; }

    std::shared_ptr<detail::AdapterImpl> impl_{};
};

using UncapturedErrorHandler = std::function<void(const Error&)>;
using DeviceLostCallback = std::function<void(DeviceLostReason, const std::string&)>;

class Device {
  public:
    Device() = default;
    Buffer create_buffer(const BufferDescriptor& desc) const;
    // A buffer holding `contents` (its size is the byte count).
    Buffer create_buffer_init(const std::string& label, BufferUsages usage,
                              std::span<const std::uint8_t> contents) const;
    Texture create_texture(const TextureDescriptor& desc) const;
    Sampler create_sampler(const SamplerDescriptor& desc) const;
    ShaderModule create_shader_module(const ShaderModuleDescriptor& desc) const;
    BindGroupLayout create_bind_group_layout(const BindGroupLayoutDescriptor& desc) const;
    BindGroup create_bind_group(const BindGroupDescriptor& desc) const;
    PipelineLayout create_pipeline_layout(const PipelineLayoutDescriptor& desc) const;
    RenderPipeline create_render_pipeline(const RenderPipelineDescriptor& desc) const;
    CommandEncoder create_command_encoder(const CommandEncoderDescriptor& desc = {}) const;

    // Errors raised while a scope is open go to the innermost scope with the
    // same filter; pop returns the first one it caught.
    void push_error_scope(ErrorFilter filter) const;
    std::optional<Error> pop_error_scope() const;
    // Called (on the thread that raised it) for every error no scope caught.
    void on_uncaptured_error(UncapturedErrorHandler handler) const;
    // Called once per device when the layer meets VK_ERROR_DEVICE_LOST (from a
    // submit, an acquire, a present or a wait); never for a device released on
    // purpose.
    void set_device_lost_callback(DeviceLostCallback callback) const;
    bool is_lost() const;
    // Test hook: the next submit, acquire, present or wait behaves as if the
    // driver had answered VK_ERROR_DEVICE_LOST.
    void simulate_loss() const;

    const Limits& limits() const;
    // Device memory allocations the sub-allocator holds (diagnostics).
    std::size_t memory_allocations() const;
    // Blocks until every submitted command buffer has finished, then releases
    // what they kept alive.
    void wait_idle() const;
    explicit operator bool() const { return impl_ != nullptr; }
    bool operator==(const Device& o) const { return impl_ == o.impl_; }

    std::shared_ptr<detail::DeviceImpl> impl_{};
};

class Queue {
  public:
    Queue() = default;
    // Both writes take effect at the next submit, before its command buffers.
    void write_buffer(const Buffer& buffer, std::uint64_t offset, std::span<const std::uint8_t> data) const;
    void write_texture(const ImageCopyTexture& dst, std::span<const std::uint8_t> data,
                       const ImageDataLayout& layout, Extent3d size) const;
    void submit(std::vector<CommandBuffer> buffers) const;
    void submit(CommandBuffer buffer) const;
    explicit operator bool() const { return impl_ != nullptr; }

    std::shared_ptr<detail::DeviceImpl> impl_{};
};

}  // namespace vossmer::gpu
