// The tree's editing keys through the real window: undo and redo of every
// kind of change, keyboard moves, the clipboard, the F1 list, and a project
// named on the command line. Keys go in through the window, as a real key
// press arrives, so the window's shortcuts and the focused control's own
// claims on keys both apply.

#include "model/edit_history.h"
#include "project/project_file.h"
#include "settings_sandbox.h"
#include "ui/main_form.h"
#include "ui/menu_item_model.h"
#include "ui/startup.h"
#include "ui/tree_editing.h"
#include "ui_test_support.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace qv;
using qv::test::FakePrompts;
using qv::test::Find;
using qv::test::Shape;

// Lets std::string serve as a QTest data column and be read with QFETCH in startupOpensProject.
Q_DECLARE_METATYPE(std::string)

namespace {

// A single temporary folder for the whole run, made in initTestCase and dropped in
// cleanupTestCase. Window::Bytes and several tests write into it, so it must exist before any
// Window saves.
std::unique_ptr<qv::test::TempDir> gFiles;

// One real main form to drive. Members are built in declaration order, so the references below
// bind only after the form exists.
struct Window {
    FakePrompts prompts;
    // The form reports every message, error and file dialog to the FakePrompts. Because prompts is
    // declared first, it is built before the form and destroyed after it.
    TMainForm form{prompts};
    MainFormUi& ui = form.Ui();
    MenuTree& tree = form.Tree();
    EditHistory& history = form.Editing().History();
    // Watches the form's model for the whole life of the Window. With QtTest reporting, any break
    // in the model's contract fails the current test. Being declared last, it is destroyed before
    // the model it watches.
    std::unique_ptr<QAbstractItemModelTester> tester{
        new QAbstractItemModelTester(form.Model(), QAbstractItemModelTester::FailureReportingMode::QtTest)};

    Window()
    {
        form.show();
        form.activateWindow();
        // This only warns, because Key activates the window again before each press.
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("window not active");
        form.View()->setFocus();
    }
    // A fresh start from project text, as Load Project gives it.
    void Start(const std::string& project)
    {
        // The bulk scope spans both the clear and the parse. scriptsUndoAndRedo expects no undo
        // step right after Start.
        MenuTree::BulkUpdate bulk(tree);
        tree.ClearItems();
        ParseProjectData(tree, project);
    }
    // The tree exactly as Save Project writes it.
    std::string Bytes() const
    {
        // Every call overwrites the same file and reads it back at once, so the result is the
        // exact saved bytes, CR LF included, and comparisons are byte for byte.
        const std::string file = gFiles->File("saved.qvp");
        SaveProjectFile(tree, file);
        return qv::test::ReadFile(file);
    }
    void Select(const std::string& text)
    {
        const Item item = Find(tree, text);
        // A failed QVERIFY2 returns only from this helper; the test is still marked failed.
        QVERIFY2(item != nullptr, text.c_str());
        tree.SetSelected(item);
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Window shortcuts act only in the active window.
        if (!form.isActiveWindow()) {
            form.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&form));
        }
        // Sent to the window handle rather than a widget, so Qt matches shortcuts and delivers the
        // rest to the focused control, just as with a real press.
        QTest::keyClick(form.windowHandle(), Qt::Key(key), modifiers);
    }
    void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Selecting all first makes the typed text replace the box's contents. Focus then goes back to
    // the view so later keys reach the tree, not the box.
    void Type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        form.View()->setFocus();
    }
    QModelIndex IndexOf(Item item) const { return form.Model()->IndexOf(item); }
    // Drives the view's own drag calls without a real mouse. The target is scrolled into view so
    // its visualRect centre lies inside the viewport, and DragOverAt must accept the Move before
    // DropAt is tried.
    void Drag(const std::string& item, const std::string& target)
    {
        MenuTreeView* view = form.View();
        view->setCurrentIndex(IndexOf(Find(tree, item)));
        QVERIFY(view->BeginItemDrag());
        const QModelIndex to = IndexOf(Find(tree, target));
        view->scrollTo(to);
        QVERIFY(view->DragOverAt(view->visualRect(to).center(), MenuTreeView::DragState::Move, view));
        view->DropAt(view->visualRect(to).center(), view);
        view->EndItemDrag();
    }
    // F2 opens the editor as a child of the viewport, and Return commits the text. Pending events
    // and deferred deletes are then flushed so the closed editor is gone before the next findChild
    // looks for one.
    void EditInPlace(const std::string& item, const QString& text)
    {
        MenuTreeView* view = form.View();
        view->setFocus();
        view->setCurrentIndex(IndexOf(Find(tree, item)));
        QTest::keyClick(view, Qt::Key_F2);
        auto* editor = view->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor != nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        view->setFocus();
    }
    // True when the view matches the tree. Each item with children must be expanded in the view
    // exactly when the tree says so, and the first selected row must map to tree.Selected(), with
    // no selection on both sides counting as a match.
    bool ViewInStep() const
    {
        MenuTreeView* view = form.View();
        for (Item i = tree.FirstTopLevelItem(); i != nullptr; i = tree.NextItemInOrder(i))
            if (tree.HasChildItems(i) && view->isExpanded(IndexOf(i)) != tree.IsExpanded(i))
                return false;
        const QModelIndexList rows = view->selectionModel()->selectedRows();
        return (rows.isEmpty() ? nullptr : form.Model()->ItemOf(rows.front())) == tree.Selected();
    }
};

