#pragma once
// The tree's own editing keys: undo and redo over one history of every change
// of the menu tree, moving the selected item with the keyboard, and subtrees
// through the clipboard. The window's keys reach these through its shortcut
// registry; each does nothing while a text control has the keyboard focus,
// which keeps its own editing keys.

#include "model/edit_history.h"
#include "model/menu_tree.h"

#include <QString>

class QMimeData;
class QWidget;

namespace qv {

class TreeEditing {
public:
    // The history starts listening now: create it after the tree's views.
    explicit TreeEditing(MenuTree& tree);

    EditHistory& History() noexcept { return history_; }

    // Undo and redo select the item they bring back or change, and open the
    // submenus above it.
    void Undo();
    void Redo();

    // The selected item with its subtree: one place up or down among its
    // siblings; into the sibling above as its last child (that sibling is
    // opened); out of its submenu to right after its parent. At an end,
    // nothing happens.
    void MoveUp();
    void MoveDown();
    void Indent();
    void Outdent();

    // Copy and Cut put the selected item with its subtree on the clipboard;
    // Paste inserts the clipboard's items before the selected item, or last
    // at the top level when none is selected; Duplicate inserts a copy of the
    // selected subtree right after it and selects the copy.
    void Copy();
    void Cut();
    void Paste();
    void Duplicate();

    // The clipboard's contents for items: their exact bytes in a format of
    // our own, and project text for everything else.
    static const QString kItemsFormat;
    static QMimeData* MimeDataOf(const ItemPack& pack);
    // The items of mime data: exact bytes when it has our format, else its
    // text read as project text (ETreeViewError for a level that breaks the
    // rules). An empty pack when it holds neither.
    static ItemPack ItemsOf(const QMimeData& mime);

    // True while a text control (a line edit, the in-place editor) has the focus.
    static bool TextHasFocus();

private:
    Item SelectedItem() const;
    void ShowSelected();

    MenuTree& tree_;
    EditHistory history_;
};

} // namespace qv
