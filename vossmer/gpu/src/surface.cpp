// Presentation surfaces and swapchains.
#include "vossmer-gpu/surface.hpp"

#include <algorithm>
#include <array>

#include "vk.hpp"

// After vk.hpp: Xlib's macros (None, Status...) must not leak into it.
#include <X11/Xlib.h>
#include <vulkan/vulkan_xlib.h>

namespace vossmer::gpu {

namespace detail {

// Shared state behind a Surface and its SurfaceTextures. It holds the VkSurfaceKHR and, once
// configured, the swapchain, with images[i] and states[i] describing swapchain image i, plus the
// acquire-semaphore rotation.
struct SurfaceImpl {
    std::shared_ptr<InstanceImpl> instance;
    VkSurfaceKHR surface = VK_NULL_HANDLE;

    std::shared_ptr<DeviceImpl> device;
    VkSwapchainKHR swapchain = VK_NULL_HANDLE;
    SurfaceConfiguration config;
    std::uint64_t generation = 0;  // bumped by every configure
    std::vector<Texture> images;
    std::vector<std::shared_ptr<SwapchainImageState>> states;
    // Acquire semaphores rotate through the images: the spare one is used for
    // the next acquire once the submission that last waited on it is done.
    VkSemaphore spare = VK_NULL_HANDLE;
    // Timeline value to wait for before spare may be signalled again; 0 means no wait is needed.
    std::uint64_t spare_value = 0;
    std::optional<std::uint32_t> held;  // acquired, abandoned, served again
    // Set by simulate_next_status and consumed by the next get_current_texture.
    std::optional<SurfaceStatus> injected;

