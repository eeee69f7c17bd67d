// Export HTML menu (Ctrl+E) and Preview in browser (Ctrl+Shift+P) through the
// real window's keys, with dialogs and the browser answered by the test and
// the remembered folders in a private settings store.

#include "project/project_file.h"
#include "settings/vek_tools.h"
#include "settings_sandbox.h"
#include "support/test_support.h"
#include "ui/main_form.h"
#include "ui/menu_tree_view.h"
#include "ui_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTest>

#include <memory>

using namespace qv;
using qv::test::FakePrompts;

namespace {

// A path with the platform's own separators, as the window stores folders.
std::string Native(const std::string& path)
{
    return QDir::toNativeSeparators(QString::fromStdString(path)).toStdString();
}

std::string Stored(const char* value)
{
    std::string out;
    ReadSetting("Quorvane", value, out);
    return out;
}

struct Window {
    FakePrompts prompts;
    TMainForm form{prompts};
    MenuTree& tree = form.Tree();
    Window()
    {
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }
    void Press(QKeyCombination keys) { QTest::keyClick(form.View(), keys.key(), keys.keyboardModifiers()); }
};

// The worked example (the file the core's and the tool's tests read too) with
// its last item's label one that is not UTF-8 and one a page must not run.
void BuildMenu(MenuTree& tree)
{
    ParseProjectData(tree, qv::test::ReadTestData("worked_example.qvp"));
    tree.SetItemText(tree.ChildAt(nullptr, tree.ChildCount(nullptr) - 1), "Caf\xE9 <b>*contact.html*main");
}

} // namespace

class HtmlExportTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void exportWritesWhatTheToolWrites();
    void emptyTreeOnlyShowsTheBox();
    void previewRewritesOnePrivatePage();
    void listedInTheShortcutsWindow();

private:
    std::unique_ptr<qv::test::SettingsSandbox> settings_;
    std::unique_ptr<qv::test::TempDir> files_;
};

void HtmlExportTest::init()
{
    settings_.reset(); // one sandbox at a time
    settings_ = std::make_unique<qv::test::SettingsSandbox>(
        qv::test::SettingsSandbox::CurrentTestName("html_export"));
    files_ = std::make_unique<qv::test::TempDir>();
}

void HtmlExportTest::cleanup()
{
    files_.reset();
    settings_.reset();
}

void HtmlExportTest::exportWritesWhatTheToolWrites()
{
    Window w;
    BuildMenu(w.tree);
    const std::string exported = files_->File("out/menu.html");
    std::filesystem::create_directories(files_->Path() / "out");
    w.prompts.answers.push_back(QString::fromStdString(exported));
    w.Press(Qt::CTRL | Qt::Key_E);
    QCOMPARE(w.prompts.errors, std::vector<QString>());
    QCOMPARE(w.prompts.dialogs.size(), std::size_t(1));
    QCOMPARE(w.prompts.dialogs[0].name, QStringLiteral("SaveDialog3"));
    QCOMPARE(w.prompts.dialogs[0].title, QStringLiteral("Export HTML menu"));
    QVERIFY(w.prompts.dialogs[0].save);
    QCOMPARE(w.prompts.dialogs[0].initialFolder, QString());
    QCOMPARE(Native(Stored("dir-html")), Native(files_->File("out/")));
    QCOMPARE(Stored("dir-generate"), std::string());

    // The same tree through the command-line tool, byte for byte.
    SaveProjectFile(w.tree, files_->File("menu.qvp"));
    QProcess tool;
    // A relative name is the tool's place beside this test program.
    QString toolPath = QStringLiteral(QUORVANE_GENERATE);
    if (QDir::isRelativePath(toolPath))
        toolPath = QCoreApplication::applicationDirPath() + QLatin1Char('/') + toolPath;
    tool.start(toolPath, {QStringLiteral("--format=html"), QString::fromStdString(files_->File("menu.qvp"))});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    const QByteArray expected = tool.readAllStandardOutput();
    QVERIFY(expected.contains("rel=\"noopener\""));
    QCOMPARE(QByteArray::fromStdString(qv::test::ReadFile(exported)), expected);

    // The next export opens in the remembered folder and offers the last name.
    w.Press(Qt::CTRL | Qt::Key_E);
    QCOMPARE(w.prompts.dialogs.size(), std::size_t(2));
    QCOMPARE(QDir::toNativeSeparators(w.prompts.dialogs[1].initialFolder),
             QString::fromStdString(Native(files_->File("out"))));
    QCOMPARE(w.prompts.dialogs[1].initialFileName, QString::fromStdString(exported));
}

