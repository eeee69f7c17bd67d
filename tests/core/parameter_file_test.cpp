/*
 * Tests writing the menu as a parameter file. They check the worked example byte for byte, each
 * item form and its indentation, and a deep chain written without recursion. Through a fault
 * injector, they also make each step of GenerateParameterFile fail in turn: create, write, sync,
 * chmod, close and rename. After each failure the old file must be unchanged, no temporary file
 * may remain, and the right exception must reach the user. Last come the mapping of system errors
 * to I/O codes and messages, and the rule for ending error-box text with a period.
 */
#include "base/exceptions.h"
#include "base/file_io.h"
#include "generate/parameter_file.h"
#include "project/project_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

namespace qv {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The opening line of every parameter file, with CRLF line ends.
const std::string kOpen = "<PARAM NAME=\"DATA\" VALUE=\"\r\n";
// The closing line of 4 bytes, the same one the import tests strip off.
const std::string kClose = "\">\r\n";

std::string Spaces(int n)
{
    return std::string(static_cast<std::size_t>(n), ' ');
}

std::string Generate(const MenuTree& tree)
{
    StringSink sink;
    WriteParameterData(tree, sink);
    return sink.data;
}

// The worked example, shared with the window's and the command-line tool's
// tests: its menu, read from its project file, and the parameter file that
// menu gives, 9 lines of 191 bytes.
void BuildWorkedExample(MenuTree& tree)
{
    ParseProjectData(tree, test::ReadTestData("worked_example.qvp"));
}

std::string WorkedExampleParam()
{
    return test::ReadTestData("worked_example_param.txt");
}

TEST(ParameterFile, WorkedExampleByteForByte)
{
    MenuTree tree;
    BuildWorkedExample(tree);
    const std::string expected = WorkedExampleParam();
    // 191 bytes across 9 lines, as stated above.
    EXPECT_EQ(expected.size(), 191u);
    EXPECT_EQ(Generate(tree), expected);

    TempDir dir;
    const auto file = dir.File("menu.txt");
    // The old file is 5000 bytes and longer than the new one. Finding exactly the new bytes shows
    // that nothing of the old file is left.
    WriteFile(file, std::string(5000, 'x')); // a longer old file leaves nothing behind
    GenerateParameterFile(tree, file);
    EXPECT_EQ(ReadFile(file), expected);
    // Only the menu file remains, so no temporary file was left behind.
    EXPECT_EQ(dir.Listing(), "menu.txt");
}

TEST(ParameterFile, ItemForms)
{
    struct Case {
        const char* name;
        void (*build)(MenuTree&);
        // Everything between kOpen and kClose. An item at level L starts after 3 + 2L spaces, and
        // a submenu's first child follows its opener on the same line.
        std::string items; // between the opening and closing lines
    };
    const Case cases[] = {
        {"one leaf", [](MenuTree& t) { t.AppendChildItem(nullptr, "A*a.html"); }, "   {A*a.html}\r\n"},
        {"separator drops its children",
         [](MenuTree& t) {
             // A separator with a subtree under it: only {HR} is written, and the whole subtree is
             // dropped.
             Item s = t.AppendChildItem(nullptr, std::string(SeparatorText));
             t.AppendChildItem(t.AppendChildItem(s, "x*y"), "z*w");
         },
         "   {HR}\r\n"},
        {"submenu keeps label and star only",
         [](MenuTree& t) {
             t.AppendChildItem(t.AppendChildItem(nullptr, "Products*products.html*_top"), "a*b");
         },
         "   {Products*     {a*b}\r\n   }\r\n"},
        {"submenu without star opens with a brace alone",
         [](MenuTree& t) { t.AppendChildItem(t.AppendChildItem(nullptr, "plain"), "a*b"); },
         "   {     {a*b}\r\n   }\r\n"},
        {"submenu label with star cut at the first star",
         [](MenuTree& t) { t.AppendChildItem(t.AppendChildItem(nullptr, "A*B*b.html"), "c"); },
         "   {A*     {c}\r\n   }\r\n"},
        {"leaf without star and empty leaf",
         [](MenuTree& t) {
             t.AppendChildItem(nullptr, "plain");
             t.AppendChildItem(nullptr, "");
         },
         "   {plain}\r\n   {}\r\n"},
        {"near-separators are ordinary",
         [](MenuTree& t) {
             t.AppendChildItem(nullptr, std::string(20, '-'));
             t.AppendChildItem(nullptr, std::string(22, '-'));
         },
         "   {" + std::string(20, '-') + "}\r\n   {" + std::string(22, '-') + "}\r\n"},
        {"level 3 indents by 9, closings by their own depth",
         [](MenuTree& t) {
             Item a = t.AppendChildItem(nullptr, "a*");
             Item b = t.AppendChildItem(a, "b*");
             Item c = t.AppendChildItem(b, "c*");
             t.AppendChildItem(t.AppendChildItem(c, "d*"), "e*");
         },
         "   {a*     {b*       {c*         {d*           {e*}\r\n         }\r\n       }\r\n     }\r\n   "
         "}\r\n"},
        {"bytes go out unchanged", [](MenuTree& t) { t.AppendChildItem(nullptr, "\"{}\xE9\xFF*u"); },
         "   {\"{}\xE9\xFF*u}\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuTree tree;
        c.build(tree);
        // Collapsing everything first shows that expansion does not change the output.
        tree.CollapseAllItems(); // collapsed items are written all the same
        EXPECT_EQ(Generate(tree), kOpen + c.items + kClose);
    }
}

TEST(ParameterFile, DeepChainWritesWithoutRecursion)
{
    constexpr int kDepth = 3000; // output grows with the square of the depth
    MenuTree tree;
    Item last = nullptr;
    for (int i = 0; i < kDepth; ++i)
        last = tree.AppendChildItem(last, "x*");
    const std::string out = Generate(tree);
    // The deepest item is at level kDepth − 1, so it gets 3 + 2(kDepth − 1) = 2·kDepth + 1 spaces,
    // 6001 here.
    const std::string deepest = Spaces(2 * kDepth + 1) + "{x*}\r\n";
    EXPECT_NE(out.find(deepest), std::string::npos);
    // The last bytes before kClose are the top-level closing "   }\r\n", 6 bytes with the 3-space
    // indent of level 0.
    EXPECT_EQ(out.substr(out.size() - kClose.size() - 6), "   }\r\n" + kClose);
}

// Each failure leaves the old file as it was, no temporary file, and a message.
class ParameterFileFaults : public ::testing::Test {
protected:
    // The injector is cleared after every test, so a fault never spreads to tests that follow.
    void TearDown() override { SetFaultInjector(nullptr); }
    TempDir dir;
    MenuTree tree;
    // Every fault test saves the worked example, so a successful save has a known result.
    void SetUp() override { BuildWorkedExample(tree); }
};

TEST_F(ParameterFileFaults, CannotCreate)
{
    const auto missing = dir.File("no-such-folder/menu.txt");
    // The helper returns something that tests true, and points at the caught exception, only when
    // the type and message match. Only then is the error-box text checked.
    if (const auto e = test::ExpectThrowWithMessage<EFCreateError>(
            [&] { GenerateParameterFile(tree, missing); }, "Cannot create file " + missing)) {
        // The error box adds a period to this message.
        EXPECT_EQ(ErrorBoxText(e->what()), "Cannot create file " + missing + ".");
    }

    const auto readOnly = dir.File("readonly.txt");
    WriteFile(readOnly, "old");
    // Leaves the file only readable, so the save must fail with a create error and keep the old
    // content.
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
    EXPECT_THROW(GenerateParameterFile(tree, readOnly), EFCreateError);
    EXPECT_EQ(ReadFile(readOnly), "old");
    EXPECT_EQ(dir.Listing(), "readonly.txt");
}

TEST_F(ParameterFileFaults, FullDevice)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // A device is written in place (it cannot be replaced), so the real
    // error of a full device reaches the user.
    if (const auto e = test::ExpectThrowWithMessage<EInOutError>(
            [&] { GenerateParameterFile(tree, "/dev/full"); }, "Disk full")) {
        // 101 is the code that ENOSPC maps to, as the FileErrors table below checks.
        EXPECT_EQ(e->Code(), 101);
        EXPECT_EQ(ErrorBoxText(e->what()), "Disk full.");
    }
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));

    // The same on a regular file, where the old content must survive.
    SetFaultInjector([](FileOp op) { return op == FileOp::Write ? ENOSPC : 0; });
    const auto file = dir.File("menu.txt");
    WriteFile(file, "old content");
    EXPECT_THROW(GenerateParameterFile(tree, file), EInOutError);
    EXPECT_EQ(ReadFile(file), "old content");
    EXPECT_EQ(dir.Listing(), "menu.txt");
}

