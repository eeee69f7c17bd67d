// One step of a benchmark in a process of its own, so that its time and peak
// memory are what a user of a fresh process sees, page faults included.
// bench/fresh_runs.py runs it beside its baselines.
//
//   fresh_probe make COUNT FILE   the sample menu of COUNT items as a project
//                                 file, written line by line (no tree)
//   fresh_probe load FILE         loads FILE into a fresh menu tree
//   fresh_probe read FILE         reads FILE into a fresh buffer (the
//                                 baseline of load)
//   fresh_probe spawn CMD ARG...  runs CMD and prints "<wall µs> <peak RSS
//                                 KiB>" as the last line on standard error;
//                                 a small parent, so that the peak the kernel
//                                 reports is the command's, not its caller's

#include "base/exceptions.h"
#include "base/file_io.h"
#include "model/item_text.h"
#include "model/menu_tree.h"
#include "project/project_file.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The same menu as bench::BuildSampleMenu with the same seed: depth at random
// up to 8, 5 % separators, a target on every third item.
void Make(std::size_t count, const std::string& file)
{
    qv::AtomicFileWriter out(file);
    std::mt19937 rng(42);
    std::size_t depth = 0; // levels open after the item before
    std::string line;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t maxLevel = std::min<std::size_t>(depth, 7);
        const std::size_t level = std::uniform_int_distribution<std::size_t>(0, maxLevel)(rng);
        line.assign(level, '\t');
        if (rng() % 20 == 0) {
            line += qv::SeparatorText;
        } else {
            line += "Item " + std::to_string(i) + "*page" + std::to_string(i) + ".html";
            if (i % 3 == 0)
                line += "*main";
        }
        line += "\r\n";
        out.Write(line);
        depth = level + 1;
    }
    out.Commit();
}

std::size_t Load(const std::string& file)
{
    // Left to the system at exit, as the tool leaves its tree.
    auto* tree = new qv::MenuTree;
    qv::LoadProjectFile(*tree, file);
    return tree->ItemCount();
}

std::size_t Read(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return 0;
    const auto size = static_cast<std::size_t>(st.st_size);
    std::unique_ptr<char[]> buffer(new char[size + 1]);
    std::size_t done = 0;
    for (;;) {
        const auto n = ::read(fd, buffer.get() + done, size + 1 - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Left to the system at exit, as the load leaves its tree.
    (void)buffer.release();
    return done;
}

int Spawn(char** argv)
{
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        return 127;
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return 127;
    const auto wall = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "\n%lld %ld\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(wall).count()),
                 usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "spawn" && argc > 2)
        return Spawn(argv + 2);
    try {
        if (mode == "make" && argc == 4) {
            Make(std::strtoull(argv[2], nullptr, 10), argv[3]);
            return 0;
        }
        if (mode == "load" && argc == 3) {
            std::printf("%zu items\n", Load(argv[2]));
            return 0;
        }
        if (mode == "read" && argc == 3) {
            std::printf("%zu bytes\n", Read(argv[2]));
            return 0;
        }
    } catch (const qv::Exception& e) {
        std::fprintf(stderr, "%s\n", qv::ErrorBoxText(e.Message()).c_str());
        return 1;
    }
    std::fprintf(stderr, "usage: fresh_probe make COUNT FILE | load FILE | read FILE | spawn CMD ARG...\n");
    return 2;
}