void SetClipboardText(const QString& text)
{
    QApplication::clipboard()->setText(text);
}

using Step = std::function<void(Window&)>;
// start is loaded through Window::Start, steps run in order on one Window, and end is the expected
// output of Bytes.
struct Script {
    const char* name;
    std::string start;
    std::vector<Step> steps;
    std::string end;
};

// Each builder captures its arguments by value, so the static script table can hold the steps and
// run them on any Window later.
Step Select(const char* text)
{
    return [=](Window& w) { w.Select(text); };
}
Step Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return [=](Window& w) { w.Key(key, modifiers); };
}
// A pointer to a MainFormUi member, resolved against each Window's ui when the step runs, because
// the scripts are built before any window exists.
Step Button(QPushButton* MainFormUi::*button)
{
    return [=](Window& w) { w.Click(w.ui.*button); };
}
// An empty string still replaces the box's contents, which clears the target box.
Step Boxes(const char* label, const char* url, const char* target)
{
    return [=](Window& w) {
        w.Type(w.ui.MenuLabel, QString::fromUtf8(label));
        w.Type(w.ui.MenuURL, QString::fromUtf8(url));
        w.Type(w.ui.MenuTarget, QString::fromUtf8(target));
    };
}
const auto kAlt = Qt::AltModifier;
const auto kCtrl = Qt::ControlModifier;

