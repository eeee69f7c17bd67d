#pragma once
// The remembered folders: string values in the current user's registry key of
// the application (SOFTWARE\<application key>), read before a file dialog
// opens and written once the user has chosen a file.

#include "settings/registry.h"

#include <string>

namespace qv {

// A registry key used the way an ini file is: values are addressed by section
// (a key below the current key; the empty section is the current key itself)
// and name. One object serves one read or one write and is then freed.
class TVekRegIniFile {
public:
    // Opens keyPath from rootKey as the current key, creating it when it is
    // missing, with full access and lazy writing. Whether that worked is not
    // reported here; the reads and writes find out for themselves.
    TVekRegIniFile(const std::string& keyPath, RegKey rootKey);
    ~TVekRegIniFile(); // closes the current key

    TVekRegIniFile(const TVekRegIniFile&) = delete;
    TVekRegIniFile& operator=(const TVekRegIniFile&) = delete;

    // A path that begins with a backslash starts at the root key; any other
    // path at the current key, or at the root when no key is open. On success
    // the key becomes the current key (closing the one open before).
    bool OpenKey(const std::string& keyPath, bool canCreate);
    void CloseKey();

    // Stores value as a REG_SZ value (its bytes and one zero byte). Throws
    // ERegistryException "Failed to create key %s" (section) when the section
    // key cannot be created, "Failed to set data for '%s'" (name) when the
    // value cannot be stored (the store cannot be read included). Writes
    // nothing when the section key is gone again right after its creation.
    void WriteString(const std::string& section, const std::string& name, const std::string& value);

    // The value as stored, up to its first zero byte, with no expansion of a
    // REG_EXPAND_SZ; defaultValue when the section or the value is missing.
    // Throws ERegistryException "Failed to get data for '%s'" when the value
    // cannot be read and "Invalid data type for '%s'" when it is no string.
    std::string ReadString(const std::string& section, const std::string& name,
                           const std::string& defaultValue);

    RegKey RootKey() const noexcept { return rootKey_; }
    RegKey CurrentKey() const noexcept { return currentKey_; }
    // Every key is opened with full access, and writes are left to the
    // registry's own timing: nothing here ever forces them to disk.
    static constexpr bool LazyWrite() noexcept { return true; }
    static constexpr RegAccess Access() noexcept { return kKeyAllAccess; }

private:
    struct Place {
        RegKey from;
        std::string path;
    };
    Place SectionPlace(const std::string& section) const;
    RegResult OpenSection(const std::string& section, RegKey* key) const;

    RegKey rootKey_ = kHKeyCurrentUser;
    RegKey currentKey_ = RegKey::None;
    std::string ownPath_; // the key this object was made for, from the root
};

// Stores value as the remembered folder valueName of the application appKey.
// Throws ERegistryException when the registry refuses.
void WriteSetting(const std::string& appKey, const std::string& valueName, const std::string& value);

// Gives the remembered folder valueName of the application appKey through
// out, or the empty string when none is stored; creates the application's key
// when it is missing. Throws ERegistryException for a value that is no string
// or cannot be read; out is then left as it was.
void ReadSetting(const std::string& appKey, const std::string& valueName, std::string& out);

} // namespace qv