TEST_F(ParameterFileFaults, LinkedFileIsReplacedThroughTheLink)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: Windows makes symbolic links only for users with a privilege they "
                    "normally lack, so a menu file there is not reached through one";
#endif
    const auto real = dir.File("real.txt");
    const auto link = dir.File("link.txt");
    WriteFile(real, "old");
    // The link must survive the save, and the new content must land in the file it points to.
    std::filesystem::create_symlink(real, link);
    GenerateParameterFile(tree, link);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(real), WorkedExampleParam());
}

TEST_F(ParameterFileFaults, EveryStepOfASaveCanFailSafely)
{
    const auto file = dir.File("menu.txt");
    WriteFile(file, "old content");
    ::chmod(file.c_str(), test::kOwnFileMode);
    const std::pair<FileOp, int> faults[] = {
        {FileOp::Write, ENOSPC}, {FileOp::Write, EIO}, {FileOp::Sync, EIO},
        {FileOp::Chmod, EPERM},  {FileOp::Close, EIO}, {FileOp::Rename, EACCES},
    };
    for (const auto& [op, err] : faults) {
        SCOPED_TRACE(static_cast<int>(op));
        // Structured bindings cannot be captured directly before C++20, so they are copied in
        // through init-captures.
        SetFaultInjector([op = op, err = err](FileOp o) { return o == op ? err : 0; });
        EXPECT_THROW(GenerateParameterFile(tree, file), EInOutError);
        EXPECT_EQ(ReadFile(file), "old content");
        EXPECT_EQ(dir.Listing(), "menu.txt");
    }
    // Clears the last fault, so this save goes through every step.
    SetFaultInjector(nullptr);
    GenerateParameterFile(tree, file);
    EXPECT_EQ(ReadFile(file), WorkedExampleParam());
    struct stat st {};
    ::stat(file.c_str(), &st);
    // The mask 07777 keeps the permission bits along with setuid, setgid and sticky, and drops the
    // file-type bits.
    EXPECT_EQ(st.st_mode & 07777, test::kOwnFileMode); // the replaced file keeps its permissions
}

