// Instance, adapters and device creation.
#include "vossmer-gpu/gpu.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "vk.hpp"

namespace vossmer::gpu {

using namespace detail;

namespace {

// Name of the validation layer; Instance::create turns it on only when the descriptor asks for
// validation, this layer is installed and VK_EXT_debug_utils is offered.
constexpr const char* kValidationLayer = "VK_LAYER_KHRONOS_validation";

// Debug-utils callback that Instance::create installs, with `user` pointing at the instance's
// validation_messages counter. Each message delivered here increments the count that
// Instance::validation_messages reads. Returning VK_FALSE lets the Vulkan call that raised the
// message carry on.
VKAPI_ATTR VkBool32 VKAPI_CALL on_validation(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                             VkDebugUtilsMessageTypeFlagsEXT,
                                             const VkDebugUtilsMessengerCallbackDataEXT* data, void* user) {
    auto* counter = static_cast<std::atomic<std::uint64_t>*>(user);
    counter->fetch_add(1, std::memory_order_relaxed);
    // The messenger only passes warnings and errors, so any severity below error is printed as a
    // warning.
    const char* level = severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT ? "error" : "aviso";
    // A null callback data or message prints an empty text instead of dereferencing null.
    std::fprintf(stderr, "vossmer-gpu: validación (%s): %s\n", level,
                 data && data->pMessage ? data->pMessage : "");
    return VK_FALSE;
}

// Reports whether an installed instance layer has exactly this name. The first enumeration call
// only fetches the count and the second fills the vector.
bool has_layer(const char* name) {
    std::uint32_t count = 0;
    vkEnumerateInstanceLayerProperties(&count, nullptr);
    std::vector<VkLayerProperties> layers(count);
    vkEnumerateInstanceLayerProperties(&count, layers.data());
    return std::any_of(layers.begin(), layers.end(),
                       [&](auto& l) { return std::strcmp(l.layerName, name) == 0; });
}

// Collects the names of every instance extension the loader offers, with no layer filter because
// the layer name is null. The names are copied into strings so they can still be searched after
// the property array is gone.
std::vector<std::string> instance_extensions() {
    std::uint32_t count = 0;
    vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> props(count);
    vkEnumerateInstanceExtensionProperties(nullptr, &count, props.data());
    std::vector<std::string> out;
    for (auto& p : props)
        out.emplace_back(p.extensionName);
    return out;
}

// Maps Vulkan device types onto DeviceType. Any unlisted value, VK_PHYSICAL_DEVICE_TYPE_OTHER
// included, becomes DeviceType::Other, which request_adapter ranks last.
DeviceType device_type(VkPhysicalDeviceType t) {
    switch (t) {
        case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU:
            return DeviceType::IntegratedGpu;
        case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU:
            return DeviceType::DiscreteGpu;
        case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU:
            return DeviceType::VirtualGpu;
        case VK_PHYSICAL_DEVICE_TYPE_CPU:
            return DeviceType::Cpu;
        default:
            return DeviceType::Other;
    }
}

// Turns Vulkan limits into Limits. Most fields are copied as they are. Bind groups are capped at
// detail::max_bind_groups, vertex buffers at 16, vertex attributes at 32 and colour attachments at
// detail::max_color_attachments. Bindings per group are fixed at 1000 and the buffer size at 2^31
// bytes, whatever the device reports.
Limits limits_of(const VkPhysicalDeviceLimits& l) {
    Limits out;
    out.max_texture_dimension_1d = l.maxImageDimension1D;
    out.max_texture_dimension_2d = l.maxImageDimension2D;
    out.max_texture_dimension_3d = l.maxImageDimension3D;
    out.max_texture_array_layers = l.maxImageArrayLayers;
    out.max_bind_groups = std::min(l.maxBoundDescriptorSets, detail::max_bind_groups);
    out.max_bindings_per_bind_group = 1000;
    out.max_dynamic_uniform_buffers_per_pipeline_layout = l.maxDescriptorSetUniformBuffersDynamic;
    out.max_dynamic_storage_buffers_per_pipeline_layout = l.maxDescriptorSetStorageBuffersDynamic;
    out.max_sampled_textures_per_shader_stage = l.maxPerStageDescriptorSampledImages;
    out.max_samplers_per_shader_stage = l.maxPerStageDescriptorSamplers;
    out.max_storage_buffers_per_shader_stage = l.maxPerStageDescriptorStorageBuffers;
    out.max_storage_textures_per_shader_stage = l.maxPerStageDescriptorStorageImages;
    out.max_uniform_buffers_per_shader_stage = l.maxPerStageDescriptorUniformBuffers;
    out.max_uniform_buffer_binding_size = l.maxUniformBufferRange;
    out.max_storage_buffer_binding_size = l.maxStorageBufferRange;
    // Vulkan stores these alignments as 64-bit values; they are narrowed to 32 bits here.
    out.min_uniform_buffer_offset_alignment = static_cast<std::uint32_t>(l.minUniformBufferOffsetAlignment);
    out.min_storage_buffer_offset_alignment = static_cast<std::uint32_t>(l.minStorageBufferOffsetAlignment);
    out.max_vertex_buffers = std::min(l.maxVertexInputBindings, 16u);
    out.max_buffer_size = std::uint64_t{1} << 31;
    out.max_vertex_attributes = std::min(l.maxVertexInputAttributes, 32u);
    out.max_vertex_buffer_array_stride = l.maxVertexInputBindingStride;
    // Inter-stage components are bounded by the smaller side; for example, 128 vertex outputs and
    // 112 fragment inputs give 112.
    out.max_inter_stage_shader_components =
        std::min(l.maxVertexOutputComponents, l.maxFragmentInputComponents);
    out.max_color_attachments = std::min(l.maxColorAttachments, detail::max_color_attachments);
    out.max_compute_workgroup_storage_size = l.maxComputeSharedMemorySize;
    out.max_compute_invocations_per_workgroup = l.maxComputeWorkGroupInvocations;
    out.max_compute_workgroup_size_x = l.maxComputeWorkGroupSize[0];
    out.max_compute_workgroup_size_y = l.maxComputeWorkGroupSize[1];
    out.max_compute_workgroup_size_z = l.maxComputeWorkGroupSize[2];
    // A single limit covers all three dispatch dimensions: the smallest of the three per-axis
    // workgroup counts.
    out.max_compute_workgroups_per_dimension = std::min(
        {l.maxComputeWorkGroupCount[0], l.maxComputeWorkGroupCount[1], l.maxComputeWorkGroupCount[2]});
    out.max_push_constant_size = l.maxPushConstantsSize;
    return out;
}

// The first limit of `wanted` that `have` cannot meet, or empty.
std::string unmet_limit(const Limits& wanted, const Limits& have) {
// FV_MAX fails when the request is above the device maximum. FV_MIN fails for alignments when the
// requested value is below the device minimum, because a smaller alignment is the stricter demand.
// Each returns the field name as text, so the first failing field in this order is reported. For
// example, wanted 64 against a device minimum of 256 returns
// "min_uniform_buffer_offset_alignment".
#define FV_MAX(field) \
    if (wanted.field > have.field) return #field;
#define FV_MIN(field) \
    if (wanted.field < have.field) return #field;
    FV_MAX(max_texture_dimension_1d)
    FV_MAX(max_texture_dimension_2d)
    FV_MAX(max_texture_dimension_3d)
    FV_MAX(max_texture_array_layers)
    FV_MAX(max_bind_groups)
    FV_MAX(max_uniform_buffer_binding_size)
    FV_MAX(max_storage_buffer_binding_size)
    FV_MAX(max_vertex_buffers)
    FV_MAX(max_buffer_size)
    FV_MAX(max_vertex_attributes)
    FV_MAX(max_color_attachments)
    FV_MAX(max_push_constant_size)
    FV_MIN(min_uniform_buffer_offset_alignment)
    FV_MIN(min_storage_buffer_offset_alignment)
#undef FV_MAX
#undef FV_MIN
    if (wanted.max_binding_array_elements_per_shader_stage || wanted.max_task_workgroup_total_count ||
        wanted.max_mesh_workgroup_total_count || wanted.max_blas_primitive_count ||
        wanted.max_tlas_instance_count || wanted.max_multiview_view_count)
        return "native extension limits";
    // An empty string tells request_device that every checked limit is met. A nonzero request for
    // any of the native-extension limits checked just above is refused under one shared name.
    return {};
}

}  // namespace

namespace detail {

// The messenger belongs to the instance, so it is destroyed first. Its destroy function is an
// extension entry point looked up through vkGetInstanceProcAddr and skipped if missing. A failed
// instance creation leaves the handle null, so nothing is destroyed.
InstanceImpl::~InstanceImpl() {
    if (messenger) {
        auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(instance, "vkDestroyDebugUtilsMessengerEXT"));
        if (destroy) destroy(instance, messenger, nullptr);
    }
    if (instance) vkDestroyInstance(instance, nullptr);
}

}  // namespace detail

