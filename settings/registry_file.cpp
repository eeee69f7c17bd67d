// The registry where there is none: the current user's keys and values in
// one text file, $XDG_CONFIG_HOME/quorvane/registry.txt.
//
// Every change takes an exclusive lock on registry.lock beside the file,
// reads the file afresh, changes the one thing and replaces the file whole
// (temporary file, flush, rename). Two running copies of the program, or a
// person editing the file, therefore never lose each other's values, and a
// reader never sees half a file. A file that cannot be parsed is never
// written over: every operation on it fails until it is mended.
#ifndef _WIN32

#  include "settings/registry.h"

#  include "base/exceptions.h"
#  include "base/file_io.h"
#  include "settings/store_format.h"

#  include <cerrno>
#  include <cstdlib>
#  include <cstring>
#  include <fcntl.h>
#  include <limits>
#  include <map>
#  include <new>
#  include <pwd.h>
#  include <sys/file.h>
#  include <sys/stat.h>
#  include <unistd.h>

namespace qv {

namespace {

constexpr const char* kStoreName = "registry.txt";
constexpr const char* kLockName = "registry.lock";

std::string ConfigHome()
{
    // The XDG rules: an unset, empty or relative XDG_CONFIG_HOME means ~/.config.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return xdg;
    std::string home;
    if (const char* h = std::getenv("HOME"); h != nullptr && h[0] != '\0')
        home = h;
    else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
        home = pw->pw_dir;
    return home.empty() ? std::string() : home + "/.config";
}

std::string StoreFolder()
{
    const std::string config = ConfigHome();
    return config.empty() ? config : config + "/quorvane";
}

// Makes every missing folder of path, private to the user as the XDG rules
// ask for folders made on a program's behalf.
bool MakeFolders(const std::string& path)
{
    std::size_t at = 1;
    for (;;) {
        at = path.find('/', at);
        const std::string prefix = path.substr(0, at);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (at == std::string::npos)
            break;
        ++at;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A lock on the store, held until destruction (closing the file releases it).
class StoreLock {
public:
    StoreLock() = default;
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    ~StoreLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    // For a change: makes the lock file when it is missing.
    bool Exclusive(const std::string& lockPath)
    {
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        return fd_ >= 0 && Take(LOCK_EX);
    }

    // For a read: with no lock file nothing has been written yet, and the
    // store is only ever replaced whole, so the read goes on without a lock.
    void Shared(const std::string& lockPath)
    {
        fd_ = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ >= 0)
            Take(LOCK_SH);
    }

private:
    bool Take(int how)
    {
        while (::flock(fd_, how) != 0)
            if (errno != EINTR)
                return false;
        return true;
    }
    int fd_ = -1;
};

RegResult LoadStore(const std::string& file, Store& store)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return (errno == ENOENT || errno == ENOTDIR) ? kRegOk : kRegBadStore; // nothing stored yet
    std::string text;
    try {
        text = ReadWholeFile(file);
    } catch (const Exception&) {
        return kRegBadStore;
    }
    return ParseStore(text, store) ? kRegOk : kRegBadStore;
}

RegResult SaveStore(const std::string& file, const Store& store)
{
    // The file is the user's alone. A new one is made with those rights
    // before the first version is written, and the writer keeps the rights of
    // the file it replaces. A file the user made read-only stays so, and the
    // change fails.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const bool ok = ::fchmod(fd, 0600) == 0;
        ::close(fd);
        if (!ok)
            return kRegIoFailed;
    } else if (errno != EEXIST) {
        return kRegAccessDenied;
    } else if (struct stat st{}; ::stat(file.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
        if (::chmod(file.c_str(), st.st_mode & 0700) != 0)
            return kRegAccessDenied;
    }
    try {
        AtomicFileWriter writer(file);
        writer.Write(FormatStore(store));
        writer.Commit();
    } catch (const EFCreateError&) {
        return kRegAccessDenied;
    } catch (const Exception&) {
        return kRegIoFailed;
    }
    return kRegOk;
}

// Reads the store under a shared lock.
RegResult ReadStore(Store& store)
{
    const std::string folder = StoreFolder();
    if (folder.empty())
        return kRegOk;
    StoreLock lock;
    lock.Shared(folder + "/" + kLockName);
    return LoadStore(folder + "/" + kStoreName, store);
}

// Applies change(store, changed) to the store under the exclusive lock and
// writes the store back when changed was set.
template <class Change> RegResult ChangeStore(Change&& change)
{
    const std::string folder = StoreFolder();
    if (folder.empty() || !MakeFolders(folder))
        return kRegAccessDenied;
    StoreLock lock;
    if (!lock.Exclusive(folder + "/" + kLockName))
        return kRegAccessDenied;
    const std::string file = folder + "/" + kStoreName;
    Store store;
    if (const RegResult r = LoadStore(file, store); r != kRegOk)
        return r;
    bool changed = false;
    if (const RegResult r = change(store, changed); r != kRegOk)
        return r;
    return changed ? SaveStore(file, store) : kRegOk;
}

// Open keys: a handle names a key path; the store itself is read afresh by
// every operation, so nothing is cached between calls. The program is single
// threaded and holds at most a key and one of its sections open at a time.
std::map<std::uintptr_t, std::string>& OpenKeyPaths()
{
    static std::map<std::uintptr_t, std::string> paths;
    return paths;
}

bool PathOf(RegKey key, std::string& path)
{
    if (key == kHKeyCurrentUser) {
        path.clear();
        return true;
    }
    const auto& paths = OpenKeyPaths();
    const auto it = paths.find(static_cast<std::uintptr_t>(key));
    if (it == paths.end())
        return false;
    path = it->second;
    return true;
}

RegKey NewHandle(std::string path)
{
    static std::uintptr_t last = 0x100;
    last += 4;
    OpenKeyPaths().emplace(last, std::move(path));
    return static_cast<RegKey>(last);
}

// The full path of subKey below parent, or a result code.
RegResult SubPath(RegKey parent, const std::string& subKey, std::string& full)
{
    if (!PathOf(parent, full))
        return kRegInvalidHandle;
    if (!ValidKeyPath(subKey))
        return kRegInvalidParameter;
    if (!subKey.empty())
        full = full.empty() ? subKey : full + "\\" + subKey;
    return kRegOk;
}

bool ValidValueName(const std::string& name)
{
    return name.find('\0') == std::string::npos;
}

// The functions of the layer promise not to throw.
template <class Body> RegResult Guarded(Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return kRegOutOfMemory;
    } catch (...) {
        return kRegIoFailed;
    }
}

} // namespace

