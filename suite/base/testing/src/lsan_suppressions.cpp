// Leak reports from the software Vulkan driver (llvmpipe keeps a few small
// allocations of compiled shaders for the life of the process) and from the
// D-Bus connection SDL opens for its video subsystem are not ours.
// The loader unloads the driver before LeakSanitizer reports, which leaves its
// frames unnamed; keeping the driver mapped lets the suppression match it.
#include <dlfcn.h>

#include <initializer_list>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libvulkan_lvp.so\n"
           "leak:libLLVM\n"
           "leak:libVkLayer_khronos_validation.so\n"
           "leak:libdbus-1.so\n";
}

namespace {

[[maybe_unused]] const bool drivers_pinned = [] {
    for (const char* lib : {"libvulkan_lvp.so", "libVkLayer_khronos_validation.so"})
        dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    return true;
}();

}  // namespace
