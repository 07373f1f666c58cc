#pragma once
// Reading a buffer's lines in one pass over the rope's chunks, for the scans
// that look at every line (foldable regions, the wrap map) and would pay a
// tree lookup and a copy per line through Buffer::line.

#include <cstddef>
#include <string>
#include <string_view>

#include "vossmer-text-editor-core/buffer.hpp"

namespace vossmer::editor {

// The first byte of `chunk` at or after `from` that may start a line break
// (LF, VT, FF, CR, or the lead byte of NEL, LS or PS); the chunk's size when
// none does.
std::size_t siguiente_salto(std::string_view chunk, std::size_t from);

// Calls `on_line` (index, text) for every line of the buffer in order. The
// text is the line without an LF, CR or CR LF break but with any other break
// character (VT, FF, NEL, LS, PS) at its end; it is valid only during the
// call.
template <class OnLine>
void recorrer_lineas(const Buffer& buffer, OnLine&& on_line) {
    std::size_t index = 0;
    bool after_cr = false;
    std::string pending;  // the start of a line that began in an earlier chunk
    for (const std::string_view chunk : buffer.nucleo().chunks()) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(chunk.data());
        const std::size_t size = chunk.size();
        if (size == 0) continue;
        std::size_t begin = 0;
        const auto end_line = [&](std::size_t text_end, std::size_t next_begin) {
            const std::string_view here = chunk.substr(begin, text_end - begin);
            if (pending.empty()) {
                on_line(index, here);
            } else {
                pending.append(here);
                on_line(index, std::string_view(pending));
                pending.clear();
            }
            ++index;
            begin = next_begin;
        };
        std::size_t i = 0;
        // A CR that ended the last chunk pairs with an LF that starts this one.
        if (after_cr && bytes[0] == '\n') begin = i = 1;
        after_cr = false;
        while ((i = siguiente_salto(chunk, i)) < size) {
            const unsigned char b = bytes[i];
            if (b == '\n') {
                end_line(i, i + 1);
                i += 1;
            } else if (b == '\r') {
                const bool crlf = i + 1 < size && bytes[i + 1] == '\n';
                end_line(i, i + (crlf ? 2 : 1));
                after_cr = !crlf && i + 1 == size;
                i += crlf ? 2 : 1;
            } else if (b == '\v' || b == '\f') {
                end_line(i + 1, i + 1);
                i += 1;
            } else if (b == 0xC2 && i + 1 < size && bytes[i + 1] == 0x85) {
                end_line(i + 2, i + 2);
                i += 2;
            } else if (b == 0xE2 && i + 2 < size && bytes[i + 1] == 0x80 &&
                       (bytes[i + 2] == 0xA8 || bytes[i + 2] == 0xA9)) {
                end_line(i + 3, i + 3);
                i += 3;
            } else {
                i += 1;
            }
        }
        if (begin < size) pending.append(chunk.substr(begin));
    }
    on_line(index, std::string_view(pending));
}

}  // namespace vossmer::editor
