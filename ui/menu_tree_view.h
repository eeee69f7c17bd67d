#pragma once
// The tree view MenuList. It shows a MenuItemModel and follows the view state
// that the menu tree owns (expanded flags, selected item, drop target); the
// user's clicks and keys reach the tree as requests, and the view shows what
// the tree then announces. Drags move items within this view
// only; what a drag over the tree and a drop do is decided by the handlers
// the window installs.

#include "model/menu_tree.h"

#include <QTreeView>

#include <functional>

namespace qv {

class MenuItemModel;

class MenuTreeView final : public QTreeView, private MenuTreeObserver {
    Q_OBJECT
public:
    enum class DragState { Enter, Move, Leave };
    using DragOverHandler = std::function<void(QObject* source, int x, int y, DragState state, bool& accept)>;
    using DragDropHandler = std::function<void(QObject* source, int x, int y)>;

    // Qt lays out an open submenu by recursion over its open descendants,
    // in time that grows with the square of their depth. Whole-tree and
    // subtree expansion therefore open items only down to this level; the
    // tree keeps its flags, and a deeper item opens with a click.
    static constexpr std::size_t kMaxShownDepth = 2000;

    explicit MenuTreeView(QWidget* parent = nullptr);
    ~MenuTreeView() override;

    // Shows the model and follows its tree. Call once.
    void Attach(MenuItemModel* model);

    void SetDragHandlers(DragOverHandler over, DragDropHandler drop);

    // The steps of a drag of the current item, as the drag events run them.
    // Public so that tests can run a drag without a platform drag session.
    bool BeginItemDrag();
    bool DragOverAt(QPoint viewportPos, DragState state, QObject* source);
    void DropAt(QPoint viewportPos, QObject* source);
    void EndItemDrag();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // MenuTreeObserver: the view state, and the places where Qt's own idea of
    // selection or expansion may have drifted after a structural change.
    // Every one of them is idempotent, so the echo of a user's own click ends
    // at the tree, which ignores a state it already has.
    void ItemInserted(Item item) override;
    void ItemRemoved(Item parent, std::size_t row) override;
    void ItemMoved(Item item) override;
    void ExpansionChanged(Item subtree) override;
    void ExpandedFlagChanged(Item item) override;
    void SelectionChanged() override;
    void DropTargetChanged() override;
    void TreeReset() override;

    void SyncExpansion(Item subtree);
    void SyncExpandedFlag(Item item);
    void SyncExpandedFlag(Item item, bool wanted);
    void SyncSelection();
    void OnViewExpanded(const QModelIndex& index, bool expanded);
    void OnViewSelectionChanged();
    bool IsOwnDrag(const QDropEvent* event) const;

    MenuItemModel* model_ = nullptr;
    MenuTree* tree_ = nullptr;
    bool dragging_ = false;
    bool overTree_ = false;
    DragOverHandler dragOver_;
    DragDropHandler dragDrop_;
};

} // namespace qv
