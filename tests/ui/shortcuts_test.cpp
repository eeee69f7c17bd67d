// The F1 "Keyboard shortcuts" window lists every key the window offers
// beyond its buttons, and F1 reaches it from any control.

#include "ui/main_form.h"
#include "ui/shortcuts.h"
#include "ui_test_support.h"

#include <QDialog>
#include <QTest>
#include <QTreeWidget>

namespace {

// A single data-driven case: for each row it focuses one control by object name, presses F1 on it,
// and checks the shortcut window's list against the form's own shortcut entries.
class ShortcutsTest : public QObject {
    Q_OBJECT
private slots:
    void f1ListsEveryShortcutFromAnyControl_data();
    void f1ListsEveryShortcutFromAnyControl();
};

// The rows cover three kinds of focus (the tree, a line edit and a push button), each found
// through findChild by object name, so F1 has to work whatever control holds the focus.
void ShortcutsTest::f1ListsEveryShortcutFromAnyControl_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("tree") << QStringLiteral("MenuList");
    QTest::newRow("edit box") << QStringLiteral("MenuLabel");
    QTest::newRow("button") << QStringLiteral("AddNodeButton");
}

void ShortcutsTest::f1ListsEveryShortcutFromAnyControl()
{
    QFETCH(QString, focus);
    qv::test::FakePrompts prompts;
    qv::TMainForm form(prompts);
    form.show();
    form.activateWindow();
    // Focus and window shortcuts only take effect in the active window, so activation is awaited
    // before focusing and pressing.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* control = form.findChild<QWidget*>(focus);
    QVERIFY(control != nullptr);
    control->setFocus();
    QTRY_VERIFY(control->hasFocus());

    QTest::keyClick(control, Qt::Key_F1);
    auto* help = form.findChild<QDialog*>(QStringLiteral("ShortcutsWindow"));
    QVERIFY(help != nullptr);
    QTRY_VERIFY(help->isVisible());
    QCOMPARE(help->windowTitle(), QStringLiteral("Keyboard shortcuts"));

    // The list must follow Entries() row for row: keys as ShortcutKeysText gives them in the first
    // column, the description in the second. F1 itself must be the first row.
    const auto& entries = form.Shortcuts().Entries();
    auto* list = help->findChild<QTreeWidget*>(QStringLiteral("ShortcutList"));
    QVERIFY(list != nullptr);
    QCOMPARE(list->topLevelItemCount(), static_cast<int>(entries.size()));
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const auto& entry = entries[static_cast<std::size_t>(row)];
        QVERIFY(!entry.keys.isEmpty());
        QCOMPARE(list->topLevelItem(row)->text(0), qv::ShortcutKeysText(entry.keys));
        QCOMPARE(list->topLevelItem(row)->text(1), entry.description);
    }
    QCOMPARE(list->topLevelItem(0)->text(0), QKeySequence(Qt::Key_F1).toString(QKeySequence::NativeText));
    // Nothing else of the window answered the key.
    QVERIFY(prompts.messages.empty());
    QVERIFY(prompts.errors.empty());
    // A non-empty tree would mean the press also reached the focused Add Node button or the tree.
    QCOMPARE(form.Tree().ItemCount(), std::size_t(0));
}

} // namespace

QTEST_MAIN(ShortcutsTest)
#include "shortcuts_test.moc"
