// Reading a remembered folder from a settings store of many keys, beside the
// same read from a store of half as many keys in the same run: a store that
// reads in linear time takes about twice as long (somewhat more, as the
// larger store no longer fits the caches), one that compares every key with
// every key before it four times as long.

#include "base/file_io.h"
#include "bench_support.h"
#include "settings/store_format.h"
#include "settings/vek_tools.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// A config folder whose store holds the application's key and `keys` others.
struct StoreOf {
    std::filesystem::path dir = qv::bench::ScratchDir();
    explicit StoreOf(std::size_t keys)
    {
        std::filesystem::create_directories(dir / "quorvane");
        qv::Store store;
        for (std::size_t i = 0; i < keys; ++i)
            store.AddKey("SOFTWARE\\Other program " + std::to_string(i) + "\\Recent", nullptr)
                .values.push_back({"dir", qv::kRegSz, "/home/user/folder " + std::to_string(i) + '\0'});
        store.AddKey("SOFTWARE\\Quorvane", nullptr)
            .values.push_back({"dir-project", qv::kRegSz, "/menus/\0"});
        qv::AtomicFileWriter file((dir / "quorvane" / "registry.txt").string());
        file.Write(qv::FormatStore(store));
        file.Commit();
    }
    ~StoreOf() { std::filesystem::remove_all(dir); }
};

void ReadFromStoreOf(benchmark::State& state, std::size_t keys)
{
    const StoreOf store(keys);
    ::setenv("XDG_CONFIG_HOME", store.dir.c_str(), 1);
    for (auto _ : state) {
        std::string folder;
        qv::ReadSetting("Quorvane", "dir-project", folder);
        benchmark::DoNotOptimize(folder.data());
    }
    state.counters["keys"] = static_cast<double>(keys);
}

void BM_ReadSettingOf10000Keys(benchmark::State& state)
{
    ReadFromStoreOf(state, 10'000);
}

void BM_ReadSettingOf20000Keys(benchmark::State& state)
{
    ReadFromStoreOf(state, 20'000);
}

} // namespace

BENCHMARK(BM_ReadSettingOf10000Keys)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_ReadSettingOf20000Keys)->Unit(benchmark::kMillisecond)->MinTime(0.3);

BENCHMARK_MAIN();
