#include "ui/menu_tree_view.h"

#include "ui/menu_item_model.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <limits>

namespace qv {

namespace {

// Marks our own drags; nothing outside this view understands it.
const QString kItemDragFormat = QStringLiteral("application/x-quorvane-menu-item");

// In-place editing with no length limit: a line edit would cut a long item
// text to 32767 characters, and confirming would save the cut text.
class ItemTextDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setMaxLength(std::numeric_limits<int>::max());
        return editor;
    }

    // The item is painted no wider than its text, so that its selection
    // marks the text and not the rest of the row.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QStyle* style = opt.widget != nullptr ? opt.widget->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, opt.widget) + 1;
        const int width = opt.fontMetrics.horizontalAdvance(opt.text) + 2 * margin + 1;
        if (width < opt.rect.width()) {
            if (opt.direction == Qt::RightToLeft)
                opt.rect.setLeft(opt.rect.right() + 1 - width);
            else
                opt.rect.setWidth(width);
        }
        QStyledItemDelegate::paint(painter, opt, index);
    }
};

// The selection marks the item's text, not the whole row: no highlight over
// the branch area or out to the view's right edge.
class ItemOnlySelectionStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ItemView_ShowDecorationSelected)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

MenuTreeView::MenuTreeView(QWidget* parent) : QTreeView(parent)
{
    auto* style = new ItemOnlySelectionStyle;
    style->setParent(this);
    setStyle(style);
    setHeaderHidden(true);
    setSortingEnabled(false);
    setUniformRowHeights(true); // one size hint for all rows: a million rows lay out fast
    setIndentation(15);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(true);
    setAutoExpandDelay(-1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // F2, or a click on the item that is already selected, edits in place;
    // a double click opens or closes a submenu.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(false); // we mark the drop target ourselves
    header()->setStretchLastSection(true);
    setItemDelegate(new ItemTextDelegate(this));

    // The selection stays as visible while the focus is elsewhere: the user
    // sees which item the buttons will act on.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
}

MenuTreeView::~MenuTreeView()
{
    if (tree_ != nullptr)
        tree_->RemoveObserver(this);
}

void MenuTreeView::Attach(MenuItemModel* model)
{
    model_ = model;
    tree_ = &model->Tree();
    setModel(model);
    tree_->AddObserver(this); // after the model, so the model has finished each change first
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& i) { OnViewExpanded(i, true); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& i) { OnViewExpanded(i, false); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { OnViewSelectionChanged(); });
    SyncExpansion(nullptr);
    SyncSelection();
}

void MenuTreeView::SetDragHandlers(DragOverHandler over, DragDropHandler drop)
{
    dragOver_ = std::move(over);
    dragDrop_ = std::move(drop);
}

// ---- view state: tree -> view ----

void MenuTreeView::SyncExpandedFlag(Item item, bool wanted)
{
    const QModelIndex index = model_->IndexOf(item);
    if (isExpanded(index) != wanted)
        setExpanded(index, wanted);
}

void MenuTreeView::SyncExpandedFlag(Item item)
{
    SyncExpandedFlag(item, tree_->HasChildItems(item) && tree_->IsExpanded(item));
}

