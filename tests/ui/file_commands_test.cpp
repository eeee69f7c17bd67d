// Save Project, Load Project and Generate through the real window, with the
// dialogs answered by the test (and once by typing into a real Qt dialog),
// the remembered folders in a private settings store.

#include "settings/registry.h"
#include "settings/vek_tools.h"
#include "settings_sandbox.h"
#include "support/test_support.h"
#include "ui/folders.h"
#include "ui/main_form.h"
#include "ui/menu_item_model.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

using namespace qv;
using qv::test::FakePrompts;
using qv::test::Shape;

// Registers std::string and qv::PathStyle with Qt's meta-type system. QTest::addColumn and QFETCH
// in the data-driven tests below can only carry types registered this way.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(qv::PathStyle)

namespace {

// The output string starts empty and is returned whether or not ReadSetting filled it, because its
// result is ignored. The tests therefore compare with an empty string to show that no folder was
// remembered.
std::string Stored(const char* value)
{
    std::string out;
    ReadSetting("Quorvane", value, out);
    return out;
}

// Converts with fromStdString, which reads the bytes as UTF-8. It is used for file names given as
// dialog answers and for expected error texts.
QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Makes the stored folder valueName unreadable for the window: on Windows a
// value of the wrong type (the registry cannot be made unreadable under
// Wine, which has no access control); elsewhere a store that cannot be parsed.
bool BreakStore(const char* valueName)
{
#ifdef _WIN32
    // The key starts as RegKey::None and is closed only on the path where CreateRegKey succeeded.
    RegKey key = RegKey::None;
    if (CreateRegKey(kHKeyCurrentUser, "SOFTWARE\\Quorvane", kKeyAllAccess, &key) != kRegOk)
        return false;
    // Writes a four-byte value under the DWORD type. The std::string is built with an explicit
    // length of 4 because the embedded zero bytes would otherwise end the literal after its first
    // character.
    const bool stored = SetRegValue(key, valueName, kRegDword, std::string("*\0\0\0", 4)) == kRegOk;
    CloseRegKey(key);
    return stored;
#else
    // The name is unused on this branch because the whole store file is replaced, so every value
    // in it becomes unreadable, not only the named one.
    static_cast<void>(valueName);
    // Precondition: XDG_CONFIG_HOME must be set when this runs, since the store file is placed in
    // its quorvane subfolder.
    const auto folder = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "quorvane";
    std::filesystem::create_directories(folder);
    // Writes a line that is not in the store's format. Compare registryValueOfWrongType, which
    // writes a well-formed store holding a value of the wrong type.
    qv::test::WriteFile((folder / "registry.txt").string(), "not a store\n");
    return true;
#endif
}

// Read-only for everyone (on Windows: the read-only attribute).
void MakeReadOnly(const std::string& file)
{
    namespace fs = std::filesystem;
    // Only the three write bits are removed; read bits stay, so tests can still read the file
    // afterwards and check that a failed write left its old bytes.
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// A folder as the window remembers it: native separators, one at the end.
std::string Remembered(const std::filesystem::path& folder)
{
    // Appends exactly one preferred separator to the folder's text, e.g. /tmp/t gives "/tmp/t/".
    // It builds the expected stored folder from the test folder itself rather than from File().
    return folder.string() + static_cast<char>(std::filesystem::path::preferred_separator);
}

// Member order matters. prompts is declared before form because form is constructed with a
// reference to it, and members initialise in declaration order. tree and ui are references into
// form, so they are bound after it.
struct Window {
    FakePrompts prompts;
    TMainForm form{prompts};
    MenuTree& tree = form.Tree();
    MainFormUi& ui = form.Ui();
    void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Queues one answer for the next file dialog. std::nullopt is a cancel, and the tests rely on
    // a dialog with no queued answer also changing nothing.
    void Answer(std::optional<QString> a) { prompts.answers.push_back(std::move(a)); }
};

} // namespace

// Qt Test runs init before and cleanup after every private slot. For each slot with a matching
// _data slot, the test body runs once per data row.
class FileCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void folderOfFileName_data();
    void folderOfFileName();
    void initialFolder_data();
    void initialFolder();
    void firstUseThenRememberedFolders();
    void dialogOffersLastConfirmedName();
    void cancelChangesNothing();
    void generateOnEmptyTreeOnlyShowsTheBox();
    void saveFailureKeepsFolder();
    void generateFailureStillStoresFolder();
    void loadFailuresKeepTheTree();
    void levelErrorKeepsItemsBeforeIt();
    void levelErrorCutsOnlyAHugeItemText();
    void registryValueOfWrongType();
    void loadForgetsTheEditedItem();
    void bytesComeBackUnchanged();
    void endToEndThroughTheButtons();
    void realFileDialog();

private:
    // A private settings store and a temporary folder, made fresh in init for each test and
    // destroyed in cleanup.
    std::unique_ptr<qv::test::SettingsSandbox> settings_;
    std::unique_ptr<qv::test::TempDir> files_;
    // A file in the test's folder, named with the system's separators.
    std::string File(const char* name) const
    {
        // make_preferred turns '/' into the system separator, so File("menus/main.txt") matches
        // the form in which the window reports names and stores folders.
        return std::filesystem::path(files_->File(name)).make_preferred().string();
    }
};

