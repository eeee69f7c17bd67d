#pragma once
// The menu check: what will misbehave once the menu is on a page. It reads
// a menu as an event stream, so it checks a tree or any imported menu alike,
// and reports each finding against the item's place in pre-order, which is
// also its line in a project file.
//
// No network: remote links are never fetched. With a site folder, relative
// links are looked up as files under it.

#include "model/menu_events.h"
#include "model/menu_tree.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qv {

struct MenuFinding {
    std::size_t index = 0; // the item's place in pre-order, from 0 (its project file line is index + 1)
    std::string message;
    bool operator==(const MenuFinding&) const = default;
};

struct MenuCheckOptions {
    // The folder that holds the site's files; relative URLs must name a file
    // or folder under it. Empty: links are not looked up.
    std::string siteFolder;
};

class MenuChecker final : public MenuEventSink {
public:
    explicit MenuChecker(MenuCheckOptions options = {});
    void EnterItem(std::int64_t level, std::string_view text, bool hasChildren) override;
    void LeaveItem(std::int64_t level) override;

    // In pre-order of the items, each item's findings in a fixed order.
    const std::vector<MenuFinding>& Findings() const noexcept { return findings_; }

private:
    void Add(std::string message);
    void CheckSiteFile(std::string_view url);

    MenuCheckOptions options_;
    std::vector<MenuFinding> findings_;
    std::unordered_map<std::string, std::size_t> firstUse_; // URL -> index of its first item
    std::size_t index_ = 0;
    std::int64_t hiddenBelow_ = -1; // the level of the separator whose subtree is never written, or -1
};

std::vector<MenuFinding> CheckMenu(const MenuTree& tree, const MenuCheckOptions& options = {});

// The relative path a URL names on the site ("a/b.html" for "./a/b.html?x#y"),
// percent escapes decoded; nothing for URLs that leave the site (a scheme,
// "//host") or name no file ("#top", ""). Sets *outside when ".." climbs above
// the site's root.
std::optional<std::string> SitePathOfUrl(std::string_view url, bool* outside);

} // namespace qv
