// Fuzzes loading a project file, then what a user does with what loaded:
// save it, load the saved file again, generate the parameter file.
//
// Invariants checked (a violation aborts, so the fuzzer records the input):
// - loading either succeeds or fails with one of our exceptions;
// - whatever loaded (also the part kept before a level error) saves, and the
//   saved file loads back without error as the very same tree;
// - saving what was reloaded gives the same bytes again (the strict form is a
//   fixed point);
// - the parameter file of the loaded tree can be generated.

#include "base/exceptions.h"
#include "base/file_io.h"
#include "generate/parameter_file.h"
#include "model/menu_tree.h"
#include "project/project_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace qv;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_project_load: %s\n", what);
    std::abort();
}

const std::string& ScratchDir()
{
    static const std::string dir = [] {
        // Saves flush to disk; on a memory file system that costs nothing, so
        // the fuzzer spends its time in our code rather than waiting on fsync.
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        auto path = base / ("qv-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        static const std::filesystem::path removeAtExit = path;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return path.string();
    }();
    return dir;
}

void WriteRaw(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || (size != 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
        Fail("cannot write the input file");
}

// Same shape and same texts, walked in order without recursion.
bool SameTree(const MenuTree& a, const MenuTree& b)
{
    if (a.ItemCount() != b.ItemCount())
        return false;
    std::size_t levelA = 0, levelB = 0;
    Item x = a.FirstTopLevelItem();
    Item y = b.FirstTopLevelItem();
    while (x != nullptr && y != nullptr) {
        if (levelA != levelB || a.ItemText(x) != b.ItemText(y))
            return false;
        x = a.NextItemInOrder(x, levelA);
        y = b.NextItemInOrder(y, levelB);
    }
    return x == nullptr && y == nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input = ScratchDir() + "/input.qvp";
    const std::string saved = ScratchDir() + "/saved.qvp";
    WriteRaw(input, data, size);

    MenuTree tree;
    try {
        LoadProjectFile(tree, input);
    } catch (const ETreeViewError&) {
        // The items before the bad line stay; they must save and reload too.
    } catch (const Exception& e) {
        std::fprintf(stderr, "unexpected load failure: %s\n", e.what());
        Fail("load of a readable file failed with something other than a level error");
    }

    // A text that came out of a load holds no line end or NUL, and never
    // starts with a blank (those were read as indentation).
    for (Item item = tree.FirstTopLevelItem(); item != nullptr; item = tree.NextItemInOrder(item)) {
        const std::string_view text = tree.ItemText(item);
        if (text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            Fail("a loaded text holds a line end or NUL");
        if (!text.empty() && (text[0] == '\t' || text[0] == ' '))
            Fail("a loaded text starts with a blank");
    }

    SaveProjectFile(tree, saved);
    MenuTree reloaded;
    LoadProjectFile(reloaded, saved); // any exception here escapes: a finding
    if (!SameTree(tree, reloaded))
        Fail("saved and reloaded tree differs from the loaded one");

    StringSink first, second;
    WriteProjectData(tree, first);
    WriteProjectData(reloaded, second);
    if (first.data != second.data)
        Fail("saving the reloaded tree gives other bytes");

    StringSink param;
    WriteParameterData(tree, param);
    if (tree.ItemCount() > 0 && param.data.size() <= kParamOpeningLine.size() + kParamClosingLine.size() + 4)
        Fail("the parameter file of a non-empty tree has no items");
    return 0;
}
