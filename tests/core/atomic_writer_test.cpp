// The atomic writer against the paths and situations that could make it lose
// or expose a user's file: descriptors named as files, links that lead
// nowhere or round in a loop, files of other users, saves cut off by kill -9.
#ifndef _WIN32

#  include "base/exceptions.h"
#  include "base/file_io.h"
#  include "support/test_support.h"

#  include <gtest/gtest.h>

#  include <cerrno>
#  include <csignal>
#  include <cstdio>
#  include <fcntl.h>
#  include <filesystem>
#  include <functional>
#  include <string>
#  include <sys/stat.h>
#  include <sys/wait.h>
#  include <unistd.h>

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

void Save(const std::string& path, std::string_view bytes)
{
    AtomicFileWriter writer(path);
    writer.Write(bytes);
    writer.Commit();
}

// The message of the EFCreateError a save to path raises, or "" when none.
std::string CreateErrorOf(const std::string& path)
{
    try {
        Save(path, "new\n");
    } catch (const EFCreateError& e) {
        return e.Message();
    }
    return {};
}

struct stat StatOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// Runs body in a child process and gives its exit status (0: all went well).
int InChild(const std::function<int()>& body)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int status = 99;
        try {
            status = body();
        } catch (...) {
        }
        ::_exit(status); // never back into the test runner
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// A file opened for appending, already holding a line, as "cmd >> log" makes
// it: a save to the name of its descriptor must append, not replace the file.
TEST(AtomicFileWriter, DescriptorNamesAreWrittenWhereTheDescriptorPoints)
{
    TempDir dir;
    const std::string log = dir.File("log");
    WriteFile(log, "before\n");
    const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const ino_t inode = StatOf(log).st_ino;

    const std::string n = std::to_string(fd);
    const std::string names[] = {"/dev/fd/" + n, "/proc/self/fd/" + n,
                                 "/proc/" + std::to_string(::getpid()) + "/fd/" + n, "/dev/stdout"};
    std::string expected = "before\n";
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        int savedStdout = -1;
        if (name == "/dev/stdout") {
            std::fflush(stdout);
            savedStdout = ::dup(1);
            ASSERT_EQ(::dup2(fd, 1), 1);
        }
        Save(name, "menu via " + name + "\n");
        if (savedStdout >= 0) {
            ::dup2(savedStdout, 1);
            ::close(savedStdout);
        }
        ASSERT_EQ(::write(fd, "after\n", 6), 6) << "the descriptor still reaches the file";
        expected += "menu via " + name + "\nafter\n";
        EXPECT_EQ(ReadFile(log), expected);
        EXPECT_EQ(StatOf(log).st_ino, inode) << "the file was replaced, cutting its descriptors off";
    }
    ::close(fd);
    EXPECT_EQ(dir.Listing(), "log");
}