void FileCommandsTest::init()
{
    settings_.reset(); // one sandbox at a time
    // The sandbox exists before any Window is built in a test, so each window reads a store that
    // starts empty.
    settings_ = std::make_unique<qv::test::SettingsSandbox>(
        qv::test::SettingsSandbox::CurrentTestName("file_commands"));
    files_ = std::make_unique<qv::test::TempDir>();
}

void FileCommandsTest::cleanup()
{
    // Destroys in the reverse order of creation in init.
    files_.reset();
    settings_.reset();
}

void FileCommandsTest::folderOfFileName_data()
{
    // Columns are the path style, a file name, and the folder FolderOfFileName must return. The
    // folder keeps its final separator, and a name without a separator gives an empty folder.
    QTest::addColumn<qv::PathStyle>("style");
    QTest::addColumn<std::string>("name");
    QTest::addColumn<std::string>("folder");
    const auto P = PathStyle::Posix;
    const auto W = PathStyle::Windows;
    QTest::newRow("posix file") << P << std::string("/home/ann/menus/main.txt")
                                << std::string("/home/ann/menus/");
    QTest::newRow("posix root") << P << std::string("/main.txt") << std::string("/");
    QTest::newRow("posix bare") << P << std::string("main.txt") << std::string();
    QTest::newRow("posix relative") << P << std::string("a/b") << std::string("a/");
    // In Posix style only '/' separates, so the backslash and colon are plain name characters and
    // the cut falls after "/x/".
    QTest::newRow("posix keeps backslash") << P << std::string("/x/a\\b:c") << std::string("/x/");
    QTest::newRow("windows file") << W << std::string("C:\\Menus\\main.txt") << std::string("C:\\Menus\\");
    QTest::newRow("windows root") << W << std::string("D:\\main.txt") << std::string("D:\\");
    // There is no separator, but the drive prefix still counts as the folder, giving "C:".
    QTest::newRow("windows drive only") << W << std::string("C:main.txt") << std::string("C:");
    QTest::newRow("windows bare") << W << std::string("main.txt") << std::string();
    // In Windows style '/' is not a separator here, so "C:\a/b.txt" is cut after its first
    // backslash.
    QTest::newRow("windows slash is no separator") << W << std::string("C:\\a/b.txt") << std::string("C:\\");
    // The cut falls after the last backslash, so the leading two backslashes and the share stay in
    // the folder.
    QTest::newRow("windows unc") << W << std::string("\\\\srv\\share\\m.txt")
                                 << std::string("\\\\srv\\share\\");
    // 0x95 0x5C is one double-byte character: its 0x5C is no backslash.
    QTest::newRow("windows dbcs") << W << std::string("C:\\x\x95\\y.txt") << std::string("C:\\");
}

