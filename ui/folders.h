#pragma once
// The folder part of a file name, and the folder a file dialog opens in, by
// the rules of each kind of path. Both kinds are available everywhere so
// that each rule can be checked on any system; the commands use the native one.

#include <string>
#include <string_view>

namespace qv {

enum class PathStyle {
    Posix,   // separator "/"
    Windows, // separators "\" and ":"
};

#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

// Tells whether a byte starts a two-byte character of the system's code page
// (Windows double-byte code pages); a byte after such a byte is never a
// separator. nullptr: every character is one byte.
using LeadBytePredicate = bool (*)(unsigned char);

// Everything up to and including the last separator; empty without one.
std::string FolderOfFileName(std::string_view fileName, PathStyle style,
                             LeadBytePredicate isLeadByte = nullptr);

// The remembered folder without one final separator, unless that would leave
// no folder ("/" stays "/") or, on Windows, the separator follows a drive
// colon ("C:\" stays "C:\").
std::string InitialFolder(std::string_view folder, PathStyle style, LeadBytePredicate isLeadByte = nullptr);

// The system's own lead-byte test (nullptr where there is none).
LeadBytePredicate NativeLeadBytePredicate();

} // namespace qv
