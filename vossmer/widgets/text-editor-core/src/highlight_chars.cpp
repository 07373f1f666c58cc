/*
 * Answers, through ICU, the Unicode questions for characters beyond ASCII: the Alphabetic and
 * Uppercase binary properties, and whether the general category is Nd, Nl or No.
 */
#include "highlight_chars.hpp"

#include <unicode/uchar.h>

namespace vossmer::editor::highlight_chars {

bool alphabetic_beyond_ascii(char32_t c) {
    return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC);
}

bool numeric_beyond_ascii(char32_t c) {
    const auto category = u_charType(UChar32(c));
    return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

bool uppercase_beyond_ascii(char32_t c) {
    return u_hasBinaryProperty(UChar32(c), UCHAR_UPPERCASE);
}

}  // namespace vossmer::editor::highlight_chars