namespace {
// A lead-byte predicate passed to the path functions, so double-byte handling behaves the same on
// every platform. Bytes 0x81–0x9F and 0xE0–0xFC count as lead bytes; 0x95 in the dbcs rows
// therefore makes the next 0x5C its trail byte.
bool FakeLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
} // namespace

void FileCommandsTest::folderOfFileName()
{
    QFETCH(qv::PathStyle, style);
    QFETCH(std::string, name);
    QFETCH(std::string, folder);
    // Style and predicate are passed explicitly, so both the Posix and the Windows rows run on any
    // platform.
    QCOMPARE(FolderOfFileName(name, style, FakeLeadByte), folder);
}

// InitialFolder drops one final separator, turning a remembered folder into a dialog's start
// folder. It keeps the separator when only a root would remain, as with "/", "C:\" and "\". At
// most one is dropped, so "/a//" gives "/a/".
void FileCommandsTest::initialFolder_data()
{
    QTest::addColumn<qv::PathStyle>("style");
    QTest::addColumn<std::string>("folder");
    QTest::addColumn<std::string>("initial");
    const auto P = PathStyle::Posix;
    const auto W = PathStyle::Windows;
    QTest::newRow("posix empty") << P << std::string() << std::string();
    QTest::newRow("posix folder") << P << std::string("/home/ann/") << std::string("/home/ann");
    QTest::newRow("posix root stays") << P << std::string("/") << std::string("/");
    QTest::newRow("posix one only") << P << std::string("/a//") << std::string("/a/");
    QTest::newRow("posix no final") << P << std::string("/a") << std::string("/a");
    QTest::newRow("windows empty") << W << std::string() << std::string();
    QTest::newRow("windows folder") << W << std::string("C:\\Menus\\") << std::string("C:\\Menus");
    QTest::newRow("windows drive root stays") << W << std::string("C:\\") << std::string("C:\\");
    QTest::newRow("windows drive only") << W << std::string("C:") << std::string("C:");
    QTest::newRow("windows backslash only") << W << std::string("\\") << std::string("\\");
    // The last 0x5C is the trail byte of 0x95, not a separator, so nothing is removed.
    QTest::newRow("windows dbcs trail") << W << std::string("C:\\x\x95\\") << std::string("C:\\x\x95\\");
    // After 0x95 and its trail byte comes a real backslash at the end; only that one is removed.
    QTest::newRow("windows dbcs before") << W << std::string("C:\\\x95\\\\") << std::string("C:\\\x95\\");
}

void FileCommandsTest::initialFolder()
{
    QFETCH(qv::PathStyle, style);
    QFETCH(std::string, folder);
    QFETCH(std::string, initial);
    QCOMPARE(InitialFolder(folder, style, FakeLeadByte), initial);
}

