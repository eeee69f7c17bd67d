/*
 * Joins label, URL and target into one '*'-separated text and splits it back at the first two '*';
 * the target and its '*' appear only when the target is non-empty.
 */
#include "model/item_text.h"

namespace qv {

std::string JoinItemText(std::string_view label, std::string_view url, std::string_view target)
{
    std::string text;
    text.reserve(label.size() + url.size() + target.size() + 2);
    text.append(label).append(1, '*').append(url);
    if (!target.empty())
        text.append(1, '*').append(target);
    return text;
}

ItemFields SplitItemText(std::string_view text)
{
    ItemFields fields;
    const auto first = text.find('*');
    if (first == std::string_view::npos) {
        fields.label = std::string(text);
        return fields;
    }
    fields.label = std::string(text.substr(0, first));
    const auto rest = text.substr(first + 1);
    const auto second = rest.find('*');
    if (second == std::string_view::npos) {
        fields.url = std::string(rest);
    } else {
        fields.url = std::string(rest.substr(0, second));
        // Any further '*' stays in the target: "a*b*c*d" gives label a, URL b and target "c*d".
        fields.target = std::string(rest.substr(second + 1));
    }
    return fields;
}

} // namespace qv
