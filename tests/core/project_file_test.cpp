/*
 * Tests saving a MenuTree to a project file and loading it back. The saved bytes are pinned
 * exactly: one line per item, a tab per nesting level and CR LF after each line. Loading is
 * checked against that same form through Saved. Loads go through a real temporary file via
 * LoadBytes, so the file-reading path runs too. A level error must keep the items read before it,
 * and a failed open or read must leave the tree as it was. A failed save must leave the old file
 * with no extra file beside it, and the ProjectFileFaults fixture clears the fault injector after
 * each test.
 */
#include "base/exceptions.h"
#include "base/file_io.h"
#include "project/project_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qv {
namespace {

using namespace std::string_literals;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The tree in the strict written form; the saving tests pin that form down
// byte for byte, so the loading tests can state their trees in it.
std::string Saved(const MenuTree& tree)
{
    // Writing into an in-memory StringSink gives the saved form without touching the disk, so the
    // tests can compare whole trees as strings.
    StringSink sink;
    WriteProjectData(tree, sink);
    return sink.data;
}

// Loads bytes through a real file.
void LoadBytes(MenuTree& tree, const std::string& bytes)
{
    // Each call gets its own temporary folder, so a load never sees a file left by an earlier
    // case.
    TempDir dir;
    WriteFile(dir.File("menu.qvp"), bytes);
    LoadProjectFile(tree, dir.File("menu.qvp"));
}

bool AnyExpanded(const MenuTree& tree)
{
    // Returns true at the first expanded item in the walk; an empty tree gives false at once.
    for (Item item = tree.FirstTopLevelItem(); item != nullptr; item = tree.NextItemInOrder(item))
        if (tree.IsExpanded(item))
            return true;
    return false;
}

// The project file's own worked example, a menu other than the parameter
// file's one that tests/data holds.
void BuildWorkedExample(MenuTree& tree)
{
    // Passing nullptr as the parent makes a top-level item; the seven items nest to depth two
    // under Products and Archive, matching kWorkedExample line for line.
    tree.AppendChildItem(nullptr, "Home*index.html");
    Item products = tree.AppendChildItem(nullptr, "Products*products.html");
    tree.AppendChildItem(products, "Tools*tools.html*main");
    tree.AppendChildItem(products, std::string(SeparatorText));
    Item archive = tree.AppendChildItem(products, "Archive*archive.html");
    tree.AppendChildItem(archive, "Old*old.html");
    tree.AppendChildItem(nullptr, "Contact*contact.html");
}

// The expected saved form: one tab per level of nesting and CR LF after every line, the last one
// included.
const std::string kWorkedExample = "Home*index.html\r\n"
                                   "Products*products.html\r\n"
                                   "\tTools*tools.html*main\r\n"
                                   "\t---------------------\r\n"
                                   "\tArchive*archive.html\r\n"
                                   "\t\tOld*old.html\r\n"
                                   "Contact*contact.html\r\n";

TEST(ProjectFile, WorkedExampleSavesAs150BytesAndLoadsBack)
{
    MenuTree tree;
    BuildWorkedExample(tree);
    // Expanding everything before saving checks that expansion is neither written nor restored,
    // since the loaded tree has nothing expanded.
    tree.ExpandAllItems(); // view state is not stored

    TempDir dir;
    const auto file = dir.File("menu.qvp");
    SaveProjectFile(tree, file);
    EXPECT_EQ(ReadFile(file), kWorkedExample);
    EXPECT_EQ(kWorkedExample.size(), 150u);
    // Only the target may remain in the folder, so saving must leave no temporary or backup file
    // beside it.
    EXPECT_EQ(dir.Listing(), "menu.qvp");

    MenuTree loaded;
    LoadProjectFile(loaded, file);
    EXPECT_EQ(loaded.ItemCount(), 7u);
    // Saving the loaded tree again gives the same bytes, so texts, order and nesting all survived
    // the trip.
    EXPECT_EQ(Saved(loaded), kWorkedExample);
    EXPECT_FALSE(AnyExpanded(loaded));
}

TEST(ProjectFile, TwoItemExampleIsThirteenBytes)
{
    MenuTree tree;
    tree.AppendChildItem(tree.AppendChildItem(nullptr, "A*a"), "B*b*t");
    TempDir dir;
    SaveProjectFile(tree, dir.File("ab.qvp"));
    // The 13 bytes the two items must save as, given as byte values so that no string escape can
    // hide a difference in the tab or line-end bytes.
    const unsigned char expected[] = {0x41, 0x2A, 0x61, 0x0D, 0x0A, 0x09, 0x42,
                                      0x2A, 0x62, 0x2A, 0x74, 0x0D, 0x0A};
    EXPECT_EQ(ReadFile(dir.File("ab.qvp")), std::string(std::begin(expected), std::end(expected)));
}

TEST(ProjectFile, SavingReplacesAnyOldContentAndAnEmptyTreeGivesZeroBytes)
{
    TempDir dir;
    const auto file = dir.File("menu.qvp");
    // Ten thousand bytes of old content must be cut away entirely, not merely overwritten at the
    // start.
    WriteFile(file, std::string(10000, 'x'));
    MenuTree tree;
    SaveProjectFile(tree, file);
    // An empty tree saves as a zero-length file, not as a file holding a lone line end.
    EXPECT_EQ(ReadFile(file), "");

    tree.AppendChildItem(nullptr, "A*a");
    SaveProjectFile(tree, file);
    EXPECT_EQ(ReadFile(file), "A*a\r\n");
    EXPECT_EQ(dir.Listing(), "menu.qvp");
}

TEST(ProjectFile, LoadingTableAToE)
{
    MenuTree tree;
    // E sits two levels deep right after D at the top level; a line may be at most one level
    // deeper than the one before, so loading stops at E.
    if (const auto e = test::ExpectThrowWithMessage<ETreeViewError>(
            [&] { LoadBytes(tree, "A\r\n\tB\r\n\t\tC\r\nD\r\n\t\tE\r\nF\r\n"); },
            "Invalid level (2) for item \"E\"")) {
        // Ends in a double quote: the error box adds no period.
        EXPECT_EQ(ErrorBoxText(e->Message()), e->Message());
    }
    // The four items read before the bad line stay: A, B under A, C under B, and D at the top
    // level.
    EXPECT_EQ(Saved(tree), "A\r\n\tB\r\n\t\tC\r\nD\r\n");
}

TEST(ProjectFile, ReadForm)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string tree; // in the strict form
    };
    // Each case loads raw bytes and compares the result with the tree in the strict form; any kind
    // of line end becomes CR LF, each tab or space counts one level, and the first line is always
    // top level.
    const Case cases[] = {
        {"CR LF", "A\r\n\tB\r\nC\r\n", "A\r\n\tB\r\nC\r\n"},
        {"LF alone", "A\n\tB\nC\n", "A\r\n\tB\r\nC\r\n"},
        {"CR alone", "A\r\tB\rC\r", "A\r\n\tB\r\nC\r\n"},
        {"mixed line ends", "A\n\tB\r\nC\r", "A\r\n\tB\r\nC\r\n"},
        {"last line without line end", "A\r\n\tB", "A\r\n\tB\r\n"},
        {"LF CR is two line ends", "A\n\rB\r\n", "A\r\n\r\nB\r\n"},
        {"indented line after LF CR goes under the empty item", "A\n\r\tB\r\n", "A\r\n\r\n\tB\r\n"},
        {"CR CR is an empty line", "A\r\rB", "A\r\n\r\nB\r\n"},
        {"two CR LF only", "\r\n\r\n", "\r\n\r\n"},
        {"empty file", "", ""},
        {"single line end", "\n", "\r\n"},
        {"blanks-only lines are empty items at their indentation", "A\r\n\t\r\n \r\n  \r\n\r\n",
         "A\r\n\t\r\n\t\r\n\t\t\r\n\r\n"},
        {"NUL ends the text mid-line", "A\r\nB\0C\r\nD\r\n"s, "A\r\nB\r\n"},
        {"NUL at the start of a line", "A\r\n\0B\r\n"s, "A\r\n"},
        {"NUL first", "\0A\r\n"s, ""},
        {"indented first line is top level", "\t\tA\r\nB\r\n", "A\r\nB\r\n"},
        {"indented first line, then one deeper than its level", "\t\tA\r\n\tB\r\n", "A\r\n\tB\r\n"},
        {"spaces count one level each", "A\r\n B\r\n  C\r\n   D\r\n", "A\r\n\tB\r\n\t\tC\r\n\t\t\tD\r\n"},
        {"tabs and spaces mixed", "A\r\n\tB\r\n \tC\r\n\t \tD\r\n", "A\r\n\tB\r\n\t\tC\r\n\t\t\tD\r\n"},
        {"blanks inside and at the end stay", "A b\t*x \t\r\n", "A b\t*x \t\r\n"},
        {"shallower by three levels", "A\r\n\tB\r\n\t\tC\r\n\t\t\tD\r\nE\r\n",
         "A\r\n\tB\r\n\t\tC\r\n\t\t\tD\r\nE\r\n"},
        {"shallower to a middle level", "A\r\n\tB\r\n\t\tC\r\n\tD\r\n\t\tE\r\n",
         "A\r\n\tB\r\n\t\tC\r\n\tD\r\n\t\tE\r\n"},
        {"byte order mark is item text",
         "\xEF\xBB\xBF"
         "A\r\n",
         "\xEF\xBB\xBF"
         "A\r\n"},
        {"bytes above 127 and braces unchanged", "\xE9t\xE9*{x}*\"\r\n", "\xE9t\xE9*{x}*\"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuTree tree;
        LoadBytes(tree, c.bytes);
        EXPECT_EQ(Saved(tree), c.tree);
        // A loaded tree never comes back expanded, whatever the input.
        EXPECT_FALSE(AnyExpanded(tree));
    }
}