// One window goes through Save, Load, Generate and a cancelled Save, with the requested dialogs
// and stored folders checked after each. dir-project is shared by Save and Load, while
// dir-generate belongs to Generate.
void FileCommandsTest::firstUseThenRememberedFolders()
{
    Window w;
    std::filesystem::create_directories(File("menus"));
    std::filesystem::create_directories(File("other"));
    w.Answer(Q(File("menus/main.txt")));
    w.Click(w.ui.SaveProjectButton); // an empty tree saves too
    QCOMPARE(w.prompts.dialogs.size(), std::size_t(1));
    const FileDialogRequest& first = w.prompts.dialogs[0];
    QCOMPARE(first.name, QStringLiteral("SaveDialog1"));
    // Save Project's dialog carries the title "Close Project", and realFileDialog sees the same
    // title on a real dialog.
    QCOMPARE(first.title, QStringLiteral("Close Project"));
    QVERIFY(first.save);
    // On first use nothing is stored, so the start folder and the offered name are both empty.
    QCOMPARE(first.initialFolder, QString());
    QCOMPARE(first.initialFileName, QString());
    QCOMPARE(qv::test::ReadFile(File("menus/main.txt")), std::string());
    // The stored folder is the chosen file's folder with a final separator.
    QCOMPARE(Stored("dir-project"), File("menus/"));

    // Load from another folder: the shared project folder moves; Generate's does not.
    qv::test::WriteFile(File("other/p.txt"), "A*a\r\n\tB*b\r\n");
    // Project text puts one item per CRLF-ended line, each leading tab one level deeper. So "A*a"
    // then "\tB*b" loads as A with child B, which Shape prints as "A*a[B*b]".
    w.Answer(Q(File("other/p.txt")));
    w.Click(w.ui.LoadProjectButton);
    const FileDialogRequest& load = w.prompts.dialogs[1];
    QCOMPARE(load.name, QStringLiteral("OpenDialog1"));
    QCOMPARE(load.title, QStringLiteral("Load Project"));
    QVERIFY(!load.save);
    // Load opens where Save stored, without the final separator, as InitialFolder gives it.
    QCOMPARE(load.initialFolder, Q(File("menus")));
    QCOMPARE(load.initialFileName, QString()); // each dialog keeps its own name
    QCOMPARE(Shape(w.tree), std::string("A*a[B*b]"));
    QCOMPARE(Stored("dir-project"), File("other/"));
    QCOMPARE(Stored("dir-generate"), std::string());

    w.Answer(Q(File("menus/param.txt")));
    w.Click(w.ui.GenerateButton);
    const FileDialogRequest& generate = w.prompts.dialogs[2];
    QCOMPARE(generate.name, QStringLiteral("SaveDialog2"));
    QCOMPARE(generate.title, QStringLiteral("Save Generated menu"));
    QVERIFY(generate.save);
    // Generate's own folder is still unset, although the project folder is set.
    QCOMPARE(generate.initialFolder, QString());
    QCOMPARE(Stored("dir-generate"), File("menus/"));
    QCOMPARE(Stored("dir-project"), File("other/"));

    // No answer is queued, so this dialog is cancelled and only its start folder is checked.
    w.Click(w.ui.SaveProjectButton); // cancelled; opened in the shared folder
    QCOMPARE(w.prompts.dialogs[3].initialFolder, Q(File("other")));
    QVERIFY(w.prompts.errors.empty());
}

// Each dialog remembers the last name confirmed in it and offers that name the next time it opens.
// A cancel leaves the name as it was, a failed write still sets it, and Generate's dialog keeps a
// separate name.
void FileCommandsTest::dialogOffersLastConfirmedName()
{
    Window w;
    w.tree.AppendChildItem(nullptr, "A*a");
    // A name confirmed in a dialog is offered again, even when the file work failed.
    w.Answer(Q(File("missing/one.txt")));
    // The folder "missing" is never created, so this save fails with one error.
    w.Click(w.ui.SaveProjectButton);
    QCOMPARE(w.prompts.errors.size(), std::size_t(1));
    w.Answer(std::nullopt);
    w.Click(w.ui.SaveProjectButton);
    QCOMPARE(w.prompts.dialogs[1].initialFileName, Q(File("missing/one.txt")));
    w.Answer(Q(File("two.txt")));
    w.Click(w.ui.SaveProjectButton); // a cancel left the name as it was
    QCOMPARE(w.prompts.dialogs[2].initialFileName, Q(File("missing/one.txt")));
    // No answer is queued, so this is cancelled; the dialog now offers two.txt, confirmed just
    // before.
    w.Click(w.ui.SaveProjectButton);
    QCOMPARE(w.prompts.dialogs[3].initialFileName, Q(File("two.txt")));
    w.Click(w.ui.GenerateButton);
    // Nothing was ever confirmed in Generate's dialog, so it offers no name.
    QCOMPARE(w.prompts.dialogs[4].initialFileName, QString());
    QCOMPARE(w.form.LastConfirmedFileName(TMainForm::SaveDialog1), Q(File("two.txt")));
}

