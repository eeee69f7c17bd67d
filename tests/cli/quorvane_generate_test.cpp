// Runs the real quorvane-generate binary and checks what it leaves behind:
// standard output, standard error, exit code and the target file, byte for byte.

#include "generate/html_menu.h"
#include "project/project_file.h"
#include "support/test_support.h"
#include "ui/product_info.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using namespace std::string_literals;

namespace qv {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Standard output given as this is closed instead.
const std::string kClosed = "closed";

// Runs the tool in dir with the given arguments; standard output goes to
// stdoutPath (a file in dir unless given, e.g. "/dev/full", or kClosed), and
// standard input comes from stdinPath.
Result RunTool(const TempDir& dir, const std::vector<std::string>& args, std::string stdoutPath = "",
               const std::string& stdinPath = "/dev/null")
{
    const bool captureOut = stdoutPath.empty();
    if (captureOut)
        stdoutPath = dir.File(".stdout");
    const std::string errPath = dir.File(".stderr");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
    if (stdoutPath == kClosed)
        posix_spawn_file_actions_addclose(&actions, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.Path().c_str());

    std::vector<std::string> argv{QV_GENERATE_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    Result result;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << cargv[0];
        return result;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (captureOut) {
        result.out = ReadFile(stdoutPath);
        std::filesystem::remove(stdoutPath);
    }
    result.err = ReadFile(errPath);
    std::filesystem::remove(errPath);
    return result;
}

// The menu of the parameter file's worked example, as a project file.
const std::string kProject = "Home*index.html\r\n"
                             "---------------------\r\n"
                             "Products*products.html\r\n"
                             "\tTools*tools.html*_blank\r\n"
                             "\tMore*more.html\r\n"
                             "\t\tArchive*archive.html\r\n"
                             "Contact*contact.html\r\n";

// Its parameter file: 9 lines, 191 bytes.
const std::string kParam = "<PARAM NAME=\"DATA\" VALUE=\"\r\n"
                           "   {Home*index.html}\r\n"
                           "   {HR}\r\n"
                           "   {Products*     {Tools*tools.html*_blank}\r\n"
                           "     {More*       {Archive*archive.html}\r\n"
                           "     }\r\n"
                           "   }\r\n"
                           "   {Contact*contact.html}\r\n"
                           "\">\r\n";

const std::string kOldParam = "old parameter file, longer than nothing\r\n";

TEST(QuorvaneGenerate, WritesTheParameterFile)
{
    ASSERT_EQ(kParam.size(), 191u);
    TempDir dir;
    WriteFile(dir.File("menu.qvp"), kProject);
    WriteFile(dir.File("menu.txt"), std::string(5000, 'x'));

    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool toStdout;
    };
    const Case cases[] = {
        {"no PARAM: standard output", {"menu.qvp"}, true},
        {"PARAM '-': standard output", {"menu.qvp", "-"}, true},
        {"format named", {"--format=param", "menu.qvp"}, true},
        {"format as a separate argument", {"--format", "param", "menu.qvp", "-"}, true},
        {"PARAM replaces a longer file", {"menu.qvp", "menu.txt"}, false},
        {"absolute paths", {dir.File("menu.qvp"), dir.File("menu.txt")}, false},
        {"options after the operands", {"menu.qvp", "menu.txt", "--format=param"}, false},
        {"'--' ends the options", {"--", "menu.qvp", "menu.txt"}, false},
        {"PROJECT '-': standard input", {"-"}, true},
        {"standard input to standard output", {"-", "-"}, true},
        {"standard input to PARAM", {"-", "menu.txt"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = RunTool(dir, c.args, "", dir.File("menu.qvp"));
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.toStdout ? kParam : "");
        if (!c.toStdout) {
            EXPECT_EQ(ReadFile(dir.File("menu.txt")), kParam);
            WriteFile(dir.File("menu.txt"), std::string(5000, 'x'));
        }
    }
    EXPECT_EQ(dir.Listing(), "menu.qvp menu.txt");
}

TEST(QuorvaneGenerate, ReadsTheWideFormAndNamesStartingWithADash)
{
    TempDir dir;
    WriteFile(dir.File("-menu.qvp"), "A*a\n B*b\r C*c\0\tignored"s);
    const Result r = RunTool(dir, {"--", "-menu.qvp"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "<PARAM NAME=\"DATA\" VALUE=\"\r\n   {A*     {B*b}\r\n     {C*c}\r\n   }\r\n\">\r\n");
}

TEST(QuorvaneGenerate, ErrorsWriteNothingAndExitWithOne)
{
    TempDir dir;
    WriteFile(dir.File("menu.qvp"), kProject);
    WriteFile(dir.File("empty.qvp"), "");
    WriteFile(dir.File("bad.qvp"), "A\r\n\tB\r\n\t\tC\r\nD\r\n\t\tE\r\n");
    WriteFile(dir.File("old.txt"), kOldParam);
    WriteFile(dir.File("readonly.txt"), kOldParam);
    std::filesystem::permissions(dir.File("readonly.txt"), std::filesystem::perms(0444));

    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string stdoutPath;
        std::string err;
        std::string stdinPath = "/dev/null";
    };
    const Case cases[] = {
        {"missing project", {"none.qvp", "old.txt"}, "", "Cannot open file none.qvp.\n"},
        {"missing project, to standard output", {"none.qvp"}, "", "Cannot open file none.qvp.\n"},
        // "Cannot open file" alone would read as a missing file: the system
        // says what is wrong.
        {"project is a folder", {".", "old.txt"}, "", "Cannot open file .: Is a directory.\n"},
        {"level error: no period after the quote",
         {"bad.qvp", "old.txt"},
         "",
         "Invalid level (2) for item \"E\"\n"},
        {"level error, to standard output", {"bad.qvp"}, "", "Invalid level (2) for item \"E\"\n"},
        {"empty project", {"empty.qvp", "old.txt"}, "", "No menu data available ...\n"},
        {"empty standard input", {"-", "old.txt"}, "", "No menu data available ...\n"},
        {"standard input is a folder", {"-", "old.txt"}, "", "I/O error 21: Is a directory.\n", "."},
        {"level error on standard input", {"-"}, "", "Invalid level (2) for item \"E\"\n", "bad.qvp"},
        {"read-only PARAM", {"menu.qvp", "readonly.txt"}, "", "Cannot create file readonly.txt.\n"},
        {"PARAM in a missing folder",
         {"menu.qvp", "nowhere/menu.txt"},
         "",
         "Cannot create file nowhere/menu.txt.\n"},
        {"PARAM is a folder", {"menu.qvp", "."}, "", "Cannot create file .: Is a directory.\n"},
        {"PARAM on a full device", {"menu.qvp", "/dev/full"}, "", "Disk full.\n"},
        {"standard output on a full device", {"menu.qvp"}, "/dev/full", "Disk full.\n"},
        {"standard output closed", {"menu.qvp"}, kClosed, "I/O error 9: Bad file descriptor.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stdinPath = c.stdinPath.starts_with('/') ? c.stdinPath : dir.File(c.stdinPath);
        const Result r = RunTool(dir, c.args, c.stdoutPath, stdinPath);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "quorvane-generate: " + c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(dir.File("old.txt")), kOldParam);
        EXPECT_EQ(ReadFile(dir.File("readonly.txt")), kOldParam);
        EXPECT_EQ(dir.Listing(), "bad.qvp empty.qvp menu.qvp old.txt readonly.txt");
    }
}

TEST(QuorvaneGenerate, WrongUsageExitsWithTwo)
{
    TempDir dir;
    WriteFile(dir.File("menu.qvp"), kProject);
    const std::string usage = "Usage: quorvane-generate [--format=FORMAT] PROJECT [PARAM]\n"
                              "Try 'quorvane-generate --help' for more information.\n";
    struct Case {
        std::vector<std::string> args;
        std::string problem;
    };
    const Case cases[] = {
        {{}, "missing PROJECT"},
        {{"menu.qvp", "a.txt", "b.txt"}, "too many arguments"},
        {{"--verbose", "menu.qvp"}, "unknown option '--verbose'"},
        {{"-x", "menu.qvp"}, "unknown option '-x'"},
        {{"--format=nonesuch", "menu.qvp"}, "unknown format 'nonesuch'"},
        {{"--format=", "menu.qvp"}, "unknown format ''"},
        {{"menu.qvp", "--format"}, "option '--format' needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        const Result r = RunTool(dir, c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "quorvane-generate: " + c.problem + "\n" + usage);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(dir.Listing(), "menu.qvp");
}

TEST(QuorvaneGenerate, HelpExplainsAndExitsWithZero)
{
    TempDir dir;
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const Result r = RunTool(dir, {option});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.rfind("Usage: quorvane-generate [--format=FORMAT] PROJECT [PARAM]\n", 0), 0u);
        for (const char* word :
             {"standard output", "standard input", "--format=FORMAT", "param", "--version", "Exit status"})
            EXPECT_NE(r.out.find(word), std::string::npos) << word;
    }
}

// The version is the window's own (the About box and the package read it too),
// and it wins over everything else on the command line, as --help does.
TEST(QuorvaneGenerate, VersionAndHelpReportAFailedWrite)
{
    TempDir dir;
    const std::string version = "quorvane-generate (Quorvane) "s + product::kVersion + "\n";
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--version"}, {"--version", "menu.qvp"}, {"none.qvp", "--version", "--format=html"}}) {
        const Result r = RunTool(dir, args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, version);
    }
    // Help or version that cannot be written is a failure, not silence.
    for (const char* option : {"--version", "--help"}) {
        SCOPED_TRACE(option);
        Result r = RunTool(dir, {option}, "/dev/full");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "quorvane-generate: Disk full.\n");
        r = RunTool(dir, {option}, kClosed);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "quorvane-generate: I/O error 9: Bad file descriptor.\n");
    }
    EXPECT_EQ(dir.Listing(), "");
}

