// The text-file store that stands in for the registry on systems without
// one: its format, its faults, and two programs writing at once.
#ifndef _WIN32

#  include "base/exceptions.h"
#  include "base/file_io.h"
#  include "settings/registry.h"
#  include "settings/store_format.h"
#  include "settings/vek_tools.h"
#  include "support/test_support.h"

#  include <gtest/gtest.h>

#  include <algorithm>
#  include <cerrno>
#  include <cstdlib>
#  include <filesystem>
#  include <optional>
#  include <string>
#  include <sys/stat.h>
#  include <sys/wait.h>
#  include <unistd.h>
#  include <vector>

using namespace std::string_literals;

namespace qv {
namespace {

// The exact comment lines at the start of every store file the tests compare whole.
constexpr const char* kHeader =
    "; Quorvane settings: the current user's registry values on this system.\n"
    "; [key] starts a key; \"name\" = TYPE \"data\" is one of its values.\n"
    "; Names and data are bytes: \\\\ is a backslash, \\\" a quote, \\xHH any other byte.\n";

// Sets or clears environment variables for one test and puts them back.
class EnvScope {
public:
    ~EnvScope()
    {
        // Restoring in reverse order means a variable set twice in one scope ends with the value
        // it had before the first Set.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }
    void Set(const std::string& name, const char* value)
    {
        const char* old = std::getenv(name.c_str());
        // The old value is saved before the change; an unset variable is saved as nullopt, so it
        // is unset again rather than set to empty.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        // A null value unsets the variable.
        if (value)
            ::setenv(name.c_str(), value, 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class SettingsStore : public ::testing::Test {
protected:
    // Each fixture test gets its store under its own temporary config folder, and env_ restores
    // the old value when the test ends.
    SettingsStore() { env_.Set("XDG_CONFIG_HOME", dir_.File("config").c_str()); }
    // Clears any fault injector a test left behind, also when a failed assertion ended the test
    // early.
    ~SettingsStore() override { SetFaultInjector(nullptr); }

    // The folder and file where the store lives under the config folder.
    std::string Folder() const { return dir_.File("config") + "/quorvane"; }
    std::string StoreFile() const { return Folder() + "/registry.txt"; }

    // The names in the store's folder, sorted: no temporary file may stay.
    std::string FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Folder()))
            names.push_back(e.path().filename().string());
        // Sorting makes the listing independent of the order directory_iterator yields.
        std::sort(names.begin(), names.end());
        std::string out;
        for (const auto& n : names)
            out += (out.empty() ? "" : " ") + n;
        return out;
    }

    static std::string Read(const std::string& name)
    {
        std::string out;
        // An ERegistryException leaves Read and reaches ErrorOf or the test itself.
        ReadSetting("Quorvane", name, out);
        return out;
    }

    // The message of the ERegistryException that f raises, or "" when none.
    template <class F> static std::string ErrorOf(F&& f)
    {
        try {
            f();
        } catch (const ERegistryException& e) {
            return e.Message();
        }
        return {};
    }

    // dir_ is declared first, so it is built before the constructor body uses it and removed only
    // after env_ has restored the environment.
    test::TempDir dir_;
    EnvScope env_;
};

TEST_F(SettingsStore, FileIsByteExactAndPrivate)
{
    // The first read creates the file with the header, the SOFTWARE key and the application key,
    // each key after a blank line, with backslashes in key names escaped.
    EXPECT_EQ(Read("dir-project"), "");
    EXPECT_EQ(test::ReadFile(StoreFile()), kHeader + "\n[SOFTWARE]\n\n[SOFTWARE\\\\Quorvane]\n"s);

    // Data with a byte above 127, quotes and a trailing backslash exercises each escape the format
    // has.
    WriteSetting("Quorvane", "dir-project", "/home/ann/Men\xFCs \"neu\"\\");
    WriteSetting("Quorvane", "dir-generate", "");
    RegKey key = RegKey::None;
    ASSERT_EQ(OpenRegKey(kHKeyCurrentUser, "SOFTWARE\\Quorvane", kKeyAllAccess, &key), kRegOk);
    // WriteSetting stores only REG_SZ, so values of the other types go through the registry layer
    // directly.
    EXPECT_EQ(SetRegValue(key, "count", kRegDword, "\x2A\0\0\0"s), kRegOk);
    EXPECT_EQ(SetRegValue(key, "path", kRegExpandSz, "%HOME%/menus\0"s), kRegOk);
    EXPECT_EQ(SetRegValue(key, "raw", kRegBinary, "\x01\xFF\t"s), kRegOk);
    EXPECT_EQ(SetRegValue(key, "list", kRegMultiSz, "a\0b\0\0"s), kRegOk);
    EXPECT_EQ(SetRegValue(key, "", kRegSz, "default\0"s), kRegOk);
    CloseRegKey(key);

    // Values keep the order they were written in and their data is escaped byte by byte, the tab
    // as \x09; the list's type appears as a number, not a name.
    EXPECT_EQ(test::ReadFile(StoreFile()),
              kHeader + "\n[SOFTWARE]\n\n[SOFTWARE\\\\Quorvane]\n"
                        "\"dir-project\" = REG_SZ \"/home/ann/Men\\xFCs \\\"neu\\\"\\\\\\x00\"\n"
                        "\"dir-generate\" = REG_SZ \"\\x00\"\n"
                        "\"count\" = REG_DWORD \"*\\x00\\x00\\x00\"\n"
                        "\"path\" = REG_EXPAND_SZ \"%HOME%/menus\\x00\"\n"
                        "\"raw\" = REG_BINARY \"\\x01\\xFF\\x09\"\n"
                        "\"list\" = 7 \"a\\x00b\\x00\\x00\"\n"
                        "\"\" = REG_SZ \"default\\x00\"\n"s);

    struct stat st {};
    ASSERT_EQ(::stat(StoreFile().c_str(), &st), 0);
    // Only the owner may read or write the file, and only the owner may enter the folder.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(Folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(dir_.Listing(), "config");
    // RegistryStorePath names this same file.
    EXPECT_EQ(std::filesystem::path(RegistryStorePath()), std::filesystem::path(StoreFile()));
}

TEST(SettingsStoreFormat, EveryByteSurvivesAFormatAndParseRoundTrip)
{
    std::string all;
    // Every byte value from 0 to 255, used as data and, without the zero byte, as a value name.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    Store store;
    bool added = false;
    // A key name with a backslash, a quote, brackets and a byte above 127, all of which must
    // survive escaping.
    StoreKey& key = store.AddKey("A\\key \"]\xE9[", &added);
    EXPECT_TRUE(added);
    key.values.push_back({all.substr(1), kRegBinary, all}); // a name cannot hold a zero byte
    // The largest 32-bit type, which has no name, must round-trip as a number.
    key.values.push_back({"n", 0xFFFFFFFFu, ""});
    // The empty path is the root key.
    store.AddKey("", nullptr).values.push_back({"at root", kRegSz, "x"});

    const std::string text = FormatStore(store);
    // Formatted text holds only printable ASCII and newlines; every other byte is escaped.
    for (const char c : text)
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c <= 0x7E)) << "unescaped byte " << int(c);
    Store back;
    ASSERT_TRUE(ParseStore(text, back));
    // Formatting the parsed store again gives the same text.
    EXPECT_EQ(FormatStore(back), text);
    // Key lookup ignores case, so a different spelling still finds the key.
    ASSERT_NE(back.FindKey("a\\KEY \"]\xE9["), nullptr);
    const StoreValue* value = Store::FindValue(*back.FindKey("A\\key \"]\xE9["), all.substr(1));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->data, all);
    EXPECT_EQ(value->type, kRegBinary);
    EXPECT_EQ(Store::FindValue(*back.FindKey("A\\key \"]\xE9["), "n")->type, 0xFFFFFFFFu);
}