TEST(FileErrors, MessagesAndMapping)
{
    struct Case {
        int error;
        int code;
        const char* message;
    };
    // Each row pins one errno to its I/O code and message. EACCES and EROFS share code 5. EIO maps
    // to a code with no text of its own, whose message is "I/O error" followed by the number.
    const Case cases[] = {
        {ENOENT, 2, "File not found"},      {ENOTDIR, 3, "Invalid filename"},
        {EMFILE, 4, "Too many open files"}, {EACCES, 5, "File access denied"},
        {EROFS, 5, "File access denied"},   {ENOSPC, 101, "Disk full"},
        {EIO, 1117, "I/O error 1117"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IoCodeFromSystemError(c.error), c.code);
        EXPECT_EQ(EInOutError(c.code).Message(), c.message);
    }
    // Codes that come from no errno in the table still have their own messages.
    EXPECT_EQ(InOutMessage(100), "Read beyond end of file");
    EXPECT_EQ(InOutMessage(106), "Invalid numeric input");
}

TEST(ErrorBox, PeriodRule)
{
    // A period is added after a letter and after "/". It is not added after a closing quote, ".",
    // a trailing space or ",", and empty text stays empty.
    EXPECT_EQ(ErrorBoxText("Cannot open file a.txt"), "Cannot open file a.txt.");
    EXPECT_EQ(ErrorBoxText("Invalid level (2) for item \"E\""), "Invalid level (2) for item \"E\"");
    EXPECT_EQ(ErrorBoxText("No menu data available ..."), "No menu data available ...");
    EXPECT_EQ(ErrorBoxText("Failed to create key "), "Failed to create key ");
    EXPECT_EQ(ErrorBoxText("ends in slash/"), "ends in slash/."); // '/' is 0x2F
    EXPECT_EQ(ErrorBoxText("ends in comma,"), "ends in comma,");  // ',' is 0x2C
    EXPECT_EQ(ErrorBoxText(""), "");
}

} // namespace
} // namespace qv