TEST(AtomicFileWriter, LinksToNothingCreateTheirFileAndLoopsAreRefused)
{
    TempDir dir;
    fs::create_directory(dir.File("sub"));
    fs::create_symlink("sub/made.txt", dir.File("relative"));
    fs::create_symlink(dir.File("absolute.txt"), dir.File("absolute"));
    fs::create_symlink("relative", dir.File("chain"));
    fs::create_symlink("missing-folder/x.txt", dir.File("nowhere"));
    fs::create_symlink("loop-b", dir.File("loop-a"));
    fs::create_symlink("loop-a", dir.File("loop-b"));
    fs::create_symlink("self", dir.File("self"));

    struct Case {
        const char* link;
        const char* created; // nullptr: refused as a file that cannot be created
    };
    const Case cases[] = {
        {"relative", "sub/made.txt"}, {"absolute", "absolute.txt"}, {"chain", "sub/made.txt"},
        {"nowhere", nullptr},         {"loop-a", nullptr},          {"self", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const std::string link = dir.File(c.link);
        const std::string target = fs::read_symlink(link).string();
        if (c.created == nullptr) {
            EXPECT_EQ(CreateErrorOf(link), "Cannot create file " + link);
        } else {
            fs::remove(dir.File(c.created));
            Save(link, "new\n");
            EXPECT_EQ(ReadFile(dir.File(c.created)), "new\n");
        }
        ASSERT_TRUE(fs::is_symlink(link)) << "the link was replaced by a file";
        EXPECT_EQ(fs::read_symlink(link).string(), target);
    }
    EXPECT_EQ(dir.Listing(), "absolute absolute.txt chain loop-a loop-b nowhere relative self sub");
    EXPECT_EQ(fs::directory_iterator(dir.File("sub"))->path().filename(), "made.txt");
}

// A user who may not write a file does not get it replaced just because its
// folder is open to all; root replacing a user's file leaves it the user's.
TEST(AtomicFileWriter, OwnershipIsRespected)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to act as a second user and to own files of two users";
    constexpr uid_t kOther = 54321; // a user of its own: no account needs to exist for it
    constexpr gid_t kOtherGroup = 54321;
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::string open = dir.File("open");
    fs::create_directory(open);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0); // everyone may write, no sticky bit
    const std::string roots = open + "/root.txt";
    WriteFile(roots, "root's\n");
    ASSERT_EQ(::chmod(roots.c_str(), 0644), 0);

    const int status = InChild([&] {
        if (::setgid(kOtherGroup) != 0 || ::setuid(kOther) != 0)
            return 10;
        if (CreateErrorOf(roots) != "Cannot create file " + roots)
            return 11;
        // Its own new file in the same folder is fine.
        return CreateErrorOf(open + "/mine.txt").empty() ? 0 : 12;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(roots), "root's\n");
    EXPECT_EQ(StatOf(roots).st_uid, 0u);
    EXPECT_EQ(StatOf(open + "/mine.txt").st_uid, kOther);

    const std::string users = open + "/user.txt";
    WriteFile(users, "user's\n");
    ASSERT_EQ(::chown(users.c_str(), kOther, kOtherGroup), 0);
    ASSERT_EQ(::chmod(users.c_str(), 0640), 0);
    Save(users, "root wrote this\n");
    EXPECT_EQ(ReadFile(users), "root wrote this\n");
    const struct stat st = StatOf(users);
    EXPECT_EQ(st.st_uid, kOther);
    EXPECT_EQ(st.st_gid, kOtherGroup);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.Listing(), "open");
}

// The new content of a private file is private from the first byte, and the
// temporary file has no name at all where the file system allows it.
TEST(AtomicFileWriter, TemporaryFileIsNeverWiderThanTheTarget)
{
    TempDir dir;
    const std::string target = dir.File("private.txt");
    WriteFile(target, "secret\n");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    const mode_t oldMask = ::umask(022);

    {
        AtomicFileWriter writer(target);
        writer.Write(std::string(200000, 's'));
        EXPECT_EQ(dir.Listing(), "private.txt") << "an unnamed file was expected on this file system";
    }
    // Where unnamed files are not to be had, the named one starts private.
    SetFaultInjector([](FileOp op) { return op == FileOp::CreateTemp ? EOPNOTSUPP : 0; });
    {
        AtomicFileWriter writer(target);
        writer.Write(std::string(200000, 's'));
        ASSERT_FALSE(writer.TempPath().empty());
        EXPECT_EQ(StatOf(writer.TempPath()).st_mode & 0777, 0600u);
        writer.Commit();
    }
    SetFaultInjector(nullptr);
    ::umask(oldMask);
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0600u);
    EXPECT_EQ(dir.Listing(), "private.txt");
}

