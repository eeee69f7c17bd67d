/*
 * Implements the shared test helpers declared in the header: a TempDir that creates a uniquely
 * named folder under the system temporary folder and removes it with all its contents on
 * destruction, whole-file binary reads and writes that throw std::runtime_error on failure, a
 * lookup in tests/data through the compiled-in QV_TEST_DATA_DIR, a one-line rendering of a
 * MenuTree, and readable type names for failure messages. The helpers keep no shared state;
 * ReadTestData is ReadFile on a path built from that folder.
 */
#include "support/test_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#if __has_include(<cxxabi.h>)
#  include <cxxabi.h>
#endif

#ifndef QV_TEST_DATA_DIR
#  error "QV_TEST_DATA_DIR must name the tests/data folder (see tests/CMakeLists.txt)"
#endif

namespace qv::test {

TempDir::TempDir()
{
    // create_directory returns false when the name already exists, so a clash simply draws another
    // random number; after 100 clashes the constructor throws rather than reuse a folder.
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (int i = 0; i < 100; ++i) {
        auto candidate = base / ("quorvane-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir()
{
    // Every call below takes ec, so the destructor never throws; a permission change or removal
    // that fails is passed over.
    std::error_code ec;
    // Give back write permission first, so that tests that made things
    // read-only do not leave them behind.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    // The recursive iterator does not visit the folder itself, so it gets owner permissions
    // separately; without write permission on it, remove_all could not delete its entries.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Listing() const
{
    std::vector<std::string> names;
    // directory_iterator order is unspecified, hence the sort; without an error_code this throws
    // if the folder is gone.
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out;
    // Names are joined by single spaces, e.g. "a.txt b.txt"; an empty folder gives an empty
    // string.
    for (const auto& n : names)
        out += (out.empty() ? "" : " ") + n;
    return out;
}

std::string Shape(const MenuTree& tree, Item parent)
{
    std::string out;
    struct Frame {
        Item parent;
        std::size_t row;
    };
    // An explicit stack of (parent, next row) frames replaces recursion; tracing A with children B
    // and C, then D, gives "A[B C] D".
    std::vector<Frame> stack{{parent, 0}};
    while (!stack.empty()) {
        auto& f = stack.back();
        // A finished frame closes its bracket, except the root frame, whose children were never
        // opened with "[".
        if (f.row == tree.ChildCount(f.parent)) {
            stack.pop_back();
            if (!stack.empty())
                out += "]";
            continue;
        }
        Item item = tree.ChildAt(f.parent, f.row++);
        // row was already advanced, so it is 1 for the first child: a space goes only between
        // siblings.
        if (f.row > 1)
            out += " ";
        out += tree.ItemText(item);
        if (tree.IsExpanded(item))
            out += "+";
        if (tree.HasChildItems(item)) {
            out += "[";
            stack.push_back({item, 0});
        }
    }
    return out;
}

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps CR LF and every other byte as stored; the rdbuf copy reads to end of file.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state is checked once after writing, so a failed open also ends in this throw;
    // trunc drops any older content.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadTestData(std::string_view name)
{
    return ReadFile((std::filesystem::path(QV_TEST_DATA_DIR) / name).string());
}

std::string TypeName(const std::type_info& type)
{
#if __has_include(<cxxabi.h>)
    int status = 0;
    // The demangled name is allocated with malloc; any nonzero status means it could not be
    // produced, and the raw type.name() is returned instead.
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status == 0 && readable != nullptr) {
        std::string out = readable;
        std::free(readable);
        return out;
    }
    // free of a null pointer does nothing, so this covers a failed call whether or not a buffer
    // came back.
    std::free(readable);
#endif
    return type.name();
}

} // namespace qv::test