// Built once on first use. Each start must be exactly what Save Project writes, since
// scriptsUndoAndRedo compares the first saved state with it.
const std::vector<Script>& Scripts()
{
    static const std::vector<Script> scripts = {
        {"buttons: add, subnode, separator, edit and apply",
         "A*a\r\n\tB*b\r\n",
         {Select("B*b"), Boxes("N", "n", ""), Button(&MainFormUi::AddNodeButton),
          Button(&MainFormUi::AddSubNodeButton), Button(&MainFormUi::SeperatorButton),
          Button(&MainFormUi::EditButton), Boxes("B2", "b2", "t"), Button(&MainFormUi::BitBtn1)},
         "A*a\r\n\tN*n\r\n\t---------------------\r\n\tB2*b2*t\r\n\t\tN*n\r\n"},
        {"delete a submenu of three levels",
         "A\r\n\tB\r\n\t\tC\r\n\t\t\tD\r\nE\r\n",
         {Select("B"), Button(&MainFormUi::DeleteButton), Select("A"), Button(&MainFormUi::DeleteButton)},
         "E\r\n"},
        {"drag and in-place edit",
         "A\r\n\tB\r\nC\r\n",
         {[](Window& w) { w.Drag("C", "B"); }, [](Window& w) { w.EditInPlace("A", "Z*z"); },
          [](Window& w) { w.Drag("Z*z", "Z*z"); }},
         "Z*z\r\n\tC\r\n\tB\r\n"},
        {"paste two top-level items",
         "A\r\nB\r\n",
         {[](Window&) { SetClipboardText("P\n\tQ\nR"); }, Select("B"), Key(Qt::Key_V, kCtrl)},
         "A\r\nP\r\n\tQ\r\nR\r\nB\r\n"},
        {"indent and outdent, at both ends too",
         "A\r\nB\r\n\tC\r\n\tD\r\n",
         {Select("A"), Key(Qt::Key_Right, kAlt), Key(Qt::Key_Left, kAlt), Key(Qt::Key_Up, kAlt), Select("B"),
          Key(Qt::Key_Right, kAlt), Select("C"), Key(Qt::Key_Right, kAlt), Select("D"),
          Key(Qt::Key_Left, kAlt), Key(Qt::Key_Left, kAlt), Key(Qt::Key_Left, kAlt), Key(Qt::Key_Down, kAlt),
          Key(Qt::Key_Up, kAlt), Key(Qt::Key_Up, kAlt), Key(Qt::Key_Up, kAlt)},
         "D\r\nA\r\n\tB\r\n\t\tC\r\n"},
        {"duplicate, cut and paste",
         "A\r\n\tB\r\nC\r\n",
         {Select("A"), Key(Qt::Key_D, kCtrl), Key(Qt::Key_D, kCtrl), Key(Qt::Key_X, kCtrl), Select("B"),
          Key(Qt::Key_V, kCtrl), Select("C"), Key(Qt::Key_C, kCtrl), Key(Qt::Key_V, kCtrl)},
         "A\r\n\tA\r\n\t\tB\r\n\tB\r\nA\r\n\tB\r\nC\r\nC\r\n"},
    };
    return scripts;
}

} // namespace

class TreeEditingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void scriptsUndoAndRedo_data();
    void scriptsUndoAndRedo();
    void undoBringsBackTheSubtreeSelected();
    void applyAfterUndoRemovedTheEditedItem();
    void loadProjectStartsAFreshHistory();
    void copyPasteKeepsEveryByte();
    void levelBreakingTextChangesNothing();
    void lineEditKeepsItsOwnKeys_data();
    void lineEditKeepsItsOwnKeys();
    void helpWindowListsEveryKey();
    void projectFileArgument_data();
    void projectFileArgument();
    void startupOpensProject_data();
    void startupOpensProject();
};

void TreeEditingTest::initTestCase()
{
    // Made before any test so Bytes and the config folder have a home.
    gFiles = std::make_unique<qv::test::TempDir>();
    // Remembered folders go to a private place, never the user's.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(gFiles->File("config")));
}

void TreeEditingTest::cleanupTestCase()
{
    gFiles.reset();
}

void TreeEditingTest::scriptsUndoAndRedo_data()
{
    QTest::addColumn<int>("script");
    for (std::size_t i = 0; i < Scripts().size(); ++i)
        QTest::newRow(Scripts()[i].name) << static_cast<int>(i);
}

