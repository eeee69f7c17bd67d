// Runs the real quorvane-generate binary and checks what it leaves behind:
// standard output, standard error, exit code and the target file, byte for byte.

#include "generate/html_menu.h"
#include "project/project_file.h"
#include "support/test_support.h"
#include "ui/product_info.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Declared so posix_spawn can pass the test's own environment on to the tool, which then sees the
// same variables as the test runner.
extern char** environ;

using namespace std::string_literals;

namespace qv {
namespace {

using test::ReadFile;
using test::ReadTestData;
using test::TempDir;
using test::WriteFile;

// What one run of the tool leaves behind, as RunTool gathers it. A run that could not even start
// keeps the defaults: exit code -1 and empty texts.
struct Result {
    // The process's exit status, or 128 plus the signal number when a signal ended it, as a shell
    // reports it; -1 only when spawning failed.
    int exitCode = -1;
    // Filled only when RunTool captured standard output itself. When the caller named a path such
    // as "/dev/full" or kClosed, it stays empty, so checks of out against "" hold trivially in
    // those cases.
    std::string out;
    std::string err;
};

// Standard output given as this is closed instead.
const std::string kClosed = "closed";

// Runs the tool in dir with the given arguments; standard output goes to
// stdoutPath (a file in dir unless given, e.g. "/dev/full", or kClosed), and
// standard input comes from stdinPath. With a shell redirection, the tool runs
// in a shell as "{ echo before; TOOL ARGS; echo after; } REDIRECTION" instead.
Result RunTool(const TempDir& dir, const std::vector<std::string>& args, std::string stdoutPath = "",
               const std::string& stdinPath = "/dev/null", const std::string& redirection = "")
{
    // Standard output is captured only when the caller names no path. It then goes to a file in
    // dir that is read back and removed after the run.
    const bool captureOut = stdoutPath.empty();
    if (captureOut)
        stdoutPath = dir.File(".stdout");
    // Standard error always goes to a file in dir, truncated at each run. It is removed after
    // reading, so dir.Listing() in the tests shows only the files the tests and the tool made.
    const std::string errPath = dir.File(".stderr");

    // The file actions take effect in the child before the tool starts, so the test process's own
    // descriptors are left alone.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input defaults to /dev/null, so a tool that reads standard input sees an immediate
    // end instead of the runner's terminal.
    posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
    // kClosed leaves descriptor 1 closed, so every write by the tool fails with EBADF; the tests
    // expect the "Bad file descriptor" message from this.
    if (stdoutPath == kClosed)
        posix_spawn_file_actions_addclose(&actions, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child starts in dir, so relative names such as "menu.qvp" or "old.txt" resolve there.
    // The _np suffix marks this as a non-portable extension.
    posix_spawn_file_actions_addchdir_np(&actions, dir.Path().c_str());

    // The tool is started by the path in QV_GENERATE_BINARY. posix_spawn, unlike posix_spawnp,
    // does no PATH search.
    std::vector<std::string> argv{QV_GENERATE_BINARY};
    // In the shell form, the word after the script becomes $0 and the rest become $@. The tool
    // therefore gets the test's arguments unchanged, with no shell quoting involved. The
    // redirection applies to the whole group, so with ">>log" the two echoes and the tool share
    // one appending descriptor.
    if (!redirection.empty())
        argv = {"/bin/sh", "-c", "{ echo before; \"$0\" \"$@\"; echo after; } " + redirection,
                QV_GENERATE_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    // posix_spawn wants a null-terminated array of char pointers. The pointers point into the
    // strings in argv, which live until the function returns.
    std::vector<char*> cargv;
    for (auto& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    Result result;
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno, so only a nonzero result means
    // the child never started.
    const int spawned = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
    // The actions can be destroyed as soon as posix_spawn returns; the child no longer needs them.
    posix_spawn_file_actions_destroy(&actions);
    // ADD_FAILURE marks the test failed but lets it go on. The caller gets exit code -1, which no
    // test expects.
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << cargv[0];
        return result;
    }
    // A tool that never ends (reading an endless input, say) fails the test
    // instead of hanging it.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // With WNOHANG, waitpid returns 0 while the child still runs, so the loop looks at the clock
    // every 2 ms instead of blocking.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "still running after 120 s; killed";
            // After SIGKILL, the blocking waitpid reaps the child so no zombie is left. The status
            // then reports the signal, for example 128 + 9 = 137.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A normal exit gives its status. A signal gives 128 plus its number, which is never the 0, 1
    // or 2 the tests expect.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (captureOut) {
        result.out = ReadFile(stdoutPath);
        std::filesystem::remove(stdoutPath);
    }
    result.err = ReadFile(errPath);
    std::filesystem::remove(errPath);
    return result;
}

// The menu of the parameter file's worked example, as a project file, and
// its parameter file, 9 lines of 191 bytes: the files the core's and the
// window's tests read too.
std::string WorkedProject()
{
    return ReadTestData("worked_example.qvp");
}

std::string WorkedParam()
{
    return ReadTestData("worked_example_param.txt");
}

// Contents of the files that must survive every failing run. They are not empty and end in CRLF,
// so a truncation, a partial write or a replacement would show in the comparisons.
const std::string kOldParam = "old parameter file, longer than nothing\r\n";

TEST(QuorvaneGenerate, WritesTheParameterFile)
{
    const std::string param = WorkedParam();
    // This stops the test early if the worked example's data changes size, before the comparisons
    // fail for that reason.
    ASSERT_EQ(param.size(), 191u);
    TempDir dir;
    WriteFile(dir.File("menu.qvp"), WorkedProject());
    // 5000 bytes, far longer than the 191-byte result. A write that replaced the content without
    // truncating would leave trailing x's and fail the comparison.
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
        // Every case gets menu.qvp as standard input, so the "-" cases read the same project.
        // Cases that name a file simply leave standard input unread.
        const Result r = RunTool(dir, c.args, "", dir.File("menu.qvp"));
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        // Standard-output cases must produce exactly the parameter file. File cases must print
        // nothing at all.
        EXPECT_EQ(r.out, c.toStdout ? param : "");
        if (!c.toStdout) {
            EXPECT_EQ(ReadFile(dir.File("menu.txt")), param);
            // menu.txt is refilled with 5000 x's, so the next file case again replaces a longer
            // file.
            WriteFile(dir.File("menu.txt"), std::string(5000, 'x'));
        }
    }
    // No temporary, capture or backup file may be left behind by any case.
    EXPECT_EQ(dir.Listing(), "menu.qvp menu.txt");
}

TEST(QuorvaneGenerate, ReadsTheWideFormAndNamesStartingWithADash)
{
    TempDir dir;
    // The s literal keeps the embedded NUL, which a C string would end at. Traced through the
    // expected output: a leading space indents like a tab, a lone "\n" and a lone "\r" each end a
    // line, A's URL "a" is gone because A has children, and nothing after the NUL appears.
    WriteFile(dir.File("-menu.qvp"), "A*a\n B*b\r C*c\0\tignored"s);
    // "--" makes "-menu.qvp" an operand; without it the name would be taken as an option.
    const Result r = RunTool(dir, {"--", "-menu.qvp"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "<PARAM NAME=\"DATA\" VALUE=\"\r\n   {A*     {B*b}\r\n     {C*c}\r\n   }\r\n\">\r\n");
}

TEST(QuorvaneGenerate, ErrorsWriteNothingAndExitWithOne)
{
    TempDir dir;
    WriteFile(dir.File("menu.qvp"), WorkedProject());
    WriteFile(dir.File("empty.qvp"), "");
    // D is at level 0 and E has two tabs, so E jumps two levels. C, at level 2 under B at level 1,
    // is accepted, so only E is reported.
    WriteFile(dir.File("bad.qvp"), "A\r\n\tB\r\n\t\tC\r\nD\r\n\t\tE\r\n");
    // The error comes long after the first output could have gone out.
    std::string late;
    // 100000 lines of 16 bytes is 1,600,000 bytes before the bad line. A tool that streamed its
    // output would already have written some of it when the error comes, so the empty output and
    // the untouched old file below show that nothing goes out early.
    for (int i = 0; i < 100000; ++i)
        late += "Item*page.html\r\n";
    WriteFile(dir.File("late.qvp"), late + "\t\tTooDeep\r\n");
    WriteFile(dir.File("old.txt"), kOldParam);
    WriteFile(dir.File("readonly.txt"), kOldParam);
    std::filesystem::permissions(dir.File("readonly.txt"), std::filesystem::perms(0444));

    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string stdoutPath;
        std::string err;
        // Relative names here are resolved inside dir when the cases run.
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
        {"late level error, to standard output",
         {"late.qvp"},
         "",
         "Invalid level (2) for item \"TooDeep\"\n"},
        {"late level error, PARAM a device",
         {"late.qvp", "/dev/stdout"},
         "",
         "Invalid level (2) for item \"TooDeep\"\n"},
        {"late level error, PARAM a file",
         {"late.qvp", "old.txt"},
         "",
         "Invalid level (2) for item \"TooDeep\"\n"},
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
        // A path starting with '/' is used as given; any other path is taken inside dir. "."
        // therefore gives dir itself as standard input, which is a folder.
        const std::string stdinPath = c.stdinPath.starts_with('/') ? c.stdinPath : dir.File(c.stdinPath);
        const Result r = RunTool(dir, c.args, c.stdoutPath, stdinPath);
        // Every failure, whether in reading, parsing or writing, exits with 1, prints one prefixed
        // line, prints nothing on standard output, and leaves both old files and the folder's
        // contents as they were (no "nowhere" folder, no temporary file).
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "quorvane-generate: " + c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(dir.File("old.txt")), kOldParam);
        EXPECT_EQ(ReadFile(dir.File("readonly.txt")), kOldParam);
        EXPECT_EQ(dir.Listing(), "bad.qvp empty.qvp late.qvp menu.qvp old.txt readonly.txt");
    }
}

// A NUL byte ends a project's text: reading stops there, so a device or pipe
// that never ends (/dev/zero, a writer that keeps its end open) does not keep
// the tool reading.
TEST(QuorvaneGenerate, EndlessInputEndsAtTheFirstNul)
{
    TempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened for reading and writing, the pipe never reports its end while
    // the test holds it; the bytes wait in it for the tool.
    const auto openPipe = [&](std::string_view bytes) {
        // With the test holding both ends, the tool never sees an end of input from the pipe. Only
        // the NUL byte can stop its reading, so a tool that ignored the NUL would run into
        // RunTool's 120-second limit.
        const int fd = open(fifo.c_str(), O_RDWR);
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        return fd;
    };
    // After the NUL comes a line three levels deep, which would be an invalid level if it were
    // read. The run's success shows that it was not read.
    const std::string fed = "Home*index.html\r\n\tTools*tools.html\r\n"s + '\0' + "\t\t\tnever read";
    // Home has a child, so its URL index.html does not appear in the result.
    const std::string param =
        "<PARAM NAME=\"DATA\" VALUE=\"\r\n   {Home*     {Tools*tools.html}\r\n   }\r\n\">\r\n";

    int fd = openPipe(fed);
    Result r = RunTool(dir, {"pipe"});
    // The test's end of the pipe is closed only after the tool has finished, so the tool finished
    // because of the NUL and not because the input ended.
    close(fd);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, param);