TEST(SettingsStoreFormat, ReadsWhatAPersonMightWrite)
{
    // A hand-written file: hash comments, CR LF, blanks around brackets, an equal sign with or
    // without blanks, hex escapes in either case, raw bytes above 127 in data and no newline at
    // the end.
    const std::string text = "# comments, blank lines, tabs and CR LF are fine\r\n"
                             "\r\n"
                             "  [SOFTWARE\\\\Quorvane]  \r\n"
                             "\t\"dir-project\"=REG_SZ\"/srv/\\xc3\\xA9t\xC3\xA9/\\x00\"\r\n"
                             "\"n\" = 4 \"\\x01\\x00\\x00\\x00\"\n"
                             "[software\\\\quorvane]\n" // the same key again: its values join the others
                             "\"dir-generate\" = REG_SZ \"/tmp/\"";
    Store store;
    ASSERT_TRUE(ParseStore(text, store));
    ASSERT_NE(store.FindKey("SOFTWARE"), nullptr) << "parents come into being with their children";
    StoreKey& key = *store.FindKey("SOFTWARE\\QUORVANE");
    // Two values from the first block and one from the repeated block, in file order.
    ASSERT_EQ(key.values.size(), 3u);
    EXPECT_EQ(key.values[0].data, "/srv/\xC3\xA9t\xC3\xA9/\0"s);
    EXPECT_EQ(key.values[1].type, kRegDword);
    EXPECT_EQ(key.values[2].data, "/tmp/");
}

