#include <vossmer-clipboard/clipboard.hpp>

#include <SDL.h>
#include <suite-base/utf8.hpp>

namespace vossmer::clipboard {

namespace {

bool open_handle() {
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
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
