// Ctrl+I "Import menu..." and Ctrl+K "Check menu" through the real window,
// with the dialogs answered by the test.

#include "support/test_support.h"
#include "ui/check_window.h"
#include "ui/import_dialog.h"
#include "ui/main_form.h"
#include "ui_test_support.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace qv;
using qv::test::FakePrompts;
using qv::test::Shape;
using qv::test::TempDir;
using qv::test::WriteFile;

namespace {

// prompts is declared before form because members are built in declaration order and form is
// constructed from prompts. tree is bound to the form's own tree, so the tests edit the same tree
// the window shows.
struct Window {
    FakePrompts prompts;
    TMainForm form{prompts};
    MenuTree& tree = form.Tree();

    // Presses the shortcut the way the F1 list offers it.
    void Press(const QKeySequence& keys)
    {
        // Scans the window's actions for the one bound to these keys and triggers it, so the test
        // runs the same action a user reaches through the listed shortcut. If no action carries
        // the keys, QFAIL ends the test, which also catches a shortcut that was dropped or
        // rebound.
        for (QAction* action : form.actions())
            if (action->shortcut() == keys)
                return action->trigger();
        QFAIL("no such shortcut");
    }
    void Import(ImportRequest::Format format, const std::string& file)
    {
        // The request is queued before the shortcut is pressed, so when the import action asks for
        // a file and format, the fake prompts return this request instead of showing the dialog.
        prompts.importAnswers.push_back(ImportRequest{format, QString::fromStdString(file)});
        Press(QKeySequence(Qt::CTRL | Qt::Key_I));
    }
};

} // namespace

class ImportCheckTest : public QObject {
    Q_OBJECT
private slots:
    void shortcutsAreListed();
    void importReplacesTheTreeOnlyWhenTheFileIsRead();
    void importDialogAsksForFileAndFormat();
    void checkListsFindingsAndSelectsTheirItems();
};

void ImportCheckTest::shortcutsAreListed()
{
    Window w;
    QStringList lines;
    for (const ShortcutEntry& entry : w.form.Shortcuts().Entries())
        lines << ShortcutKeysText(entry.keys) + QLatin1Char(' ') + entry.description;
    QVERIFY(lines.contains(QStringLiteral("Ctrl+I Import menu\u2026")));
    QVERIFY(lines.contains(QStringLiteral("Ctrl+K Check menu")));
}

void ImportCheckTest::importReplacesTheTreeOnlyWhenTheFileIsRead()
{
    TempDir dir;
    // Nested {label*url} groups sit inside the VALUE attribute with CRLF line ends and runs of
    // spaces. They import as "A*a.html B*[C*c]": B has an empty URL and holds C.
    WriteFile(dir.File("menu.txt"),
              "<PARAM NAME=\"DATA\" VALUE=\"\r\n   {A*a.html}\r\n   {B*     {C*c}\r\n   }\r\n\">\r\n");
    WriteFile(dir.File("menu.json"),
              "[{\"label\": \"J\", \"url\": \"j\", \"children\": [{\"separator\": true}]}]");
    WriteFile(
        dir.File("menu.html"),
        "<nav><ul><li><a href=h>H</a><li><span>S</span><ul><li><a href=t>T</a></ul></ul></nav><p>x</p>");
    // The braces nest B inside A, and the import shows "A*[B]" plus one message, which is checked
    // at the end of the test.
    WriteFile(dir.File("noted.txt"), "{A*a.html {B}}");
    WriteFile(dir.File("bad.json"), "[{\"label\": \"J\"}, {\"url\": 5}]");
    WriteFile(dir.File("empty.json"), "[]");

    Window w;
    w.tree.AppendChildItem(nullptr, "Old*old.html");
    // Points the edited node at the old item so the test can see it survive the failures and be
    // cleared by the first successful import.
    w.form.EditedNode = w.tree.FirstTopLevelItem();

    // Cancel, a failed read, a failed parse and an empty menu change nothing.
    w.Press(QKeySequence(Qt::CTRL | Qt::Key_I));
    w.Import(ImportRequest::Json, dir.File("missing.json"));
    w.Import(ImportRequest::Json, dir.File("bad.json"));
    w.Import(ImportRequest::Json, dir.File("empty.json"));
    QCOMPARE(Shape(w.tree), std::string("Old*old.html"));
    QVERIFY(w.form.EditedNode != nullptr);
    // Errors arrive in call order, one for each of the three failures; the cancel contributes
    // none.
    QCOMPARE(w.prompts.errors,
             (std::vector<QString>{
                 "Cannot open file " + QString::fromStdString(dir.File("missing.json")) + ".",
                 QString::fromStdString(dir.File("bad.json")) + ": Line 1, $[1].url: expected a string.",
                 QString::fromStdString(dir.File("empty.json")) + ": the file holds no menu items."}));

    // Each successful import replaces the whole tree, so the shape is compared after every case
    // rather than only at the end.
    const struct {
        ImportRequest::Format format;
        const char* file;
        std::string shape;
    } cases[] = {
        {ImportRequest::ParameterFile, "menu.txt", "A*a.html B*[C*c]"},
        {ImportRequest::Json, "menu.json", "J*j[---------------------]"},
#ifdef QV_HAVE_HTML_IMPORT
        // A build without the HTML parser (the Windows one) cannot read HTML.
        {ImportRequest::Html, "menu.html", "H*h S*[T*t]"},
#endif
    };
    for (const auto& c : cases) {
        w.Import(c.format, dir.File(c.file));
        QCOMPARE(Shape(w.tree), c.shape);
    }
    QVERIFY(w.form.EditedNode == nullptr); // its item went with the old tree
    // The successful imports add no errors, so the count stays at the three from the failures.
    QCOMPARE(w.prompts.errors.size(), std::size_t(3));
    QVERIFY(w.prompts.messages.empty());
    w.Import(ImportRequest::ParameterFile, dir.File("noted.txt"));
    QCOMPARE(Shape(w.tree), std::string("A*[B]"));
    QCOMPARE(w.prompts.messages.size(), std::size_t(1));
    QCOMPARE(w.prompts.messages[0].title, QStringLiteral("Import menu"));
}

