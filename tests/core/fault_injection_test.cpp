// Every file operation of every save, failed in turn: for a save that takes N
// operations, the n-th one fails (n = 1..N) with "no space", "no permission"
// and "I/O error" in turn. Each time the user must get an error with the
// message for that failure, the old file must be left byte for byte, no
// temporary file may stay behind, and the save must not report success.
//
// Each test prints how many faults it injected and how many files it lost
// (must be 0), for the record.

#include "base/exceptions.h"
#include "base/file_io.h"
#include "generate/html_menu.h"
#include "generate/parameter_file.h"
#include "project/project_file.h"
#include "settings/registry.h"
#include "settings/vek_tools.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qv {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

struct InjectedError {
    int error;
    const char* boxText; // what the error box shows for a failed write
};

constexpr InjectedError kErrors[] = {
    {ENOSPC, "Disk full."},
    {EACCES, "File access denied."},
    {EIO, "I/O error 1117."},
};

// Fails the n-th file operation (1-based) with the given error; 0 counts only.
class NthOperationFails {
public:
    NthOperationFails(std::size_t n, int error)
    {
        SetFaultInjector([this, n, error](FileOp op) {
            ops_.push_back(op);
            return ops_.size() == n ? error : 0;
        });
    }
    ~NthOperationFails() { SetFaultInjector(nullptr); }
    NthOperationFails(const NthOperationFails&) = delete;
    NthOperationFails& operator=(const NthOperationFails&) = delete;

    const std::vector<FileOp>& Ops() const { return ops_; }

private:
    std::vector<FileOp> ops_;
};

// The operations one run of action performs, with nothing failing.
std::vector<FileOp> OperationsOf(const std::function<void()>& action)
{
    NthOperationFails counter(0, 0);
    action();
    return counter.Ops();
}

const char* OpName(FileOp op)
{
    switch (op) {
    case FileOp::CreateTemp:
        return "CreateTemp";
    case FileOp::Write:
        return "Write";
    case FileOp::Sync:
        return "Sync";
    case FileOp::Close:
        return "Close";
    case FileOp::Chmod:
        return "Chmod";
    case FileOp::Rename:
        return "Rename";
    case FileOp::Open:
        return "Open";
    case FileOp::Read:
        return "Read";
    case FileOp::Link:
        return "Link";
    }
    return "?";
}

struct Tally {
    std::size_t injected = 0;
    std::size_t lost = 0;
    void Print(const char* what) const
    {
        std::printf("%s: %zu faults injected, %zu files lost\n", what, injected, lost);
        ::testing::Test::RecordProperty("faults_injected", static_cast<int>(injected));
        ::testing::Test::RecordProperty("files_lost", static_cast<int>(lost));
    }
};

// A menu whose project and parameter files are a few times the writer's
// 64 KiB buffer, so a save takes several writes.
void BuildMenu(MenuTree& tree, const char* flavour)
{
    Item parent = nullptr;
    for (int i = 0; i < 4000; ++i) {
        std::string text =
            std::string(flavour) + " item " + std::to_string(i) + "*page" + std::to_string(i) + ".html";
        Item item = tree.AppendChildItem(i % 10 == 0 ? nullptr : parent, std::move(text));
        if (i % 10 == 0)
            parent = item;
    }
}

// Saves of one file format, from a tree into a file.
struct FileSave {
    const char* name;
    std::function<void(const MenuTree&, const std::string&)> save;
};

class EverySaveFault : public ::testing::TestWithParam<FileSave> {};