TEST(SettingsStoreFormat, RefusesWhatItCannotReadWithoutGuessing)
{
    struct Case {
        const char* text;
        std::size_t badLine;
    };
    // Each case gives the 1-based line the parser must reject.
    const Case cases[] = {
        {"\"v\" = REG_SZ \"x\"\n", 1},                            // a value outside any key
        {"[K]\n\"v\" = REG_SZ \"a\\qb\"\n", 2},                   // unknown escape
        {"[K]\n\"v\" = REG_SZ \"\\x4\"\n", 2},                    // short hex escape
        {"[K]\n\"v\" = REG_SZ \"open\n", 2},                      // unterminated quote
        {"[K]\n\"v\" = REG_STRING \"x\"\n", 2},                   // unknown type name
        {"[K]\n\"v\" = 4294967296 \"x\"\n", 2},                   // type beyond 32 bits
        {"[K]\n\"v\" = -1 \"x\"\n", 2},                           // negative type
        {"[K]\n\"v\" = REG_SZ \"x\" junk\n", 2},                  // text after the data
        {"[K]\n\"v\" REG_SZ \"x\"\n", 2},                         // no '='
        {"[K]\n\"v\" = REG_SZ x\n", 2},                           // unquoted data
        {"[K]\n\"V\" = REG_SZ \"x\"\n\"v\" = REG_SZ \"y\"\n", 3}, // one name twice
        {"[K]\n\"a\\x00b\" = REG_SZ \"x\"\n", 2},                 // zero byte in a name
        {"[K\\\\\\\\L]\n", 1},                                    // empty key name
        {"[\\\\K]\n", 1},                                         // leading backslash
        {"[K\n", 1},                                              // no closing bracket
        {"[K]\nplain text\n", 2},
    };
    for (const auto& c : cases) {
        Store store;
        // kept is added first, so a failed parse can be seen to leave the store alone.
        store.AddKey("kept", nullptr);
        std::size_t badLine = 0;
        EXPECT_FALSE(ParseStore(c.text, store, &badLine)) << c.text;
        EXPECT_EQ(badLine, c.badLine) << c.text;
        EXPECT_NE(store.FindKey("kept"), nullptr) << "a failed parse leaves the store alone";
    }
}

// Many keys, found by their names in any case; a name given twice is found
// also when the key it belongs to is given twice, far apart.
TEST(SettingsStoreFormat, ManyKeysAreFoundAndDuplicatesCaught)
{
    constexpr int kKeys = 5000;
    std::string text = "[Big\\\\Key 0]\n\"v\" = REG_SZ \"0\"\n";
    for (int i = 1; i < kKeys; ++i)
        text += "[big\\\\KEY " + std::to_string(i) + "]\n\"v\" = REG_SZ \"" + std::to_string(i) + "\"\n";
    Store store;
    ASSERT_TRUE(ParseStore(text, store));
    // 5000 keys, their parent Big created on the way, and the root give 5002.
    EXPECT_EQ(store.Keys().size(), kKeys + 2u) << "the root, Big, and its keys";
    for (int i = 0; i < kKeys; i += 499) {
        StoreKey* key = store.FindKey("BIG\\key " + std::to_string(i));
        ASSERT_NE(key, nullptr) << i;
        EXPECT_EQ(key->path, (i == 0 ? "Big\\Key " : "big\\KEY ") + std::to_string(i)) << "as first written";
        EXPECT_EQ(Store::FindValue(*key, "V")->data, std::to_string(i));
    }
    // Keys run from 0 to 4999, so 5000 is absent.
    EXPECT_EQ(store.FindKey("Big\\Key 5000"), nullptr);

    std::size_t badLine = 0;
    Store again;
    EXPECT_FALSE(ParseStore(text + "[BIG\\\\key 7]\n\"V\" = REG_SZ \"twice\"\n", again, &badLine));
    EXPECT_EQ(badLine, 2u * kKeys + 2);
}

