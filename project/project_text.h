#pragma once
// Parts of a menu as project text: the lines a project file would hold for
// them, one tab per level below the first, CR LF after every line. This is
// what the clipboard carries, so a copied submenu reads well in a text
// editor and lines copied from a project file paste in.

#include "model/item_pack.h"

#include <string>
#include <string_view>

namespace qv {

// The pack's items as project lines, their top level without a tab.
std::string ProjectTextOf(const ItemPack& pack);

// Project text read as ParseProjectData reads a file (LF or CR alone end a
// line too, leading tabs and blanks give the level, the first line is at the
// top level). Throws ETreeViewError "Invalid level (%d) for item "%s"" for a
// line more than one level deeper than the line before it; no tree is
// touched then.
ItemPack ItemPackOfProjectText(std::string_view text);

} // namespace qv