// For an existing file (with permissions of its own, so they are carried
// over) and for a new file, fails every operation of the save with every
// error, and checks what is on disk and what the user is told.
TEST_P(EverySaveFault, LeavesTheOldFileAndTellsTheUser)
{
    const FileSave& format = GetParam();
    MenuTree oldTree, newTree;
    BuildMenu(oldTree, "old");
    BuildMenu(newTree, "new");
    Tally tally;

    for (const bool fileExists : {true, false}) {
        TempDir dir;
        const std::string target = dir.File("menu.out");
        std::optional<std::string> oldBytes;
        const auto putOldFile = [&] {
            std::filesystem::remove(target);
            if (fileExists) {
                format.save(oldTree, target);
                ASSERT_EQ(::chmod(target.c_str(), test::kOwnFileMode), 0);
                oldBytes = ReadFile(target);
            }
        };
        // Counted on the very file, since replacing one takes a step more
        // (its permissions) than making a new one.
        putOldFile();
        const auto ops = OperationsOf([&] { format.save(newTree, target); });
        ASSERT_GE(ops.size(), fileExists ? 6u : 5u) << "a save creates, writes, flushes, closes and renames";
        putOldFile();
        const std::string listing = dir.Listing();

        for (std::size_t n = 1; n <= ops.size(); ++n) {
            for (const auto& [error, boxText] : kErrors) {
                SCOPED_TRACE(std::string(format.name) + (fileExists ? ", existing file" : ", new file") +
                             ": operation " + std::to_string(n) + " (" + OpName(ops[n - 1]) +
                             ") fails with errno " + std::to_string(error));
                std::optional<std::string> shown;
                {
                    NthOperationFails fault(n, error);
                    try {
                        format.save(newTree, target);
                    } catch (const Exception& e) {
                        shown = ErrorBoxText(e.Message());
                    }
                    ASSERT_GE(fault.Ops().size(), n) << "the save took another path than counted";
                }
                ++tally.injected;

                ASSERT_TRUE(shown.has_value()) << "a failed save was reported as success";
                // The temporary file could not be made at all: that is a file
                // that cannot be created, whatever the reason.
                const std::string expected = ops[n - 1] == FileOp::CreateTemp
                                                 ? ErrorBoxText("Cannot create file " + target)
                                                 : std::string(boxText);
                EXPECT_EQ(*shown, expected);

                const bool intact = fileExists
                                        ? std::filesystem::exists(target) && ReadFile(target) == *oldBytes
                                        : !std::filesystem::exists(target);
                if (!intact)
                    ++tally.lost;
                EXPECT_TRUE(intact) << "the old file was changed or a new one left in place";
                EXPECT_EQ(dir.Listing(), listing) << "a temporary file was left behind";
                if (fileExists) {
                    struct stat st {};
                    ASSERT_EQ(::stat(target.c_str(), &st), 0);
                    EXPECT_EQ(st.st_mode & 07777, test::kOwnFileMode);
                }
            }
        }

        // With the faults gone the same save goes through.
        format.save(newTree, target);
        format.save(newTree, dir.File("reference.out"));
        EXPECT_EQ(ReadFile(target), ReadFile(dir.File("reference.out")));
    }
    tally.Print(format.name);
    EXPECT_EQ(tally.lost, 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, EverySaveFault,
                         ::testing::Values(FileSave{"ProjectFile", SaveProjectFile},
                                           FileSave{"ParameterFile", GenerateParameterFile},
                                           FileSave{"HtmlFile",
                                                    [](const MenuTree& tree, const std::string& file) {
                                                        GenerateHtmlFile(tree, file);
                                                    }},
                                           FileSave{"HtmlMenuButtonFile",
                                                    [](const MenuTree& tree, const std::string& file) {
                                                        GenerateHtmlFile(tree, file,
                                                                         HtmlMenuStyle::MenuButton);
                                                    }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A load that fails part way leaves the tree as it was.
TEST(EveryLoadFault, LeavesTheTreeAsItWas)
{
    TempDir dir;
    MenuTree source;
    BuildMenu(source, "file");
    SaveProjectFile(source, dir.File("menu.qvp"));

    MenuTree tree;
    BuildMenu(tree, "shown");
    StringSink before;
    WriteProjectData(tree, before);

    const auto ops = OperationsOf([&] {
        MenuTree scratch;
        LoadProjectFile(scratch, dir.File("menu.qvp"));
    });
    Tally tally;
    for (std::size_t n = 1; n <= ops.size(); ++n) {
        for (const auto& [error, boxText] : kErrors) {
            SCOPED_TRACE("operation " + std::to_string(n) + " (" + OpName(ops[n - 1]) + ") fails");
            NthOperationFails fault(n, error);
            std::optional<std::string> shown;
            try {
                LoadProjectFile(tree, dir.File("menu.qvp"));
            } catch (const Exception& e) {
                shown = ErrorBoxText(e.Message());
            }
            ++tally.injected;
            ASSERT_TRUE(shown.has_value()) << "a failed load was reported as success";
            EXPECT_EQ(*shown, ops[n - 1] == FileOp::Open
                                  ? ErrorBoxText("Cannot open file " + dir.File("menu.qvp"))
                                  : std::string(boxText));
            StringSink after;
            WriteProjectData(tree, after);
            if (after.data != before.data)
                ++tally.lost;
            EXPECT_EQ(after.data, before.data) << "the shown tree changed";
        }
    }
    tally.Print("ProjectLoad");
    EXPECT_EQ(tally.lost, 0u);
}

#ifndef _WIN32
// The settings store stands in for the registry, whose calls give result
// codes rather than messages, so the user sees the remembered folder's own
// error ("Failed to set data for '...'"). Every operation of a WriteSetting
// (reading the store, making the key, storing the value) fails in turn: the
// store must never lose the value it held, and a WriteSetting that returns
// must really have stored the new value.
TEST(EverySettingsFault, NeverLosesTheStoreOrFakesSuccess)
{
    TempDir dir;
    std::optional<std::string> savedConfig;
    if (const char* old = std::getenv("XDG_CONFIG_HOME"))
        savedConfig = old;
    ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    struct Restore {
        std::optional<std::string>& saved;
        ~Restore()
        {
            if (saved)
                ::setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
            else
                ::unsetenv("XDG_CONFIG_HOME");
        }
    } restore{savedConfig};

    const std::string app = "QuorvaneFaults";
    WriteSetting(app, "ProjectDir", "/home/user/old menus");
    WriteSetting(app, "ParamDir", "/home/user/pages");
    // Counted first: the counting run stores a value of its own.
    const auto ops = OperationsOf([&] { WriteSetting(app, "Scratch", "x"); });
    ASSERT_GE(ops.size(), 5u);

    const std::string store = RegistryStorePath();
    const std::filesystem::path folder = std::filesystem::path(store).parent_path();
    const std::string oldBytes = ReadFile(store);
    const auto listing = [&] {
        std::string names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names += entry.path().filename().string() + "\n";
        return names;
    };
    const std::string oldListing = listing();

    Tally tally;
    std::size_t reported = 0;
    std::size_t unwrittenSilently = 0;
    for (std::size_t n = 1; n <= ops.size(); ++n) {
        for (const auto& injected : kErrors) {
            SCOPED_TRACE("operation " + std::to_string(n) + " (" + OpName(ops[n - 1]) +
                         ") fails with errno " + std::to_string(injected.error));
            std::optional<std::string> shown;
            {
                NthOperationFails fault(n, injected.error);
                try {
                    WriteSetting(app, "ProjectDir", "/home/user/new menus");
                } catch (const ERegistryException& e) {
                    shown = e.Message();
                }
            }
            ++tally.injected;
            std::string now;
            ReadSetting(app, "ProjectDir", now);
            std::string pages;
            ReadSetting(app, "ParamDir", pages);
            if (pages != "/home/user/pages")
                ++tally.lost;
            EXPECT_EQ(pages, "/home/user/pages");
            if (shown) {
                ++reported;
                // Reading the store to open the key, or storing the value.
                EXPECT_TRUE(*shown == "Failed to create key " ||
                            *shown == "Failed to set data for 'ProjectDir'")
                    << *shown;
                EXPECT_EQ(ReadFile(store), oldBytes) << "a failed write changed the store";
                if (ReadFile(store) != oldBytes)
                    ++tally.lost;
                EXPECT_EQ(now, "/home/user/old menus");
            } else if (now == "/home/user/new menus") {
                // The fault hit a step whose failure a later step recovers
                // from, and the value is really there.
                WriteSetting(app, "ProjectDir", "/home/user/old menus");
                ASSERT_EQ(ReadFile(store), oldBytes);
            } else {
                ++unwrittenSilently;
                ADD_FAILURE() << "the value was not stored, yet no error was raised";
                EXPECT_EQ(ReadFile(store), oldBytes);
            }
            EXPECT_EQ(listing(), oldListing) << "a temporary file was left behind";
        }
    }
    std::printf(
        "SettingsStore: %zu of %zu faults reported to the user, %zu left the value unwritten silently\n",
        reported, tally.injected, unwrittenSilently);
    EXPECT_EQ(unwrittenSilently, 0u);
    tally.Print("SettingsStore");
    EXPECT_EQ(tally.lost, 0u);
    EXPECT_GT(reported, 0u);
}
#endif

} // namespace
} // namespace qv
