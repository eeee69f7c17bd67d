#pragma once
// Menus brought in from HTML: a site's navigation as nested lists of links.
// Parsed with libxml2's HTML parser, which is why this lives in a library of
// its own (quorvane_html_import): the core builds without it, for Windows too.

#include "import/menu_import.h"

#include <string_view>

namespace qv {

// The first nav element's first list, or without a nav the first list of the
// page: each li an item (its first link gives label, URL and target; without
// a link its own text is the label), a nested list its submenu, an hr or an
// empty li a separator. Anything else is left out and counted in a note.
// Throws EImportError when the page holds no such list.
ImportedMenu ImportHtmlMenu(std::string_view data);

} // namespace qv