// A state is recorded only when the bytes change, so steps that change nothing (selecting, a move
// refused at an end) add none. With a start and three changes there are 4 states: the undo loop
// then presses Ctrl+Z three times, checking states 2, 1 and 0. The redo loop alternates Ctrl+Y for
// i = 1 and 3 with Ctrl+Shift+Z for i = 2. One extra undo at the start and one extra redo at the
// end must each leave the bytes unchanged.
void TreeEditingTest::scriptsUndoAndRedo()
{
    QFETCH(int, script);
    const Script& s = Scripts()[static_cast<std::size_t>(script)];
    Window w;
    w.Start(s.start);
    QVERIFY(!w.history.CanUndo());
    std::vector<std::string> states{w.Bytes()};
    QCOMPARE(states.front(), s.start);
    for (const Step& step : s.steps) {
        step(w);
        QVERIFY(w.ViewInStep());
        if (w.Bytes() != states.back())
            states.push_back(w.Bytes());
    }
    // Expanding, collapsing and selecting made no steps of their own.
    QCOMPARE(w.history.UndoCount(), states.size() - 1);
    QCOMPARE(states.back(), s.end);
    QCOMPARE(w.prompts.errors, std::vector<QString>());
    // Every change is one step back, down to the start; then nothing more.
    for (std::size_t i = states.size() - 1; i-- > 0;) {
        w.Key(Qt::Key_Z, kCtrl);
        QCOMPARE(w.Bytes(), states[i]);
        QVERIFY(w.ViewInStep());
    }
    QVERIFY(!w.history.CanUndo());
    w.Key(Qt::Key_Z, kCtrl);
    QCOMPARE(w.Bytes(), s.start);
    // And forward again, with either redo key.
    for (std::size_t i = 1; i < states.size(); ++i) {
        if (i % 2)
            w.Key(Qt::Key_Y, kCtrl);
        else
            w.Key(Qt::Key_Z, kCtrl | Qt::ShiftModifier);
        QCOMPARE(w.Bytes(), states[i]);
        QVERIFY(w.ViewInStep());
    }
    w.Key(Qt::Key_Y, kCtrl);
    QCOMPARE(w.Bytes(), s.end);
}

// C is selected while its parents are collapsed, and then the deletions are undone in reverse
// order. Each undo must also bring back the deleted item as the selection.
void TreeEditingTest::undoBringsBackTheSubtreeSelected()
{
    Window w;
    w.Start("A\r\n\tB\r\n\t\tC\r\nD\r\n");
    w.tree.CollapseAllItems();
    w.Select("C");
    w.Click(w.ui.DeleteButton);
    w.Select("A");
    w.Click(w.ui.DeleteButton);
    QCOMPARE(Shape(w.tree), std::string("D"));
    w.Key(Qt::Key_Z, kCtrl);
    QCOMPARE(w.tree.ItemText(w.tree.Selected()), std::string("A"));
    w.Key(Qt::Key_Z, kCtrl);
    QCOMPARE(w.tree.ItemText(w.tree.Selected()), std::string("C"));
    // In sight: the submenus above it are open, and the view shows it selected.
    QCOMPARE(Shape(w.tree), std::string("A+[B+[C]] D"));
    QVERIFY(w.ViewInStep());
}

// Ctrl+Z undoes the Add Node step, removing the item Edit had loaded. The item that redo brings
// back must not count as the edited one, so Apply leaves "N*" as it is.
void TreeEditingTest::applyAfterUndoRemovedTheEditedItem()
{
    Window w;
    w.Start("A*a\r\n");
    w.Type(w.ui.MenuLabel, "N");
    w.Click(w.ui.AddNodeButton); // N*, last
    w.Select("N*");
    w.Click(w.ui.EditButton);
    QVERIFY(w.form.EditedNode != nullptr);
    w.Key(Qt::Key_Z, kCtrl);
    // As after Delete Node: the edited item is gone, and Apply does nothing,
    // also once redo has brought an item of the same text back.
    QCOMPARE(w.form.EditedNode, nullptr);
    w.Key(Qt::Key_Y, kCtrl);
    w.Type(w.ui.MenuLabel, "changed");
    w.Click(w.ui.BitBtn1);
    QCOMPARE(w.Bytes(), std::string("A*a\r\nN*\r\n"));
}

