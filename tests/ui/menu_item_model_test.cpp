// The item model over the menu tree: Qt's model tester watches a scripted
// run of every kind of change, with a view attached; whole-tree operations
// on a million items stay whole-tree operations for the view.

#include "ui/main_form.h"
#include "ui/menu_item_model.h"
#include "ui/menu_tree_view.h"
#include "ui_test_support.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace qv;
using qv::test::FakePrompts;
using qv::test::Shape;

namespace {

// Counts paint events of a widget.
class PaintCounter : public QObject {
public:
    // Counts paints from construction on; callers zero count when they want to measure from a
    // later point.
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        // Returning false lets each paint event go on to the widget as normal.
        return false;
    }
};

// Every signal by which a model can tell a view about a change.
struct ModelSignals {
    // Spies on every change signal so a test can tell whether an operation reached the view as a
    // reset, moves, or per-item signals.
    explicit ModelSignals(QAbstractItemModel* m)
        : inserted(m, &QAbstractItemModel::rowsInserted), removed(m, &QAbstractItemModel::rowsRemoved),
          moved(m, &QAbstractItemModel::rowsMoved), changed(m, &QAbstractItemModel::dataChanged),
          reset(m, &QAbstractItemModel::modelReset), layout(m, &QAbstractItemModel::layoutChanged)
    {
    }
    // The sum of all six spies, so a single number shows whether anything besides the expected
    // signal was sent.
    int Total() const
    {
        return inserted.count() + removed.count() + moved.count() + changed.count() + reset.count() +
               layout.count();
    }
    QSignalSpy inserted, removed, moved, changed, reset, layout;
};

} // namespace

class MenuItemModelTest : public QObject {
    Q_OBJECT
private slots:
    void scriptedChangesUnderModelTester();
    void movesKeepPersistentIndexes();
    void millionItemsWithoutPerItemWork();
    void millionLevelsDeep();
};

void MenuItemModelTest::scriptedChangesUnderModelTester()
{
    MenuTree tree;
    MenuItemModel model(tree);
    // The tester checks the model's consistency after each signal; the view is attached so that
    // changes also run through a real view.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    MenuTreeView view;
    view.Attach(&model);
    view.show();
    ModelSignals sig(&model);

    Item a = tree.InsertItemBefore(nullptr, "A");
    Item c = tree.AppendChildItem(a, "C");
    Item b = tree.InsertItemBefore(c, "B");
    Item d = tree.AppendChildItem(c, "D");
    Item e = tree.AppendChildItem(nullptr, "E");
    // Builds A[B C[D]] E, with one insertion signal per item.
    QCOMPARE(sig.inserted.count(), 5);
    QCOMPARE(model.rowCount(model.IndexOf(a)), 2);
    QCOMPARE(model.IndexOf(d).parent(), model.IndexOf(c));
    // Only D has no children at this point, so D gets ItemNeverHasChildren and C does not.
    QVERIFY(model.flags(model.IndexOf(d)) & Qt::ItemNeverHasChildren);
    QVERIFY(!(model.flags(model.IndexOf(c)) & Qt::ItemNeverHasChildren));

    tree.SetItemText(b, "B2");
    QCOMPARE(sig.changed.count(), 1);
    QCOMPARE(model.IndexOf(b).data().toString(), QStringLiteral("B2"));

    tree.ExpandAllItems();
    tree.SetSelected(d);
    // Starting from A[B C[D]] E, the moves give A[B] C[D] E, then E A[B] C[D], then A[B] E C[D],
    // then A[D B] E C. The last two calls change nothing: D is already right before B, and A
    // cannot move inside its own subtree. That leaves exactly four move signals.
    tree.MoveItemBefore(c, e); // to the top level, above E
    tree.MoveItemBefore(e, a); // up within the top level
    tree.MoveItemBefore(e, c); // down within the top level
    tree.MoveItemBefore(d, b); // into another parent
    tree.MoveItemBefore(d, b); // onto the next sibling: nothing
    tree.MoveItemBefore(a, b); // into its own subtree: nothing
    QCOMPARE(Shape(tree), std::string("A+[D B2] E C"));
    QCOMPARE(sig.moved.count(), 4);
    QCOMPARE(sig.reset.count(), 0);
    // The selection and the view's current index follow D through its moves.
    QCOMPARE(tree.Selected(), d);
    QCOMPARE(view.currentIndex(), model.IndexOf(d));

    tree.DeleteItem(b);
    // A's removal also removes the selected D, so both the selection and the current index are
    // cleared.
    tree.DeleteItem(a); // with its subtree and the selected item
    QCOMPARE(sig.removed.count(), 2);
    QCOMPARE(tree.Selected(), nullptr);
    QVERIFY(!view.currentIndex().isValid());

    {
        // Changes made inside the bulk scope are reported as one reset when the scope ends.
        MenuTree::BulkUpdate bulk(tree);
        tree.ClearItems();
        Item p = nullptr;
        for (int i = 0; i < 100; ++i)
            p = tree.AppendChildItem(i % 10 == 0 ? nullptr : p, "x");
    }
    QCOMPARE(sig.reset.count(), 1); // one reset for the whole update
    QCOMPARE(model.rowCount(), 10);
    tree.ExpandAllItems();
    tree.CollapseAllItems();
    tree.ClearItems();
    // Expanding and collapsing send no reset; only the clear adds the second one.
    QCOMPARE(sig.reset.count(), 2);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.hasChildren());
}