TEST_F(SettingsStore, NothingIsCachedSoEditsByHandAreSeenAtOnce)
{
    WriteSetting("Quorvane", "dir-project", "/old/");
    // A hand edit replaces the file with no header and only the application key.
    test::WriteFile(StoreFile(), "[SOFTWARE\\\\Quorvane]\n\"dir-project\" = REG_SZ \"/edited/\\x00\"\n");
    // The edited value is seen at once, and the next write keeps it instead of writing back an
    // older copy.
    EXPECT_EQ(Read("dir-project"), "/edited/");
    WriteSetting("Quorvane", "dir-generate", "/gen/");
    EXPECT_EQ(Read("dir-project"), "/edited/") << "a write keeps what the person wrote";
    EXPECT_EQ(Read("dir-generate"), "/gen/");
}

TEST_F(SettingsStore, UnparseableFileIsReportedAndLeftAsItWas)
{
    WriteSetting("Quorvane", "dir-project", "/kept/");
    // An unterminated quote makes the whole file unparseable.
    const std::string broken = test::ReadFile(StoreFile()) + "\"dir-generate\" = REG_SZ \"half an edit\n";
    test::WriteFile(StoreFile(), broken);

    std::string out = "unchanged";
    EXPECT_EQ(ErrorOf([&] { ReadSetting("Quorvane", "dir-project", out); }),
              "Failed to get data for 'dir-project'");
    EXPECT_EQ(out, "unchanged");
    // The write refuses rather than replace a file it cannot parse, so the broken text stays byte
    // for byte.
    EXPECT_EQ(ErrorOf([] { WriteSetting("Quorvane", "dir-generate", "/new/"); }), "Failed to create key ");
    EXPECT_EQ(test::ReadFile(StoreFile()), broken);
    // Besides the store, the folder holds only its lock file; no temporary file is left.
    EXPECT_EQ(FolderEntries(), "registry.lock registry.txt");
    EXPECT_EQ(ErrorOf([] { Read("dir-generate"); }), "Failed to get data for 'dir-generate'");
}

TEST_F(SettingsStore, FolderThatCannotBeMadeFailsWritesAndReadsAsEmpty)
{
    test::WriteFile(dir_.File("plain-file"), "not a folder");
    // XDG_CONFIG_HOME now names a plain file, so the store's folder cannot be made under it.
    env_.Set("XDG_CONFIG_HOME", dir_.File("plain-file").c_str());

    EXPECT_EQ(ErrorOf([] { WriteSetting("Quorvane", "dir-project", "/x/"); }), "Failed to create key ");
    EXPECT_EQ(Read("dir-project"), "") << "nothing can be stored there, so nothing is";
    EXPECT_EQ(test::ReadFile(dir_.File("plain-file")), "not a folder");
}

TEST_F(SettingsStore, FailedSaveKeepsTheOldValueAndLeavesNoTemporaryFile)
{
    WriteSetting("Quorvane", "dir-project", "/old/");
    const std::string before = test::ReadFile(StoreFile());
    // One failing step of saving per round; after each, both the file and the value read are the
    // old ones.
    for (const FileOp op : {FileOp::CreateTemp, FileOp::Write, FileOp::Sync, FileOp::Rename}) {
        SCOPED_TRACE(static_cast<int>(op));
        SetFaultInjector([op](FileOp at) { return at == op ? EIO : 0; });
        EXPECT_EQ(ErrorOf([] { WriteSetting("Quorvane", "dir-project", "/new/"); }),
                  "Failed to set data for 'dir-project'");
        SetFaultInjector(nullptr);
        EXPECT_EQ(test::ReadFile(StoreFile()), before);
        EXPECT_EQ(Read("dir-project"), "/old/");
    }
    // A failing read reports an error rather than giving an empty value.
    SetFaultInjector([](FileOp at) { return at == FileOp::Read ? EIO : 0; });
    EXPECT_EQ(ErrorOf([] { Read("dir-project"); }), "Failed to get data for 'dir-project'");
    SetFaultInjector(nullptr);
    EXPECT_EQ(FolderEntries(), "registry.lock registry.txt");
}

