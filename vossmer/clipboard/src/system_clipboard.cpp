#include <vossmer-clipboard/clipboard.hpp>

#include <SDL.h>

namespace vossmer::clipboard {

namespace {

// Text from another program is outside input: only well-formed UTF-8 (no
// overlongs, surrogates or values beyond U+10FFFF) counts as text.
bool valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        char32_t code;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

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
    if (text.empty() || !valid_utf8(text)) return std::nullopt;
    return text;
}

void SystemClipboard::set(std::string_view text) {
    if (!open_) return;
    const std::string copy(text);
    (void)SDL_SetClipboardText(copy.c_str());
}

}  // namespace vossmer::clipboard