void MenuItemModelTest::movesKeepPersistentIndexes()
{
    MenuTree tree;
    MenuItemModel model(tree);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    Item p = tree.AppendChildItem(nullptr, "P");
    Item x = tree.AppendChildItem(p, "X");
    Item y = tree.AppendChildItem(p, "Y");
    Item q = tree.AppendChildItem(nullptr, "Q");
    QPersistentModelIndex px(model.IndexOf(x)), py(model.IndexOf(y)), pq(model.IndexOf(q));
    tree.MoveItemBefore(x, q);
    // The persistent index still holds the same item as its internal pointer after the move.
    QCOMPARE(px.internalPointer(), static_cast<void*>(x));
    // The tree is now P[Y] X Q, which gives X row 1 at the top level, Y row 0 under P, and Q row
    // 2.
    QCOMPARE(px.row(), 1);
    QVERIFY(!px.parent().isValid());
    QCOMPARE(py.row(), 0);
    QCOMPARE(pq.row(), 2);
    tree.DeleteItem(p);
    QVERIFY(!py.isValid());
    // Deleting P invalidates the index of its child Y but not the index of X, which is now outside
    // P.
    QVERIFY(px.isValid());
}

void MenuItemModelTest::millionItemsWithoutPerItemWork()
{
    FakePrompts prompts;
    TMainForm form(prompts);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    MenuTree& tree = form.Tree();
    ModelSignals sig(form.Model());
    QElapsedTimer timer;
    timer.start();
    {
        // 1000 menus of 10 submenus of 99 items: 1,001,000 items.
        MenuTree::BulkUpdate bulk(tree);
        for (int t = 0; t < 1000; ++t) {
            Item top = tree.AppendChildItem(nullptr, "Menu*m.html");
            for (int s = 0; s < 10; ++s) {
                Item sub = tree.AppendChildItem(top, "Submenu*s.html*frame");
                for (int i = 0; i < 99; ++i)
                    tree.AppendChildItem(sub, "Item*i.html");
            }
        }
    }
    QCOMPARE(tree.ItemCount(), std::size_t(1001000));
    QCOMPARE(sig.reset.count(), 1);
    // The bulk build reaches the view as exactly one reset and no other signal.
    QCOMPARE(sig.Total(), 1);

    MenuTreeView* view = form.View();
    PaintCounter paints(view->viewport());
    QCoreApplication::processEvents();
    // Paints caused by the build are drained and then discarded, so the count covers only expand
    // and collapse.
    paints.count = 0;
    QTest::mouseClick(form.Ui().ExpandButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(view->isExpanded(form.Model()->index(999, 0)));
    // Checks the last top-level menu and its last submenu, which are the rows farthest from the
    // start.
    QVERIFY(view->isExpanded(form.Model()->index(9, 0, form.Model()->index(999, 0))));
    QVERIFY2(paints.count <= 3, qPrintable(QString::number(paints.count)));
    QTest::mouseClick(form.Ui().CollapseButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(!view->isExpanded(form.Model()->index(0, 0)));
    // The count was not zeroed after expanding, so this bound covers expand and collapse together.
    QVERIFY2(paints.count <= 6, qPrintable(QString::number(paints.count)));
    QCOMPARE(sig.Total(), 1); // the model said nothing per item
    qInfo("1,001,000 items: built, expanded and collapsed in %lld ms",
          static_cast<long long>(timer.elapsed()));
}

void MenuItemModelTest::millionLevelsDeep()
{
    // A chain of a million levels: Qt's view lays out open items by recursion,
    // so the view opens them only down to its depth limit; nothing overflows.
    FakePrompts prompts;
    TMainForm form(prompts);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    MenuTree& tree = form.Tree();
    Item deepest = nullptr;
    {
        MenuTree::BulkUpdate bulk(tree);
        // Each item is appended under the previous one, so the chain is a million levels deep.
        for (int i = 0; i < 1'000'000; ++i)
            deepest = tree.AppendChildItem(deepest, "level");
    }
    MenuTreeView* view = form.View();
    QTest::mouseClick(form.Ui().ExpandButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    Item shallow = tree.FirstTopLevelItem();
    // Walks down kMaxShownDepth - 1 steps, so shallow is the deepest item the view is expected to
    // open.
    for (std::size_t i = 0; i + 1 < MenuTreeView::kMaxShownDepth; ++i)
        shallow = tree.FirstChildItem(shallow);
    QVERIFY(view->isExpanded(form.Model()->IndexOf(shallow)));
    // The view stops opening items at its depth limit, but the tree's own expanded flag stays set.
    QVERIFY(!view->isExpanded(form.Model()->IndexOf(tree.FirstChildItem(shallow))));
    QVERIFY(tree.IsExpanded(tree.FirstChildItem(shallow))); // the tree keeps its flag

    tree.SetSelected(deepest);
    QTest::mouseClick(form.Ui().CollapseButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    // Collapsing moves the selection from the hidden deepest item up to its top-level ancestor.
    QCOMPARE(tree.Selected(), tree.FirstTopLevelItem());
    QTest::mouseClick(form.Ui().AddNodeButton, Qt::LeftButton); // expands the whole chain below
    QCoreApplication::processEvents();
    // One new item is added to the million.
    QCOMPARE(tree.ItemCount(), std::size_t(1'000'001));
    // After the delete only one item remains, so the item at row 1 must be the chain's root with
    // its million levels.
    tree.SetSelected(tree.ChildAt(nullptr, 1));
    QTest::mouseClick(form.Ui().DeleteButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(tree.ItemCount(), std::size_t(1));
    // Neither the add nor the delete of the deep chain reported an error.
    QVERIFY(prompts.errors.empty());
}

QTEST_MAIN(MenuItemModelTest)
#include "menu_item_model_test.moc"