TEST(ProjectFile, LevelErrorsKeepTheItemsBefore)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
        std::string kept;
    };
    // Each message gives the level counted on the bad line and the line's text without its
    // indentation; the tree keeps exactly the lines before it. In the first case A is read as top
    // level, so B two levels in is two deeper and refused.
    const Case cases[] = {
        {"second line as indented as the indented first", "\t\tA\r\n\t\tB\r\n",
         "Invalid level (2) for item \"B\"", "A\r\n"},
        {"four spaces are four levels", "A\r\n    B\r\n", "Invalid level (4) for item \"B\"", "A\r\n"},
        {"on the fifth line", "A\r\n\tB\r\nC\r\n\tD\r\n\t\t\tE\r\nF\r\n", "Invalid level (3) for item \"E\"",
         "A\r\n\tB\r\nC\r\n\tD\r\n"},
        {"text keeps its inner and trailing blanks", "A\r\n\t\tB c \r\n",
         "Invalid level (2) for item \"B c \"", "A\r\n"},
        {"empty item text", "A\r\n\t\t\r\n", "Invalid level (2) for item \"\"", "A\r\n"},
        {"leading blank of a text counts as indentation", "A\r\n\t\t Tab*t\r\n",
         "Invalid level (3) for item \"Tab*t\"", "A\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuTree tree;
        test::ExpectThrowWithMessage<ETreeViewError>([&] { LoadBytes(tree, c.bytes); }, c.message);
        EXPECT_EQ(Saved(tree), c.kept);
    }
}

