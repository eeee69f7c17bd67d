#pragma once
// Helpers shared by the tests: a private temporary folder per test, whole-file
// reads and writes, the shared example files of tests/data, and a check of
// what a call throws.

#include "base/exceptions.h"
#include "model/menu_tree.h"

#include <gtest/gtest.h>

#include <concepts>
#include <filesystem>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <typeinfo>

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

// The name of a type as C++ spells it, for failure messages.
std::string TypeName(const std::type_info& type);

// Runs call and expects it to throw an E (a class derived from E counts, as
// in a catch clause) whose Message() is message. Gives back the exception
// for further checks of its own, or nothing when the call threw something
// else or nothing; the test has failed then, at the caller's line.
template <class E, class Call>
std::optional<E> ExpectThrowWithMessage(Call&& call, std::string_view message,
                                        std::source_location where = std::source_location::current())
{
    static_assert(std::derived_from<E, Exception>, "E is one of the classes of base/exceptions.h");
    const std::string wanted =
        TypeName(typeid(E)) + " with the message " + ::testing::PrintToString(std::string(message));
    try {
        call();
    } catch (const E& e) {
        if (e.Message() != message)
            ADD_FAILURE_AT(where.file_name(), where.line())
                << "Expected " << wanted << "\n  got the message " << ::testing::PrintToString(e.Message())
                << " (" << TypeName(typeid(e)) << ")";
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE_AT(where.file_name(), where.line())
            << "Expected " << wanted << "\n  got " << TypeName(typeid(e)) << ": "
            << ::testing::PrintToString(std::string(e.what()));
        return std::nullopt;
    } catch (...) {
        ADD_FAILURE_AT(where.file_name(), where.line())
            << "Expected " << wanted << "\n  got an exception of no class derived from std::exception";
        return std::nullopt;
    }
    ADD_FAILURE_AT(where.file_name(), where.line()) << "Expected " << wanted << "\n  nothing was thrown";
    return std::nullopt;
}

} // namespace qv::test
