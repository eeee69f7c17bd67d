#include "settings/vek_tools.h"

#include "base/exceptions.h"

namespace qv {

namespace {

// Closes the handle of a section key when a read or write of one value ends,
// by return or by exception.
class KeyCloser {
public:
    explicit KeyCloser(RegKey key) : key_(key) {}
    ~KeyCloser() { CloseRegKey(key_); }
    KeyCloser(const KeyCloser&) = delete;
    KeyCloser& operator=(const KeyCloser&) = delete;

private:
    RegKey key_;
};

// How often one read asks again for a value that another program keeps
// making longer meanwhile.
constexpr int kMostQueries = 100;

[[noreturn]] void Fail(const char* pattern, const std::string& arg)
{
    throw ERegistryException(FormatText(pattern, arg));
}

} // namespace

TVekRegIniFile::TVekRegIniFile(const std::string& keyPath, RegKey rootKey)
    : rootKey_(rootKey), ownPath_(!keyPath.empty() && keyPath.front() == '\\' ? keyPath.substr(1) : keyPath)
{
    OpenKey(keyPath, true);
}

TVekRegIniFile::~TVekRegIniFile()
{
    CloseKey();
}

bool TVekRegIniFile::OpenKey(const std::string& keyPath, bool canCreate)
{
    const bool absolute = !keyPath.empty() && keyPath.front() == '\\';
    const std::string path = absolute ? keyPath.substr(1) : keyPath;
    const RegKey from = (absolute || currentKey_ == RegKey::None) ? rootKey_ : currentKey_;
    RegKey key = RegKey::None;
    const RegResult r = (canCreate && !path.empty()) ? CreateRegKey(from, path, kKeyAllAccess, &key)
                                                     : OpenRegKey(from, path, kKeyAllAccess, &key);
    if (r != kRegOk)
        return false;
    CloseKey();
    currentKey_ = key;
    return true;
}

void TVekRegIniFile::CloseKey()
{
    if (currentKey_ == RegKey::None)
        return;
    CloseRegKey(currentKey_);
    currentKey_ = RegKey::None;
}

// Sections lie below the current key. When the constructor could not open its
// key there is no current key; the section is then still looked for below the
// key this object was made for, never below the bare root, so a value is
// stored in the application's key or not at all.
TVekRegIniFile::Place TVekRegIniFile::SectionPlace(const std::string& section) const
{
    if (currentKey_ != RegKey::None)
        return {currentKey_, section};
    if (ownPath_.empty() || section.empty())
        return {rootKey_, ownPath_.empty() ? section : ownPath_};
    return {rootKey_, ownPath_ + "\\" + section};
}

RegResult TVekRegIniFile::OpenSection(const std::string& section, RegKey* key) const
{
    const Place place = SectionPlace(section);
    return OpenRegKey(place.from, place.path, kKeyAllAccess, key);
}

void TVekRegIniFile::WriteString(const std::string& section, const std::string& name,
                                 const std::string& value)
{
    {
        const Place place = SectionPlace(section);
        RegKey created = RegKey::None;
        if (CreateRegKey(place.from, place.path, kKeyAllAccess, &created) != kRegOk)
            Fail("Failed to create key %s", section);
        CloseRegKey(created);
    }

    // A key that is gone again (someone removed it in between) means nothing
    // is written. Any other failure to reopen it (a store that cannot be
    // read) is a failure to store the value, and says so rather than pass
    // for a write that worked.
    RegKey key = RegKey::None;
    if (const RegResult r = OpenSection(section, &key); r != kRegOk) {
        if (r != kRegNotFound)
            Fail("Failed to set data for '%s'", name);
        return;
    }
    const KeyCloser closer(key);
    std::string data = value;
    data += '\0';
    if (SetRegValue(key, name, kRegSz, data) != kRegOk)
        Fail("Failed to set data for '%s'", name);
}

std::string TVekRegIniFile::ReadString(const std::string& section, const std::string& name,
                                       const std::string& defaultValue)
{
    // A missing key or value is no error, but a store that cannot be read at
    // all is: passing it off as "nothing stored" would hide a broken settings
    // file behind dialogs that quietly forget where the user worked.
    RegKey key = RegKey::None;
    if (const RegResult r = OpenSection(section, &key); r != kRegOk) {
        if (r == kRegBadStore)
            Fail("Failed to get data for '%s'", name);
        return defaultValue;
    }
    const KeyCloser closer(key);

    // Each query reads the store afresh, and another program may change the
    // value between the one that gives its size and the one that gives its
    // data. The data is taken from one query only, with the type that query
    // gives: one that finds the value grown says so (kRegMoreData) with its
    // new size and is asked again; one that finds it shrunk is whole anyway.
    RegType type = kRegNone;
    std::uint32_t size = 0;
    RegResult r = QueryRegValue(key, name, &type, nullptr, &size);
    std::string data;
    for (int attempt = 0; r == kRegOk && size > 0; ++attempt) {
        if (attempt == kMostQueries)
            Fail("Failed to get data for '%s'", name); // a value that keeps growing
        data.resize(size);
        r = QueryRegValue(key, name, &type, data.data(), &size);
        if (r != kRegMoreData)
            break;
        r = kRegOk;
    }
    if (r != kRegOk) {
        // Gone by now (someone removed it) is as good as never stored.
        if (r == kRegBadStore || (r != kRegNotFound && !data.empty()))
            Fail("Failed to get data for '%s'", name);
        return defaultValue;
    }
    if (size == 0)
        return {};

    if (type != kRegSz && type != kRegExpandSz)
        Fail("Invalid data type for '%s'", name);
    data.resize(size);
    if (const auto zero = data.find('\0'); zero != std::string::npos)
        data.resize(zero);
    return data;
}

void WriteSetting(const std::string& appKey, const std::string& valueName, const std::string& value)
{
    TVekRegIniFile reg("\\SOFTWARE\\" + appKey, kHKeyCurrentUser);
    reg.WriteString("", valueName, value);
}

void ReadSetting(const std::string& appKey, const std::string& valueName, std::string& out)
{
    TVekRegIniFile reg("\\SOFTWARE\\" + appKey, kHKeyCurrentUser);
    out = reg.ReadString("", valueName, "");
}

} // namespace qv