    void destroy_swapchain();
    ~SurfaceImpl();
};

// Does nothing if no device was ever configured. Waiting for the device to go idle first ensures
// no submission still uses these semaphores or images when they are destroyed.
void SurfaceImpl::destroy_swapchain() {
    if (!device) return;
    VkDevice dev = device->core->device;
    device->wait_idle();
    for (auto& s : states) {
        vkDestroySemaphore(dev, s->acquired, nullptr);
        vkDestroySemaphore(dev, s->rendered, nullptr);
    }
    if (spare) vkDestroySemaphore(dev, spare, nullptr);
    spare = VK_NULL_HANDLE;
    states.clear();
    images.clear();
    held.reset();
    if (swapchain) vkDestroySwapchainKHR(dev, swapchain, nullptr);
    swapchain = VK_NULL_HANDLE;
}

// The swapchain is torn down before the VkSurfaceKHR it was made from, and the instance reference
// outlives the surface destroy.
SurfaceImpl::~SurfaceImpl() {
    destroy_swapchain();
    device.reset();
    if (surface) vkDestroySurfaceKHR(instance->instance, surface, nullptr);
}

}  // namespace detail

using namespace detail;

namespace {

// Maps this library's present modes to Vulkan's. Both capabilities and configure translate through
// it, and Vulkan modes without an entry are never offered.
constexpr std::array kPresentModes{
    std::pair{PresentMode::Fifo, VK_PRESENT_MODE_FIFO_KHR},
    std::pair{PresentMode::FifoRelaxed, VK_PRESENT_MODE_FIFO_RELAXED_KHR},
    std::pair{PresentMode::Mailbox, VK_PRESENT_MODE_MAILBOX_KHR},
    std::pair{PresentMode::Immediate, VK_PRESENT_MODE_IMMEDIATE_KHR},
};

// Order matters: with CompositeAlphaMode::Auto, configure takes the first entry the surface
// supports, so Opaque wins whenever it is offered.
constexpr std::array kAlphaModes{
    std::pair{CompositeAlphaMode::Opaque, VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR},
    std::pair{CompositeAlphaMode::PreMultiplied, VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR},
    std::pair{CompositeAlphaMode::PostMultiplied, VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR},
    std::pair{CompositeAlphaMode::Inherit, VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR},
};

VkSemaphore make_semaphore(VkDevice device) {
    VkSemaphoreCreateInfo info{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    VkSemaphore s = VK_NULL_HANDLE;
    vkCreateSemaphore(device, &info, nullptr, &s);
    return s;
}

// Collapses Vulkan results into surface statuses. VK_NOT_READY counts as Timeout, and every
// unlisted result, errors included, counts as Lost.
SurfaceStatus status_of(VkResult r) {
    switch (r) {
        case VK_SUCCESS:
            return SurfaceStatus::Good;
        case VK_SUBOPTIMAL_KHR:
            return SurfaceStatus::Suboptimal;
        case VK_TIMEOUT:
        case VK_NOT_READY:
            return SurfaceStatus::Timeout;
        case VK_ERROR_OUT_OF_DATE_KHR:
            return SurfaceStatus::Outdated;
        default:
            return SurfaceStatus::Lost;
    }
}

}  // namespace

std::string_view surface_status_name(SurfaceStatus s) {
    constexpr std::array names{"Good", "Suboptimal", "Timeout", "Outdated", "Lost", "Occluded", "Validation"};
    return names[static_cast<std::size_t>(s)];
}

// Wraps an existing VkSurfaceKHR passed as an integer. The SurfaceImpl destroys it in its
// destructor and holds the instance so that the instance outlives it.
std::expected<Surface, std::string> Instance::adopt_surface(std::uint64_t vk_surface) const {
    if (!impl_ || !impl_->instance)
        return std::unexpected(std::string("la instancia no tiene back end Vulkan"));
    if (!vk_surface) return std::unexpected(std::string("VkSurfaceKHR nulo"));
    Surface out;
    out.impl_ = std::make_shared<SurfaceImpl>();
    out.impl_->instance = impl_;
    out.impl_->surface = reinterpret_cast<VkSurfaceKHR>(vk_surface);
    return out;
}

std::expected<Surface, std::string> Instance::create_surface_xlib(void* display, unsigned long window) const {
    if (!impl_ || !impl_->instance)
        return std::unexpected(std::string("la instancia no tiene back end Vulkan"));
    // The Xlib entry point is looked up at run time through the instance, so an instance without
    // it yields an error message rather than a call through a null pointer.
    auto create = reinterpret_cast<PFN_vkCreateXlibSurfaceKHR>(
        vkGetInstanceProcAddr(impl_->instance, "vkCreateXlibSurfaceKHR"));
    if (!create) return std::unexpected(std::string("VK_KHR_xlib_surface no disponible"));
    VkXlibSurfaceCreateInfoKHR info{VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR};
    info.dpy = static_cast<Display*>(display);
    info.window = static_cast<Window>(window);
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    if (VkResult r = create(impl_->instance, &info, nullptr, &surface); r != VK_SUCCESS)
        return std::unexpected("vkCreateXlibSurfaceKHR: " + vk_result_name(r));
    // The new surface goes through adopt_surface, which takes ownership of it.
    return adopt_surface(reinterpret_cast<std::uint64_t>(surface));
}

void Surface::simulate_next_status(SurfaceStatus status) const {
    // Consumed by get_current_texture, where Good and Suboptimal are discarded and the normal
    // acquire runs.
    impl_->injected = status;
}

bool Adapter::is_surface_supported(const Surface& surface) const {
    // A surface without an impl, or an adapter without swapchain support, yields false without
    // querying Vulkan.
    if (!surface.impl_ || !impl_->has_swapchain) return false;
    VkBool32 supported = VK_FALSE;
    vkGetPhysicalDeviceSurfaceSupportKHR(impl_->physical, impl_->queue_family, surface.impl_->surface,
                                         &supported);
    return supported == VK_TRUE;
}

SurfaceCapabilities Surface::capabilities(const Adapter& adapter) const {
    SurfaceCapabilities out;
    // An unsupported surface yields empty format, mode and alpha lists.
    if (!impl_ || !adapter.is_surface_supported(*this)) return out;
    VkPhysicalDevice physical = adapter.impl_->physical;
    std::uint32_t count = 0;
    vkGetPhysicalDeviceSurfaceFormatsKHR(physical, impl_->surface, &count, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(count);
    vkGetPhysicalDeviceSurfaceFormatsKHR(physical, impl_->surface, &count, formats.data());
    for (const auto& f : formats) {
        auto format = from_vk(f.format);
        // Only the sRGB nonlinear color space with a format this library knows is offered, and
        // repeated formats are listed once.
        if (f.colorSpace != VK_COLOR_SPACE_SRGB_NONLINEAR_KHR || !format) continue;
        if (std::find(out.formats.begin(), out.formats.end(), *format) == out.formats.end())
            out.formats.push_back(*format);
    }
    vkGetPhysicalDeviceSurfacePresentModesKHR(physical, impl_->surface, &count, nullptr);
    std::vector<VkPresentModeKHR> modes(count);
    vkGetPhysicalDeviceSurfacePresentModesKHR(physical, impl_->surface, &count, modes.data());
    for (auto m : modes)
        for (auto [mine, vk] : kPresentModes)
            if (vk == m) out.present_modes.push_back(mine);
    VkSurfaceCapabilitiesKHR caps;
    vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical, impl_->surface, &caps);
    for (auto [mine, vk] : kAlphaModes)
        if (caps.supportedCompositeAlpha & vk) out.alpha_modes.push_back(mine);
    return out;
}

void Surface::configure(const Device& device, const SurfaceConfiguration& config) const {
    SurfaceImpl& s = *impl_;
    DeviceCore& core = *device.impl_->core;
    VkPhysicalDevice physical = core.adapter->physical;
    Adapter adapter;
    adapter.impl_ = core.adapter;
    // Every check below returns before anything is torn down, so a rejected configuration leaves
    // the current swapchain in place.
    if (!adapter.is_surface_supported(*this))
        return core.validation("configure: el adapter no presenta en esta surface");
    if (config.width == 0 || config.height == 0 || config.width > core.limits.max_texture_dimension_2d ||
        config.height > core.limits.max_texture_dimension_2d)
        return core.validation("configure: tamaño {}x{} inválido", config.width, config.height);
    const auto caps_list = capabilities(adapter);
    if (std::find(caps_list.formats.begin(), caps_list.formats.end(), config.format) ==
        caps_list.formats.end())
        return core.validation("configure: la surface no ofrece el formato {}", format_name(config.format));
    if (std::find(caps_list.present_modes.begin(), caps_list.present_modes.end(), config.present_mode) ==
        caps_list.present_modes.end())
        return core.validation("configure: la surface no ofrece el modo {}",
                               present_mode_name(config.present_mode));
    // The usage must include render_attachment and may add only copy_src and copy_dst.
    if (!contains(config.usage, TextureUsages::render_attachment) ||
        any(config.usage &
            ~(TextureUsages::render_attachment | TextureUsages::copy_src | TextureUsages::copy_dst)))
        return core.validation("configure: usos de surface no admitidos");

    VkSurfaceCapabilitiesKHR caps;
    if (VkResult r = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical, s.surface, &caps); r != VK_SUCCESS)
        return core.validation("configure: {}", vk_result_name(r));
    // The extent must lie within the surface's current minimum and maximum image extent.
    if (config.width < caps.minImageExtent.width || config.height < caps.minImageExtent.height ||
        config.width > caps.maxImageExtent.width || config.height > caps.maxImageExtent.height)
        return core.validation("configure: {}x{} fuera de lo que admite la surface ({}x{} a {}x{})",
                               config.width, config.height, caps.minImageExtent.width,
                               caps.minImageExtent.height, caps.maxImageExtent.width,
                               caps.maxImageExtent.height);
    VkCompositeAlphaFlagBitsKHR alpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    bool alpha_found = false;
    // With Auto, the first kAlphaModes entry the surface supports is taken; otherwise only the
    // requested mode is, and only if supported.
    for (auto [mine, vk] : kAlphaModes)
        if ((config.alpha_mode == mine || config.alpha_mode == CompositeAlphaMode::Auto) &&
            (caps.supportedCompositeAlpha & vk)) {
            alpha = vk;
            alpha_found = true;
            break;
        }
    if (!alpha_found)
        return core.validation("configure: la surface no ofrece el modo alfa {}",
                               alpha_mode_name(config.alpha_mode));