// A tree of every kind of item text the strict form carries, in an uneven
// shape: deep runs, long sibling chains, steps back by several levels.
void BuildMixedTree(MenuTree& tree)
{
    // Nine kinds of text, among them the separator, an empty text and texts with bytes above 127,
    // quotes, braces, inner tabs and trailing blanks. A leading blank would be read back as
    // indentation, so these blanks sit only inside a text or at its end.
    const std::vector<std::string> texts = {
        "Home*index.html",
        std::string(SeparatorText),
        "",
        "Label only",
        "A*B*b.html*_top",
        "\xE4\xF6\xFC*{x}*\"q\"",
        "inner\ttab and  space *u",
        "trailing blank *x ",
        "--------------------",
    };
    std::vector<Item> path; // the items from the top down to the last one made
    // A fixed seed gives the same shape on every run, so a failure can be reproduced.
    unsigned seed = 12345;
    for (int i = 0; i < 400; ++i) {
        seed = seed * 1103515245u + 12345u;
        // r falls in 0 to 7: 0 to 2 nests the new item under the last one, 3 to 5 makes it the
        // last one's sibling, 6 halves the path and 7 returns to the top level; with an empty path
        // every branch gives a top-level item.
        const unsigned r = (seed >> 16) % 8;
        if (r < 3 && !path.empty()) {
            // one level deeper
        } else if (r < 6 && !path.empty()) {
            path.pop_back(); // same level
        } else {
            // For r 6, a path of five items whose last one is at level 4 is cut to two, so the new
            // item lands at level 2, a step back of two levels.
            path.resize(path.empty() ? 0 : (r == 6 ? path.size() / 2 : 0)); // back up
        }
        Item parent = path.empty() ? nullptr : path.back();
        // Every third text gets its index appended, so i 0 gives texts[0] followed by 0; repeated
        // texts are then not all identical.
        path.push_back(tree.AppendChildItem(parent, i % 3 == 0 ? texts[i % texts.size()] + std::to_string(i)
                                                               : texts[i % texts.size()]));
    }
}