// --format=html writes the HTML menu with the same rules as the parameter
// file: the whole fragment or nothing, an old file kept on error.
TEST(QuorvaneGenerate, HtmlFormat)
{
    TempDir dir;
    WriteFile(dir.File("menu.qvp"), kProject);
    WriteFile(dir.File("menu.html"), kOldParam);
    WriteFile(dir.File("readonly.html"), kOldParam);
    std::filesystem::permissions(dir.File("readonly.html"), std::filesystem::perms(0444));
    MenuTree tree;
    LoadProjectFile(tree, dir.File("menu.qvp"));
    StringSink expected;
    WriteHtmlMenu(tree, expected);
    ASSERT_NE(expected.data.find("<li><a href=\"tools.html\" target=\"_blank\">Tools</a></li>"),
              std::string::npos);

    Result r = RunTool(dir, {"--format=html", "menu.qvp"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected.data);

    r = RunTool(dir, {"--format", "html", "menu.qvp", "menu.html"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile(dir.File("menu.html")), expected.data);

    r = RunTool(dir, {"--format=html", "menu.qvp", "readonly.html"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "quorvane-generate: Cannot create file readonly.html.\n");
    EXPECT_EQ(ReadFile(dir.File("readonly.html")), kOldParam);

    r = RunTool(dir, {"--format=html", "menu.qvp", "/dev/full"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "quorvane-generate: Disk full.\n");
    EXPECT_EQ(dir.Listing(), "menu.html menu.qvp readonly.html");

    r = RunTool(dir, {"--help"});
    EXPECT_NE(r.out.find("html   a self-contained HTML popup menu"), std::string::npos);
}

} // namespace
} // namespace qv
