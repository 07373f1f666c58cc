#include "text.hpp"

#include <suite-base/utf8.hpp>

namespace qelt::detail {

std::string_view trim(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const suite::Utf8Step step = suite::decode_utf8_at(text, begin);
        if (!suite::is_white_space(step.cp)) break;
        begin += step.length;
    }
    // The end of the last code point that is not white space.
    std::size_t end = begin;
    for (std::size_t i = begin; i < text.size();) {
        const suite::Utf8Step step = suite::decode_utf8_at(text, i);
        i += step.length;
        if (!suite::is_white_space(step.cp)) end = i;
    }
    return text.substr(begin, end - begin);
}

}  // namespace qelt::detail