TEST(ProjectFile, RoundTripKeepsTextsOrderAndNesting)
{
    MenuTree tree;
    BuildMixedTree(tree);
    tree.ExpandAllItems();
    TempDir dir;
    const auto file = dir.File("menu.qvp");
    SaveProjectFile(tree, file);

    MenuTree loaded;
    // A leftover item checks that loading replaces the tree rather than adding to it, because the
    // counts match only if it is gone.
    loaded.AppendChildItem(nullptr, "left over from before");
    LoadProjectFile(loaded, file);
    EXPECT_EQ(loaded.ItemCount(), tree.ItemCount());
    EXPECT_FALSE(AnyExpanded(loaded));
    // Same texts at the same levels in the same order is the same tree.
    std::size_t levelA = 0, levelB = 0;
    Item a = tree.FirstTopLevelItem(), b = loaded.FirstTopLevelItem();
    for (; a != nullptr && b != nullptr;
         a = tree.NextItemInOrder(a, levelA), b = loaded.NextItemInOrder(b, levelB)) {
        ASSERT_EQ(tree.ItemText(a), loaded.ItemText(b));
        ASSERT_EQ(levelA, levelB);
    }
    // Both walks must end together, or one tree has items the other lacks.
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(Saved(loaded), ReadFile(file));
}

TEST(ProjectFile, TenThousandDeepChainSavesAndLoadsBack)
{
    constexpr std::size_t kDepth = 10000;
    MenuTree tree;
    Item parent = nullptr;
    // Each item is the only child of the one before, giving a single chain 10000 levels deep.
    for (std::size_t i = 0; i < kDepth; ++i)
        parent = tree.AppendChildItem(parent, "x");
    TempDir dir;
    const auto file = dir.File("deep.qvp");
    SaveProjectFile(tree, file);
    // Line k holds k tabs, "x" and CR LF.
    EXPECT_EQ(std::filesystem::file_size(file), kDepth * (kDepth - 1) / 2 + 3 * kDepth);

    MenuTree loaded;
    LoadProjectFile(loaded, file);
    ASSERT_EQ(loaded.ItemCount(), kDepth);
    std::size_t depth = 0;
    // Following first children from the top must reach depth 10000 with no sibling anywhere.
    for (Item item = loaded.FirstTopLevelItem(); item != nullptr; item = loaded.FirstChildItem(item)) {
        ASSERT_EQ(loaded.ItemText(item), "x");
        ASSERT_EQ(loaded.NextSiblingItem(item), nullptr);
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);
}