// A node is added first so there is history for the load to clear. The queued answer is the path
// the fake file dialog returns. After the load, Ctrl+Z must not bring the added node back.
void TreeEditingTest::loadProjectStartsAFreshHistory()
{
    // Load Project remembers the project's folder.
    const qv::test::SettingsSandbox settings(qv::test::SettingsSandbox::CurrentTestName("tree_editing"));
    Window w;
    const std::string file = gFiles->File("fresh.qvp");
    qv::test::WriteFile(file, "L\r\n");
    w.Click(w.ui.AddNodeButton);
    QVERIFY(w.history.CanUndo());
    w.prompts.answers.push_back(QString::fromStdString(file));
    w.Click(w.ui.LoadProjectButton);
    QCOMPARE(w.Bytes(), std::string("L\r\n"));
    QVERIFY(!w.history.CanUndo());
    w.Key(Qt::Key_Z, kCtrl);
    QCOMPARE(w.Bytes(), std::string("L\r\n"));
}

// find(" lead") points at the blank; stepping back 2 drops the two tabs before it. The project
// text therefore ends after the separator line, and " lead" is appended directly as a child of the
// "\x80\x81" item. Three windows are alive at once; Key activates each one before its press.
void TreeEditingTest::copyPasteKeepsEveryByte()
{
    // Bytes that are no text in the locale, a tab inside a text, and (added
    // below) a leading blank, which a project file could not carry.
    const std::string subtree(
        "Men\xfc*m\xe4.html\r\n\t\x80\x81*x\ty\r\n\t\t---------------------\r\n\t\t lead\r\n");
    Window from;
    from.Start(subtree.substr(0, subtree.find(" lead") - 2) + "Last\r\n");
    from.tree.AppendChildItem(from.tree.FirstChildItem(from.tree.FirstTopLevelItem()), " lead");
    QCOMPARE(from.Bytes(), subtree + "Last\r\n");
    from.tree.SetSelected(from.tree.FirstTopLevelItem());
    from.Key(Qt::Key_C, kCtrl);
    // The clipboard holds project text for any text editor, CR LF and all.
    const QString text = QApplication::clipboard()->text();
    QVERIFY(text.startsWith(QStringLiteral("Men")));
    QVERIFY(text.endsWith(QStringLiteral("\r\n\t\t---------------------\r\n\t\t lead\r\n")));

    Window to;
    to.Key(Qt::Key_V, kCtrl);
    QCOMPARE(to.Bytes(), subtree);
    from.Key(Qt::Key_X, kCtrl);
    QCOMPARE(from.Bytes(), std::string("Last\r\n"));
    // With nothing selected, the pasted subtree lands after the existing one, so the bytes are the
    // subtree twice.
    to.Key(Qt::Key_V, kCtrl); // nothing selected: last at the top level
    QCOMPARE(to.Bytes(), subtree + subtree);

    // Project text from an editor pastes in as well.
    SetClipboardText(QStringLiteral("E1*e\r\n\tE2*f\r\n"));
    Window third;
    third.Key(Qt::Key_V, kCtrl);
    QCOMPARE(third.Bytes(), std::string("E1*e\r\n\tE2*f\r\n"));
}

// Z is at level 3 under Y at level 1. The whole paste is refused with one error, nothing is added,
// and no undo step is made.
void TreeEditingTest::levelBreakingTextChangesNothing()
{
    Window w;
    w.Start("A\r\n\tB\r\n");
    w.Select("B");
    SetClipboardText(QStringLiteral("X\r\n\tY\r\n\t\t\tZ\r\n"));
    w.Key(Qt::Key_V, kCtrl);
    QCOMPARE(w.prompts.errors, std::vector<QString>{QStringLiteral("Invalid level (3) for item \"Z\"")});
    QCOMPARE(w.Bytes(), std::string("A\r\n\tB\r\n"));
    QVERIFY(!w.history.CanUndo());
}

