/*
 * Reports what will go wrong with each menu item once it is on a page, as findings tied to the
 * item's pre-order index. WalkMenuTree drives MenuChecker through EnterItem for each item. Each
 * call checks the item's text and URL. With a site folder, it also resolves relative URLs through
 * SitePathOfUrl and looks them up on disk. State carries across calls: the running index, the
 * first item to use each URL, and the level of a separator whose subtree is being skipped.
 */
#include "check/menu_check.h"

#include "generate/html_menu.h"
#include "model/item_text.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace qv {

namespace {

// True for "//host" or "\\\\share", and for a letter followed by letters, digits, "+", "-" or "."
// up to a colon, as in "mailto:". "a/b:c" reaches the slash first and is false.
bool HasSchemeOrHost(std::string_view url)
{
    if (url.starts_with("//") || url.starts_with("\\\\"))
        return true;
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0])))
        return false;
    for (char c : url) {
        if (c == ':')
            return true;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return false;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::string> SitePathOfUrl(std::string_view url, bool* outside)
{
    *outside = false;
    if (HasSchemeOrHost(url))
        return std::nullopt;
    // The query and fragment are cut first, so "#top" leaves nothing and names no file.
    url = url.substr(0, url.find_first_of("?#"));
    if (url.empty())
        return std::nullopt;
    std::string decoded;
    for (std::size_t i = 0; i < url.size(); ++i) {
        // A "%" without two hex digits after it is kept as it stands. Decoding happens before
        // splitting, so "%2F" splits a segment and "%2E%2E" climbs like "..".
        if (url[i] == '%' && i + 2 < url.size() && HexValue(url[i + 1]) >= 0 && HexValue(url[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(url[i + 1]) * 16 + HexValue(url[i + 2]));
            i += 2;
        } else {
            decoded += url[i];
        }
    }
    // The page that holds the menu may sit anywhere on the site; its links
    // are read from the site's root, where a menu's page usually lives.
    std::vector<std::string_view> segments;
    std::string_view rest = decoded;
    // Example: "./a/../b.html" skips ".", pushes "a", pops it and pushes "b.html", giving
    // "b.html". A URL of only slashes gives "", which is the site folder itself.
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (segment.empty() || segment == ".")
            continue;
        if (segment == "..") {
            if (segments.empty()) {
                *outside = true;
                return std::nullopt;
            }
            segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    std::string path;
    for (const auto& segment : segments) {
        if (!path.empty())
            path += '/';
        path += segment;
    }
    return path;
}

MenuChecker::MenuChecker(MenuCheckOptions options) : options_(std::move(options))
{
}

void MenuChecker::Add(std::string message)
{
    findings_.push_back({index_, std::move(message)});
}

void MenuChecker::EnterItem(std::int64_t level, std::string_view text, bool hasChildren)
{
    // Its destructor advances index_ on every return, skipped items included, so each finding
    // keeps its item's project file line.
    struct IndexStep {
        std::size_t& index;
        ~IndexStep() { ++index; }
    } step{index_};

    // Items deeper than the hidden separator are skipped; the first item at its level or above
    // ends the skipping.
    if (hiddenBelow_ >= 0) {
        if (level > hiddenBelow_)
            return; // never written, so nothing of it reaches a page
        hiddenBelow_ = -1;
    }
    if (IsSeparatorText(text)) {
        if (hasChildren) {
            Add("the separator has items under it, which are never written");
            hiddenBelow_ = level;
        }
        return;
    }
    const ItemFields fields = SplitItemText(text);
    if (text.find('"') != std::string_view::npos)
        Add("the text holds a double quote (\"), which ends the parameter file's VALUE attribute early");
    if (text.find_first_of("<&") != std::string_view::npos)
        Add("the text holds \"<\" or \"&\", which a page reads as markup");
    if (fields.label.empty())
        Add("the label is empty");
    const std::string& url = fields.url;
    bool badBytes = false;
    for (char c : url)
        badBytes = badBytes || static_cast<unsigned char>(c) <= 0x20 || c == '\x7F';
    if (badBytes)
        Add("the URL holds a space or a control character");
    const bool script = IsScriptUrl(url);
    if (script)
        Add("the URL runs a script; the HTML menu drops it");
    if (hasChildren && !url.empty())
        Add("the submenu has a URL, which the parameter file drops");
    if (!url.empty()) {
        const auto [first, isNew] = firstUse_.emplace(url, index_);
        if (!isNew)
            Add("the URL is also used on line " + std::to_string(first->second + 1));
    }
    if (!options_.siteFolder.empty() && !script && !url.empty())
        CheckSiteFile(url);
}

void MenuChecker::LeaveItem(std::int64_t)
{
}

void MenuChecker::CheckSiteFile(std::string_view url)
{
    bool outside = false;
    const std::optional<std::string> path = SitePathOfUrl(url, &outside);
    if (outside) {
        Add("the URL leads outside the site folder");
        return;
    }
    if (!path)
        return;
    // A path holding a NUL, as "%00" decodes to, counts as missing without a lookup. A lookup
    // error also counts as missing, since passing error keeps exists from throwing.
    std::error_code error;
    const bool found = path->find('\0') == std::string::npos &&
                       std::filesystem::exists(std::filesystem::path(options_.siteFolder) / *path, error);
    if (!found)
        Add("the file \"" + *path + "\" does not exist under the site folder");
}

std::vector<MenuFinding> CheckMenu(const MenuTree& tree, const MenuCheckOptions& options)
{
    MenuChecker checker(options);
    WalkMenuTree(tree, checker);
    return checker.Findings();
}

} // namespace qv