// With no answers queued every dialog is cancelled: the tree is unchanged, nothing is stored, no
// file is written and no message appears.
void FileCommandsTest::cancelChangesNothing()
{
    Window w;
    w.tree.AppendChildItem(nullptr, "A*a");
    w.Click(w.ui.SaveProjectButton);
    w.Click(w.ui.LoadProjectButton);
    w.Click(w.ui.GenerateButton);
    QCOMPARE(w.prompts.dialogs.size(), std::size_t(3));
    QCOMPARE(Shape(w.tree), std::string("A*a"));
    QCOMPARE(Stored("dir-project"), std::string());
    QCOMPARE(Stored("dir-generate"), std::string());
    // An empty listing shows that no file or folder was created in the test folder.
    QCOMPARE(files_->Listing(), std::string());
    QVERIFY(w.prompts.errors.empty() && w.prompts.messages.empty());
}

// Generate checks for items before it reads its stored folder. With an empty tree only the box
// appears, even though the store is broken.
void FileCommandsTest::generateOnEmptyTreeOnlyShowsTheBox()
{
    // A store that cannot be read: any read of a folder would show an error.
    QVERIFY(BreakStore("dir-generate"));
    Window w;
    w.Click(w.ui.GenerateButton);
    // FakePrompts records message boxes, with their kind, apart from errors. This box counts as a
    // message, and errors stays empty.
    QCOMPARE(w.prompts.messages.size(), std::size_t(1));
    QCOMPARE(w.prompts.messages[0].kind, MessageKind::Error);
    QCOMPARE(w.prompts.messages[0].title, QStringLiteral("Error"));
    QCOMPARE(w.prompts.messages[0].text, QStringLiteral("No menu data available ..."));
    QVERIFY(w.prompts.dialogs.empty());
    QVERIFY(w.prompts.errors.empty());
    // With an item the same store stops Generate before its dialog.
    w.tree.AppendChildItem(nullptr, "A*a");
    // Now the folder read runs and fails: one error and no dialog.
    w.Click(w.ui.GenerateButton);
    QCOMPARE(w.prompts.errors.size(), std::size_t(1));
    QVERIFY(w.prompts.dialogs.empty());
}

// A failed Save Project stores no folder and leaves the existing file's bytes. Its error names the
// file exactly as the dialog returned it.
void FileCommandsTest::saveFailureKeepsFolder()
{
    Window w;
    w.tree.AppendChildItem(nullptr, "A*a");
    qv::test::WriteFile(File("ro.txt"), "old\r\n");
    MakeReadOnly(File("ro.txt"));
    w.Answer(Q(File("ro.txt")));
    w.Click(w.ui.SaveProjectButton);
    QCOMPARE(w.prompts.errors.size(), std::size_t(1));
    QCOMPARE(w.prompts.errors[0], Q("Cannot create file " + File("ro.txt") + "."));
    QCOMPARE(qv::test::ReadFile(File("ro.txt")), std::string("old\r\n"));
    QCOMPARE(Stored("dir-project"), std::string());
    QCOMPARE(Shape(w.tree), std::string("A*a"));
}

// Unlike Save, Generate stores the folder once a name is confirmed, even if the write then fails.
// Both failed writes below still update dir-generate.
void FileCommandsTest::generateFailureStillStoresFolder()
{
    Window w;
    w.tree.AppendChildItem(nullptr, "A*a");
    w.Answer(Q(File("missing/param.txt")));
    w.Click(w.ui.GenerateButton);
    QCOMPARE(w.prompts.errors.size(), std::size_t(1));
    QCOMPARE(w.prompts.errors[0], Q("Cannot create file " + File("missing/param.txt") + "."));
    QCOMPARE(Stored("dir-generate"), File("missing/"));

    qv::test::WriteFile(File("ro.txt"), "old");
    MakeReadOnly(File("ro.txt"));
    w.Answer(Q(File("ro.txt")));
    w.Click(w.ui.GenerateButton);
    QCOMPARE(w.prompts.errors.size(), std::size_t(2));
    QCOMPARE(w.prompts.errors[1], Q("Cannot create file " + File("ro.txt") + "."));
    QCOMPARE(qv::test::ReadFile(File("ro.txt")), std::string("old"));
    // ro.txt lies directly in the test folder, so the stored value is that folder plus one
    // separator.
    QCOMPARE(Stored("dir-generate"), Remembered(files_->Path()));
    // The window goes on.
    w.Click(w.ui.AddNodeButton);
    // The window still works after two failures: adding a node takes the tree from one item to
    // two.
    QCOMPARE(w.tree.ItemCount(), std::size_t(2));
}