// Each key that the window binds as a shortcut. Modifiers are kept as int for the data column.
void TreeEditingTest::lineEditKeepsItsOwnKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    for (auto [name, key, modifiers] : std::initializer_list<std::tuple<const char*, int, int>>{
             {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},
             {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
             {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier},
             {"Ctrl+C", Qt::Key_C, Qt::ControlModifier},
             {"Ctrl+X", Qt::Key_X, Qt::ControlModifier},
             {"Ctrl+V", Qt::Key_V, Qt::ControlModifier},
             {"Ctrl+D", Qt::Key_D, Qt::ControlModifier},
             {"Alt+Up", Qt::Key_Up, Qt::AltModifier},
             {"Alt+Down", Qt::Key_Down, Qt::AltModifier},
             {"Alt+Left", Qt::Key_Left, Qt::AltModifier},
             {"Alt+Right", Qt::Key_Right, Qt::AltModifier}})
        QTest::newRow(name) << key << modifiers;
}

// Duplicating twice and undoing once leaves one undo and one redo, so a shortcut that reached the
// tree would change either count. In the box, "ab" is typed and "a" selected. Ctrl+V then gives
// "clipb", Ctrl+X leaves "b" and puts "a" on the clipboard, and Ctrl+C copies "a".
void TreeEditingTest::lineEditKeepsItsOwnKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Window w;
    w.Start("A\r\nB\r\n\tC\r\n");
    // Something to undo and something to redo.
    w.Select("A");
    w.Key(Qt::Key_D, kCtrl);
    w.Key(Qt::Key_D, kCtrl);
    w.Key(Qt::Key_Z, kCtrl);
    QCOMPARE(w.history.RedoCount(), std::size_t(1));
    w.Select("C");
    const std::string before = w.Bytes();
    SetClipboardText(QStringLiteral("clip"));

    // In the label box: typed text, its own undo step, the clipboard word.
    QLineEdit* box = w.ui.MenuLabel;
    box->setFocus();
    QTest::keyClicks(box, "ab");
    box->setSelection(0, 1);
    const QString clipboardBefore = QApplication::clipboard()->text();
    w.Key(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w.Bytes(), before);
    QCOMPARE(w.history.UndoCount(), std::size_t(1));
    QCOMPARE(w.history.RedoCount(), std::size_t(1));
    QCOMPARE(w.prompts.errors, std::vector<QString>());
    // The key did what it does in a line edit.
    const QString text = box->text();
    if (key == Qt::Key_Z && modifiers == Qt::ControlModifier)
        QVERIFY(text != QStringLiteral("ab"));
    else if (key == Qt::Key_V)
        QCOMPARE(text, QStringLiteral("clipb"));
    else if (key == Qt::Key_X)
        QCOMPARE(text, QStringLiteral("b"));
    if (key == Qt::Key_C || key == Qt::Key_X)
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a"));
    else
        QCOMPARE(QApplication::clipboard()->text(), clipboardBefore);
}

// Each key text must appear exactly once in the first column. Both redo keys share one row, listed
// as "Ctrl+Shift+Z, Ctrl+Y".
void TreeEditingTest::helpWindowListsEveryKey()
{
    Window w;
    w.Key(Qt::Key_F1);
    auto* list = w.form.findChild<QTreeWidget*>(QStringLiteral("ShortcutList"));
    QVERIFY(list != nullptr);
    QStringList lines;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        lines << list->topLevelItem(i)->text(0);
    for (const char* keys : {"Ctrl+Z", "Ctrl+Shift+Z, Ctrl+Y", "Alt+Up", "Alt+Down", "Alt+Right", "Alt+Left",
                             "Ctrl+C", "Ctrl+X", "Ctrl+V", "Ctrl+D"})
        QCOMPARE(lines.count(QString::fromLatin1(keys)), 1);
}

