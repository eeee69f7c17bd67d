// The window with a million items beside a QTreeWidget holding the same menu,
// in the same run: loading the project file, Expand All and Collapse All.
// Time and peak heap of each step; the heap is counted by wrapping malloc.

#include "base/file_io.h"
#include "bench_support.h"
#include "project/project_file.h"
#include "ui/main_form.h"
#include "ui/prompts.h"

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

#include <malloc.h>

// ---- heap accounting: every malloc of the process, Qt's included, and the
// big blocks the core maps without malloc (SetBigMemoryCounter in main) ----

namespace {
std::atomic<long long> gHeapNow{0};
std::atomic<long long> gHeapPeak{0};

void Count(long long delta)
{
    const long long now = gHeapNow.fetch_add(delta, std::memory_order_relaxed) + delta;
    long long peak = gHeapPeak.load(std::memory_order_relaxed);
    while (now > peak && !gHeapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}
} // namespace

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n)
{
    void* p = __libc_malloc(n);
    if (p)
        Count(static_cast<long long>(malloc_usable_size(p)));
    return p;
}
void* calloc(size_t n, size_t size)
{
    void* p = __libc_calloc(n, size);
    if (p)
        Count(static_cast<long long>(malloc_usable_size(p)));
    return p;
}
void* realloc(void* old, size_t n)
{
    const long long before = old ? static_cast<long long>(malloc_usable_size(old)) : 0;
    void* p = __libc_realloc(old, n);
    if (p)
        Count(static_cast<long long>(malloc_usable_size(p)) - before);
    else if (n == 0)
        Count(-before);
    return p;
}
void free(void* p)
{
    if (p)
        Count(-static_cast<long long>(malloc_usable_size(p)));
    __libc_free(p);
}
void* memalign(size_t alignment, size_t n)
{
    void* p = __libc_memalign(alignment, n);
    if (p)
        Count(static_cast<long long>(malloc_usable_size(p)));
    return p;
}
void* aligned_alloc(size_t alignment, size_t n)
{
    return memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n)
{
    void* p = memalign(alignment, n);
    if (!p)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
}

namespace {

constexpr std::size_t kItems = 1'000'000;

struct Sample {
    std::string dir = qv::bench::ScratchDir().string();
    std::string file = dir + "/project.qvp";
    Sample()
    {
        qv::MenuTree tree;
        qv::bench::BuildSampleMenu(tree, kItems);
        qv::SaveProjectFile(tree, file);
    }
    ~Sample() { std::filesystem::remove_all(dir); }
};

Sample& Shared()
{
    static Sample sample;
    return sample;
}

// Peak heap above the level at the start of a step, and what the step kept.
class HeapStep {
public:
    HeapStep() : start_(gHeapNow.load()) { gHeapPeak.store(start_); }
    long long Peak() const { return gHeapPeak.load() - start_; }
    long long Kept() const { return gHeapNow.load() - start_; }

private:
    long long start_;
};

void Report(benchmark::State& state, long long peak, long long kept)
{
    state.counters["peak_heap_KiB"] = static_cast<double>(peak) / 1024.0;
    state.counters["kept_heap_KiB"] = static_cast<double>(kept) / 1024.0;
}

void Settle()
{
    QCoreApplication::processEvents(); // layout and paint, as the user would see it
    QCoreApplication::processEvents();
}

// Times load() into a fresh view from make() on each iteration; making the
// view and freeing it afterwards are not timed.
template <typename Make, typename Load> void MeasureLoad(benchmark::State& state, Make make, Load load)
{
    long long peak = 0, kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = make();
        state.ResumeTiming();
        HeapStep heap;
        load(*view);
        state.PauseTiming();
        peak = heap.Peak();
        kept = heap.Kept();
        view.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
    Report(state, peak, kept);
}

// Times step(); prepare() brings the view into the state before it, untimed.
template <typename Prepare, typename Step>
void MeasureStep(benchmark::State& state, Prepare prepare, Step step)
{
    long long peak = 0, kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        Settle();
        HeapStep heap;
        state.ResumeTiming();
        step();
        Settle();
        state.PauseTiming();
        peak = heap.Peak();
        kept = heap.Kept();
        state.ResumeTiming();
    }
    Report(state, peak, kept);
}

