// The remembered folders against the registry layer. The same cases run
// against the text-file store on Linux and, through scripts/test-windows,
// against the real registry (under Wine) on Windows.

#include "base/exceptions.h"
#include "settings/registry.h"
#include "settings/vek_tools.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#ifdef _WIN32
#  include <windows.h>
#else
#  include "support/test_support.h"
#endif

using namespace std::string_literals;

namespace qv {
namespace {

// A value as the registry holds it, its type and raw bytes with any trailing zero bytes; the
// defaulted == lets optional results go straight into EXPECT_EQ.
struct RawValue {
    RegType type;
    std::string data;
    bool operator==(const RawValue&) const = default;
};

// gtest uses this to print a RawValue in failure messages, showing type and size instead of bytes
// that may hold zeros.
void PrintTo(const RawValue& v, std::ostream* os)
{
    *os << "type " << v.type << ", " << v.data.size() << " bytes";
}

// Each test works in an application key of its own, absent when it starts.
// On Linux the store lives in the test's own folder; on Windows the key is
// unique to the test and removed afterwards.
class RememberedFolders : public ::testing::Test {
public:
    void SetUp() override
    {
        // The tick count and a counter shared by all tests give each test a fresh application
        // name, so no test sees values left by another.
        static std::atomic<unsigned> counter{0};
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        app_ = "QuorvaneTest-" + std::to_string(ticks % 1000000007) + "-" + std::to_string(counter++);
#ifdef _WIN32
        ::RegDeleteTreeA(HKEY_CURRENT_USER, ("SOFTWARE\\" + app_).c_str());
#else
        // The old XDG_CONFIG_HOME is kept for TearDown; pointing the variable at the test's folder
        // puts the text store there.
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            savedConfigHome_ = old;
        ::setenv("XDG_CONFIG_HOME", dir_.File("config").c_str(), 1);
#endif
    }

