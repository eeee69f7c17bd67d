/*
 * Carries out the main window's tree commands against a MenuTree: undo and redo, moving the
 * selected item, and clipboard copy, cut, paste and duplicate. Moves and deletes go straight to
 * the tree, while pastes and duplicates go through history_ as insertions of an ItemPack. Every
 * command does nothing while a text control has the focus, so it never acts while the user edits
 * text. The clipboard carries the items in a private format together with a plain-text project
 * form, and reading falls back to that text when the private data is absent or unreadable.
 */
#include "ui/tree_editing.h"

#include "project/project_text.h"
#include "ui/menu_tree_view.h"
#include "ui/text_codec.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <vector>

namespace qv {

const QString TreeEditing::kItemsFormat = QStringLiteral("application/x-quorvane-items");

TreeEditing::TreeEditing(MenuTree& tree) : tree_(tree), history_(tree)
{
}

bool TreeEditing::TextHasFocus()
{
    QWidget* focus = QApplication::focusWidget();
    return qobject_cast<QLineEdit*>(focus) != nullptr || qobject_cast<QTextEdit*>(focus) != nullptr ||
           qobject_cast<QPlainTextEdit*>(focus) != nullptr ||
           qobject_cast<QAbstractSpinBox*>(focus) != nullptr;
}

Item TreeEditing::SelectedItem() const
{
    // An empty tree or a focused text control gives nullptr, which makes every command that starts
    // from here do nothing.
    return tree_.ItemCount() != 0 && !TextHasFocus() ? tree_.Selected() : nullptr;
}

void TreeEditing::Undo()
{
    if (!TextHasFocus() && history_.Undo())
        ShowSelected();
}

void TreeEditing::Redo()
{
    if (!TextHasFocus() && history_.Redo())
        ShowSelected();
}

void TreeEditing::ShowSelected()
{
    // Opens the closed submenus above the item, top first, so that what an
    // undo brought back is in sight; no deeper than the view shows at all.
    const Item item = tree_.Selected();
    // Items at kMaxShownDepth or deeper are left as they are, matching the depth to which the view
    // opens items by itself.
    if (item == nullptr || tree_.ItemLevel(item) >= MenuTreeView::kMaxShownDepth)
        return;
    std::vector<Item> closed;
    for (Item p = tree_.ParentItem(item); p != nullptr; p = tree_.ParentItem(p))
        if (!tree_.IsExpanded(p))
            closed.push_back(p);
    // Ancestors are collected from the item upward and opened in reverse, so the outermost closed
    // one opens first.
    for (auto p = closed.rbegin(); p != closed.rend(); ++p)
        tree_.SetExpanded(*p, true);
}

// ---- moves ----

void TreeEditing::MoveUp()
{
    const Item item = SelectedItem();
    // The item moves to row r-1 under the same parent; a first child stays where it is.
    if (item != nullptr && tree_.RowOf(item) > 0)
        tree_.MoveItemTo(item, tree_.ParentItem(item), tree_.RowOf(item) - 1);
}

void TreeEditing::MoveDown()
{
    const Item item = SelectedItem();
    // Only when a next sibling exists; a last child stays where it is.
    if (item != nullptr && tree_.NextSiblingItem(item) != nullptr)
        tree_.MoveItemTo(item, tree_.ParentItem(item), tree_.RowOf(item) + 1);
}

void TreeEditing::Indent()
{
    const Item item = SelectedItem();
    if (item == nullptr || tree_.RowOf(item) == 0)
        return;
    // The sibling just above becomes the new parent and the item its last child: with rows A, B
    // and B selected, B goes to row ChildCount(A) under A, and A is then opened so B stays in
    // view.
    const Item above = tree_.ChildAt(tree_.ParentItem(item), tree_.RowOf(item) - 1);
    tree_.MoveItemTo(item, above, tree_.ChildCount(above));
    tree_.SetExpanded(above, true);
}

void TreeEditing::Outdent()
{
    const Item item = SelectedItem();
    const Item parent = item != nullptr ? tree_.ParentItem(item) : nullptr;
    // The item lands right after its parent in the grandparent: a parent at row 2 puts it at row
    // 3. A top-level item has no parent and stays.
    if (parent != nullptr)
        tree_.MoveItemTo(item, tree_.ParentItem(parent), tree_.RowOf(parent) + 1);
}

// ---- clipboard ----

QMimeData* TreeEditing::MimeDataOf(const ItemPack& pack)
{
    auto* mime = new QMimeData;
    const std::string& bytes = pack.Bytes();
    // Two forms of the same items: the private bytes for this program's paste, and the project
    // text as plain text.
    mime->setData(kItemsFormat, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    mime->setText(DisplayText(ProjectTextOf(pack)));
    return mime;
}

ItemPack TreeEditing::ItemsOf(const QMimeData& mime)
{
    if (mime.hasFormat(kItemsFormat)) {
        const QByteArray bytes = mime.data(kItemsFormat);
        // When the private bytes do not parse, the text form is tried next; with neither form
        // present, an empty pack results.
        if (auto pack =
                ItemPack::FromBytes(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
            return std::move(*pack);
    }
    if (mime.hasText())
        return ItemPackOfProjectText(EncodeTyped(mime.text()));
    return {};
}

void TreeEditing::Copy()
{
    if (const Item item = SelectedItem())
        QApplication::clipboard()->setMimeData(MimeDataOf(*ItemPack::Of(tree_, item, 1)));
}

void TreeEditing::Cut()
{
    if (const Item item = SelectedItem()) {
        // The clipboard receives the item before it is deleted from the tree.
        QApplication::clipboard()->setMimeData(MimeDataOf(*ItemPack::Of(tree_, item, 1)));
        tree_.DeleteItem(item);
    }
}

void TreeEditing::Paste()
{
    if (TextHasFocus())
        return;
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (mime == nullptr)
        return;
    // Read whole before anything changes: a level error leaves the tree alone.
    const ItemPack pack = ItemsOf(*mime);
    const Item anchor = SelectedItem();
    // Pasted items go in at the selected item's row, ahead of it; without a selection they are
    // appended at the end of the top level.
    if (anchor != nullptr)
        history_.InsertItems(tree_.ParentItem(anchor), tree_.RowOf(anchor), pack);
    else
        history_.InsertItems(nullptr, tree_.ChildCount(nullptr), pack);
}

void TreeEditing::Duplicate()
{
    if (const Item item = SelectedItem()) {
        const Item copy = history_.InsertItems(tree_.ParentItem(item), tree_.RowOf(item) + 1,
                                               *ItemPack::Of(tree_, item, 1));
        // The copy is inserted directly after the original and then becomes the selection.
        tree_.SetSelected(copy);
    }
}

} // namespace qv