void TreeEditingTest::projectFileArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    // "(none)" marks an empty result, since ProjectFileArgument returns an optional.
    QTest::addColumn<QString>("file"); // "(none)" for no file
    QTest::newRow("none") << QStringList{} << QStringLiteral("(none)");
    QTest::newRow("one file") << QStringList{"menu.qvp"} << QStringLiteral("menu.qvp");
    // Options are skipped and the first other argument is taken, so "c" is ignored. After "--",
    // even a name starting with a dash counts as a file, and a lone "-" is a name.
    QTest::newRow("after options") << QStringList{"-x", "--y", "a b.qvp", "c"} << QStringLiteral("a b.qvp");
    QTest::newRow("after --") << QStringList{"--", "-dash.qvp"} << QStringLiteral("-dash.qvp");
    QTest::newRow("only --") << QStringList{"--"} << QStringLiteral("(none)");
    QTest::newRow("standard input name") << QStringList{"-"} << QStringLiteral("-");
}

void TreeEditingTest::projectFileArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    // argv[0] is the program name, as a real command line would give it.
    std::vector<QByteArray> bytes{"quorvane"};
    for (const QString& a : arguments)
        bytes.push_back(a.toUtf8());
    // bytes is complete before any pointer into it is taken, so no later growth can move the
    // buffers that argv points to.
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    const auto found = ProjectFileArgument(static_cast<int>(argv.size()), argv.data());
    QCOMPARE(found ? QString::fromStdString(*found) : QStringLiteral("(none)"), file);
}

void TreeEditingTest::startupOpensProject_data()
{
    // "(missing)" means no file is written, so opening it fails.
    QTest::addColumn<std::string>("content"); // "(missing)": no such file
    QTest::addColumn<std::string>("shape");
    QTest::addColumn<QString>("error"); // %1 stands for the file name
    // The second line ends in a lone LF and still loads.
    QTest::newRow("good") << std::string("A*a\r\n\tB*b\n") << std::string("A*a[B*b]") << QString();
    QTest::newRow("missing") << std::string("(missing)") << std::string()
                             << QStringLiteral("Cannot open file %1.");
    // As Load Project: the lines before the bad one stay.
    QTest::newRow("level error") << std::string("A\r\n\tB\r\n\t\t\tC\r\nD\r\n") << std::string("A[B]")
                                 << QStringLiteral("Invalid level (3) for item \"C\"");
}

void TreeEditingTest::startupOpensProject()
{
    QFETCH(std::string, content);
    QFETCH(std::string, shape);
    QFETCH(QString, error);
    // Opening a project remembers its folder, as Load Project does.
    const qv::test::SettingsSandbox settings(qv::test::SettingsSandbox::CurrentTestName("tree_editing"));
    const std::string file = gFiles->File("start.qvp");
    // Removed first so that a file left by an earlier row cannot stand in for the missing one.
    std::filesystem::remove(file);
    if (content != "(missing)")
        qv::test::WriteFile(file, content);
    Window w;
    std::string argument = file;
    // A writable array, since argv holds char* and not const char*.
    char program[] = "quorvane";
    char* argv[] = {program, argument.data(), nullptr};
    // argc is 2 and argv ends in nullptr, as a real command line does. The file is written before
    // the Window is built.
    OpenProjectFromArguments(w.form, 2, argv);
    QCOMPARE(Shape(w.tree), shape);
    // The expected error names the full path, put in place of %1.
    QCOMPARE(w.prompts.errors, error.isEmpty() ? std::vector<QString>()
                                               : std::vector<QString>{QString(error).replace(
                                                     QStringLiteral("%1"), QString::fromStdString(file))});
    QVERIFY(!w.history.CanUndo());
    // Opening from the command line shows no file dialog and leaves no undo step.
    QCOMPARE(w.prompts.dialogs.size(), std::size_t(0));
}

QTEST_MAIN(TreeEditingTest)
#include "tree_editing_test.moc"
