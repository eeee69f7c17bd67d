#pragma once
// Helpers shared by the tests: a private temporary folder per test, whole-file
// reads and writes, and the shared example files of tests/data.

#include "model/menu_tree.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace qv::test {

// A fresh folder under the system's temporary folder, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string File(std::string_view name) const { return (path_ / name).string(); }
    // Names of the entries in the folder, sorted, for "nothing left behind".
    std::string Listing() const;

private:
    std::filesystem::path path_;
};

// A mode of the user's own for a file that a save replaces, to check that
// the new file keeps it: on POSIX one other than the default. Windows keeps
// no more than whether a file is read-only, so there it is the writable mode.
#ifdef _WIN32
inline constexpr unsigned kOwnFileMode = 0666;
#else
inline constexpr unsigned kOwnFileMode = 0640;
#endif

std::string ReadFile(const std::string& path);

// The tree as one line: texts in pre-order, children in brackets, '+' after
// an expanded item. "A+[B C] D" is A (expanded) with children B and C, then D.
std::string Shape(const MenuTree& tree, Item parent = nullptr);
void WriteFile(const std::string& path, std::string_view bytes);

// The bytes of a file in tests/data, found through the source folder's
// absolute path built into the test programs, so that a test finds it
// whatever folder it runs in (under Wine too, where "/" is a drive's root).
// worked_example.qvp is the menu of the parameter file's worked example as a
// project file, worked_example_param.txt the parameter file it gives.
std::string ReadTestData(std::string_view name);

} // namespace qv::test
