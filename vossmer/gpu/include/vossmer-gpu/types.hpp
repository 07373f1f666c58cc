/*
 * Declares the plain value types shared across the GPU layer: backend selection, adapter details,
 * device limits with their WebGPU default values, texture and buffer formats, usage bit-sets,
 * geometry records, blend and render-pass operations, presentation modes, and error records. The
 * flag enumerations get bitwise operators from a local macro, which is undefined again once the
 * last flag type has used it, so it does not leak into files that include this header. Most
 * records default their equality operator, so two descriptors compare field by field. Other
 * headers, such as the surface configuration and read-back data, build on these types.
 */
#pragma once
// Plain records and enumerations of the GPU device layer: the vocabulary of the
// WebGPU object model (formats, usages, descriptors, limits), free of any
// Vulkan type so that users compile without the Vulkan headers.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vossmer::gpu {

// Bit-set operators for the flag enumerations below.
#define VOSSMER_GPU_FLAGS(E)                                                                  \
    constexpr E operator|(E a, E b) {                                                         \
        return static_cast<E>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b)); \
    }                                                                                         \
    constexpr E operator&(E a, E b) {                                                         \
        return static_cast<E>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b)); \
    }                                                                                         \
    constexpr E operator~(E a) {                                                              \
        return static_cast<E>(~static_cast<std::uint32_t>(a));                                \
    }                                                                                         \
    constexpr bool any(E a) {                                                                 \
        return static_cast<std::uint32_t>(a) != 0;                                            \
    }                                                                                         \
    constexpr bool contains(E set, E bits) {                                                  \
        return (set & bits) == bits;                                                          \
    }

// Back ends of the WebGPU model. Only Vulkan exists here: an instance for a set
// without it finds no adapter.
enum class Backends : std::uint32_t {
    // With none, any() is false, and contains(set, none) is true for every set, because (set & 0)
    // == 0.
    none = 0,
    vulkan = 1 << 0,
    metal = 1 << 1,
    dx12 = 1 << 2,
    gl = 1 << 3,
    browser_webgpu = 1 << 4,
    noop = 1 << 5,
    // primary is 1|2|4|16 = 23 and leaves out gl and noop; all adds them back, giving 23|8|32 =
    // 63.
    primary = vulkan | metal | dx12 | browser_webgpu,
    all = primary | gl | noop,
};
// Each operator works on the std::uint32_t underneath. So contains(Backends::all,
// Backends::vulkan) gives (63 & 1) == 1, which is true. ~ flips all 32 bits, including bits that
// no enumerator names: ~vulkan is 0xFFFFFFFE.
VOSSMER_GPU_FLAGS(Backends)

enum class Backend : std::uint8_t { Noop, Vulkan, Metal, Dx12, Gl, BrowserWebGpu };
std::string_view backend_name(Backend b);

enum class DeviceType : std::uint8_t { Other, IntegratedGpu, DiscreteGpu, VirtualGpu, Cpu };
std::string_view device_type_name(DeviceType t);

enum class PowerPreference : std::uint8_t { None, LowPower, HighPerformance };

// How the device trades memory for speed: sizes the blocks of its sub-allocator.
enum class MemoryHints : std::uint8_t { Performance, MemoryUsage };

// Records which adapter was found. vendor and device stay 0 and backend stays Vulkan until they
// are filled in.
struct AdapterInfo {
    std::string name{};
    std::uint32_t vendor = 0;
    std::uint32_t device = 0;
    DeviceType device_type = DeviceType::Other;
    std::string driver{};
    std::string driver_info{};
    Backend backend = Backend::Vulkan;
};

