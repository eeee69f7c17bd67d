/*
 * Presents the menu tree to Qt views as a one-column item model without copying it: each index
 * stores the item handle as its internal pointer, and row, parent and child questions are answered
 * by asking the tree. The model observes the tree from construction to destruction and maps each
 * notification pair to Qt's begin/end calls. Between those calls it sets changing_, so views can
 * ignore the selection changes Qt makes on its own. Edits go back to the tree through setData,
 * which re-encodes the text the way data() decoded it.
 */
#include "ui/menu_item_model.h"

#include "ui/text_codec.h"

namespace qv {

MenuItemModel::MenuItemModel(MenuTree& tree, QObject* parent) : QAbstractItemModel(parent), tree_(tree)
{
    tree_.AddObserver(this);
}

MenuItemModel::~MenuItemModel()
{
    tree_.RemoveObserver(this);
}

Item MenuItemModel::ItemOf(const QModelIndex& index) const noexcept
{
    // An invalid index maps to nullptr, which the tree calls take as the invisible root, as in
    // ChildAt and ChildCount below.
    return index.isValid() ? static_cast<Item>(index.internalPointer()) : nullptr;
}

QModelIndex MenuItemModel::IndexOf(Item item) const
{
    if (item == nullptr)
        return {};
    // The row comes from the tree, so an index built here matches the one index() builds for the
    // same item.
    return createIndex(static_cast<int>(tree_.RowOf(item)), 0, item);
}

QModelIndex MenuItemModel::index(int row, int column, const QModelIndex& parent) const
{
    // Only column 0 exists, and a parent in any other column has no children.
    if (row < 0 || column != 0 || (parent.isValid() && parent.column() != 0))
        return {};
    Item child = tree_.ChildAt(ItemOf(parent), static_cast<std::size_t>(row));
    // If the tree gives no child for this row, the result is an invalid index.
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex MenuItemModel::parent(const QModelIndex& child) const
{
    Item item = ItemOf(child);
    return item ? IndexOf(tree_.ParentItem(item)) : QModelIndex();
}

int MenuItemModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return static_cast<int>(tree_.ChildCount(ItemOf(parent)));
}

int MenuItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() && parent.column() != 0 ? 0 : 1;
}

bool MenuItemModel::hasChildren(const QModelIndex& parent) const
{
    // For the root, one item anywhere is enough to have children, with no need to count the
    // top-level rows.
    if (!parent.isValid())
        return tree_.ItemCount() != 0;
    return parent.column() == 0 && tree_.HasChildItems(ItemOf(parent));
}

QVariant MenuItemModel::data(const QModelIndex& index, int role) const
{
    Item item = ItemOf(index);
    if (item == nullptr || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return DisplayText(tree_.ItemText(item));
}

bool MenuItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Item item = ItemOf(index);
    if (item == nullptr || role != Qt::EditRole)
        return false;
    // The editor showed the text as data() gave it; an item shown byte-wise
    // keeps its bytes where the user left them alone.
    const bool byteWise = DecodeBytes(tree_.ItemText(item)).byteWise;
    tree_.SetItemText(item, EncodeEdited(value.toString(), byteWise));
    return true;
}

Qt::ItemFlags MenuItemModel::flags(const QModelIndex& index) const
{
    Item item = ItemOf(index);
    if (item == nullptr)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    // Lets the view skip leaves when it expands everything (no persistent
    // index per leaf); asked afresh whenever a leaf gains a child.
    if (!tree_.HasChildItems(item))
        f |= Qt::ItemNeverHasChildren;
    return f;
}

void MenuItemModel::ItemAboutToBeInserted(Item parent, std::size_t row)
{
    const int r = static_cast<int>(row);
    // changing_ is raised before the begin call, so selection changes Qt emits during the change
    // are seen as part of it.
    changing_ = true;
    beginInsertRows(IndexOf(parent), r, r);
}

void MenuItemModel::ItemInserted(Item)
{
    endInsertRows();
    changing_ = false;
}

void MenuItemModel::ItemAboutToBeRemoved(Item item)
{
    const int r = static_cast<int>(tree_.RowOf(item));
    changing_ = true;
    beginRemoveRows(IndexOf(tree_.ParentItem(item)), r, r);
}

void MenuItemModel::ItemRemoved(Item, std::size_t)
{
    endRemoveRows();
    changing_ = false;
}

void MenuItemModel::ItemAboutToBeMoved(Item item, Item newParent, std::size_t destinationRow)
{
    const int r = static_cast<int>(tree_.RowOf(item));
    changing_ = true;
    // beginMoveRows refuses a move into the item's own range or subtree; moving_ records which end
    // call ItemMoved must make.
    moving_ = beginMoveRows(IndexOf(tree_.ParentItem(item)), r, r, IndexOf(newParent),
                            static_cast<int>(destinationRow));
    if (!moving_)
        beginResetModel(); // cannot happen for the moves the tree makes; stay consistent anyway
}

void MenuItemModel::ItemMoved(Item)
{
    if (moving_)
        endMoveRows();
    else
        endResetModel();
    moving_ = false;
    changing_ = false;
}

void MenuItemModel::ItemTextChanged(Item item)
{
    const QModelIndex i = IndexOf(item);
    // Only the display and edit roles change, since both come from the item text.
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

void MenuItemModel::TreeAboutToBeReset()
{
    changing_ = true;
    beginResetModel();
}

void MenuItemModel::TreeReset()
{
    endResetModel();
    changing_ = false;
}

} // namespace qv