// A save killed half way leaves nothing; where it must use a named temporary
// file, the next save of the same target removes it, but not the file of a
// save still running, nor anything of another target.
TEST(AtomicFileWriter, SavesKilledHalfWayLeaveNothingForGood)
{
    TempDir dir;
    const std::string target = dir.File("menu.txt");
    WriteFile(target, "old\n");
    WriteFile(dir.File("other.txt.qvtmp-1-2-3"), "another target's\n");

    const auto killedHalfWay = [&](bool named) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (named)
                SetFaultInjector([](FileOp op) { return op == FileOp::CreateTemp ? EOPNOTSUPP : 0; });
            try {
                AtomicFileWriter writer(target);
                writer.Write(std::string(300000, 'n'));
                (void)::write(ready[1], "x", 1);
                ::pause();
            } catch (...) {
            }
            ::_exit(1); // never back into the test runner
        }
        ::close(ready[1]);
        char c = 0;
        const auto got = ::read(ready[0], &c, 1);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(ready[0]);
        ASSERT_EQ(got, 1) << "the save could not even start";
    };

    killedHalfWay(false);
    EXPECT_EQ(dir.Listing(), "menu.txt other.txt.qvtmp-1-2-3");

    killedHalfWay(true);
    std::size_t leftovers = 0;
    for (const auto& e : fs::directory_iterator(dir.Path()))
        leftovers += e.path().filename().string().starts_with("menu.txt.qvtmp-");
    ASSERT_EQ(leftovers, 1u) << "the killed save's named file is there to be cleaned up";

    SetFaultInjector([](FileOp op) { return op == FileOp::CreateTemp ? EOPNOTSUPP : 0; });
    AtomicFileWriter running(target);
    SetFaultInjector(nullptr);
    const std::string runningTemp = fs::path(running.TempPath()).filename().string();
    Save(target, "new\n");
    EXPECT_EQ(ReadFile(target), "new\n");
    EXPECT_EQ(dir.Listing(), "menu.txt " + runningTemp + " other.txt.qvtmp-1-2-3");
    running.Write("latest\n");
    running.Commit();
    EXPECT_EQ(ReadFile(target), "latest\n");
    EXPECT_EQ(dir.Listing(), "menu.txt other.txt.qvtmp-1-2-3");
}

// A bare name is saved in the working folder, unnamed temporary file and
// removal of leftovers included.
TEST(AtomicFileWriter, BareNamesAreSavedInTheWorkingFolder)
{
    TempDir dir;
    const fs::path before = fs::current_path();
    fs::current_path(dir.Path());
    WriteFile("menu.txt.qvtmp-0-0-0", "left over\n");
    Save("menu.txt", "unnamed\n");
    EXPECT_EQ(ReadFile("menu.txt"), "unnamed\n");
    SetFaultInjector([](FileOp op) { return op == FileOp::CreateTemp ? EOPNOTSUPP : 0; });
    Save("menu.txt", "named\n");
    SetFaultInjector(nullptr);
    EXPECT_EQ(ReadFile("menu.txt"), "named\n");
    fs::current_path(before);
    EXPECT_EQ(dir.Listing(), "menu.txt");
}

TEST(SameFile, NamesOfOneFile)
{
    TempDir dir;
    WriteFile(dir.File("a.qvp"), "A\r\n");
    WriteFile(dir.File("b.qvp"), "A\r\n");
    fs::create_symlink("a.qvp", dir.File("link.qvp"));
    fs::create_hard_link(dir.File("a.qvp"), dir.File("hard.qvp"));
    fs::create_directory(dir.File("sub"));

    struct Case {
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {dir.File("a.qvp"), dir.File("a.qvp"), true},
        {dir.File("a.qvp"), dir.File("sub/../a.qvp"), true},
        {dir.File("a.qvp"), dir.File("link.qvp"), true},
        {dir.File("hard.qvp"), dir.File("link.qvp"), true},
        {dir.File("a.qvp"), dir.File("b.qvp"), false},
        {dir.File("a.qvp"), dir.File("missing.qvp"), false},
        {dir.File("missing.qvp"), dir.File("missing.qvp"), false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(SameFile(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

} // namespace
} // namespace qv

#endif // !_WIN32