    VkImageUsageFlags usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (any(config.usage & TextureUsages::copy_src)) usage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    if (any(config.usage & TextureUsages::copy_dst)) usage |= VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    if ((caps.supportedUsageFlags & usage) != usage)
        return core.validation("configure: usos de surface no admitidos");

    // Images: latency + 1 (so that one can be drawn while others are shown),
    // within what the surface allows.
    std::uint32_t image_count = std::max(caps.minImageCount, config.desired_maximum_frame_latency + 1);
    // For example, minImageCount 2 and latency 2 give 3 images. A maxImageCount of 0 means Vulkan
    // sets no upper limit.
    if (caps.maxImageCount) image_count = std::min(image_count, caps.maxImageCount);

    // FIFO is only a default: the earlier present-mode check means the loop always finds the
    // requested mode.
    VkPresentModeKHR mode = VK_PRESENT_MODE_FIFO_KHR;
    for (auto [mine, vk] : kPresentModes)
        if (mine == config.present_mode) mode = vk;

    // The old swapchain's images may still be in flight: wait, then retire
    // it (handed to the new one as its predecessor when on the same device).
    VkSwapchainKHR old = s.swapchain;
    // Same teardown as destroy_swapchain, except the old handle is kept to pass as oldSwapchain. A
    // swapchain from another device cannot be retired into this one, so it is destroyed at once.
    if (s.device) {
        VkDevice dev = s.device->core->device;
        s.device->wait_idle();
        for (auto& st : s.states) {
            vkDestroySemaphore(dev, st->acquired, nullptr);
            vkDestroySemaphore(dev, st->rendered, nullptr);
        }
        if (s.spare) vkDestroySemaphore(dev, s.spare, nullptr);
        s.spare = VK_NULL_HANDLE;
        s.states.clear();
        s.images.clear();
        s.held.reset();
        s.swapchain = VK_NULL_HANDLE;
        if (s.device != device.impl_ && old) {
            vkDestroySwapchainKHR(dev, old, nullptr);
            old = VK_NULL_HANDLE;
        }
    }