void HtmlExportTest::emptyTreeOnlyShowsTheBox()
{
    Window w;
    for (QKeyCombination keys : {Qt::CTRL | Qt::Key_E, Qt::CTRL | Qt::SHIFT | Qt::Key_P})
        w.Press(keys);
    QCOMPARE(w.prompts.messages.size(), std::size_t(2));
    for (const auto& m : w.prompts.messages) {
        QCOMPARE(m.kind, MessageKind::Error);
        QCOMPARE(m.title, QStringLiteral("Error"));
        QCOMPARE(m.text, QStringLiteral("No menu data available ..."));
    }
    QVERIFY(w.prompts.dialogs.empty());
    QVERIFY(w.prompts.opened.empty());
    QCOMPARE(Stored("dir-html"), std::string());
}

void HtmlExportTest::previewRewritesOnePrivatePage()
{
    Window w;
    BuildMenu(w.tree);
    w.Press(Qt::CTRL | Qt::SHIFT | Qt::Key_P);
    QCOMPARE(w.prompts.errors, std::vector<QString>());
    QCOMPARE(w.prompts.opened.size(), std::size_t(1));
    const QUrl url = w.prompts.opened[0];
    QVERIFY(url.isLocalFile());
    const std::string page = url.toLocalFile().toStdString();
    const std::string first = qv::test::ReadFile(page);
    QVERIFY(first.starts_with("<!DOCTYPE html>\r\n"));
    QVERIFY(first.find("<a href=\"tools.html\" target=\"_blank\" rel=\"noopener\">Tools</a>") !=
            std::string::npos);
#ifndef _WIN32
    // Only this user may read the folder of the page. (Windows has no mode
    // bits; the folder is in the user's own temporary folder there.)
    const auto perms = std::filesystem::status(std::filesystem::path(page).parent_path()).permissions();
    QCOMPARE(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
             std::filesystem::perms::none);
#endif

    // After a change the same page is rewritten and shown again.
    w.tree.AppendChildItem(nullptr, "Added*added.html");
    w.Press(Qt::CTRL | Qt::SHIFT | Qt::Key_P);
    QCOMPARE(w.prompts.opened.size(), std::size_t(2));
    QCOMPARE(w.prompts.opened[1], url);
    QVERIFY(qv::test::ReadFile(page).find("added.html") != std::string::npos);

    // No browser: the error box says so, naming the page.
    w.prompts.browserStarts = false;
    w.Press(Qt::CTRL | Qt::SHIFT | Qt::Key_P);
    QCOMPARE(w.prompts.errors.size(), std::size_t(1));
    QVERIFY(w.prompts.errors[0].startsWith(QStringLiteral("No browser could be opened to show ")));
    QVERIFY(w.prompts.errors[0].contains(QString::fromStdString(page)));
    QVERIFY(w.prompts.dialogs.empty());
}

void HtmlExportTest::listedInTheShortcutsWindow()
{
    Window w;
    QStringList lines;
    for (const auto& entry : w.form.Shortcuts().Entries())
        lines << ShortcutKeysText(entry.keys) + QStringLiteral("  ") + entry.description;
    QVERIFY(lines.contains(QStringLiteral("Ctrl+E  Export HTML menu\u2026")));
    QVERIFY(lines.contains(QStringLiteral("Ctrl+Shift+P  Preview in browser")));
}

QTEST_MAIN(HtmlExportTest)
#include "html_export_test.moc"