void MenuTreeView::SyncExpansion(Item subtree)
{
    if (tree_ == nullptr || tree_->ItemCount() == 0)
        return;
    // What the view opens or closes here is the tree's doing, not the user's:
    // it must not come back as a click (a submenu kept shut for its depth
    // would otherwise lose its flag).
    const QSignalBlocker blocker(this);

    Item first = subtree ? subtree : tree_->FirstTopLevelItem();
    std::size_t level = subtree ? tree_->ItemLevel(subtree) : 0;
    const std::size_t startLevel = level;
    const auto next = [&](Item item) -> Item {
        Item n = tree_->NextItemInOrder(item, level);
        return n != nullptr && (subtree == nullptr || level > startLevel) ? n : nullptr;
    };

    if (subtree == nullptr) {
        // The whole tree after Expand All or Collapse All: every submenu has
        // the same flag, and the view's own whole-tree calls are far faster
        // than one call per item.
        bool anyExpanded = false, anyCollapsed = false, tooDeep = false;
        for (Item i = first; i != nullptr && !(anyExpanded && anyCollapsed); i = next(i)) {
            if (tree_->HasChildItems(i)) {
                (tree_->IsExpanded(i) ? anyExpanded : anyCollapsed) = true;
                tooDeep = tooDeep || level >= kMaxShownDepth;
            }
        }
        if (!anyExpanded) {
            collapseAll();
            return;
        }
        if (!anyCollapsed && !tooDeep) {
            expandAll();
            return;
        }
        level = 0;
    }
    // One relayout at the end instead of one per item.
    scheduleDelayedItemsLayout();
    for (Item i = first; i != nullptr; i = next(i))
        if (tree_->HasChildItems(i))
            SyncExpandedFlag(i, tree_->IsExpanded(i) && level < kMaxShownDepth);
}

void MenuTreeView::SyncSelection()
{
    if (tree_ == nullptr)
        return;
    // The selection model reports what is done here as a change of its own;
    // that reaches the tree as the selection it already has, and stops there.
    const Item selected = tree_->Selected();
    const QModelIndexList rows = selectionModel()->selectedRows();
    const Item shown = rows.isEmpty() ? nullptr : model_->ItemOf(rows.front());
    const Item current = model_->ItemOf(currentIndex());
    if (selected == shown && selected == current)
        return;
    if (selected != nullptr) {
        // Qt would scroll to the new current item and open every submenu
        // above it on the way; selecting changes no expanded flag, so scroll
        // only to an item that is in sight already.
        const bool autoScrollWas = hasAutoScroll();
        setAutoScroll(false);
        const QModelIndex index = model_->IndexOf(selected);
        selectionModel()->setCurrentIndex(index,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        setAutoScroll(autoScrollWas);
        bool shown = true;
        for (Item p = tree_->ParentItem(selected); p != nullptr && shown; p = tree_->ParentItem(p))
            shown = isExpanded(model_->IndexOf(p));
        if (shown)
            scrollTo(index);
    } else {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

void MenuTreeView::ItemInserted(Item item)
{
    if (Item parent = tree_->ParentItem(item))
        SyncExpandedFlag(parent);
}

void MenuTreeView::ItemRemoved(Item parent, std::size_t)
{
    if (parent != nullptr)
        SyncExpandedFlag(parent);
    SyncSelection();
}

void MenuTreeView::ItemMoved(Item)
{
    SyncSelection();
}

void MenuTreeView::ExpansionChanged(Item subtree)
{
    SyncExpansion(subtree);
}

void MenuTreeView::ExpandedFlagChanged(Item item)
{
    SyncExpandedFlag(item);
}

void MenuTreeView::SelectionChanged()
{
    SyncSelection();
}

void MenuTreeView::DropTargetChanged()
{
    viewport()->update();
}

void MenuTreeView::TreeReset()
{
    SyncExpansion(nullptr);
    SyncSelection();
}

// ---- view state: view -> tree ----

void MenuTreeView::OnViewExpanded(const QModelIndex& index, bool expanded)
{
    Item item = model_->ItemOf(index);
    if (item != nullptr && tree_->HasChildItems(item))
        tree_->SetExpanded(item, expanded);
}

void MenuTreeView::OnViewSelectionChanged()
{
    // Qt adjusts its selection on its own while rows go; the tree has its
    // own rule for that and announces it when the change is complete.
    if (tree_ == nullptr || model_->InStructuralChange())
        return;
    const QModelIndexList rows = selectionModel()->selectedRows();
    tree_->SetSelected(rows.isEmpty() ? nullptr : model_->ItemOf(rows.front()));
}

// ---- mouse and drag ----

void MenuTreeView::mousePressEvent(QMouseEvent* event)
{
    // There is no context menu, so a right click leaves the selection alone.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void MenuTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

bool MenuTreeView::BeginItemDrag()
{
    Item item = model_->ItemOf(currentIndex());
    if (item == nullptr)
        return false;
    setFocus(Qt::MouseFocusReason);
    tree_->SetSelected(item); // the pressed item is the one dragged
    tree_->SetDropTarget(nullptr);
    dragging_ = true;
    overTree_ = false;
    return true;
}

bool MenuTreeView::DragOverAt(QPoint viewportPos, DragState state, QObject* source)
{
    if (state != DragState::Leave) {
        // Over empty space the last item under the pointer stays the target.
        if (Item item = model_->ItemOf(indexAt(viewportPos)))
            tree_->SetDropTarget(item);
    }
    overTree_ = state != DragState::Leave;
    bool accept = false;
    if (dragOver_)
        dragOver_(source, viewportPos.x(), viewportPos.y(), state, accept);
    viewport()->update();
    return accept;
}

void MenuTreeView::DropAt(QPoint viewportPos, QObject* source)
{
    overTree_ = false;
    if (dragDrop_)
        dragDrop_(source, viewportPos.x(), viewportPos.y());
    viewport()->update();
}

void MenuTreeView::EndItemDrag()
{
    dragging_ = false;
    overTree_ = false;
    if (tree_ != nullptr)
        tree_->SetDropTarget(nullptr);
    viewport()->update();
}

void MenuTreeView::startDrag(Qt::DropActions)
{
    if (!BeginItemDrag())
        return;
    auto* mime = new QMimeData;
    mime->setData(kItemDragFormat, QByteArray());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    EndItemDrag();
}

bool MenuTreeView::IsOwnDrag(const QDropEvent* event) const
{
    return dragging_ && event->source() == this && event->mimeData()->hasFormat(kItemDragFormat);
}

void MenuTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!IsOwnDrag(event)) {
        event->ignore();
        return;
    }
    setState(DraggingState);
    event->setDropAction(Qt::MoveAction);
    event->setAccepted(DragOverAt(event->position().toPoint(), DragState::Enter, event->source()));
}

void MenuTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!IsOwnDrag(event)) {
        event->ignore();
        return;
    }
    QTreeView::dragMoveEvent(event); // scrolls near the edges
    event->setDropAction(Qt::MoveAction);
    event->setAccepted(DragOverAt(event->position().toPoint(), DragState::Move, event->source()));
}