// Validation follows the build type: it is on when NDEBUG is not defined and off in release
// builds.
InstanceDescriptor InstanceDescriptor::from_build_config(Backends backends) {
#ifdef NDEBUG
    return {backends, false};
#else
    return {backends, true};
#endif
}

// Always returns an Instance with an impl. When Vulkan is not among the requested backends, or
// instance creation fails, the Vulkan handle stays null and enumerate_adapters then yields an
// empty list.
Instance Instance::create(const InstanceDescriptor& desc) {
    Instance out;
    out.impl_ = std::make_shared<InstanceImpl>();
    out.impl_->backends = desc.backends;
    if (!any(desc.backends & Backends::vulkan)) return out;

    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = "vossmer";
    app.pEngineName = "vossmer-gpu";
    // Asks for API 1.3; enumerate_adapters additionally drops any device that reports less.
    app.apiVersion = VK_API_VERSION_1_3;

    const auto available = instance_extensions();
    auto available_ext = [&](const char* name) {
        return std::find(available.begin(), available.end(), name) != available.end();
    };
    std::vector<const char*> extensions;
    // Every presentation extension the loader offers, so that a window library
    // can create surfaces for this instance.
    for (const char* name :
         {"VK_KHR_surface", "VK_KHR_xlib_surface", "VK_KHR_xcb_surface", "VK_KHR_wayland_surface"})
        if (available_ext(name)) extensions.push_back(name);
    std::vector<const char*> layers;
    // Validation needs all three of these: the request, the installed layer and the debug_utils
    // extension. If any is missing, the instance is created without validation instead of failing.
    const bool validation =
        desc.validation && has_layer(kValidationLayer) && available_ext("VK_EXT_debug_utils");
    if (validation) {
        layers.push_back(kValidationLayer);
        extensions.push_back("VK_EXT_debug_utils");
    }

    VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    info.pApplicationInfo = &app;
    info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    info.enabledLayerCount = static_cast<std::uint32_t>(layers.size());
    info.ppEnabledLayerNames = layers.data();
    // The same create info serves twice. When chained through pNext, it reports messages raised
    // during instance creation and destruction. After creation it is reused to make the lasting
    // messenger.
    VkDebugUtilsMessengerCreateInfoEXT messenger{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
    messenger.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    // Performance advice is left out: the layer keeps every texture in the
    // GENERAL layout on purpose, which the validation layer keeps advising
    // against; errors and warnings about validity are what must stay silent.
    messenger.messageType =
        VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
    messenger.pfnUserCallback = on_validation;
    // The counter lives inside the shared impl, which lasts as long as the instance, so the
    // pointer the callback receives stays valid after this function returns.
    messenger.pUserData = &out.impl_->validation_messages;
    if (validation) info.pNext = &messenger;

    // On failure the handle is reset to null, so the destructor, native_handle and
    // enumerate_adapters all see no instance.
    if (vkCreateInstance(&info, nullptr, &out.impl_->instance) != VK_SUCCESS) {
        out.impl_->instance = VK_NULL_HANDLE;
        return out;
    }
    if (validation) {
        auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(out.impl_->instance, "vkCreateDebugUtilsMessengerEXT"));
        // If the loader lacks the function, no messenger is made and the null handle makes the
        // destructor skip it. The object-naming entry point is only looked up when validation is
        // on.
        if (create) create(out.impl_->instance, &messenger, nullptr, &out.impl_->messenger);
        out.impl_->set_object_name = reinterpret_cast<PFN_vkSetDebugUtilsObjectNameEXT>(
            vkGetInstanceProcAddr(out.impl_->instance, "vkSetDebugUtilsObjectNameEXT"));
    }
    return out;
}