    fd = openPipe(fed);
    r = RunTool(dir, {"pipe", "menu.txt"});
    close(fd);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(ReadFile(dir.File("menu.txt")), param);

    // The first byte from /dev/zero is a NUL, so the project is empty and the run fails with "No
    // menu data available". menu.txt from the run before must keep its content, as checked after
    // the loop.
    for (const auto& args : {std::vector<std::string>{"/dev/zero"}, {"/dev/zero", "menu.txt"}}) {
        SCOPED_TRACE(args.size());
        r = RunTool(dir, args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "quorvane-generate: No menu data available ...\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(ReadFile(dir.File("menu.txt")), param);
    EXPECT_EQ(dir.Listing(), "menu.txt pipe");
}

TEST(QuorvaneGenerate, WrongUsageExitsWithTwo)
{
    TempDir dir;
    WriteFile(dir.File("menu.qvp"), WorkedProject());
    // Every usage error prints its own problem line first and then these two fixed lines.
    const std::string usage = "Usage: quorvane-generate [--format=FORMAT] PROJECT [PARAM]\n"
                              "Try 'quorvane-generate --help' for more information.\n";
    struct Case {
        std::vector<std::string> args;
        std::string problem;
    };
    // Each case holds exactly one problem. Placement does not matter: a "--format" with no value
    // at the end of the line is caught just as one at the front would be.
    const Case cases[] = {
        {{}, "missing PROJECT"},
        {{"menu.qvp", "a.txt", "b.txt"}, "too many arguments"},
        {{"--verbose", "menu.qvp"}, "unknown option '--verbose'"},
        {{"-x", "menu.qvp"}, "unknown option '-x'"},
        {{"--format=nonesuch", "menu.qvp"}, "unknown format 'nonesuch'"},
        {{"--format=", "menu.qvp"}, "unknown format ''"},
        {{"menu.qvp", "--format"}, "option '--format' needs a value"},
        {{"--from=yaml", "menu.qvp"}, "unknown input format 'yaml'"},
        {{"menu.qvp", "--from"}, "option '--from' needs a value"},
        {{"--check", "--from=json", "menu.qvp"},
         "--check reads a project file; convert other formats with --format=project first"},
        {{"--site=.", "menu.qvp"}, "option '--site' goes with --check"},
        {{"--check", "menu.qvp", "out.txt"}, "too many arguments"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        const Result r = RunTool(dir, c.args);
        // Wrong usage exits with 2, unlike the 1 of the failures above, and creates nothing: no
        // a.txt, b.txt or out.txt.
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
        // rfind with start position 0 matches only at the very beginning, so this checks that the
        // help text starts with the usage line.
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
        // Writes to /dev/full fail with ENOSPC, which the tool reports as "Disk full."; with
        // kClosed they fail with EBADF.
        Result r = RunTool(dir, {option}, "/dev/full");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "quorvane-generate: Disk full.\n");
        r = RunTool(dir, {option}, kClosed);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "quorvane-generate: I/O error 9: Bad file descriptor.\n");
    }
    // Empty, because RunTool removes its capture files and help or version writes no file.
    EXPECT_EQ(dir.Listing(), "");
}

// Both HTML formats are written with the same rules as the parameter file:
// the whole fragment or nothing, an old file kept on error.
TEST(QuorvaneGenerate, HtmlFormats)
{
    struct Case {
        const char* format;
        HtmlMenuStyle style;
        const char* toolsLink;
        const char* helpLine;
    };
    const Case cases[] = {
        {"html", HtmlMenuStyle::Disclosure,
         "<li><a href=\"tools.html\" target=\"_blank\" rel=\"noopener\">Tools</a></li>",
         "html             a self-contained HTML site navigation"},
        {"html-menubutton", HtmlMenuStyle::MenuButton,
         "<li><a href=\"tools.html\" target=\"_blank\">Tools</a></li>",
         "html-menubutton  a self-contained HTML popup menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        TempDir dir;
        WriteFile(dir.File("menu.qvp"), WorkedProject());
        WriteFile(dir.File("menu.html"), kOldParam);
        WriteFile(dir.File("readonly.html"), kOldParam);
        std::filesystem::permissions(dir.File("readonly.html"), std::filesystem::perms(0444));
        // The expected fragment comes from the library's own loader and writer. The test therefore
        // checks that the tool passes the chosen style to that writer, rather than pinning the
        // exact HTML here.
        MenuTree tree;
        LoadProjectFile(tree, dir.File("menu.qvp"));
        StringSink expected;
        WriteHtmlMenu(tree, expected, c.style);
        // The two styles differ in the Tools link: only Disclosure adds rel="noopener". The check
        // ensures that running with the wrong style could not pass.
        ASSERT_NE(expected.data.find(c.toolsLink), std::string::npos);
        const std::string option = std::string("--format=") + c.format;

        Result r = RunTool(dir, {option, "menu.qvp"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, expected.data);

        // The separate-argument form of --format is used here, with a file as PARAM.
        r = RunTool(dir, {"--format", c.format, "menu.qvp", "menu.html"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(dir.File("menu.html")), expected.data);

        r = RunTool(dir, {option, "menu.qvp", "readonly.html"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "quorvane-generate: Cannot create file readonly.html.\n");
        // The refused write leaves the read-only file's old content in place.
        EXPECT_EQ(ReadFile(dir.File("readonly.html")), kOldParam);

        r = RunTool(dir, {option, "menu.qvp", "/dev/full"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "quorvane-generate: Disk full.\n");
        // menu.html still holds the fragment from the successful run, and the failed runs added no
        // file.
        EXPECT_EQ(dir.Listing(), "menu.html menu.qvp readonly.html");

        r = RunTool(dir, {"--help"});
        // The help text names each format with its own line.
        EXPECT_NE(r.out.find(c.helpLine), std::string::npos);
    }
}

// "PARAM" the name of the tool's own standard output, which a shell opened
// for appending to a log: the menu is appended where the descriptor points,
// and the log is neither replaced nor cut off from later lines.
TEST(QuorvaneGenerate, DescriptorAsParamIsWrittenInPlace)
{
    TempDir dir;
    WriteFile(dir.File("menu.qvp"), WorkedProject());
    WriteFile(dir.File("log"), "earlier run\n");
    // The shell opens log for appending as descriptor 1 of the whole group, and PARAM names that
    // descriptor. Traced: "earlier run", then "before", the menu, and "after" in that order. This
    // shows the log was neither replaced, which would lose the first line, nor moved away from the
    // descriptor, which would lose "after".
    const Result r = RunTool(dir, {"menu.qvp", "/dev/stdout"}, "", "/dev/null", ">>log");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(dir.File("log")), "earlier run\nbefore\n" + WorkedParam() + "after\n");
    EXPECT_EQ(dir.Listing(), "log menu.qvp");
}

TEST(QuorvaneGenerate, RefusesToWriteOverItsOwnProject)
{
    TempDir dir;
    WriteFile(dir.File("menu.qvp"), WorkedProject());
    std::filesystem::create_symlink("menu.qvp", dir.File("link.qvp"));
    std::filesystem::create_hard_link(dir.File("menu.qvp"), dir.File("hard.qvp"));
    // Each case ends with PROJECT PARAM; the last one puts an option before them.
    const std::vector<std::vector<std::string>> cases = {
        {"menu.qvp", "menu.qvp"}, {"menu.qvp", "./menu.qvp"}, {"menu.qvp", "link.qvp"},
        {"link.qvp", "menu.qvp"}, {"menu.qvp", "hard.qvp"},   {"--format=html", "menu.qvp", "link.qvp"},
    };
    for (const auto& args : cases) {
        // This works only because every case ends with the project and the param file as its last
        // two arguments.
        const std::string& project = args[args.size() - 2];
        const std::string& param = args.back();
        SCOPED_TRACE(project + " -> " + param);
        const Result r = RunTool(dir, args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "quorvane-generate: Refusing to write over the project: PARAM " + param +
                             " is the same file as PROJECT " + project + ".\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(dir.File("menu.qvp")), WorkedProject());
        EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.qvp")));
        // A rename over hard.qvp would drop menu.qvp's link count to 1, so the count of 2 shows no
        // file was replaced.
        EXPECT_EQ(std::filesystem::hard_link_count(dir.File("menu.qvp")), 2u);
    }
    EXPECT_EQ(dir.Listing(), "hard.qvp link.qvp menu.qvp");
}

// Item texts are anybody's bytes: in a message on the terminal their control
// characters are shown, not obeyed, and a huge one is cut short.
TEST(QuorvaneGenerate, ItemTextsInMessagesAreEscapedAndCut)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string item;
        std::string shown;
    };
    // Control bytes, including the single byte 0x9B, are shown as \xNN, while printable bytes stay
    // as they are. The limit is 120 bytes: a 1,048,576-byte text shows 120 x's and "...". In the
    // last case a two-byte character occupies bytes 119 and 120, so a cut at 120 would split it;
    // the cut falls before it instead, at 119.
    const Case cases[] = {
        {"terminal title, bell, clear screen",
         "E\x1B]0;owned\x07\x1B[2J\x9B"
         "1m\b",
         "E\\x1B]0;owned\\x07\\x1B[2J\\x9B1m\\x08"},
        {"C1 in UTF-8; other UTF-8 kept",
         "\xC2\x9B"
         "31m \xC3\xA9t\xC3\xA9 \xE2\x82\xAC",
         "\\xC2\\x9B31m \xC3\xA9t\xC3\xA9 \xE2\x82\xAC"},
        {"a megabyte", std::string(1 << 20, 'x'), std::string(120, 'x') + "..."},
        {"cut before a character, not in it", std::string(119, 'x') + "\xC3\xA9" + std::string(1000, 'y'),
         std::string(119, 'x') + "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A at level 0 followed by an item two tabs deep forces the level error, whose message
        // quotes the item text.
        WriteFile(dir.File("bad.qvp"), "A\r\n\t\t" + c.item + "\r\n");
        // out.txt must never be created, as the final listing checks.
        const Result r = RunTool(dir, {"bad.qvp", "out.txt"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "quorvane-generate: Invalid level (2) for item \"" + c.shown + "\"\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(dir.Listing(), "bad.qvp");
}

// --from reads the other formats and --format writes any of them, so each
// converts to each; a menu that every format can carry comes back whole.
TEST(QuorvaneGenerate, ConvertsBetweenFormats)
{
    TempDir dir;
    // Submenus without URLs: the parameter file and the HTML menu drop them.
    const std::string project = "Home*index.html\r\n---------------------\r\nProducts*\r\n"
                                "\tTools*tools.html*_blank\r\nContact*contact.html\r\n";
    WriteFile(dir.File("menu.qvp"), project);
    // Each format is written to menu.<format> and then converted back to a project file. The
    // result must match the original bytes exactly.
    for (const char* format : {"param", "json", "html", "project"}) {
        SCOPED_TRACE(format);
        const std::string file = std::string("menu.") + format;
        // ASSERT stops the case here, so a failed write does not go on to read a file that is not
        // there.
        ASSERT_EQ(RunTool(dir, {"--format=" + std::string(format), "menu.qvp", file}).exitCode, 0);
        // A project file is the tool's own input; the others come in through --from.
        const std::vector<std::string> args =
            format == "project"s
                ? std::vector<std::string>{"--format=project", file}
                : std::vector<std::string>{"--from=" + std::string(format), "--format=project", file};
        const Result back = RunTool(dir, args);
        EXPECT_EQ(back.exitCode, 0);
        EXPECT_EQ(back.err, "");
        EXPECT_EQ(back.out, project);
    }
    // Reading a format and writing it again gives identical bytes. The param check relies on the
    // default format being param.
    const Result json = RunTool(dir, {"--from=json", "--format=json", "menu.json"});
    EXPECT_EQ(json.out, ReadFile(dir.File("menu.json")));
    EXPECT_EQ(RunTool(dir, {"--from=param", "menu.param"}).out, ReadFile(dir.File("menu.param")));
}

TEST(QuorvaneGenerate, BadImportNamesFileAndPlaceAndWritesNothing)
{
    TempDir dir;
    WriteFile(dir.File("bad.json"), "[\n{\"label\": 5}]");
    WriteFile(dir.File("bad.txt"), "{A*\n{B}\n");
    // A carries both a URL and a submenu. The project output drops the URL, and standard error
    // reports what was left out.
    WriteFile(dir.File("note.txt"), "{A*a.html {B}}");
    WriteFile(dir.File("old.txt"), kOldParam);
    // The error names the file and the place, exits with 1, and leaves old.txt unchanged.
    const Result json = RunTool(dir, {"--from=json", "bad.json", "old.txt"});
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_EQ(json.err, "quorvane-generate: bad.json: Line 2, $[0].label: expected a string.\n");
    const Result param = RunTool(dir, {"--from", "param", "bad.txt", "old.txt"});
    EXPECT_EQ(param.exitCode, 1);
    EXPECT_EQ(param.err, "quorvane-generate: bad.txt: Line 1: the submenu opened here is never closed.\n");
    EXPECT_EQ(ReadFile(dir.File("old.txt")), kOldParam);
    EXPECT_EQ(dir.Listing(), "bad.json bad.txt note.txt old.txt");
    // What an import leaves out is said on standard error; the output is made.
    const Result noted = RunTool(dir, {"--from=param", "--format=project", "note.txt"});
    EXPECT_EQ(noted.exitCode, 0);
    EXPECT_EQ(noted.out, "A*\r\n\tB\r\n");
    EXPECT_NE(noted.err.find("note.txt: 1 submenu(s)"), std::string::npos) << noted.err;
}

TEST(QuorvaneGenerate, CheckListsFindingsAndExitsWithOne)
{
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "site");
    WriteFile(dir.File("site/index.html"), "");
    WriteFile(dir.File("menu.qvp"), "Home*index.html\r\nSay \"hi\"*hi.html\r\n\tSub*index.html\r\n");
    WriteFile(dir.File("clean.qvp"), "Home*index.html\r\nMore*\r\n\tOld*https://example.org/old\r\n");
    const Result r = RunTool(dir, {"--check", "menu.qvp", "--site", "site"});
    // Findings go to standard output, one per line as file:line, with standard error empty. Any
    // finding makes the exit code 1.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "menu.qvp:2: the text holds a double quote (\"), which ends the parameter file's VALUE "
                     "attribute early\n"
                     "menu.qvp:2: the submenu has a URL, which the parameter file drops\n"
                     "menu.qvp:2: the file \"hi.html\" does not exist under the site folder\n"
                     "menu.qvp:3: the URL is also used on line 1\n");
    const Result clean = RunTool(dir, {"--check", "clean.qvp"});
    EXPECT_EQ(clean.exitCode, 0);
    EXPECT_EQ(clean.out, "");
    // A project that cannot be read also makes --check exit with 1.
    EXPECT_EQ(RunTool(dir, {"--check", "missing.qvp"}).exitCode, 1);
}

} // namespace
} // namespace qv