// Loading a missing file and then a folder each gives one error. The tree, the edited item and the
// stored folder all stay as they were; only the first error's text is checked.
void FileCommandsTest::loadFailuresKeepTheTree()
{
    Window w;
    Item a = w.tree.AppendChildItem(nullptr, "A*a");
    w.tree.SetSelected(a);
    w.Click(w.ui.EditButton);
    std::filesystem::create_directories(File("adir"));
    for (const std::string& name : {File("nosuch.txt"), File("adir")}) {
        w.Answer(Q(name));
        w.Click(w.ui.LoadProjectButton);
    }
    QCOMPARE(w.prompts.errors.size(), std::size_t(2));
    QCOMPARE(w.prompts.errors[0], Q("Cannot open file " + File("nosuch.txt") + "."));
    QCOMPARE(Shape(w.tree), std::string("A*a"));
    // EditedNode still points to the item that was being edited. In loadForgetsTheEditedItem a
    // successful load clears it.
    QCOMPARE(w.form.EditedNode, a);
    QCOMPARE(Stored("dir-project"), std::string());
}

// The third line jumps from level 1 to level 3, so loading stops there with an error naming level
// 3. The items read before it have already replaced "old", D after the bad line is not loaded, and
// no project folder is stored.
void FileCommandsTest::levelErrorKeepsItemsBeforeIt()
{
    Window w;
    w.tree.AppendChildItem(nullptr, "old");
    qv::test::WriteFile(File("bad.txt"), "A*a\r\n\tB*b\r\n\t\t\tC*c\r\nD*d\r\n");
    w.Answer(Q(File("bad.txt")));
    w.Click(w.ui.LoadProjectButton);
    QCOMPARE(w.prompts.errors.size(), std::size_t(1));
    QVERIFY2(w.prompts.errors[0].startsWith("Invalid level (3) for item"), qPrintable(w.prompts.errors[0]));
    QCOMPARE(Shape(w.tree), std::string("A*a[B*b]"));
    QCOMPARE(Stored("dir-project"), std::string());
}

// A text a box can show stays whole, however long; one of a megabyte is cut.
void FileCommandsTest::levelErrorCutsOnlyAHugeItemText()
{
    Window w;
    const std::string shown(2000, 'w');
    // The first text is 2000 bytes. The second has 1999 bytes, then a two-byte sequence, then a
    // mebibyte more.
    const std::string huge = std::string(1999, 'h') + "\xC3\xA9" + std::string(1 << 20, 'h');
    for (const std::string& text : {shown, huge}) {
        qv::test::WriteFile(File("bad.txt"), "A*a\r\n\t\t" + text + "\r\n");
        w.Answer(Q(File("bad.txt")));
        w.Click(w.ui.LoadProjectButton);
    }
    QCOMPARE(w.prompts.errors.size(), std::size_t(2));
    QCOMPARE(w.prompts.errors[0], Q("Invalid level (2) for item \"" + shown + "\""));
    // The cut keeps exactly the 1999 bytes and adds "...", leaving out the whole two-byte sequence
    // rather than part of it.
    QCOMPARE(w.prompts.errors[1], Q("Invalid level (2) for item \"" + std::string(1999, 'h') + "...\""));
}