std::string RegistryStorePath()
{
    const std::string folder = StoreFolder();
    return folder.empty() ? folder : folder + "/" + kStoreName;
}

namespace {

// Opens, or with create makes, the key subKey below parent.
RegResult OpenKeyBelow(RegKey parent, const std::string& subKey, bool create, RegKey* result) noexcept
{
    return Guarded([&] {
        if (result == nullptr)
            return kRegInvalidParameter;
        std::string full;
        if (const RegResult r = SubPath(parent, subKey, full); r != kRegOk)
            return r;
        RegResult r = kRegOk;
        if (create) {
            r = ChangeStore([&](Store& store, bool& changed) {
                store.AddKey(full, &changed);
                return kRegOk;
            });
        } else {
            Store store;
            r = ReadStore(store);
            if (r == kRegOk && store.FindKey(full) == nullptr)
                r = kRegNotFound;
        }
        if (r == kRegOk)
            *result = NewHandle(std::move(full));
        return r;
    });
}

} // namespace

// Access rights mean nothing to a file only its owner can read.
RegResult CreateRegKey(RegKey parent, const std::string& subKey, RegAccess, RegKey* result) noexcept
{
    return OpenKeyBelow(parent, subKey, true, result);
}

RegResult OpenRegKey(RegKey parent, const std::string& subKey, RegAccess, RegKey* result) noexcept
{
    return OpenKeyBelow(parent, subKey, false, result);
}

RegResult QueryRegValue(RegKey key, const std::string& name, RegType* type, char* data,
                        std::uint32_t* size) noexcept
{
    return Guarded([&] {
        std::string path;
        if (!PathOf(key, path))
            return kRegInvalidHandle;
        if (!ValidValueName(name) || (data != nullptr && size == nullptr))
            return kRegInvalidParameter;
        Store store;
        if (const RegResult r = ReadStore(store); r != kRegOk)
            return r;
        StoreKey* storeKey = store.FindKey(path);
        const StoreValue* value = storeKey ? Store::FindValue(*storeKey, name) : nullptr;
        if (value == nullptr)
            return kRegNotFound;
        if (type != nullptr)
            *type = value->type;
        if (size == nullptr)
            return kRegOk;
        const std::size_t needed = value->data.size();
        const std::uint32_t capacity = *size;
        *size = static_cast<std::uint32_t>(needed);
        if (data == nullptr)
            return kRegOk;
        if (needed > capacity)
            return kRegMoreData;
        std::memcpy(data, value->data.data(), needed);
        return kRegOk;
    });
}

RegResult SetRegValue(RegKey key, const std::string& name, RegType type, std::string_view data) noexcept
{
    return Guarded([&] {
        std::string path;
        if (!PathOf(key, path))
            return kRegInvalidHandle;
        if (!ValidValueName(name) || data.size() > std::numeric_limits<std::uint32_t>::max())
            return kRegInvalidParameter;
        return ChangeStore([&](Store& store, bool& changed) {
            StoreKey* storeKey = store.FindKey(path);
            if (storeKey == nullptr)
                return kRegNotFound; // removed by someone else since it was opened
            StoreValue* value = Store::FindValue(*storeKey, name);
            if (value == nullptr)
                value = &storeKey->values.emplace_back(StoreValue{name, type, {}});
            else if (value->type == type && value->data == data)
                return kRegOk;
            value->type = type;
            value->data.assign(data);
            changed = true;
            return kRegOk;
        });
    });
}

RegResult CloseRegKey(RegKey key) noexcept
{
    if (key == kHKeyCurrentUser)
        return kRegOk;
    return OpenKeyPaths().erase(static_cast<std::uintptr_t>(key)) == 1 ? kRegOk : kRegInvalidHandle;
}

} // namespace qv

#endif // !_WIN32