void ImportCheckTest::importDialogAsksForFileAndFormat()
{
    FakePrompts prompts;
    ImportDialog dialog(prompts);
    // The controls are found by object name, and the QVERIFY stops the test before a missing
    // control is used.
    auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("ImportFile"));
    auto* format = dialog.findChild<QComboBox*>(QStringLiteral("ImportFormat"));
    QVERIFY(file && format);
    // The browse answer is queued, so clicking Browse opens exactly one file dialog, for opening
    // rather than saving, and copies the answer into the file box.
    prompts.answers.push_back(QStringLiteral("/tmp/site/nav.html"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("ImportBrowse")), Qt::LeftButton);
    QCOMPARE(prompts.dialogs.size(), std::size_t(1));
    QCOMPARE(prompts.dialogs[0].save, false);
    QCOMPARE(dialog.Request().fileName, QStringLiteral("/tmp/site/nav.html"));
    // The format follows the file's extension, here .html.
    QCOMPARE(dialog.Request().format, ImportRequest::Html);
    file->setText(QStringLiteral("data/menu.JSON"));
    // The extension match ignores case, so ".JSON" selects Json.
    QCOMPARE(dialog.Request().format, ImportRequest::Json);
    // The enum value is used as the combo row, so the format rows must stay in the enum's order.
    format->setCurrentIndex(ImportRequest::ParameterFile);
    file->setText(QStringLiteral("menu.unknown"));
    // An unknown extension leaves the chosen format as it is.
    QCOMPARE(dialog.Request().format, ImportRequest::ParameterFile);
}

void ImportCheckTest::checkListsFindingsAndSelectsTheirItems()
{
    TempDir site;
    // The empty file is enough for index.html to count as existing under the site folder.
    WriteFile(site.File("index.html"), "");
    Window w;
    const Item home = w.tree.AppendChildItem(nullptr, "Home*index.html");
    const Item more = w.tree.AppendChildItem(nullptr, "More*");
    const Item deep = w.tree.AppendChildItem(w.tree.AppendChildItem(more, "Sub*"), "Say \"hi\"*index.html");

    w.Press(QKeySequence(Qt::CTRL | Qt::Key_K));
    MenuCheckWindow* check = w.form.CheckWindow();
    QVERIFY(check != nullptr && check->isVisible());
    QListWidget* list = check->Findings();
    QCOMPARE(list->count(), 2);
    QCOMPARE(
        list->item(0)->text(),
        QStringLiteral("Line 4: the text holds a double quote (\"), which ends the parameter file's VALUE "
                       "attribute early"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("Line 4: the URL is also used on line 1"));

    // A click selects the item and opens the submenus above it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QVERIFY(w.tree.Selected() == deep);
    QVERIFY(w.tree.IsExpanded(more));

    // With a site folder, missing files are found; edits check again.
    w.prompts.folderAnswers.push_back(QString::fromStdString(site.Path().string()));
    // index.html exists under the chosen folder, so no missing-file finding appears and the count
    // stays at 2.
    QTest::mouseClick(check->findChild<QPushButton*>(QStringLiteral("CheckChooseSite")), Qt::LeftButton);
    QCOMPARE(list->count(), 2);
    w.tree.SetItemText(home, "Home*missing.html");
    w.tree.DeleteItem(more);
    // This is checked straight after the edits, before the new check has run.
    QVERIFY(check->ItemOfRow(0) == nullptr); // nothing offered that may have gone
    QTRY_COMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(),
             QStringLiteral("Line 1: the file \"missing.html\" does not exist under the site folder"));
    // The remaining row maps back to the edited Home item.
    QVERIFY(check->ItemOfRow(0) == home);
}

QTEST_MAIN(ImportCheckTest)
#include "import_check_test.moc"