// A default-constructed Instance has no impl and reports no backends.
Backends Instance::backends() const {
    return impl_ ? impl_->backends : Backends::none;
}

// Keeps `object` alive as long as the instance impl, and the mutex lets several threads retain
// objects at once. Unlike the other accessors it does not check impl_, so it must only be called
// on a created Instance.
void Instance::retain(std::shared_ptr<const void> object) const {
    std::lock_guard lock(impl_->retained_mutex);
    impl_->retained.push_back(std::move(object));
}

// Returns the VkInstance as an opaque pointer, or null for a default or Vulkan-less instance.
void* Instance::native_handle() const {
    return impl_ ? static_cast<void*>(impl_->instance) : nullptr;
}

// Relaxed ordering is enough here because the value is only a tally, with no other data published
// through it.
std::uint64_t Instance::validation_messages() const {
    return impl_ ? impl_->validation_messages.load(std::memory_order_relaxed) : 0;
}

// Builds one Adapter for each physical device that reports API 1.3 or later and has a graphics
// queue family; other devices are skipped without error. Each adapter holds a shared reference to
// the instance impl, so the VkInstance outlives every adapter.
std::vector<Adapter> Instance::enumerate_adapters() const {
    std::vector<Adapter> out;
    if (!impl_ || !impl_->instance) return out;
    std::uint32_t count = 0;
    vkEnumeratePhysicalDevices(impl_->instance, &count, nullptr);
    std::vector<VkPhysicalDevice> devices(count);
    vkEnumeratePhysicalDevices(impl_->instance, &count, devices.data());
    for (auto physical : devices) {
        VkPhysicalDeviceProperties props;
        vkGetPhysicalDeviceProperties(physical, &props);
        // Dynamic rendering and timeline semaphores are core in 1.3.
        if (props.apiVersion < VK_API_VERSION_1_3) continue;
        std::uint32_t family_count = 0;
        vkGetPhysicalDeviceQueueFamilyProperties(physical, &family_count, nullptr);
        std::vector<VkQueueFamilyProperties> families(family_count);
        vkGetPhysicalDeviceQueueFamilyProperties(physical, &family_count, families.data());
        std::optional<std::uint32_t> family;
        // Takes the lowest-index family with graphics. request_device uses this one family for
        // both its queue and its command pool.
        for (std::uint32_t i = 0; i < family_count; ++i)
            if (families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) {
                family = i;
                break;
            }
        if (!family) continue;

        // Driver name and info come from the Vulkan 1.2 properties, filled through the Properties2
        // chain.
        VkPhysicalDeviceVulkan12Properties p12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_PROPERTIES};
        VkPhysicalDeviceProperties2 p2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
        p2.pNext = &p12;
        vkGetPhysicalDeviceProperties2(physical, &p2);

        auto a = std::make_shared<AdapterImpl>();
        a->instance = impl_;
        a->physical = physical;
        a->queue_family = *family;
        a->info.name = props.deviceName;
        a->info.vendor = props.vendorID;
        a->info.device = props.deviceID;
        a->info.device_type = device_type(props.deviceType);
        a->info.driver = p12.driverName;
        a->info.driver_info = p12.driverInfo;
        a->info.backend = Backend::Vulkan;
        a->limits = limits_of(props.limits);

        std::uint32_t ext_count = 0;
        vkEnumerateDeviceExtensionProperties(physical, nullptr, &ext_count, nullptr);
        std::vector<VkExtensionProperties> exts(ext_count);
        vkEnumerateDeviceExtensionProperties(physical, nullptr, &ext_count, exts.data());
        // Records whether the swapchain extension exists, so request_device enables it only when
        // it is present.
        a->has_swapchain = std::any_of(exts.begin(), exts.end(), [](auto& e) {
            return std::strcmp(e.extensionName, VK_KHR_SWAPCHAIN_EXTENSION_NAME) == 0;
        });
        Adapter adapter;
        adapter.impl_ = std::move(a);
        out.push_back(std::move(adapter));
    }
    return out;
}

