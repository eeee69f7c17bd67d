#pragma once
// The HTML menu from the window: exported through a save dialog of its own,
// or shown in the desktop's browser from a page in a private folder.

#include <QString>

#include <memory>

class QTemporaryDir;

namespace qv {

class MenuTree;

// The page the preview shows, in a folder only this user can read, created on
// first use and removed with the window. Each preview rewrites the page.
class HtmlPreview {
public:
    HtmlPreview();
    ~HtmlPreview();
    HtmlPreview(const HtmlPreview&) = delete;
    HtmlPreview& operator=(const HtmlPreview&) = delete;

    // Writes the tree's HTML menu into the page; the page's full file name.
    // Throws like every file we write (EFCreateError, EInOutError).
    QString WritePage(const MenuTree& tree);

private:
    std::unique_ptr<QTemporaryDir> folder_;
};

} // namespace qv
