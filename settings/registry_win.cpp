// The registry layer on Windows: the real registry, through its 8-bit calls.
#ifdef _WIN32

#  include "settings/registry.h"

#  include <windows.h>

namespace qv {

// Each constant the layer passes straight through (value type, access right or result code) must
// equal the Windows value, so that callers see the real registry's numbers unchanged; any mismatch
// stops the build here.
static_assert(kRegNone == REG_NONE && kRegSz == REG_SZ && kRegExpandSz == REG_EXPAND_SZ &&
              kRegBinary == REG_BINARY && kRegDword == REG_DWORD && kRegMultiSz == REG_MULTI_SZ &&
              kRegQword == REG_QWORD);
static_assert(kKeyRead == KEY_READ && kKeyAllAccess == KEY_ALL_ACCESS);
static_assert(kRegOk == ERROR_SUCCESS && kRegNotFound == ERROR_FILE_NOT_FOUND &&
              kRegAccessDenied == ERROR_ACCESS_DENIED && kRegInvalidHandle == ERROR_INVALID_HANDLE &&
              kRegOutOfMemory == ERROR_OUTOFMEMORY && kRegInvalidParameter == ERROR_INVALID_PARAMETER &&
              kRegMoreData == ERROR_MORE_DATA && kRegBadStore == ERROR_BADDB &&
              kRegIoFailed == ERROR_REGISTRY_IO_FAILED);

namespace {

HKEY ToHkey(RegKey key)
{
    // The predefined root is spelled differently in our type (HKEY_CURRENT_USER
    // is sign-extended on 64-bit Windows); open keys are the system's handles.
    if (key == kHKeyCurrentUser)
        return HKEY_CURRENT_USER;
    // An open key's RegKey holds the bits of the system handle, so FromHkey followed by ToHkey
    // gives back the very handle the system returned.
    return reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(key));
}

RegKey FromHkey(HKEY key)
{
    return static_cast<RegKey>(reinterpret_cast<std::uintptr_t>(key));
}

// The 8-bit calls take C strings: a name with a zero byte in it would be cut
// short silently, so it is refused instead.
bool ValidName(const std::string& name)
{
    return name.find('\0') == std::string::npos;
}

} // namespace

std::string RegistryStorePath()
{
    return {};
}

RegResult CreateRegKey(RegKey parent, const std::string& subKey, RegAccess access, RegKey* result) noexcept
{
    // A null result or a name with a zero byte is refused before the registry is called, so no key
    // is opened or made that the caller could not close.
    if (result == nullptr || !ValidName(subKey))
        return kRegInvalidParameter;
    HKEY key = nullptr;
    // REG_OPTION_NON_VOLATILE keeps the key across restarts; the last argument is null, so whether
    // the key was new or already there is not reported.
    const LONG r = ::RegCreateKeyExA(ToHkey(parent), subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     access, nullptr, &key, nullptr);
    if (r == ERROR_SUCCESS)
        *result = FromHkey(key);
    return r;
}

RegResult OpenRegKey(RegKey parent, const std::string& subKey, RegAccess access, RegKey* result) noexcept
{
    if (result == nullptr || !ValidName(subKey))
        return kRegInvalidParameter;
    HKEY key = nullptr;
    // The system's result is returned as it is, including codes that registry.h does not list.
    const LONG r = ::RegOpenKeyExA(ToHkey(parent), subKey.c_str(), 0, access, &key);
    if (r == ERROR_SUCCESS)
        *result = FromHkey(key);
    return r;
}

RegResult QueryRegValue(RegKey key, const std::string& name, RegType* type, char* data,
                        std::uint32_t* size) noexcept
{
    if (!ValidName(name) || (data != nullptr && size == nullptr))
        return kRegInvalidParameter;
    DWORD valueType = REG_NONE;
    // valueSize carries the buffer's capacity in; with size null the call gets a null size
    // pointer, so only existence and type are asked for.
    DWORD valueSize = size != nullptr ? *size : 0;
    const LONG r = ::RegQueryValueExA(ToHkey(key), name.c_str(), nullptr, &valueType,
                                      reinterpret_cast<BYTE*>(data), size != nullptr ? &valueSize : nullptr);
    // On ERROR_MORE_DATA the call still reports the needed size, which goes back through *size as
    // registry.h promises; any other failure leaves *type and *size as they were.
    if (r == ERROR_SUCCESS || r == ERROR_MORE_DATA) {
        if (type != nullptr)
            *type = valueType;
        if (size != nullptr)
            *size = valueSize;
    }
    return r;
}

RegResult SetRegValue(RegKey key, const std::string& name, RegType type, std::string_view data) noexcept
{
    if (!ValidName(name) || data.size() > MAXDWORD)
        return kRegInvalidParameter;
    static const BYTE kNothing = 0;
    // An empty view may hold a null data pointer; the static byte gives the call a real pointer,
    // and the length stays 0.
    const BYTE* bytes = data.empty() ? &kNothing : reinterpret_cast<const BYTE*>(data.data());
    return ::RegSetValueExA(ToHkey(key), name.c_str(), 0, type, bytes, static_cast<DWORD>(data.size()));
}

RegResult CloseRegKey(RegKey key) noexcept
{
    // The predefined root was never opened, so it is not closed.
    if (key == kHKeyCurrentUser)
        return kRegOk;
    return ::RegCloseKey(ToHkey(key));
}

} // namespace qv

#endif // _WIN32