// Whichever reading of the store fails during a write, the write either
// stores the value or says it did not: it never returns as if it had.
TEST_F(SettingsStore, WriteNeverPassesForDoneWhenTheStoreCannotBeRead)
{
    WriteSetting("Quorvane", "dir-project", "/old/");
    // n from 1 to 12 moves the failure across the openings a write makes; an n beyond the last
    // opening injects nothing, and the write must then have stored the value.
    for (int failing = 1; failing <= 12; ++failing) {
        SCOPED_TRACE(failing);
        int opens = 0;
        SetFaultInjector([&](FileOp op) { return op == FileOp::Open && ++opens == failing ? EIO : 0; });
        const std::string error = ErrorOf([] { WriteSetting("Quorvane", "dir-project", "/new/"); });
        SetFaultInjector(nullptr);
        if (error.empty()) {
            EXPECT_EQ(Read("dir-project"), "/new/");
            // Puts the old value back, so each round starts from the same state.
            WriteSetting("Quorvane", "dir-project", "/old/");
        } else {
            // A failed write reports one of these two messages and leaves the old value readable.
            EXPECT_TRUE(error == "Failed to create key " || error == "Failed to set data for 'dir-project'")
                << error;
            EXPECT_EQ(Read("dir-project"), "/old/");
        }
    }
}