// Device limits of the WebGPU model plus the few extensions a native layer
// reports. `Limits{}` holds the WebGPU defaults every implementation supports.
struct Limits {
    std::uint32_t max_texture_dimension_1d = 8192;
    std::uint32_t max_texture_dimension_2d = 8192;
    std::uint32_t max_texture_dimension_3d = 2048;
    std::uint32_t max_texture_array_layers = 256;
    std::uint32_t max_bind_groups = 4;
    std::uint32_t max_bindings_per_bind_group = 1000;
    std::uint32_t max_dynamic_uniform_buffers_per_pipeline_layout = 8;
    std::uint32_t max_dynamic_storage_buffers_per_pipeline_layout = 4;
    std::uint32_t max_sampled_textures_per_shader_stage = 16;
    std::uint32_t max_samplers_per_shader_stage = 16;
    std::uint32_t max_storage_buffers_per_shader_stage = 8;
    std::uint32_t max_storage_textures_per_shader_stage = 4;
    std::uint32_t max_uniform_buffers_per_shader_stage = 12;
    // 64 << 10 is 65536 bytes, that is 64 KiB.
    std::uint32_t max_uniform_buffer_binding_size = 64 << 10;
    // 128 << 20 is 134217728 bytes, that is 128 MiB.
    std::uint32_t max_storage_buffer_binding_size = 128 << 20;
    std::uint32_t min_uniform_buffer_offset_alignment = 256;
    std::uint32_t min_storage_buffer_offset_alignment = 256;
    std::uint32_t max_vertex_buffers = 8;
    // 256 MiB. The ull suffix makes the shift unsigned long long, matching this 64-bit field.
    std::uint64_t max_buffer_size = 256ull << 20;
    std::uint32_t max_vertex_attributes = 16;
    std::uint32_t max_vertex_buffer_array_stride = 2048;
    std::uint32_t max_inter_stage_shader_components = 60;
    std::uint32_t max_color_attachments = 8;
    std::uint32_t max_color_attachment_bytes_per_sample = 32;
    std::uint32_t max_compute_workgroup_storage_size = 16384;
    std::uint32_t max_compute_invocations_per_workgroup = 256;
    std::uint32_t max_compute_workgroup_size_x = 256;
    std::uint32_t max_compute_workgroup_size_y = 256;
    std::uint32_t max_compute_workgroup_size_z = 64;
    std::uint32_t max_compute_workgroups_per_dimension = 65535;
    // Not part of the WebGPU specification; 0 means unsupported.
    std::uint32_t max_push_constant_size = 0;
    // Unlike the zero-default extension fields around it, this limit starts at one million, so a
    // default Limits does not report it as unsupported.
    std::uint32_t max_non_sampler_bindings = 1'000'000;
    // This field and the counts below it also default to 0.
    std::uint32_t max_binding_array_elements_per_shader_stage = 0;
    std::uint32_t max_binding_array_sampler_elements_per_shader_stage = 0;
    std::uint32_t max_task_workgroup_total_count = 0;
    std::uint32_t max_mesh_workgroup_total_count = 0;
    std::uint32_t max_blas_primitive_count = 0;
    std::uint32_t max_blas_geometry_count = 0;
    std::uint32_t max_tlas_instance_count = 0;
    std::uint32_t max_multiview_view_count = 0;

    // The defaulted comparison checks every field. A single raised limit therefore makes a set
    // unequal to Limits{}.
    bool operator==(const Limits&) const = default;
};

// Seventeen formats. Depth32Float is the only depth format, and none of them carries stencil.
enum class TextureFormat : std::uint8_t {
    R8Unorm,
    R8Uint,
    Rg8Unorm,
    Rg8Uint,
    R16Uint,
    R32Uint,
    R32Sint,
    R32Float,
    Rgba8Unorm,
    Rgba8UnormSrgb,
    Rgba8Uint,
    Bgra8Unorm,
    Bgra8UnormSrgb,
    Rgb10a2Unorm,
    Rgba16Float,
    Rgba32Float,
    Depth32Float,
};
// The layer's display name of a format: "Rgba8Unorm", "Bgra8Unorm", "Rgb10a2Unorm"...
std::string_view format_name(TextureFormat f);
std::uint32_t bytes_per_texel(TextureFormat f);
bool is_depth(TextureFormat f);
bool is_integer(TextureFormat f);
bool is_srgb(TextureFormat f);

