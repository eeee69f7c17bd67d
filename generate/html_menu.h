#pragma once
// The menu as one self-contained HTML fragment: a menu button that opens the
// tree as a popup menu (markup, CSS and a small script, no external files).
// Without script the fragment is a plain nested list of links. The rules for
// escaping, encoding and the keyboard are in docs/html-menu.md.

#include "base/file_io.h"
#include "model/menu_tree.h"

#include <string>
#include <string_view>

namespace qv {

// The fragment for the whole tree. Iterative: any depth, any size.
void WriteHtmlMenu(const MenuTree& tree, ByteSink& out);

// Writes the fragment under fileName, replacing an existing file only once
// the new one is complete. Throws EFCreateError "Cannot create file %s" when
// it cannot be created, EInOutError when a write fails; on failure an
// existing file is left as it was.
void GenerateHtmlFile(const MenuTree& tree, const std::string& fileName);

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