// Save and Load both read dir-project before opening a dialog, so both stop without a dialog; only
// the first error's text is checked.
void FileCommandsTest::registryValueOfWrongType()
{
#ifdef _WIN32
    QVERIFY(BreakStore("dir-project"));
#else
    // Written as the store's text, as another program might have left it.
    const auto folder = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "quorvane";
    std::filesystem::create_directories(folder);
    // The key name's backslash and the value's bytes are written with escapes inside the store's
    // text.
    qv::test::WriteFile((folder / "registry.txt").string(),
                        "[SOFTWARE\\\\Quorvane]\n\"dir-project\" = REG_DWORD \"*\\x00\\x00\\x00\"\n");
#endif
    Window w;
    w.tree.AppendChildItem(nullptr, "A*a");
    w.Click(w.ui.SaveProjectButton);
    w.Click(w.ui.LoadProjectButton);
    QVERIFY(w.prompts.dialogs.empty());
    QCOMPARE(w.prompts.errors.size(), std::size_t(2));
    QCOMPARE(w.prompts.errors[0], QStringLiteral("Invalid data type for 'dir-project'"));
    QCOMPARE(Shape(w.tree), std::string("A*a"));
    // Generate has its own value, which is fine.
    w.Click(w.ui.GenerateButton);
    QCOMPARE(w.prompts.dialogs.size(), std::size_t(1));
}

// A successful load clears EditedNode but leaves the edit boxes' text. Clicking BitBtn1 afterwards
// leaves the loaded tree unchanged, and nothing stays selected.
void FileCommandsTest::loadForgetsTheEditedItem()
{
    Window w;
    Item a = w.tree.AppendChildItem(nullptr, "A*a");
    w.tree.SetSelected(a);
    w.Click(w.ui.EditButton);
    qv::test::WriteFile(File("p.txt"), "X*x\r\n");
    w.Answer(Q(File("p.txt")));
    w.Click(w.ui.LoadProjectButton);
    QCOMPARE(w.form.EditedNode, nullptr);
    QCOMPARE(w.ui.MenuLabel->text(), QStringLiteral("A")); // the boxes keep their text
    w.Click(w.ui.BitBtn1);
    QCOMPARE(Shape(w.tree), std::string("X*x"));
    QCOMPARE(w.tree.Selected(), nullptr);
}

void FileCommandsTest::bytesComeBackUnchanged()
{
    // Latin-1, broken UTF-8, valid UTF-8 with a byte-order mark: none is
    // re-encoded by loading, showing, editing other items and saving.
    const std::string project = "Men\xFC*\xE9t\xE9.html\r\n\t\xC3\x28*x\r\n\xEF\xBB\xBF\xC3\xA4*y*\xFF\r\n";
    qv::test::WriteFile(File("in.qvp"), project);
    Window w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    w.Answer(Q(File("in.qvp")));
    w.Click(w.ui.LoadProjectButton);
    w.Click(w.ui.ExpandButton);
    // Edit fills the boxes from the first top-level item. The second top-level item is then
    // selected, so the copy is appended as its child; that is why the output ends with a
    // tab-indented copy of the first line.
    w.tree.SetSelected(w.tree.FirstTopLevelItem());
    w.Click(w.ui.EditButton);
    w.tree.SetSelected(w.tree.ChildAt(nullptr, 1));
    w.Click(w.ui.AddSubNodeButton); // copies the first item through the boxes
    w.Answer(Q(File("out.qvp")));
    w.Click(w.ui.SaveProjectButton);
    QVERIFY(w.prompts.errors.empty());
    // The saved bytes must equal the input plus that one added line.
    QCOMPARE(qv::test::ReadFile(File("out.qvp")), project + "\tMen\xFC*\xE9t\xE9.html\r\n");
}