    VkSwapchainCreateInfoKHR info{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
    info.surface = s.surface;
    info.minImageCount = image_count;
    info.imageFormat = to_vk(config.format);
    info.imageColorSpace = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    info.imageExtent = {config.width, config.height};
    info.imageArrayLayers = 1;
    info.imageUsage = usage;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    // The identity transform is chosen when supported, so images need no rotation; otherwise the
    // surface's current transform is used.
    info.preTransform = (caps.supportedTransforms & VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR)
                            ? VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR
                            : caps.currentTransform;
    info.compositeAlpha = alpha;
    info.presentMode = mode;
    info.clipped = VK_TRUE;
    info.oldSwapchain = old;
    VkSwapchainKHR created = VK_NULL_HANDLE;
    VkResult r = vkCreateSwapchainKHR(core.device, &info, nullptr, &created);
    // The retired swapchain is destroyed whether or not creation succeeded; its images and
    // semaphores were already dropped above.
    if (old) vkDestroySwapchainKHR(s.device->core->device, old, nullptr);
    // device, config and generation change even when creation fails. swapchain stays null, so
    // get_current_texture reports Validation until a later configure succeeds.
    s.device = device.impl_;
    s.config = config;
    s.generation += 1;
    if (r != VK_SUCCESS) return core.validation("configure: vkCreateSwapchainKHR: {}", vk_result_name(r));
    s.swapchain = created;

    std::uint32_t count = 0;
    vkGetSwapchainImagesKHR(core.device, created, &count, nullptr);
    std::vector<VkImage> images(count);
    vkGetSwapchainImagesKHR(core.device, created, &count, images.data());
    // Each swapchain image gets a non-owning Texture (owned = false) and a state with its own
    // acquired and rendered semaphores, pushed in the same order so indexes match.
    for (VkImage image : images) {
        auto state = std::make_shared<SwapchainImageState>();
        state->image = image;
        state->acquired = make_semaphore(core.device);
        state->rendered = make_semaphore(core.device);
        auto t = std::make_shared<TextureImpl>();
        t->core = device.impl_->core;
        t->image = image;
        t->owned = false;
        t->vk_format = to_vk(config.format);
        t->desc = {"vossmer-gpu-swapchain",
                   {config.width, config.height, 1},
                   1,
                   1,
                   TextureDimension::D2,
                   config.format,
                   config.usage};
        t->swapchain = state;
        Texture texture;
        texture.impl_ = std::move(t);
        s.images.push_back(std::move(texture));
        s.states.push_back(std::move(state));
    }
    // One semaphore beyond the per-image ones starts the acquire rotation; spare_value 0 lets the
    // first acquire use it at once.
    s.spare = make_semaphore(core.device);
    s.spare_value = 0;
}

std::pair<SurfaceStatus, SurfaceTexture> Surface::get_current_texture() const {
    SurfaceImpl& s = *impl_;
    SurfaceTexture out;
    // Covers both an unconfigured surface and one whose last configure failed, reporting through
    // the device when one was set.
    if (!s.swapchain) {
        if (s.device) s.device->core->validation("get_current_texture: surface sin configurar");
        return {SurfaceStatus::Validation, std::move(out)};
    }
    DeviceImpl& dev = *s.device;
    auto hand_out = [&](std::uint32_t index, bool suboptimal) {
        out.surface_ = impl_;
        out.texture_ = s.images[index];
        out.index_ = index;
        out.suboptimal_ = suboptimal;
    };
    // An injected Good or Suboptimal is dropped and the normal path runs. Any other injected
    // status is returned without touching the swapchain.
    if (s.injected) {
        const SurfaceStatus status = *s.injected;
        s.injected.reset();
        if (status != SurfaceStatus::Good && status != SurfaceStatus::Suboptimal)
            return {status, std::move(out)};
    }
    // An abandoned image is handed back without another acquire, always as not suboptimal. Its
    // acquire_pending is untouched, so present still waits on its acquire semaphore.
    if (s.held) {
        const std::uint32_t index = *s.held;
        s.held.reset();
        hand_out(index, false);
        return {SurfaceStatus::Good, std::move(out)};
    }
    if (dev.core->lost) return {SurfaceStatus::Lost, std::move(out)};
    // Waits for the submission that last waited on spare, so the semaphore is no longer in use
    // before this acquire signals it again.
    if (s.spare_value) dev.wait(s.spare_value);
    std::uint32_t index = 0;
    constexpr std::uint64_t kTimeout = 1'000'000'000;  // 1 s
    VkResult r = dev.core->check_lost(
        vkAcquireNextImageKHR(dev.core->device, s.swapchain, kTimeout, s.spare, VK_NULL_HANDLE, &index),
        "vkAcquireNextImageKHR");
    const SurfaceStatus status = status_of(r);
    // Timeout, Outdated and Lost return an empty texture, and spare stays unassigned.
    if (status != SurfaceStatus::Good && status != SurfaceStatus::Suboptimal) return {status, std::move(out)};
    auto& state = *s.states[index];
    // The just-signalled spare becomes this image's acquired semaphore, and the image's previous
    // one becomes the spare, tagged with the last submission that waited on it. For example, if
    // image 2 was last submitted at value 7, the next acquire first waits for 7.
    std::swap(state.acquired, s.spare);
    s.spare_value = state.wait_value;
    // acquire_pending makes present wait on acquired. Clearing general makes present transition
    // from UNDEFINED unless something marks the image general before then.
    state.acquire_pending = true;
    state.general = false;
    hand_out(index, status == SurfaceStatus::Suboptimal);
    return {status, std::move(out)};
}

SurfaceTexture::SurfaceTexture(SurfaceTexture&& o) noexcept
    : surface_(std::move(o.surface_)),
      texture_(std::move(o.texture_)),
      index_(o.index_),
      suboptimal_(o.suboptimal_) {}

SurfaceTexture& SurfaceTexture::operator=(SurfaceTexture&& o) noexcept {
    if (this != &o) {
        // Before taking o's image, this handle's own image is handed back to the surface as held.
        abandon();
        surface_ = std::move(o.surface_);
        texture_ = std::move(o.texture_);
        index_ = o.index_;
        suboptimal_ = o.suboptimal_;
    }
    return *this;
}

SurfaceTexture::~SurfaceTexture() {
    abandon();
}

void SurfaceTexture::abandon() {
    // The image stays acquired and is served again by the next
    // get_current_texture, as long as its swapchain still exists.
    if (surface_ && texture_.impl_ && index_ < surface_->images.size() &&
        surface_->images[index_] == texture_)
        surface_->held = index_;
    // Dropping surface_ afterwards makes a later present report Outdated and a second abandon do
    // nothing.
    surface_.reset();
    texture_ = Texture{};
}

SurfaceStatus SurfaceTexture::present() {
    // surface_ is moved out first, so the destructor's abandon does nothing and a presented image
    // is never marked held.
    auto surface = std::move(surface_);
    // A handle that is moved-from, already presented, or from an earlier swapchain reports
    // Outdated, since its texture no longer matches the image at its index.
    if (!surface || !surface->swapchain || index_ >= surface->images.size() ||
        !(surface->images[index_] == texture_))
        return SurfaceStatus::Outdated;
    SurfaceImpl& s = *surface;
    DeviceImpl& dev = *s.device;
    auto& state = *s.states[index_];
    std::uint64_t value = 0;
    {
        std::lock_guard lock(dev.mutex);
        VkCommandBuffer cb = dev.begin_buffer_locked();
        if (!cb) return SurfaceStatus::Lost;
        VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
        barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
        // Transitions to PRESENT_SRC from GENERAL when the image was marked so, otherwise from
        // UNDEFINED.
        barrier.oldLayout = state.general ? VK_IMAGE_LAYOUT_GENERAL : VK_IMAGE_LAYOUT_UNDEFINED;
        barrier.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
        barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.image = state.image;
        barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        // The present itself waits on rendered, so the barrier needs no destination access.
        vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0,
                             0, nullptr, 0, nullptr, 1, &barrier);
        vkEndCommandBuffer(cb);
        DeviceImpl::Submission sub = dev.take_submission_locked();
        sub.buffers.push_back(cb);
        sub.keep.push_back(texture_.impl_);
        // Waits on the acquire semaphore only for the first submission after this acquisition, and
        // signals rendered for the present.
        value = dev.submit_locked(std::move(sub), std::span(&state.acquired, state.acquire_pending ? 1 : 0),
                                  std::span(&state.rendered, 1));
        if (value == 0) {
            // Nothing was submitted: the image stays acquired (the device is
            // lost or the submit failed); serve it again.
            s.held = index_;
            return SurfaceStatus::Lost;
        }
        // wait_value records the submission that consumed acquired. When that semaphore later
        // rotates into spare, get_current_texture waits for this value before reusing it.
        if (state.acquire_pending) state.wait_value = value;
        state.acquire_pending = false;
        state.general = false;
    }
    // The present runs under a second lock after the submission and waits on rendered.
    VkPresentInfoKHR info{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
    info.waitSemaphoreCount = 1;
    info.pWaitSemaphores = &state.rendered;
    info.swapchainCount = 1;
    info.pSwapchains = &s.swapchain;
    info.pImageIndices = &index_;
    VkResult r;
    {
        std::lock_guard lock(dev.mutex);
        r = dev.core->check_lost(vkQueuePresentKHR(dev.core->queue, &info), "vkQueuePresentKHR");
    }
    // Clearing texture_ drops this handle's reference to the image, whatever the present returned.
    texture_ = Texture{};
    return status_of(r);
}

}  // namespace vossmer::gpu