// Returns the lowest-ranked adapter that passes the filters, or nothing if none passes. Because
// the comparison is strict, ties keep the adapter enumerated first. By default a discrete GPU
// ranks 0 and an integrated one 1; LowPower swaps them. For example, a machine with both and
// LowPower gets the integrated adapter.
std::optional<Adapter> Instance::request_adapter(const RequestAdapterOptions& options) const {
    auto adapters = enumerate_adapters();
    auto rank = [&](const Adapter& a) {
        switch (a.impl_->info.device_type) {
            case DeviceType::DiscreteGpu:
                return options.power_preference == PowerPreference::LowPower ? 1 : 0;
            case DeviceType::IntegratedGpu:
                return options.power_preference == PowerPreference::LowPower ? 0 : 1;
            case DeviceType::VirtualGpu:
                return 2;
            case DeviceType::Cpu:
                return 3;
            default:
                return 4;
        }
    };
    std::optional<Adapter> best;
    for (auto& a : adapters) {
        // Forcing the fallback adapter leaves only CPU adapters as candidates.
        if (options.force_fallback_adapter && a.impl_->info.device_type != DeviceType::Cpu) continue;
        if (options.compatible_surface && !a.is_surface_supported(*options.compatible_surface)) continue;
        if (!best || rank(a) < rank(*best)) best = a;
    }
    return best;
}

