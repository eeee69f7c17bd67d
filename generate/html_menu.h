#pragma once
// The menu as one self-contained HTML fragment (markup, CSS and a small
// script, no external files). Without script either style is a plain nested
// list of links. The rules for escaping, encoding, the keyboard, the pointer
// and the theme are in docs/html-menu.md.

#include "base/file_io.h"
#include "model/menu_events.h"
#include "model/menu_tree.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

enum class HtmlMenuStyle {
    // Site navigation: a nav of lists of links; each submenu is opened by a
    // button with aria-expanded (what assistive technology expects of a
    // site's menu: the links stay readable with the normal reading keys).
    Disclosure,
    // One menu button that opens the tree as an ARIA popup menu.
    MenuButton,
};

// Writes the fragment from a stream of menu events: Begin, the events, End.
// It holds one item's text at a time, never the tree: memory is bounded by
// the longest text, whatever the number of items or the depth.
class HtmlMenuWriter final : public MenuEventSink {
public:
    HtmlMenuWriter(ByteSink& out, HtmlMenuStyle style);
    void Begin();
    void EnterItem(std::int64_t level, std::string_view text, bool hasChildren) override;
    void LeaveItem(std::int64_t level) override;
    void End();

private:
    ByteSink& out_;
    HtmlMenuStyle style_;
    std::string chunk_;   // the markup of one item, written at once
    std::string decoded_; // an item text that was not UTF-8, decoded
    // A separator's children are dropped: while skipping, every event below
    // skipLevel_ is ignored until the separator's own LeaveItem.
    bool skipping_ = false;
    std::int64_t skipLevel_ = 0;
};

// The fragment for the whole tree. Iterative: any depth, any size.
void WriteHtmlMenu(const MenuTree& tree, ByteSink& out, HtmlMenuStyle style = HtmlMenuStyle::Disclosure);

// Writes the fragment under fileName, replacing an existing file only once
// the new one is complete. Throws EFCreateError "Cannot create file %s" when
// it cannot be created, EInOutError when a write fails; on failure an
// existing file is left as it was.
void GenerateHtmlFile(const MenuTree& tree, const std::string& fileName,
                      HtmlMenuStyle style = HtmlMenuStyle::Disclosure);

// Item text bytes as UTF-8: valid UTF-8 is kept as it is; anything else is
// read as Windows-1252, whose five unassigned bytes (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) become the C1 controls of the same number, as browsers decode them.
std::string ItemTextToUtf8(std::string_view bytes);

// True when a browser would run or embed the URL instead of navigating to
// it: a javascript:, vbscript: or data: scheme, found the way a browser's
// URL parser finds it (surrounding blanks and controls trimmed, tabs and
// line breaks removed, any case).
bool IsScriptUrl(std::string_view url);

} // namespace qv