// ---- the window ----

std::unique_ptr<qv::TMainForm> NewWindow()
{
    auto form = std::make_unique<qv::TMainForm>(qv::DefaultPrompts());
    form->show();
    Settle();
    return form;
}

void LoadWindow(qv::TMainForm& form)
{
    qv::LoadProjectFile(form.Tree(), Shared().file);
    Settle();
}

void BM_WindowLoad(benchmark::State& state)
{
    MeasureLoad(state, NewWindow, LoadWindow);
}

void BM_WindowExpandAll(benchmark::State& state)
{
    auto form = NewWindow();
    LoadWindow(*form);
    const qv::MainFormUi& ui = form->Ui();
    MeasureStep(
        state, [&] { ui.CollapseButton->click(); }, [&] { ui.ExpandButton->click(); });
}

void BM_WindowCollapseAll(benchmark::State& state)
{
    auto form = NewWindow();
    LoadWindow(*form);
    const qv::MainFormUi& ui = form->Ui();
    MeasureStep(
        state, [&] { ui.ExpandButton->click(); }, [&] { ui.CollapseButton->click(); });
}

// ---- the baseline: a QTreeWidget filled from the same file ----

std::unique_ptr<QTreeWidget> NewWidget()
{
    auto widget = std::make_unique<QTreeWidget>();
    widget->setHeaderHidden(true);
    widget->setUniformRowHeights(true);
    widget->resize(793, 481);
    widget->show();
    Settle();
    return widget;
}

// The straightforward way: read the file, make one item per line under the
// item its tabs name, add the top-level items in one call.
void LoadWidget(QTreeWidget& widget)
{
    const std::string data = qv::ReadWholeFile(Shared().file);
    QList<QTreeWidgetItem*> top;
    std::vector<QTreeWidgetItem*> path;
    std::size_t pos = 0;
    while (pos < data.size()) {
        std::size_t end = data.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = data.size();
        std::size_t level = 0;
        while (pos + level < end && data[pos + level] == '\t')
            ++level;
        const QString text =
            QString::fromLocal8Bit(data.data() + pos + level, static_cast<qsizetype>(end - pos - level));
        path.resize(std::min(level, path.size()));
        QTreeWidgetItem* item = path.empty() ? new QTreeWidgetItem(QStringList{text})
                                             : new QTreeWidgetItem(path.back(), QStringList{text});
        if (path.empty())
            top.append(item);
        path.push_back(item);
        pos = end;
        if (pos < data.size() && data[pos] == '\r')
            ++pos;
        if (pos < data.size() && data[pos] == '\n')
            ++pos;
    }
    widget.addTopLevelItems(top);
    Settle();
}

void BM_QTreeWidgetLoad(benchmark::State& state)
{
    MeasureLoad(state, NewWidget, LoadWidget);
}

void BM_QTreeWidgetExpandAll(benchmark::State& state)
{
    auto widget = NewWidget();
    LoadWidget(*widget);
    MeasureStep(
        state, [&] { widget->collapseAll(); }, [&] { widget->expandAll(); });
}

void BM_QTreeWidgetCollapseAll(benchmark::State& state)
{
    auto widget = NewWidget();
    LoadWidget(*widget);
    MeasureStep(
        state, [&] { widget->expandAll(); }, [&] { widget->collapseAll(); });
}

// Side by side, each with its baseline right after it.
BENCHMARK(BM_WindowLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QTreeWidgetLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WindowExpandAll)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_QTreeWidgetExpandAll)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WindowCollapseAll)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_QTreeWidgetCollapseAll)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qv::SetBigMemoryCounter(Count);
    QApplication app(argc, argv);
    Shared();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
