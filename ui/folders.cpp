#include "ui/folders.h"

#ifdef _WIN32
#  include <windows.h>
#endif

namespace qv {

namespace {

bool IsSeparator(char c, PathStyle style)
{
    return style == PathStyle::Posix ? c == '/' : (c == '\\' || c == ':');
}

// Position of the last separator that is a character of its own (not the
// second byte of a double-byte character), or npos; *before is set to the
// position of the character before it (npos when it is the first).
std::size_t LastSeparator(std::string_view name, PathStyle style, LeadBytePredicate isLeadByte,
                          std::size_t* before = nullptr)
{
    std::size_t last = std::string_view::npos, previousChar = std::string_view::npos,
                lastBefore = previousChar;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t width =
            isLeadByte != nullptr && isLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size()
                ? 2
                : 1;
        if (width == 1 && IsSeparator(name[i], style)) {
            last = i;
            lastBefore = previousChar;
        }
        previousChar = i;
        i += width;
    }
    if (before != nullptr)
        *before = lastBefore;
    return last;
}

} // namespace

std::string FolderOfFileName(std::string_view fileName, PathStyle style, LeadBytePredicate isLeadByte)
{
    const std::size_t last = LastSeparator(fileName, style, isLeadByte);
    return last == std::string_view::npos ? std::string() : std::string(fileName.substr(0, last + 1));
}

std::string InitialFolder(std::string_view folder, PathStyle style, LeadBytePredicate isLeadByte)
{
    std::size_t before = 0;
    const std::size_t last = LastSeparator(folder, style, isLeadByte, &before);
    const char finalSeparator = style == PathStyle::Posix ? '/' : '\\';
    if (folder.empty() || last != folder.size() - 1 || folder[last] != finalSeparator)
        return std::string(folder);
    if (last == 0)
        return std::string(folder); // the root: nothing would be left
    if (style == PathStyle::Windows && before != std::string_view::npos && before == last - 1 &&
        folder[before] == ':')
        return std::string(folder); // "C:\" stays the drive's root
    return std::string(folder.substr(0, last));
}

LeadBytePredicate NativeLeadBytePredicate()
{
#ifdef _WIN32
    return [](unsigned char byte) -> bool { return IsDBCSLeadByte(byte) != FALSE; };
#else
    return nullptr;
#endif
}

} // namespace qv