    void TearDown() override
    {
#ifdef _WIN32
        ::RegDeleteTreeA(HKEY_CURRENT_USER, ("SOFTWARE\\" + app_).c_str());
#else
        // Restores or removes the variable, so later tests see the environment as it was before
        // this one.
        if (savedConfigHome_)
            ::setenv("XDG_CONFIG_HOME", savedConfigHome_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
#endif
    }

    std::string KeyPath() const
    {
        return "SOFTWARE\\" + app_;
    }

    bool KeyExists() const
    {
        RegKey key = RegKey::None;
        // Opening for reading reports a missing key instead of creating it, which lets the tests
        // see when a read has created the key.
        if (OpenRegKey(kHKeyCurrentUser, KeyPath(), kKeyRead, &key) != kRegOk)
            return false;
        CloseRegKey(key);
        return true;
    }

    // Stores a value through the registry API directly, the way another
    // program would.
    void SetRaw(const std::string& name, RegType type, const std::string& data) const
    {
        RegKey key = RegKey::None;
        // A failed ASSERT_EQ here returns only from SetRaw, not from the test that called it.
        ASSERT_EQ(CreateRegKey(kHKeyCurrentUser, KeyPath(), kKeyAllAccess, &key), kRegOk);
        EXPECT_EQ(SetRegValue(key, name, type, data), kRegOk);
        CloseRegKey(key);
    }

    std::optional<RawValue> Raw(const std::string& name) const
    {
        RegKey key = RegKey::None;
        if (OpenRegKey(kHKeyCurrentUser, KeyPath(), kKeyRead, &key) != kRegOk)
            return std::nullopt;
        RawValue value{kRegNone, {}};
        std::uint32_t size = 0;
        // The first query passes no buffer and learns the size; the second fetches that many
        // bytes, and the string is trimmed to the size the query returned.
        RegResult r = QueryRegValue(key, name, &value.type, nullptr, &size);
        if (r == kRegOk) {
            value.data.resize(size);
            r = QueryRegValue(key, name, &value.type, value.data.data(), &size);
            value.data.resize(size);
        }
        CloseRegKey(key);
        // A missing key, a missing value and any failed query all give nullopt.
        if (r != kRegOk)
            return std::nullopt;
        return value;
    }

    std::string Read(const std::string& name) const
    {
        // Presetting the output shows whether ReadSetting overwrites it, so an absent value must
        // come back empty, not stale.
        std::string out = "stale";
        ReadSetting(app_, name, out);
        return out;
    }

    // The message of the ERegistryException a read raises, or "" when none.
    std::string ReadError(const std::string& name) const
    {
        // A failed read must leave out untouched; an exception other than ERegistryException
        // passes through to the test.
        std::string out = "kept";
        try {
            ReadSetting(app_, name, out);
        } catch (const ERegistryException& e) {
            EXPECT_EQ(out, "kept") << "a failed read must leave its output alone";
            return e.Message();
        }
        return {};
    }

    void Write(const std::string& name, const std::string& value) const
    {
        WriteSetting(app_, name, value);
    }

    std::string app_;

private:
#ifndef _WIN32
    test::TempDir dir_;
    std::optional<std::string> savedConfigHome_;
#endif
};

TEST_F(RememberedFolders, FirstStartReadsEmptyAndLeavesAnEmptyKey)
{
    // The key appears only after the first read, which creates it empty without storing either
    // value.
    EXPECT_FALSE(KeyExists());
    EXPECT_EQ(Read("dir-project"), "");
    EXPECT_TRUE(KeyExists());
    EXPECT_EQ(Raw("dir-project"), std::nullopt);
    EXPECT_EQ(Raw("dir-generate"), std::nullopt);
}

TEST_F(RememberedFolders, EachValueIsIndependentAndStoredAsRegSzWithOneZeroByte)
{
    // Rewriting dir-project must not touch dir-generate.
    Write("dir-project", "C:\\menus\\");
    Write("dir-generate", "D:\\site\\");
    Write("dir-project", "E:\\");
    EXPECT_EQ(Read("dir-project"), "E:\\");
    EXPECT_EQ(Read("dir-generate"), "D:\\site\\");
    // Strings are stored with exactly one terminating zero byte, and the empty string is that byte
    // alone.
    EXPECT_EQ(Raw("dir-project"), (RawValue{kRegSz, "E:\\\0"s}));
    EXPECT_EQ(Raw("dir-generate"), (RawValue{kRegSz, "D:\\site\\\0"s}));

    Write("dir-project", "");
    EXPECT_EQ(Raw("dir-project"), (RawValue{kRegSz, "\0"s}));
    EXPECT_EQ(Read("dir-project"), "");
    EXPECT_EQ(Read("dir-generate"), "D:\\site\\");
}

TEST_F(RememberedFolders, RegDwordFailsEveryReadUntilAStringWriteReplacesIt)
{
    // A four-byte REG_DWORD under the string's name: each read refuses it, reading the other name
    // still works, and a later string write replaces both data and type.
    SetRaw("dir-project", kRegDword, "\x2A\0\0\0"s);
    EXPECT_EQ(ReadError("dir-project"), "Invalid data type for 'dir-project'");
    EXPECT_EQ(ReadError("dir-project"), "Invalid data type for 'dir-project'");
    EXPECT_EQ(Read("dir-generate"), "");

    Write("dir-project", "C:\\menus\\");
    EXPECT_EQ(Raw("dir-project"), (RawValue{kRegSz, "C:\\menus\\\0"s}));
    EXPECT_EQ(Read("dir-project"), "C:\\menus\\");
}

// What one read of "dir-project" gives after a value was stored.
struct ReadCase {
    const char* name;
    // Stores whatever the case needs in the fixture's key before the single read.
    std::function<void(const RememberedFolders&)> arrange;
    std::string expected; // the string read, unless error is set
    // When set, the read must fail with this message, and expected is not used.
    const char* error = nullptr;
};

class RememberedFolderRead : public RememberedFolders, public ::testing::WithParamInterface<ReadCase> {};

// Builds an arrange step that stores data of any type under dir-project directly, bypassing
// WriteSetting.
auto Raw(RegType type, std::string data)
{
    return [=](const RememberedFolders& f) { f.SetRaw("dir-project", type, data); };
}

// Each case name becomes the suffix of a test name, which gtest allows only with letters, digits
// and underscores.
const ReadCase kReadCases[] = {
    {"NothingStored", [](const RememberedFolders&) {}, ""},
    {"OnlyTheOtherValueStored", [](const RememberedFolders& f) { f.Write("dir-generate", "C:\\site\\"); },
     ""},
    {"EmptyStringWritten", [](const RememberedFolders& f) { f.Write("dir-project", ""); }, ""},
    {"RegSzWithNoData", Raw(kRegSz, ""), ""},
    {"RegSzWithoutZeroByte", Raw(kRegSz, "C:\\menus"), "C:\\menus"},
    {"EmbeddedZeroByteCutsTheString", Raw(kRegSz, "C:\\menus\\\0D:\\old\\\0"s), "C:\\menus\\"},
    {"RegExpandSzComesBackUnexpanded", Raw(kRegExpandSz, "%USERPROFILE%\\menus\\\0"s),
     "%USERPROFILE%\\menus\\"},
    {"BytesAbove127Kept",
     [](const RememberedFolders& f) { f.Write("dir-project", "C:\\Men\xFCs\\Caf\xE9\\"); },
     "C:\\Men\xFCs\\Caf\xE9\\"},
    {"LaterWriteReplacesLongerData",
     [](const RememberedFolders& f) {
         f.Write("dir-project", "C:\\a\\much\\longer\\folder\\");
         f.Write("dir-project", "C:\\");
     },
     "C:\\"},
    {"ValueNamesIgnoreCase", [](const RememberedFolders& f) { f.Write("DIR-Project", "C:\\upper\\"); },
     "C:\\upper\\"},
    {"RegDwordRefused", Raw(kRegDword, "\x07\0\0\0"s), "", "Invalid data type for 'dir-project'"},
    {"RegBinaryRefused", Raw(kRegBinary, "C:\\\0"s), "", "Invalid data type for 'dir-project'"},
    {"RegMultiSzRefused", Raw(kRegMultiSz, "C:\\\0\0"s), "", "Invalid data type for 'dir-project'"},
    // The size is looked at before the type: no data reads as empty whatever its type.
    {"RegBinaryWithNoDataReadsEmpty", Raw(kRegBinary, ""), ""},
};

TEST_P(RememberedFolderRead, GivesTheStoredStringOrTheError)
{
    const ReadCase& c = GetParam();
    // arrange runs against this fixture, so it writes into this test's own key.
    c.arrange(*this);
    if (c.error != nullptr) {
        EXPECT_EQ(ReadError("dir-project"), c.error);
    } else {
        EXPECT_EQ(Read("dir-project"), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RememberedFolderRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The layer's own promises, which both backends must keep alike.
TEST_F(RememberedFolders, RegistryLayerBehavesAlikeOnEverySystem)
{
    RegKey key = RegKey::None;
    // The key does not exist yet, so opening it for reading reports not found rather than creating
    // it.
    EXPECT_EQ(OpenRegKey(kHKeyCurrentUser, KeyPath(), kKeyRead, &key), kRegNotFound);

    ASSERT_EQ(CreateRegKey(kHKeyCurrentUser, KeyPath() + "\\a\\b", kKeyAllAccess, &key), kRegOk);
    EXPECT_EQ(CloseRegKey(key), kRegOk);
    ASSERT_EQ(OpenRegKey(kHKeyCurrentUser, KeyPath() + "\\A", kKeyAllAccess, &key), kRegOk)
        << "parents are created on the way, and key names ignore case";

    RegKey self = RegKey::None;
    ASSERT_EQ(OpenRegKey(key, "", kKeyAllAccess, &self), kRegOk) << "the empty path is the key itself";
    // Ten bytes of binary data give a known size for the buffer checks below.
    EXPECT_EQ(SetRegValue(self, "v", kRegBinary, "0123456789"), kRegOk);
    EXPECT_EQ(CloseRegKey(self), kRegOk);
    ASSERT_EQ(CreateRegKey(key, "", kKeyAllAccess, &self), kRegOk);
    EXPECT_EQ(CloseRegKey(self), kRegOk);

    RegType type = kRegNone;
    std::uint32_t size = 0;
    EXPECT_EQ(QueryRegValue(key, "missing", &type, nullptr, &size), kRegNotFound);
    // Value names ignore case: v and V are the same value.
    ASSERT_EQ(QueryRegValue(key, "V", &type, nullptr, &size), kRegOk);
    EXPECT_EQ(type, kRegBinary);
    EXPECT_EQ(size, 10u);

    char buffer[16] = {};
    // A four-byte buffer is too short for ten bytes, so the call reports more data and sets size
    // to 10.
    size = 4;
    EXPECT_EQ(QueryRegValue(key, "v", &type, buffer, &size), kRegMoreData);
    EXPECT_EQ(size, 10u) << "a short buffer learns the size it needs";
    size = sizeof buffer;
    ASSERT_EQ(QueryRegValue(key, "v", &type, buffer, &size), kRegOk);
    EXPECT_EQ(std::string(buffer, size), "0123456789");

    // Writing x and one zero byte replaces the binary value with type REG_SZ and size 2.
    EXPECT_EQ(SetRegValue(key, "v", kRegSz, "x\0"s), kRegOk);
    EXPECT_EQ(QueryRegValue(key, "v", &type, nullptr, &size), kRegOk);
    EXPECT_EQ(type, kRegSz) << "a write replaces the type too";
    EXPECT_EQ(size, 2u);

    EXPECT_EQ(CloseRegKey(key), kRegOk);
    EXPECT_EQ(CloseRegKey(kHKeyCurrentUser), kRegOk) << "the root is predefined and never closed";
}

TEST_F(RememberedFolders, TVekRegIniFileOpensItsKeyWithFullAccessAndLazyWrite)
{
    // The path starts with a backslash and is taken from the given root; construction opens the
    // key, creating it when absent.
    TVekRegIniFile reg("\\SOFTWARE\\" + app_, kHKeyCurrentUser);
    EXPECT_EQ(reg.RootKey(), kHKeyCurrentUser);
    EXPECT_NE(reg.CurrentKey(), RegKey::None);
    EXPECT_TRUE(reg.LazyWrite());
    EXPECT_EQ(reg.Access(), kKeyAllAccess);
    EXPECT_TRUE(KeyExists());

    // Relative paths start at the current key; a failed open keeps it.
    const RegKey before = reg.CurrentKey();
    // With false, OpenKey does not create the key, and a failed open leaves the current key
    // unchanged.
    EXPECT_FALSE(reg.OpenKey("missing", false));
    EXPECT_EQ(reg.CurrentKey(), before);
    ASSERT_TRUE(reg.OpenKey("sub", true));
    // An empty section means the current key, here sub, so x lands there and not in the
    // application key, as the Raw check shows.
    reg.WriteString("", "x", "in sub");
    EXPECT_EQ(reg.ReadString("", "x", "none"), "in sub");
    EXPECT_EQ(reg.ReadString("", "y", "none"), "none") << "a missing value gives the default";
    EXPECT_EQ(Raw("x"), std::nullopt);
}

#ifdef _WIN32
// Values another program wrote with the system's own calls.
TEST_F(RememberedFolders, ReadsValuesWrittenWithTheSystemsOwnCalls)
{
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD number = 42;
    ASSERT_EQ(::RegSetValueExA(key, "dir-project", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                               sizeof number),
              ERROR_SUCCESS);
    const char expand[] = "%TEMP%\\menus\\";
    // sizeof expand counts the terminating zero, so the value is stored with one trailing zero
    // byte, as WriteSetting stores its strings.
    ASSERT_EQ(::RegSetValueExA(key, "dir-generate", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expand),
                               sizeof expand),
              ERROR_SUCCESS);
    ::RegCloseKey(key);

    // A REG_DWORD written by the system is refused, and the REG_EXPAND_SZ value comes back with
    // %TEMP% unexpanded.
    EXPECT_EQ(ReadError("dir-project"), "Invalid data type for 'dir-project'");
    EXPECT_EQ(Read("dir-generate"), "%TEMP%\\menus\\");

    Write("dir-project", "C:\\menus\\");
    ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath().c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    char data[32] = {};
    DWORD size = sizeof data;
    EXPECT_EQ(::RegQueryValueExA(key, "dir-project", nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // The system reads back the layer's REG_SZ form with exactly one trailing zero byte.
    EXPECT_EQ(std::string(data, size), "C:\\menus\\\0"s);
}
#endif

} // namespace
} // namespace qv
