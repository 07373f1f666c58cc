#include <vossmer-clipboard/clipboard.hpp>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <string_view>

#include <suite-base/utf8.hpp>

namespace vossmer::clipboard {

namespace {

// The video drivers whose clipboard is the platform's. The others (SDL falls
// back on its offscreen driver when there is no display) would keep the text
// in this process only.
constexpr std::array<std::string_view, 4> platform_drivers{"x11", "wayland", "windows", "cocoa"};

bool open_handle() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr &&
        std::ranges::find(platform_drivers, std::string_view(driver)) != platform_drivers.end())
        return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
}

void close_handle(bool& open) {
    if (open) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    open = false;
}

}  // namespace

SystemClipboard::SystemClipboard() : open_(open_handle()) {}

SystemClipboard::SystemClipboard(const SystemClipboard&) : open_(open_handle()) {}

SystemClipboard& SystemClipboard::operator=(const SystemClipboard& other) {
    if (this != &other && !open_) open_ = open_handle();
    return *this;
}

SystemClipboard::~SystemClipboard() {
    close_handle(open_);
}

std::optional<std::string> SystemClipboard::get() {
    if (!open_) return std::nullopt;
    // SDL gives an empty text both for "no text" and for any failure.
    char* raw = SDL_GetClipboardText();
    if (raw == nullptr) return std::nullopt;
    std::string text(raw);
    SDL_free(raw);
    if (text.empty() || !suite::is_valid_utf8(text)) return std::nullopt;
    return text;
}

void SystemClipboard::set(std::string_view text) {
    if (!open_) return;
    const std::string copy(text);
    (void)SDL_SetClipboardText(copy.c_str());
}

}  // namespace vossmer::clipboard