void MenuTreeView::dragLeaveEvent(QDragLeaveEvent* event)
{
    QTreeView::dragLeaveEvent(event);
    if (dragging_)
        DragOverAt(QPoint(-1, -1), DragState::Leave, this);
}

void MenuTreeView::dropEvent(QDropEvent* event)
{
    if (!IsOwnDrag(event)) {
        event->ignore();
        return;
    }
    stopAutoScroll();
    setState(NoState);
    event->setDropAction(Qt::MoveAction);
    event->accept();
    DropAt(event->position().toPoint(), event->source());
}

void MenuTreeView::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (!dragging_ || !overTree_ || tree_ == nullptr || tree_->DropTarget() == nullptr)
        return;
    // The dragged item lands directly above the target: a bar at its top.
    const QRect rect = visualRect(model_->IndexOf(tree_->DropTarget()));
    if (!rect.isValid())
        return;
    QPainter painter(viewport());
    painter.fillRect(QRect(rect.left(), rect.top(), viewport()->width() - rect.left(), 2),
                     palette().color(QPalette::Highlight));
}

bool MenuTreeView::viewportEvent(QEvent* event)
{
    // Full text as a tool tip, only for an item too wide for the view.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QRect rect = visualRect(index);
        const QString text = index.data().toString();
        const int needed = fontMetrics().horizontalAdvance(text) + 8;
        if (index.isValid() && rect.left() + needed > viewport()->width())
            QToolTip::showText(help->globalPos(), text, viewport(), rect);
        else
            QToolTip::hideText();
        return true;
    }
    return QTreeView::viewportEvent(event);
}

} // namespace qv
