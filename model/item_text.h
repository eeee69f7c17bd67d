#pragma once
// The one string an item carries: label, '*', URL and, when there is a
// target, a further '*' and the target. Bytes, never decoded.

#include <string>
#include <string_view>

namespace qv {

// Exactly 21 hyphens.
inline constexpr std::string_view SeparatorText = "---------------------";

struct ItemFields {
    std::string label;
    std::string url;
    std::string target;
    bool operator==(const ItemFields&) const = default;
};

std::string JoinItemText(std::string_view label, std::string_view url, std::string_view target);

// A text without any '*' (only in-place editing or a hand-made project file
// make one) comes back whole as the label, with URL and target empty.
ItemFields SplitItemText(std::string_view text);

inline bool IsSeparatorText(std::string_view text)
{
    return text == SeparatorText;
}

} // namespace qv
