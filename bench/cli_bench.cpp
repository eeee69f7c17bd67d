// quorvane-generate end to end (a new process that loads a million-item
// project and writes its parameter file) beside copying the project file.
// The tool is looked for beside this program's build folder
// (../cli/quorvane-generate) unless QV_GENERATE names it.

#include "bench_support.h"
#include "project/project_file.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

// The spawned tool gets this process's environment, so QV_GENERATE and every other variable pass
// through to it.
extern char** environ;

namespace {

constexpr std::size_t kItems = 1'000'000;

std::string ToolPath()
{
    if (const char* path = std::getenv("QV_GENERATE"))
        return path;
    // /proc/self/exe gives this program's real path. The two parent_path calls step from the
    // program up past its own folder, and the tool is looked for in a cli folder there.
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path() / "cli" / "quorvane-generate").string();
}

// Writes a sample project of kItems items into a scratch folder. The destructor removes that
// folder at exit.
struct Setup {
    std::string dir = qv::bench::ScratchDir().string();
    std::string project = dir + "/project.qvp";
    std::string tool = ToolPath();
    Setup()
    {
        qv::MenuTree tree;
        qv::bench::BuildSampleMenu(tree, kItems);
        qv::SaveProjectFile(tree, project);
    }
    ~Setup() { std::filesystem::remove_all(dir); }
};

Setup& Shared()
{
    // The project is built on the first call, before either benchmark's timing loop starts, and
    // both benchmarks share it.
    static Setup setup;
    return setup;
}

void RunTool(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] must be a usable path.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + args[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A signal and a non-zero exit both count as failure, and the throw ends the benchmark.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(args[0] + " failed");
}

void BM_CopyProjectFile(benchmark::State& state)
{
    auto& s = Shared();
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = qv::bench::CopyFile(s.project, s.dir + "/copy.qvp");
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

void BM_GenerateEndToEnd(benchmark::State& state)
{
    auto& s = Shared();
    const std::string out = s.dir + "/param.txt";
    for (auto _ : state)
        RunTool({s.tool, s.project, out});
    // Throughput is counted in project-file bytes, the tool's input, so the rate compares with the
    // copy of the same file.
    state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(s.project)) * state.iterations());
}

} // namespace

BENCHMARK(BM_CopyProjectFile)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_GenerateEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK_MAIN();