// Another program changes the value each time the store is opened (as often
// as `changes` says), between the query for its size and the one for its
// data included: the read gives the value as one state of the store held it.
TEST_F(SettingsStore, OneReadSeesOneStateOfAValueBeingChanged)
{
    // The whole store file, with line as the application key's only value line.
    const auto storeWith = [](const std::string& line) {
        return kHeader + "\n[SOFTWARE]\n\n[SOFTWARE\\\\Quorvane]\n"s + line;
    };
    const auto sz = [](const std::string& value) {
        return "\"dir-project\" = REG_SZ \"" + value + "\\x00\"\n";
    };
    struct Case {
        const char* name;
        int changes;                       // openings of the store that find it changed
        std::string (*value)(int opening); // the value after that many openings; "" when removed
        std::string error;
    };
    // grows adds ten g per opening, shrinks takes ten s away (20 left after eight openings),
    // removed drops the value from the fourth opening on, and the last case changes it at every
    // opening until the read gives up with an error.
    const Case cases[] = {
        {"grows", 8, [](int n) { return "/d/" + std::string(10 * n, 'g') + "/"; }, ""},
        {"shrinks", 8, [](int n) { return "/d/" + std::string(100 - 10 * n, 's') + "/"; }, ""},
        {"removed after its size was asked for", 8, [](int n) { return n < 4 ? "/d/x/"s : ""s; }, ""},
        {"grows without end", 100000, [](int n) { return "/d/" + std::string(n, 'e') + "/"; },
         "Failed to get data for 'dir-project'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSetting("Quorvane", "dir-project", "/d/");
        int opened = 0;
        // Up to changes times, each opening of any file first rewrites the store with the value
        // for that opening, acting as another program.
        SetFaultInjector([&](FileOp op) {
            if (op == FileOp::Open && opened < c.changes) {
                const std::string value = c.value(++opened);
                test::WriteFile(StoreFile(), storeWith(value.empty() ? "" : sz(value)));
            }
            return 0;
        });
        std::string out = "unchanged";
        const std::string error = ErrorOf([&] { ReadSetting("Quorvane", "dir-project", out); });
        SetFaultInjector(nullptr);
        EXPECT_EQ(error, c.error);
        // The last opening is the query the data came from.
        EXPECT_EQ(out, c.error.empty() ? c.value(opened) : "unchanged");
        EXPECT_GE(opened, 4) << "the value did not change between the two queries";
    }
}

TEST_F(SettingsStore, ReadOnlyFileIsRespected)
{
    WriteSetting("Quorvane", "dir-project", "/old/");
    // 0400 leaves the owner only read rights; the write must fail and the old value stay.
    ASSERT_EQ(::chmod(StoreFile().c_str(), 0400), 0);
    EXPECT_EQ(ErrorOf([] { WriteSetting("Quorvane", "dir-project", "/new/"); }),
              "Failed to set data for 'dir-project'");
    EXPECT_EQ(Read("dir-project"), "/old/");
}

TEST_F(SettingsStore, WiderRightsAreNarrowedOnTheNextWrite)
{
    WriteSetting("Quorvane", "dir-project", "/old/");
    // 0664 is wider than the store's private mode, and the next write brings it back to 0600.
    ASSERT_EQ(::chmod(StoreFile().c_str(), 0664), 0);
    WriteSetting("Quorvane", "dir-project", "/new/");
    struct stat st {};
    ASSERT_EQ(::stat(StoreFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(SettingsStore, StoreLivesWhereTheXdgRulesSay)
{
    struct Case {
        const char* xdg; // nullptr: unset
        const char* home;
        std::string expected;
    };
    const std::string home = dir_.File("home");
    // An absolute XDG_CONFIG_HOME is used as it is; when it is unset, empty or relative, the store
    // falls back to .config under HOME.
    const Case cases[] = {
        {"/somewhere/config", home.c_str(), "/somewhere/config/quorvane/registry.txt"},
        {nullptr, home.c_str(), home + "/.config/quorvane/registry.txt"},
        {"", home.c_str(), home + "/.config/quorvane/registry.txt"},
        {"relative/config", home.c_str(), home + "/.config/quorvane/registry.txt"},
    };
    for (const auto& c : cases) {
        EnvScope scope;
        scope.Set("XDG_CONFIG_HOME", c.xdg);
        scope.Set("HOME", c.home);
        EXPECT_EQ(RegistryStorePath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }

    EnvScope scope;
    scope.Set("XDG_CONFIG_HOME", nullptr);
    scope.Set("HOME", home.c_str());
    // A write under that fallback creates the folders below HOME.
    WriteSetting("Quorvane", "dir-project", "/x/");
    EXPECT_TRUE(std::filesystem::exists(home + "/.config/quorvane/registry.txt"));
}

// Two running copies of the program write different values many times at
// once while a third keeps reading: no write is lost, not even of a value
// nobody touches, and the file parses whenever anybody looks.
TEST_F(SettingsStore, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kRounds = 60;
    WriteSetting("Quorvane", "dir-stable", "/stays/");
    // Each child writes its own value kRounds times and reads it back at once; status 1 means a
    // write was lost and 2 an exception. _exit ends the child without running destructors or exit
    // handlers, so the child never removes the fixture's folder.
    const auto writer = [](const char* name) {
        int status = 0;
        try {
            for (int i = 0; i < kRounds; ++i) {
                const std::string value = std::string(name) + "/" + std::to_string(i) + "/";
                WriteSetting("Quorvane", name, value);
                if (Read(name) != value)
                    status = 1; // lost to the other writer
            }
        } catch (...) {
            status = 2;
        }
        ::_exit(status);
    };
    // Both children start from the same store holding dir-stable, and the parent keeps reading
    // while they run.
    const pid_t a = ::fork();
    if (a == 0)
        writer("dir-project");
    const pid_t b = ::fork();
    if (b == 0)
        writer("dir-generate");
    // fork returns -1 when it fails.
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);

    int statusA = -1, statusB = -1, looks = 0, badLooks = 0;
    // A status of -1 means that child is not yet reaped; the loop parses the file and reads
    // dir-stable until both children are reaped.
    while (statusA < 0 || statusB < 0) {
        if (std::filesystem::exists(StoreFile())) {
            Store store;
            ++looks;
            // The file must parse at every look, never half written.
            if (!ParseStore(test::ReadFile(StoreFile()), store))
                ++badLooks;
            // A value the writers rewrite could change size between the two
            // reads a ReadSetting makes; the stable one cannot.
            try {
                if (Read("dir-stable") != "/stays/")
                    ++badLooks;
            } catch (const ERegistryException&) {
                ++badLooks;
            }
        }
        int status = 0;
        // WNOHANG keeps the loop polling instead of blocking; a child that did not exit normally
        // gets status 100.
        for (auto [pid, out] : {std::pair{a, &statusA}, std::pair{b, &statusB}})
            if (*out < 0 && ::waitpid(pid, &status, WNOHANG) == pid)
                *out = WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    }
    EXPECT_EQ(statusA, 0);
    EXPECT_EQ(statusB, 0);
    EXPECT_GT(looks, 0);
    EXPECT_EQ(badLooks, 0);
    // The last value each child wrote is the one that remains.
    EXPECT_EQ(Read("dir-project"), "dir-project/" + std::to_string(kRounds - 1) + "/");
    EXPECT_EQ(Read("dir-generate"), "dir-generate/" + std::to_string(kRounds - 1) + "/");
    EXPECT_EQ(Read("dir-stable"), "/stays/");
}

} // namespace
} // namespace qv

#endif // !_WIN32
