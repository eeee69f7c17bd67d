#pragma once
// Strict UTF-8, as the HTML and JSON formats need it: no overlong forms, no
// surrogates, nothing above U+10FFFF. Item texts themselves are bytes; these
// only tell whether bytes already are such text.

#include <cstddef>
#include <string_view>

namespace qv {

// The length (1 to 4) of the valid UTF-8 character at the start of s; 0 when
// s is empty or does not start with one.
std::size_t Utf8SequenceLength(std::string_view s) noexcept;

// True when the whole of s is valid UTF-8.
bool IsValidUtf8(std::string_view s) noexcept;

} // namespace qv
