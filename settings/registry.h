#pragma once
// The registry operations the remembered folders need, in one small layer of
// our own. On Windows they go to the real registry; on every other system to
// a text file per user that stands in for it (docs/settings-store.md).
//
// The functions follow the registry's own conventions rather than ours: they
// return a result code instead of throwing, so that callers can tell "no such
// value" from a failure exactly as they would on Windows. They never throw.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// An open key, or a predefined root. Handles of open keys come from
// CreateRegKey/OpenRegKey and are given back with CloseRegKey.
enum class RegKey : std::uintptr_t { None = 0 };

// The current user's root. Predefined: it is never opened or closed.
inline constexpr RegKey kHKeyCurrentUser = static_cast<RegKey>(0x80000001u);

// Value types. The numbers are the registry's own, so values written by other
// programs keep their meaning.
using RegType = std::uint32_t;
inline constexpr RegType kRegNone = 0;
inline constexpr RegType kRegSz = 1;
inline constexpr RegType kRegExpandSz = 2;
inline constexpr RegType kRegBinary = 3;
inline constexpr RegType kRegDword = 4;
inline constexpr RegType kRegMultiSz = 7;
inline constexpr RegType kRegQword = 11;

// Rights a key is opened with.
using RegAccess = std::uint32_t;
inline constexpr RegAccess kKeyRead = 0x20019;
inline constexpr RegAccess kKeyAllAccess = 0xF003F;

// Result codes: 0 is success. The numbers are the system's error codes on
// Windows, where they are passed through unchanged; codes not listed here can
// come from the real registry too.
using RegResult = long;
inline constexpr RegResult kRegOk = 0;
inline constexpr RegResult kRegNotFound = 2;      // no such key or value
inline constexpr RegResult kRegAccessDenied = 5;  // the store cannot be changed
inline constexpr RegResult kRegInvalidHandle = 6; // not an open key
inline constexpr RegResult kRegOutOfMemory = 14;
inline constexpr RegResult kRegInvalidParameter = 87;
inline constexpr RegResult kRegMoreData = 234;  // the buffer is too small
inline constexpr RegResult kRegBadStore = 1009; // the store cannot be read or parsed
inline constexpr RegResult kRegIoFailed = 1016; // the store could not be written

// Opens subKey below parent, creating every missing key on the way. An empty
// subKey gives a new handle to parent itself. Key names are separated by a
// backslash and compared without regard to ASCII case.
RegResult CreateRegKey(RegKey parent, const std::string& subKey, RegAccess access, RegKey* result) noexcept;

// Opens an existing key; kRegNotFound when it is missing. An empty subKey
// gives a new handle to parent itself.
RegResult OpenRegKey(RegKey parent, const std::string& subKey, RegAccess access, RegKey* result) noexcept;

// Asks for a value of key. With data == nullptr only its existence, type and
// size in bytes are given (type and size may be null). With a buffer, *size
// is its capacity on entry and the data's size on return; a buffer too small
// gives kRegMoreData with the needed size. kRegNotFound when there is no such
// value. An empty name is the key's default value.
RegResult QueryRegValue(RegKey key, const std::string& name, RegType* type, char* data,
                        std::uint32_t* size) noexcept;

// Stores data under name with the given type, replacing the value's previous
// type and data whole.
RegResult SetRegValue(RegKey key, const std::string& name, RegType type, std::string_view data) noexcept;

// Closes a handle. Closing a predefined root does nothing and succeeds.
RegResult CloseRegKey(RegKey key) noexcept;

// The file that holds the current user's values where there is no registry
// ($XDG_CONFIG_HOME/quorvane/registry.txt); empty on Windows, and when no
// folder for it can be named.
std::string RegistryStorePath();

} // namespace qv
