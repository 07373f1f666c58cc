// Names of the public enumerations and their Vulkan equivalents.
#include "vossmer-gpu/types.hpp"

#include <array>

#include "vk.hpp"

namespace vossmer::gpu {

namespace {

// One row of the texture format table: the public value, its printable name, the matching
// VkFormat, the texel size in bytes, and whether the format is integer or sRGB.
struct FormatInfo {
    TextureFormat format;
    std::string_view name;
    VkFormat vk;
    std::uint32_t bytes;
    bool integer;
    bool srgb;
};

// Rows follow the declaration order of TextureFormat, because info indexes this array by the
// enum's integer value. A new format's row has to sit at its enum position, or every later lookup
// returns the wrong row.
constexpr std::array kFormats{
    FormatInfo{TextureFormat::R8Unorm, "R8Unorm", VK_FORMAT_R8_UNORM, 1, false, false},
    FormatInfo{TextureFormat::R8Uint, "R8Uint", VK_FORMAT_R8_UINT, 1, true, false},
    FormatInfo{TextureFormat::Rg8Unorm, "Rg8Unorm", VK_FORMAT_R8G8_UNORM, 2, false, false},
    FormatInfo{TextureFormat::Rg8Uint, "Rg8Uint", VK_FORMAT_R8G8_UINT, 2, true, false},
    FormatInfo{TextureFormat::R16Uint, "R16Uint", VK_FORMAT_R16_UINT, 2, true, false},
    FormatInfo{TextureFormat::R32Uint, "R32Uint", VK_FORMAT_R32_UINT, 4, true, false},
    FormatInfo{TextureFormat::R32Sint, "R32Sint", VK_FORMAT_R32_SINT, 4, true, false},
    FormatInfo{TextureFormat::R32Float, "R32Float", VK_FORMAT_R32_SFLOAT, 4, false, false},
    FormatInfo{TextureFormat::Rgba8Unorm, "Rgba8Unorm", VK_FORMAT_R8G8B8A8_UNORM, 4, false, false},
    FormatInfo{TextureFormat::Rgba8UnormSrgb, "Rgba8UnormSrgb", VK_FORMAT_R8G8B8A8_SRGB, 4, false, true},
    FormatInfo{TextureFormat::Rgba8Uint, "Rgba8Uint", VK_FORMAT_R8G8B8A8_UINT, 4, true, false},
    FormatInfo{TextureFormat::Bgra8Unorm, "Bgra8Unorm", VK_FORMAT_B8G8R8A8_UNORM, 4, false, false},
    FormatInfo{TextureFormat::Bgra8UnormSrgb, "Bgra8UnormSrgb", VK_FORMAT_B8G8R8A8_SRGB, 4, false, true},
    FormatInfo{TextureFormat::Rgb10a2Unorm, "Rgb10a2Unorm", VK_FORMAT_A2B10G10R10_UNORM_PACK32, 4, false,
               false},
    FormatInfo{TextureFormat::Rgba16Float, "Rgba16Float", VK_FORMAT_R16G16B16A16_SFLOAT, 8, false, false},
    FormatInfo{TextureFormat::Rgba32Float, "Rgba32Float", VK_FORMAT_R32G32B32A32_SFLOAT, 16, false, false},
    FormatInfo{TextureFormat::Depth32Float, "Depth32Float", VK_FORMAT_D32_SFLOAT, 4, false, false},
};

// Direct index with no search, so each lookup is constant time and f must be a declared
// TextureFormat.
const FormatInfo& info(TextureFormat f) {
    return kFormats[static_cast<std::size_t>(f)];
}

}  // namespace

std::string_view format_name(TextureFormat f) {
    return info(f).name;
}
std::uint32_t bytes_per_texel(TextureFormat f) {
    return info(f).bytes;
}
// Checked by value rather than through the table, since Depth32Float is the only depth format
// listed. aspect_of relies on this to pick the image aspect.
bool is_depth(TextureFormat f) {
    return f == TextureFormat::Depth32Float;
}
bool is_integer(TextureFormat f) {
    return info(f).integer;
}
bool is_srgb(TextureFormat f) {
    return info(f).srgb;
}

// Like every name table below, the strings follow the enum's declaration order and are indexed by
// its integer value.
std::string_view backend_name(Backend b) {
    constexpr std::array names{"Noop", "Vulkan", "Metal", "Dx12", "Gl", "BrowserWebGpu"};
    return names[static_cast<std::size_t>(b)];
}

std::string_view device_type_name(DeviceType t) {
    constexpr std::array names{"Other", "IntegratedGpu", "DiscreteGpu", "VirtualGpu", "Cpu"};
    return names[static_cast<std::size_t>(t)];
}

std::string_view present_mode_name(PresentMode m) {
    constexpr std::array names{"Fifo", "FifoRelaxed", "Mailbox", "Immediate"};
    return names[static_cast<std::size_t>(m)];
}

std::string_view alpha_mode_name(CompositeAlphaMode m) {
    constexpr std::array names{"Auto", "Opaque", "PreMultiplied", "PostMultiplied", "Inherit"};
    return names[static_cast<std::size_t>(m)];
}

std::string_view device_lost_reason_name(DeviceLostReason r) {
    // Every reason other than Destroyed prints as Unknown.
    return r == DeviceLostReason::Destroyed ? "Destroyed" : "Unknown";
}

// Byte sizes in the same order as the table in to_vk(VertexFormat). For example, index 6 is
// R32G32B32_SFLOAT: three 4-byte floats, so 12.
std::uint32_t vertex_format_size(VertexFormat f) {
    constexpr std::array sizes{4u, 4u, 4u, 8u, 4u, 8u, 12u, 16u, 4u, 8u, 12u, 16u, 4u, 8u, 16u};
    return sizes[static_cast<std::size_t>(f)];
}

namespace detail {

VkFormat to_vk(TextureFormat f) {
    return info(f).vk;
}

// Linear scan of the table. Each VkFormat appears in only one row, so the first match is the only
// one, and a format the table lacks yields nullopt.
std::optional<TextureFormat> from_vk(VkFormat f) {
    for (const auto& i : kFormats)
        if (i.vk == f) return i.format;
    return std::nullopt;
}

// Indexed by VertexFormat's integer value; entries must stay in step with the sizes in
// vertex_format_size.
VkFormat to_vk(VertexFormat f) {
    constexpr std::array table{
        VK_FORMAT_R8G8B8A8_UINT,     VK_FORMAT_R8G8B8A8_UNORM,      VK_FORMAT_R16G16_UINT,
        VK_FORMAT_R16G16B16A16_UINT, VK_FORMAT_R32_SFLOAT,          VK_FORMAT_R32G32_SFLOAT,
        VK_FORMAT_R32G32B32_SFLOAT,  VK_FORMAT_R32G32B32A32_SFLOAT, VK_FORMAT_R32_UINT,
        VK_FORMAT_R32G32_UINT,       VK_FORMAT_R32G32B32_UINT,      VK_FORMAT_R32G32B32A32_UINT,
        VK_FORMAT_R32_SINT,          VK_FORMAT_R32G32_SINT,         VK_FORMAT_R32G32B32A32_SINT,
    };
    return table[static_cast<std::size_t>(f)];
}

// Entries run never, less, equal, less-or-equal, greater, not-equal, greater-or-equal, always,
// which must match CompareFunction's declaration order.
VkCompareOp to_vk(CompareFunction f) {
    constexpr std::array table{VK_COMPARE_OP_NEVER,
                               VK_COMPARE_OP_LESS,
                               VK_COMPARE_OP_EQUAL,
                               VK_COMPARE_OP_LESS_OR_EQUAL,
                               VK_COMPARE_OP_GREATER,
                               VK_COMPARE_OP_NOT_EQUAL,
                               VK_COMPARE_OP_GREATER_OR_EQUAL,
                               VK_COMPARE_OP_ALWAYS};
    return table[static_cast<std::size_t>(f)];
}

VkBlendFactor to_vk(BlendFactor f) {
    constexpr std::array table{
        VK_BLEND_FACTOR_ZERO,
        VK_BLEND_FACTOR_ONE,
        VK_BLEND_FACTOR_SRC_COLOR,
        VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR,
        VK_BLEND_FACTOR_SRC_ALPHA,
        VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA,
        VK_BLEND_FACTOR_DST_COLOR,
        VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR,
        VK_BLEND_FACTOR_DST_ALPHA,
        VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA,
        VK_BLEND_FACTOR_SRC_ALPHA_SATURATE,
        VK_BLEND_FACTOR_CONSTANT_COLOR,
        VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR,
    };
    return table[static_cast<std::size_t>(f)];
}

VkBlendOp to_vk(BlendOperation op) {
    constexpr std::array table{VK_BLEND_OP_ADD, VK_BLEND_OP_SUBTRACT, VK_BLEND_OP_REVERSE_SUBTRACT,
                               VK_BLEND_OP_MIN, VK_BLEND_OP_MAX};
    return table[static_cast<std::size_t>(op)];
}

// Only three address modes exist, in the same order as AddressMode.
VkSamplerAddressMode to_vk(AddressMode m) {
    constexpr std::array table{VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE, VK_SAMPLER_ADDRESS_MODE_REPEAT,
                               VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT};
    return table[static_cast<std::size_t>(m)];
}

// Any mode other than Linear maps to nearest filtering.
VkFilter to_vk(FilterMode m) {
    return m == FilterMode::Linear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
}

VkImageViewType to_vk(TextureViewDimension d) {
    constexpr std::array table{VK_IMAGE_VIEW_TYPE_1D,         VK_IMAGE_VIEW_TYPE_2D,
                               VK_IMAGE_VIEW_TYPE_2D_ARRAY,   VK_IMAGE_VIEW_TYPE_CUBE,
                               VK_IMAGE_VIEW_TYPE_CUBE_ARRAY, VK_IMAGE_VIEW_TYPE_3D};
    return table[static_cast<std::size_t>(d)];
}

// Depth32Float uses the depth aspect; every other format is treated as a color image.
VkImageAspectFlags aspect_of(TextureFormat f) {
    return is_depth(f) ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
}

// Each public stage bit is tested on its own and the matching Vulkan bit is ORed in, so
// vertex|fragment becomes VERTEX_BIT|FRAGMENT_BIT. Bits other than these three are dropped.
VkShaderStageFlags to_vk(ShaderStages s) {
    VkShaderStageFlags out = 0;
    if (any(s & ShaderStages::vertex)) out |= VK_SHADER_STAGE_VERTEX_BIT;
    if (any(s & ShaderStages::fragment)) out |= VK_SHADER_STAGE_FRAGMENT_BIT;
    if (any(s & ShaderStages::compute)) out |= VK_SHADER_STAGE_COMPUTE_BIT;
    return out;
}

// Only the codes listed here get a symbolic name. Any other result prints as "VkResult " followed
// by its signed integer value.
std::string vk_result_name(VkResult r) {
    switch (r) {
        case VK_SUCCESS:
            return "VK_SUCCESS";
        case VK_NOT_READY:
            return "VK_NOT_READY";
        case VK_TIMEOUT:
            return "VK_TIMEOUT";
        case VK_SUBOPTIMAL_KHR:
            return "VK_SUBOPTIMAL_KHR";
        case VK_ERROR_OUT_OF_HOST_MEMORY:
            return "VK_ERROR_OUT_OF_HOST_MEMORY";
        case VK_ERROR_OUT_OF_DEVICE_MEMORY:
            return "VK_ERROR_OUT_OF_DEVICE_MEMORY";
        case VK_ERROR_INITIALIZATION_FAILED:
            return "VK_ERROR_INITIALIZATION_FAILED";
        case VK_ERROR_DEVICE_LOST:
            return "VK_ERROR_DEVICE_LOST";
        case VK_ERROR_LAYER_NOT_PRESENT:
            return "VK_ERROR_LAYER_NOT_PRESENT";
        case VK_ERROR_EXTENSION_NOT_PRESENT:
            return "VK_ERROR_EXTENSION_NOT_PRESENT";
        case VK_ERROR_FEATURE_NOT_PRESENT:
            return "VK_ERROR_FEATURE_NOT_PRESENT";
        case VK_ERROR_INCOMPATIBLE_DRIVER:
            return "VK_ERROR_INCOMPATIBLE_DRIVER";
        case VK_ERROR_FORMAT_NOT_SUPPORTED:
            return "VK_ERROR_FORMAT_NOT_SUPPORTED";
        case VK_ERROR_SURFACE_LOST_KHR:
            return "VK_ERROR_SURFACE_LOST_KHR";
        case VK_ERROR_NATIVE_WINDOW_IN_USE_KHR:
            return "VK_ERROR_NATIVE_WINDOW_IN_USE_KHR";
        case VK_ERROR_OUT_OF_DATE_KHR:
            return "VK_ERROR_OUT_OF_DATE_KHR";
        default:
            return "VkResult " + std::to_string(static_cast<int>(r));
    }
}

// Makes every memory write recorded earlier in cb visible to every later read or write, across all
// pipeline stages. This is coarse, but a copy recorded after it sees prior writes no matter which
// stage made them.
void full_barrier(VkCommandBuffer cb) {
    VkMemoryBarrier barrier{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
    barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1,
                         &barrier, 0, nullptr, 0, nullptr);
}

}  // namespace detail
}  // namespace vossmer::gpu