void FileCommandsTest::endToEndThroughTheButtons()
{
    // The parameter file's worked example, typed in: the project file and the
    // parameter file it must give, as the core's and the tool's tests know them.
    const std::string project = qv::test::ReadTestData("worked_example.qvp");
    const std::string param = qv::test::ReadTestData("worked_example_param.txt");
    // The reference parameter file must be exactly 191 bytes, so a missing or altered data file
    // fails here before the comparisons.
    QCOMPARE(param.size(), std::size_t(191));
    {
        Window w;
        w.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.form));
        // Clears each of the three boxes and then types into it with key clicks, so the boxes
        // receive input the way they do from a user.
        const auto type = [&](const char* label, const char* url, const char* target) {
            for (auto [box, text] :
                 {std::pair{w.ui.MenuLabel, label}, {w.ui.MenuURL, url}, {w.ui.MenuTarget, target}}) {
                box->clear();
                QTest::keyClicks(box, text);
            }
        };
        // Finds the item by its full text, e.g. "Products*products.html", and clicks the centre of
        // its rectangle in the view's viewport, so the selection goes through the view.
        const auto select = [&](const char* text) {
            MenuTreeView* view = w.form.View();
            const QModelIndex index = w.form.Model()->IndexOf(qv::test::Find(w.tree, text));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        };
        type("Home", "index.html", "");
        w.Click(w.ui.AddNodeButton);
        w.Click(w.ui.SeperatorButton);
        type("Products", "products.html", "");
        w.Click(w.ui.AddNodeButton);
        type("Contact", "contact.html", "");
        w.Click(w.ui.AddNodeButton);
        // Tools and then More become children of Products; after More is selected, Archive becomes
        // its child.
        select("Products*products.html");
        type("Tools", "tools.html", "_blank");
        w.Click(w.ui.AddSubNodeButton);
        type("More", "more.html", "");
        w.Click(w.ui.AddSubNodeButton);
        select("More*more.html");
        type("Archive", "archive.html", "");
        w.Click(w.ui.AddSubNodeButton);
        w.Answer(Q(File("menu.qvp")));
        w.Click(w.ui.SaveProjectButton);
        QVERIFY(w.prompts.errors.empty());
    }
    // The first window is destroyed at the end of the block before the file is compared and a
    // second window loads it.
    QCOMPARE(qv::test::ReadFile(File("menu.qvp")), project);
    Window again;
    again.Answer(Q(File("menu.qvp")));
    again.Click(again.ui.LoadProjectButton);
    again.Answer(Q(File("param.txt")));
    again.Click(again.ui.GenerateButton);
    QVERIFY(again.prompts.errors.empty());
    QCOMPARE(qv::test::ReadFile(File("param.txt")), param);
    // Loading and saving without edits gives back the same bytes.
    again.Answer(Q(File("menu2.qvp")));
    again.Click(again.ui.SaveProjectButton);
    QCOMPARE(qv::test::ReadFile(File("menu2.qvp")), project);
}

void FileCommandsTest::realFileDialog()
{
    QtPrompts prompts(/*nativeDialogs=*/false);
    TMainForm form(prompts);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Tree().AppendChildItem(nullptr, "A*a");
    const std::string target = File("real.qvp");
    QString seenTitle, seenName;
    bool typed = false;
    // Answer the dialog the way a user would once it is up: type the name, press Enter.
    QTimer poll;
    // The timer fires every 20 ms while the click below blocks inside the modal dialog's event
    // loop. The slot acts only once, and only when the active modal widget is a QFileDialog.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || typed)
            return;
        typed = true;
        seenTitle = dialog->windowTitle();
        seenName = dialog->objectName();
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit != nullptr);
        edit->setText(Q(target));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    poll.start(20);
    QTest::mouseClick(form.Ui().SaveProjectButton, Qt::LeftButton);
    // The click returns only after the dialog has closed, so the timer is stopped afterwards.
    poll.stop();
    QVERIFY(typed);
    QCOMPARE(seenTitle, QStringLiteral("Close Project"));
    QCOMPARE(seenName, QStringLiteral("SaveDialog1"));
    // The project file holds one CRLF-ended line for the single item.
    QCOMPARE(qv::test::ReadFile(target), std::string("A*a\r\n"));
    QCOMPARE(Stored("dir-project"), Remembered(files_->Path()));
    // As the dialog gave it: Qt's separators.
    QCOMPARE(QDir::toNativeSeparators(form.LastConfirmedFileName(TMainForm::SaveDialog1)), Q(target));
}

// QTEST_MAIN creates the application object and runs every private slot. The moc include supplies
// the Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(FileCommandsTest)
#include "file_commands_test.moc"
