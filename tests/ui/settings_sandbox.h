#pragma once
// A store of the user's settings for one test, so that neither the
// remembered folders nor anything Qt keeps reach the real user's.

#include "support/test_support.h"

#include <memory>
#include <optional>
#include <string>

namespace qv::test {

// While it exists, the current user's settings live in a place of their own,
// empty when it is made:
// - Linux: a temporary folder, named by XDG_CONFIG_HOME (our store) and given
//   to QSettings as the user's folder (Qt's own store);
// - Windows: the key HKEY_CURRENT_USER\SOFTWARE\QuorvaneTests\<name>, which
//   stands in for HKEY_CURRENT_USER in the whole process. The key is left in
//   place afterwards, so that scripts/test-windows can look at what a test
//   stored with `reg query`.
// One at a time: the last one made is the one in force.
class SettingsSandbox {
public:
    explicit SettingsSandbox(const std::string& name);
    ~SettingsSandbox();
    SettingsSandbox(const SettingsSandbox&) = delete;
    SettingsSandbox& operator=(const SettingsSandbox&) = delete;

    // The test's name as a key or file name: the function and its data tag.
    static std::string CurrentTestName(const char* suite);

private:
#ifdef _WIN32
    void* key_ = nullptr;
#else
    TempDir dir_;
    std::optional<std::string> savedConfigHome_;
#endif
};

} // namespace qv::test