// Both accessors return copies of values captured during enumeration.
AdapterInfo Adapter::info() const {
    return impl_->info;
}
Limits Adapter::limits() const {
    return impl_->limits;
}

// Creates a logical device with a single queue from the adapter's graphics family. It checks
// limits, then features, then creates the device, queue, allocator, command pool and timeline
// semaphore in that order. Any failure returns a message instead of a device.
std::expected<std::pair<Device, Queue>, std::string> Adapter::request_device(
    const DeviceDescriptor& desc) const {
    // Refuses before any Vulkan call if a required limit is unmet, naming the first failing field.
    if (auto unmet = unmet_limit(desc.required_limits, impl_->limits); !unmet.empty())
        return std::unexpected("el adapter no cumple el límite pedido " + unmet);

    // queue_info keeps a pointer to this priority, so it must stay alive until vkCreateDevice
    // returns.
    float priority = 1.0f;
    VkDeviceQueueCreateInfo queue_info{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    queue_info.queueFamilyIndex = impl_->queue_family;
    queue_info.queueCount = 1;
    queue_info.pQueuePriorities = &priority;

    VkPhysicalDeviceVulkan13Features f13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    VkPhysicalDeviceVulkan12Features f12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES};
    f12.pNext = &f13;
    VkPhysicalDeviceFeatures2 supported{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
    supported.pNext = &f12;
    // A single query fills the core, 1.2 and 1.3 feature structs through the chain.
    vkGetPhysicalDeviceFeatures2(impl_->physical, &supported);
    if (!f13.dynamicRendering || !f12.timelineSemaphore)
        return std::unexpected("el adapter no ofrece dynamicRendering y timelineSemaphore de Vulkan 1.3");

    // The enabled chain asks only for dynamicRendering and timelineSemaphore. The three core
    // features below are copied from the supported set, so each is on exactly when the device
    // offers it.
    VkPhysicalDeviceVulkan13Features e13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    e13.dynamicRendering = VK_TRUE;
    VkPhysicalDeviceVulkan12Features e12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES};
    e12.timelineSemaphore = VK_TRUE;
    e12.pNext = &e13;
    VkPhysicalDeviceFeatures2 enabled{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
    enabled.pNext = &e12;
    enabled.features.samplerAnisotropy = supported.features.samplerAnisotropy;
    enabled.features.fillModeNonSolid = supported.features.fillModeNonSolid;
    enabled.features.independentBlend = supported.features.independentBlend;

    std::vector<const char*> extensions;
    if (impl_->has_swapchain) extensions.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);

    VkDeviceCreateInfo info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    info.pNext = &enabled;
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queue_info;
    info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();

    auto core = std::make_shared<DeviceCore>();
    core->adapter = impl_;
    core->label = desc.label;
    // The device records the requested limits, not the adapter's full ones.
    core->limits = desc.required_limits;
    // On failure the handle is nulled, so the DeviceCore holds no device.
    if (VkResult r = vkCreateDevice(impl_->physical, &info, nullptr, &core->device); r != VK_SUCCESS) {
        core->device = VK_NULL_HANDLE;
        return std::unexpected("vkCreateDevice: " + vk_result_name(r));
    }
    vkGetDeviceQueue(core->device, impl_->queue_family, 0, &core->queue);
    // Allocator block size is 16 MiB under the MemoryUsage hint and 64 MiB otherwise. The
    // allocator's first shared blocks are an eighth of this: 2 MiB or 8 MiB.
    const VkDeviceSize block = desc.memory_hints == MemoryHints::MemoryUsage ? (16ull << 20) : (64ull << 20);
    core->allocator = std::make_unique<Allocator>(impl_->physical, core->device, block);

    auto dev = std::make_shared<DeviceImpl>();
    dev->core = core;
    VkCommandPoolCreateInfo pool{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    // This flag lets each command buffer from the pool be reset on its own.
    pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    pool.queueFamilyIndex = impl_->queue_family;
    if (VkResult r = vkCreateCommandPool(core->device, &pool, nullptr, &dev->pool); r != VK_SUCCESS)
        return std::unexpected("vkCreateCommandPool: " + vk_result_name(r));
    // The device's single timeline semaphore; request_device has already checked that the feature
    // is supported.
    VkSemaphoreTypeCreateInfo type{VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO};
    type.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
    VkSemaphoreCreateInfo sem{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    sem.pNext = &type;
    if (VkResult r = vkCreateSemaphore(core->device, &sem, nullptr, &dev->timeline); r != VK_SUCCESS)
        return std::unexpected("vkCreateSemaphore: " + vk_result_name(r));
    // The device is labelled only after every creation step has succeeded.
    core->name(VK_OBJECT_TYPE_DEVICE, reinterpret_cast<std::uint64_t>(core->device), desc.label);

    // Device and Queue share one DeviceImpl, so either keeps the pool, the semaphore and the core
    // alive.
    Device device;
    device.impl_ = dev;
    Queue queue;
    queue.impl_ = dev;
    return std::pair{std::move(device), std::move(queue)};
}

}  // namespace vossmer::gpu