// Usages combine with |. For example, copy_src | render_attachment is 17, and contains() on that
// value is true for copy_src.
enum class TextureUsages : std::uint32_t {
    none = 0,
    copy_src = 1 << 0,
    copy_dst = 1 << 1,
    texture_binding = 1 << 2,
    storage_binding = 1 << 3,
    render_attachment = 1 << 4,
};
VOSSMER_GPU_FLAGS(TextureUsages)

enum class BufferUsages : std::uint32_t {
    // The bit values differ from TextureUsages: copy_src is 4 here and 1 there. Keeping the two
    // enum classes apart stops one being passed for the other.
    none = 0,
    map_read = 1 << 0,
    map_write = 1 << 1,
    copy_src = 1 << 2,
    copy_dst = 1 << 3,
    index = 1 << 4,
    vertex = 1 << 5,
    uniform = 1 << 6,
    storage = 1 << 7,
    indirect = 1 << 8,
};
VOSSMER_GPU_FLAGS(BufferUsages)

enum class ShaderStages : std::uint32_t {
    none = 0,
    vertex = 1 << 0,
    fragment = 1 << 1,
    compute = 1 << 2,
    // vertex_fragment is 1|2 = 3, so contains(vertex_fragment, fragment) is true.
    vertex_fragment = vertex | fragment,
};
VOSSMER_GPU_FLAGS(ShaderStages)

enum class ColorWrites : std::uint32_t {
    none = 0,
    red = 1,
    green = 2,
    blue = 4,
    alpha = 8,
    // all is 1|2|4|8, so every channel is written.
    all = 15,
};
VOSSMER_GPU_FLAGS(ColorWrites)

#undef VOSSMER_GPU_FLAGS

struct Extent3d {
    // Every extent defaults to 1, so a default Extent3d is one texel rather than empty.
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint32_t depth_or_array_layers = 1;
    bool operator==(const Extent3d&) const = default;
};

struct Origin3d {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t z = 0;
    bool operator==(const Origin3d&) const = default;
};

// A rectangle in whole target pixels, as a render pass's scissor takes it.
struct ScissorRect {
    // All fields default to 0, so a default scissor has zero width and height.
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const ScissorRect&) const = default;
};

// A clear colour; channels are not clamped (float targets keep them).
struct Color {
    double r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color&) const = default;
};

// TextureDimension describes how a texture is stored, while TextureViewDimension describes how a
// view reads it. Only the view enum has D2Array, Cube and CubeArray.
enum class TextureDimension : std::uint8_t { D1, D2, D3 };
enum class TextureViewDimension : std::uint8_t { D1, D2, D2Array, Cube, CubeArray, D3 };
enum class TextureAspect : std::uint8_t { All, DepthOnly, StencilOnly };

enum class AddressMode : std::uint8_t { ClampToEdge, Repeat, MirrorRepeat };
enum class FilterMode : std::uint8_t { Nearest, Linear };
enum class CompareFunction : std::uint8_t {
    Never,
    Less,
    Equal,
    LessEqual,
    Greater,
    NotEqual,
    GreaterEqual,
    Always
};

enum class IndexFormat : std::uint8_t { Uint16, Uint32 };
enum class VertexStepMode : std::uint8_t { Vertex, Instance };
enum class VertexFormat : std::uint8_t {
    Uint8x4,
    Unorm8x4,
    Uint16x2,
    Uint16x4,
    Float32,
    Float32x2,
    Float32x3,
    Float32x4,
    Uint32,
    Uint32x2,
    Uint32x3,
    Uint32x4,
    Sint32,
    Sint32x2,
    Sint32x4,
};
std::uint32_t vertex_format_size(VertexFormat f);