// Counts what observers hear.
struct Recorder : MenuTreeObserver {
    int resetsBegun = 0, resetsDone = 0, other = 0;
    void TreeAboutToBeReset() override { ++resetsBegun; }
    void TreeReset() override { ++resetsDone; }
    void ItemAboutToBeInserted(Item, std::size_t) override { ++other; }
    void ItemInserted(Item) override { ++other; }
    void ItemAboutToBeRemoved(Item) override { ++other; }
    void ItemRemoved(Item, std::size_t) override { ++other; }
};

TEST(ProjectFile, LoadingResetsObserversOnceAndAFailedReadNotAtAll)
{
    TempDir dir;
    WriteFile(dir.File("good.qvp"), kWorkedExample);
    WriteFile(dir.File("bad.qvp"), "A\r\n\t\tB\r\n");
    struct Case {
        std::string file;
        int resets;
        std::size_t items;
    };
    // A device that never ends is read up to its first NUL, which ends the
    // text: /dev/zero is an empty project, not an endless read.
    const Case cases[] = {{dir.File("good.qvp"), 1, 7},
                          {dir.File("bad.qvp"), 1, 1},
                          {dir.File("missing.qvp"), 0, 2},
                          {"/dev/zero", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        MenuTree tree;
        tree.AppendChildItem(tree.AppendChildItem(nullptr, "old"), "child");
        Recorder recorder;
        tree.AddObserver(&recorder);
        // Errors are swallowed because only the notifications and item counts matter here; the
        // messages are checked in other tests.
        try {
            LoadProjectFile(tree, c.file);
        } catch (const Exception&) {
        }
        EXPECT_EQ(recorder.resetsBegun, c.resets);
        EXPECT_EQ(recorder.resetsDone, c.resets);
        EXPECT_EQ(recorder.other, 0);
        EXPECT_EQ(tree.ItemCount(), c.items);
        tree.RemoveObserver(&recorder);
    }
}

class ProjectFileFaults : public ::testing::Test {
protected:
    // Clearing the injector after each test keeps an injected fault from reaching the tests that
    // follow.
    void TearDown() override { SetFaultInjector(nullptr); }

    // A tree that a failed load must leave alone.
    static void FillOld(MenuTree& tree)
    {
        tree.AppendChildItem(tree.AppendChildItem(nullptr, "Old*old"), "Kid*kid");
    }
};

TEST_F(ProjectFileFaults, LoadFailuresLeaveTheTreeUntouched)
{
    TempDir dir;
    WriteFile(dir.File("menu.qvp"), kWorkedExample);
    // A folder with a project file's name, which opening must refuse just as it refuses a missing
    // file.
    std::filesystem::create_directory(dir.File("folder.qvp"));
    struct Case {
        const char* name;
        std::string file;
        FileOp op;
        int error; // injected at op, 0 for none
        std::string message;
    };
    const Case cases[] = {
        {"missing file", dir.File("missing.qvp"), FileOp::Open, 0,
         "Cannot open file " + dir.File("missing.qvp")},
        {"a folder", dir.File("folder.qvp"), FileOp::Open, 0, "Cannot open file " + dir.File("folder.qvp")},
        {"no right to read", dir.File("menu.qvp"), FileOp::Open, EACCES,
         "Cannot open file " + dir.File("menu.qvp")},
        {"read fails", dir.File("menu.qvp"), FileOp::Read, EACCES, "File access denied"},
        {"device error", dir.File("menu.qvp"), FileOp::Read, EIO, "I/O error 1117"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The injector returns the case's errno only at its chosen operation and 0, meaning no
        // fault, everywhere else; the missing-file and folder cases inject 0 and fail on their
        // own.
        SetFaultInjector([op = c.op, err = c.error](FileOp o) { return o == op ? err : 0; });
        MenuTree tree;
        FillOld(tree);
        // A file that cannot be opened is a stream error, a failed read an I/O error.
        const auto load = [&] { LoadProjectFile(tree, c.file); };
        if (c.op == FileOp::Open)
            test::ExpectThrowWithMessage<EFOpenError>(load, c.message);
        else
            test::ExpectThrowWithMessage<EInOutError>(load, c.message);
        // An open or read failure leaves the two old items, unlike a level error, which replaces
        // them with the lines read so far.
        EXPECT_EQ(Saved(tree), "Old*old\r\n\tKid*kid\r\n");
    }
}

TEST_F(ProjectFileFaults, SaveFailuresKeepTheOldFile)
{
    MenuTree tree;
    BuildWorkedExample(tree);
    struct Case {
        const char* name;
        FileOp op;
        int error;
        std::string message; // "" for EFCreateError's
    };
    // The cases fail at creating the temporary file, writing it, flushing it and renaming it; at
    // each step the target must keep its old content.
    const Case cases[] = {
        {"folder not writable", FileOp::CreateTemp, EACCES, ""},
        {"disk full", FileOp::Write, ENOSPC, "Disk full"},
        {"flush fails", FileOp::Sync, EIO, "I/O error 1117"},
        {"rename refused", FileOp::Rename, EACCES, "File access denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir.File("menu.qvp");
        WriteFile(file, "old content\r\n");
        SetFaultInjector([op = c.op, err = c.error](FileOp o) { return o == op ? err : 0; });
        const auto save = [&] { SaveProjectFile(tree, file); };
        if (c.message.empty())
            test::ExpectThrowWithMessage<EFCreateError>(save, "Cannot create file " + file);
        else
            test::ExpectThrowWithMessage<EInOutError>(save, c.message);
        // The injector is cleared before the checks, so reading the result back cannot hit the
        // injected fault.
        SetFaultInjector(nullptr);
        EXPECT_EQ(ReadFile(file), "old content\r\n");
        // No temporary file may survive a failed save.
        EXPECT_EQ(dir.Listing(), "menu.qvp");
    }
}

TEST_F(ProjectFileFaults, ReadOnlyTargetAndMissingFolderCannotBeCreated)
{
    MenuTree tree;
    BuildWorkedExample(tree);
    TempDir dir;
    const auto readOnly = dir.File("readonly.qvp");
    WriteFile(readOnly, "keep me\r\n");
    // 0444 makes the file read-only for everyone; the save must refuse with a create error and
    // leave the file as it was.
    std::filesystem::permissions(readOnly, std::filesystem::perms(0444));
    const auto inMissingFolder = dir.File("no-such-folder/menu.qvp");
    for (const auto& file : {readOnly, inMissingFolder}) {
        SCOPED_TRACE(file);
        if (const auto e = test::ExpectThrowWithMessage<EFCreateError>([&] { SaveProjectFile(tree, file); },
                                                                       "Cannot create file " + file)) {
            // This message ends in a file name rather than a quote, so ErrorBoxText adds a period.
            EXPECT_EQ(ErrorBoxText(e->Message()), "Cannot create file " + file + ".");
        }
    }
    EXPECT_EQ(ReadFile(readOnly), "keep me\r\n");
    EXPECT_EQ(dir.Listing(), "readonly.qvp");
}

TEST_F(ProjectFileFaults, FullDeviceIsReported)
{
    // /dev/full opens normally but fails writes for lack of space, so the disk-full path runs
    // without filling a real disk.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    MenuTree tree;
    BuildWorkedExample(tree);
    test::ExpectThrowWithMessage<EInOutError>([&] { SaveProjectFile(tree, "/dev/full"); }, "Disk full");
}

TEST_F(ProjectFileFaults, ReplacedFileKeepsItsPermissions)
{
    MenuTree tree;
    BuildWorkedExample(tree);
    TempDir dir;
    const auto file = dir.File("menu.qvp");
    WriteFile(file, "old\r\n");
    // The mode set here must come through the save unchanged, even though the file's content is
    // replaced.
    std::filesystem::permissions(file, std::filesystem::perms(test::kOwnFileMode));
    SaveProjectFile(tree, file);
    EXPECT_EQ(ReadFile(file), kWorkedExample);
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(test::kOwnFileMode));
}

} // namespace
} // namespace qv
