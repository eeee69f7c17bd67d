#pragma once
// The menu tree as a Qt item model. It keeps no copy of the tree: every index
// carries the item's handle, and the model turns the tree's change
// notifications into Qt's begin/end calls as they happen.

#include "model/menu_tree.h"

#include <QAbstractItemModel>

namespace qv {

class MenuItemModel final : public QAbstractItemModel, private MenuTreeObserver {
    Q_OBJECT
public:
    explicit MenuItemModel(MenuTree& tree, QObject* parent = nullptr);
    ~MenuItemModel() override;

    MenuTree& Tree() const noexcept { return tree_; }
    // nullptr for the invisible root / an invalid index.
    Item ItemOf(const QModelIndex& index) const noexcept;
    QModelIndex IndexOf(Item item) const;
    // True between the begin and end of a structural change, while Qt's
    // selection model is adjusting on its own.
    bool InStructuralChange() const noexcept { return changing_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // In-place editing: the typed text becomes the item's text, unchecked.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void ItemAboutToBeInserted(Item parent, std::size_t row) override;
    void ItemInserted(Item item) override;
    void ItemAboutToBeRemoved(Item item) override;
    void ItemRemoved(Item parent, std::size_t row) override;
    void ItemAboutToBeMoved(Item item, Item newParent, std::size_t destinationRow) override;
    void ItemMoved(Item item) override;
    void ItemTextChanged(Item item) override;
    void TreeAboutToBeReset() override;
    void TreeReset() override;

    MenuTree& tree_;
    bool moving_ = false; // beginMoveRows accepted the current move
    bool changing_ = false;
};

} // namespace qv