enum class PrimitiveTopology : std::uint8_t { PointList, LineList, LineStrip, TriangleList, TriangleStrip };
enum class FrontFace : std::uint8_t { Ccw, Cw };
enum class CullMode : std::uint8_t { None, Front, Back };
enum class PolygonMode : std::uint8_t { Fill, Line, Point };

enum class BlendFactor : std::uint8_t {
    Zero,
    One,
    Src,
    OneMinusSrc,
    SrcAlpha,
    OneMinusSrcAlpha,
    Dst,
    OneMinusDst,
    DstAlpha,
    OneMinusDstAlpha,
    SrcAlphaSaturated,
    Constant,
    OneMinusConstant,
};
enum class BlendOperation : std::uint8_t { Add, Subtract, ReverseSubtract, Min, Max };

struct BlendComponent {
    // The defaults One, Zero and Add compute source × 1 + destination × 0, so the source simply
    // replaces what was there.
    BlendFactor src_factor = BlendFactor::One;
    BlendFactor dst_factor = BlendFactor::Zero;
    BlendOperation operation = BlendOperation::Add;
    bool operator==(const BlendComponent&) const = default;
};

struct BlendState {
    BlendComponent color{};
    BlendComponent alpha{};
    // source + destination × (1 − source alpha): for premultiplied colours.
    static constexpr BlendState premultiplied_alpha_blending() {
        // Example: source (0.5, 0, 0, 0.5) over destination (0, 0, 1, 1). The colour becomes (0.5,
        // 0, 0) + (0, 0, 1) × 0.5 = (0.5, 0, 0.5), and alpha becomes 0.5 + 1 × 0.5 = 1.
        return {{BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add},
                {BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add}};
    }
    // source × source alpha + destination × (1 − source alpha) on colour.
    static constexpr BlendState alpha_blending() {
        // Only the colour part uses SrcAlpha. Alpha keeps One and OneMinusSrcAlpha, so a source
        // alpha of 0.5 over a destination alpha of 1 gives 1, the same as the premultiplied form.
        return {{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add},
                {BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add}};
    }
    bool operator==(const BlendState&) const = default;
};

enum class StoreOp : std::uint8_t { Store, Discard };

// What a render pass does with an attachment's previous contents.
template <class T>
struct LoadOp {
    // A default-constructed LoadOp is Load with a value-initialised T. value only matters when
    // kind is Clear.
    enum class Kind : std::uint8_t { Load, Clear } kind = Kind::Load;
    T value{};
    static constexpr LoadOp load() { return {}; }
    // clear(v) stores v so the pass can fill the attachment with it. load() carries no value.
    static constexpr LoadOp clear(T v) { return {Kind::Clear, v}; }
};

template <class T>
struct Operations {
    // The defaults keep the previous contents and store the result, so an Operations{} leaves
    // earlier drawing in place.
    LoadOp<T> load = LoadOp<T>::load();
    StoreOp store = StoreOp::Store;
};

// SurfaceConfiguration defaults to Fifo. surface_status_name and present_mode_name give names for
// logging.
enum class PresentMode : std::uint8_t { Fifo, FifoRelaxed, Mailbox, Immediate };
std::string_view present_mode_name(PresentMode m);

enum class CompositeAlphaMode : std::uint8_t { Auto, Opaque, PreMultiplied, PostMultiplied, Inherit };
std::string_view alpha_mode_name(CompositeAlphaMode m);

// Error classes of the error scopes and the uncaptured-error handler.
enum class ErrorFilter : std::uint8_t { Validation, OutOfMemory, Internal };

// The type field uses the same ErrorFilter classes as the error scopes, so each captured Error
// sorts into exactly one filter.
struct Error {
    ErrorFilter type = ErrorFilter::Validation;
    std::string message{};
    bool operator==(const Error&) const = default;
};

// Destroyed separates a deliberate teardown from the catch-all Unknown.
enum class DeviceLostReason : std::uint8_t { Unknown, Destroyed };
std::string_view device_lost_reason_name(DeviceLostReason r);

}  // namespace vossmer::gpu
