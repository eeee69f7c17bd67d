// Big and deep menus, through the command-line tool and through the window's
// model, each run as a child process: it must finish without a crash, give
// the same bytes as the core does in this process, and its peak memory must
// stay within 3 times the file size plus 100 bytes per item.
//
// The memory counted is the child's peak resident set minus that of the same
// program loading a one-item file (the program, its libraries and their own
// start-up allocations), so the budget applies to what the menu costs.
//
// Each run prints one row of a Markdown table; with QV_BIG_MENUS_TABLE set,
// the row is also appended to that file (bench/run collects them).

#include "base/exceptions.h"
#include "base/file_io.h"
#include "generate/parameter_file.h"
#include "model/menu_tree.h"
#include "project/project_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#  include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qv {
namespace {

using test::TempDir;
using test::WriteFile;

// ---- inputs ---------------------------------------------------------------

// A million items at random depth up to 8 (never more than one level below
// the item before), 5 % separators, a target on every third item.
std::string MillionItems()
{
    std::mt19937 rng(7);
    std::string out;
    out.reserve(34u << 20);
    std::size_t level = 0;
    for (std::size_t i = 0; i < 1'000'000; ++i) {
        level = i == 0
                    ? 0
                    : std::uniform_int_distribution<std::size_t>(0, std::min<std::size_t>(level + 1, 7))(rng);
        out.append(level, '\t');
        if (rng() % 20 == 0) {
            out += "-";
        } else {
            out += "Item " + std::to_string(i) + "*page" + std::to_string(i) + ".html";
            if (i % 3 == 0)
                out += "*main";
        }
        out += "\r\n";
    }
    return out;
}

// Each item the only child of the one before.
std::string DeepChain()
{
    std::string out;
    for (std::size_t i = 0; i < 10'000; ++i) {
        out.append(i, '\t');
        out += "Level " + std::to_string(i) + "*l" + std::to_string(i) + ".html\r\n";
    }
    return out;
}

std::string HugeText()
{
    std::string out = "Before*b.html\r\n";
    std::string text(10u << 20, 'x');
    for (std::size_t i = 0; i < text.size(); i += 97)
        text[i] = static_cast<char>('a' + i % 26);
    text[5 << 20] = '*';
    out += text + "\r\n\tChild*c.html\r\nAfter*a.html\r\n";
    return out;
}

std::string TopLevelSiblings()
{
    std::string out;
    for (std::size_t i = 0; i < 100'000; ++i)
        out += "Sibling " + std::to_string(i) + "*s" + std::to_string(i) + ".html\r\n";
    return out;
}

std::string RandomBytes()
{
    std::mt19937_64 rng(2024);
    std::string out(1u << 20, '\0');
    for (auto& c : out)
        c = static_cast<char>(rng());
    return out;
}

struct BigCase {
    const char* name;
    std::string (*make)();
};

void PrintTo(const BigCase& c, std::ostream* os)
{
    *os << c.name;
}

const BigCase kCases[] = {
    {"MillionItems", MillionItems}, {"DeepChain10000", DeepChain},
    {"TenMegabyteText", HugeText},  {"HundredThousandSiblings", TopLevelSiblings},
    {"RandomBytes", RandomBytes},
};

// ---- running a child --------------------------------------------------------

struct ChildRun {
    int exitCode = -1; // -1 when it did not exit normally
    int signal = 0;
    long peakKiB = 0;
    double seconds = 0;
    std::string out;
    std::string err;
};

ChildRun RunChild(const std::vector<std::string>& argv, const TempDir& dir)
{
    const std::string outFile = dir.File("child.stdout");
    const std::string errFile = dir.File("child.stderr");
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // A child's peak memory starts at what it was forked from: hand the
    // freed heap back first, so that it is counted from a small process.
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int o = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0)
            ::_exit(127);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ChildRun run;
    int status = 0;
    rusage usage{};
    EXPECT_GT(pid, 0);
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
        run.peakKiB = usage.ru_maxrss;
        if (WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            run.signal = WTERMSIG(status);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.out = test::ReadFile(outFile);
    run.err = test::ReadFile(errFile);
    return run;
}

// ---- expected results, computed in this process ----------------------------

// Size and FNV-1a hash of a byte stream, without keeping it.
class HashSink final : public ByteSink {
public:
    void Write(std::string_view bytes) override
    {
        size += bytes.size();
        for (const unsigned char c : bytes)
            hash = (hash ^ c) * 0x100000001b3ULL;
    }
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    std::uint64_t size = 0;
};

HashSink HashOfFile(const std::string& path)
{
    HashSink sink;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(1 << 16);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
        sink.Write(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
    return sink;
}

struct Expected {
    bool loads = false; // false: a level error after `items` items
    std::size_t items = 0;
    std::size_t topLevel = 0;
    HashSink param;
};

Expected LoadHere(const std::string& file)
{
    Expected e;
    MenuTree tree;
    try {
        LoadProjectFile(tree, file);
        e.loads = true;
        WriteParameterData(tree, e.param);
    } catch (const ETreeViewError&) {
    }
    e.items = tree.ItemCount();
    e.topLevel = tree.ChildCount(nullptr);
    return e;
}

// ---- the table ----------------------------------------------------------------

enum class Tool { CommandLine, WindowModel };

void PrintTo(Tool tool, std::ostream* os)
{
    *os << (tool == Tool::CommandLine ? "Cli" : "Model");
}

const char* ToolName(Tool tool)
{
    return tool == Tool::CommandLine ? "quorvane-generate" : "tree + window model";
}

std::string Program(Tool tool)
{
#ifdef QV_MODEL_PROBE
    if (tool == Tool::WindowModel)
        return QV_MODEL_PROBE;
#endif
    return tool == Tool::CommandLine ? QV_GENERATE_BINARY : "";
}

std::vector<std::string> Arguments(Tool tool, const std::string& project, const std::string& param)
{
    if (tool == Tool::CommandLine)
        return {Program(tool), project, param};
    return {Program(tool), project};
}

void Report(const std::string& row)
{
    std::printf("%s\n", row.c_str());
    if (const char* table = std::getenv("QV_BIG_MENUS_TABLE"); table != nullptr && table[0] != '\0') {
        std::ofstream out(table, std::ios::app);
        out << row << "\n";
    }
}

std::string Mb(double bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", bytes / 1e6);
    return text;
}

class BigMenus : public ::testing::TestWithParam<std::tuple<BigCase, Tool>> {};

TEST_P(BigMenus, FinishWithinTheMemoryBudget)
{
    const auto& [bigCase, tool] = GetParam();
    if (Program(tool).empty())
        GTEST_SKIP() << "the window is not built";

    TempDir dir;
    const std::string project = dir.File("menu.qvp");
    const std::string param = dir.File("menu.param");
    std::size_t fileSize = 0;
    {
        const std::string bytes = bigCase.make();
        fileSize = bytes.size();
        WriteFile(project, bytes);
    }

    // What the same program costs with a one-item menu.
    WriteFile(dir.File("small.qvp"), "A*a.html\r\n");
    const ChildRun base = RunChild(Arguments(tool, dir.File("small.qvp"), dir.File("small.param")), dir);
    ASSERT_EQ(base.exitCode, 0) << base.err;

    const ChildRun run = RunChild(Arguments(tool, project, param), dir);
    // Only now, so that no child starts as a copy of this process grown big.
    const Expected expected = LoadHere(project);
    ASSERT_EQ(run.signal, 0) << "killed by signal " << run.signal << "\n" << run.err;
    if (expected.loads) {
        ASSERT_EQ(run.exitCode, 0) << run.err;
    } else {
        // A level error: the message, and nothing written.
        ASSERT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("Invalid level ("), std::string::npos) << run.err;
    }
    if (tool == Tool::CommandLine) {
        if (expected.loads) {
            const HashSink got = HashOfFile(param);
            EXPECT_EQ(got.size, expected.param.size);
            EXPECT_EQ(got.hash, expected.param.hash) << "the tool's output differs from the core's";
        } else {
            EXPECT_FALSE(std::filesystem::exists(param));
        }
    } else {
        EXPECT_EQ(run.out, std::to_string(expected.items) + " " + std::to_string(expected.topLevel) + "\n");
    }

    const double menuBytes = static_cast<double>(run.peakKiB - base.peakKiB) * 1024.0;
    const double budget = 3.0 * static_cast<double>(fileSize) + 100.0 * static_cast<double>(expected.items);
    Report("| " + std::string(bigCase.name) + " | " + ToolName(tool) + " | " +
           Mb(static_cast<double>(fileSize)) + " | " + std::to_string(expected.items) +
           (expected.loads ? "" : " (level error)") + " | " + std::to_string(run.seconds).substr(0, 5) +
           " | " + Mb(static_cast<double>(run.peakKiB) * 1024.0) + " | " + Mb(std::max(menuBytes, 0.0)) +
           " | " + Mb(budget) + " | " + (menuBytes <= budget ? "yes" : "**no**") + " |");
#ifndef QV_SANITIZED
    EXPECT_LE(menuBytes, budget) << "peak " << run.peakKiB << " KiB, with a one-item menu " << base.peakKiB
                                 << " KiB";
#endif
}

INSTANTIATE_TEST_SUITE_P(Runs, BigMenus,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Tool::CommandLine, Tool::WindowModel)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Tool::CommandLine ? "_Cli" : "_Model");
                         });

} // namespace
} // namespace qv
