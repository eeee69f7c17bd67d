/*
 * Checks bytes for strict UTF-8 one character at a time. Utf8SequenceLength reads the lead byte to
 * choose a length and the allowed range of the second byte, then requires every later byte to be a
 * continuation byte (0x80 to 0xBF). IsValidUtf8 steps through the string by those lengths and
 * fails at the first 0.
 */
#include "base/utf8.h"

namespace qv {

std::size_t Utf8SequenceLength(std::string_view s) noexcept
{
    if (s.empty())
        return 0;
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    // Lead bytes 0xC0 and 0xC1 fall to the final else, because they could only begin overlong
    // two-byte forms.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        low = b0 == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = b0 == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        low = b0 == 0xF0 ? 0x90 : 0x80;
        high = b0 == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut short by the end of s yields 0, so IsValidUtf8 rejects a string that ends
    // mid-character.
    if (s.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF))
            return 0;
    }
    return length;
}

bool IsValidUtf8(std::string_view s) noexcept
{
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = Utf8SequenceLength(s.substr(i));
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

} // namespace qv
