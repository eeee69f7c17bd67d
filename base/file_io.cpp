#include "base/file_io.h"

#include "base/big_memory.h"
#include "base/exceptions.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>

#ifdef _WIN32
#  include <io.h>
#  include <windows.h>
#else
#  include <sys/file.h>
#  include <unistd.h>
#endif

namespace qv {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// Big enough that the calls cost little, small enough to stay in the cache.
constexpr std::size_t kReadPiece = 256 * 1024;

FaultInjector& Injector()
{
    static FaultInjector injector;
    return injector;
}

// Returns the errno an injected fault asks for, or 0.
int Injected(FileOp op)
{
    const auto& injector = Injector();
    return injector ? injector(op) : 0;
}

#ifdef _WIN32
constexpr int kBinary = _O_BINARY;
int SysOpen(const char* p, int flags, int mode)
{
    return ::_open(p, flags | kBinary, mode);
}
long SysWrite(int fd, const char* d, std::size_t n)
{
    return ::_write(fd, d, static_cast<unsigned>(n));
}
long SysRead(int fd, char* d, std::size_t n)
{
    return ::_read(fd, d, static_cast<unsigned>(n));
}
int SysClose(int fd)
{
    return ::_close(fd);
}
int SysSync(int fd)
{
    return ::_commit(fd);
}
int SysUnlink(const char* p)
{
    return ::_unlink(p);
}
int SysRename(const char* from, const char* to)
{
    if (::MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    switch (::GetLastError()) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        errno = ENOENT;
        break;
    default:
        errno = EACCES;
        break;
    }
    return -1;
}
bool ReadOnlyFile(const struct _stat64& st)
{
    return (st.st_mode & _S_IWRITE) == 0;
}
using StatBuf = struct _stat64;
int SysStat(const char* p, StatBuf* st)
{
    return ::_stat64(p, st);
}
int SysFstat(int fd, StatBuf* st)
{
    return ::_fstat64(fd, st);
}
int SysChmod(int, int)
{
    return 0;
}
#else
int SysOpen(const char* p, int flags, int mode)
{
    return ::open(p, flags | O_CLOEXEC, mode);
}
long SysWrite(int fd, const char* d, std::size_t n)
{
    return ::write(fd, d, n);
}
long SysRead(int fd, char* d, std::size_t n)
{
    return ::read(fd, d, n);
}
int SysClose(int fd)
{
    return ::close(fd);
}
int SysSync(int fd)
{
    return ::fsync(fd);
}
int SysUnlink(const char* p)
{
    return ::unlink(p);
}
int SysRename(const char* from, const char* to)
{
    return ::rename(from, to);
}
using StatBuf = struct stat;
// A file without any write permission bit counts as read-only even for root,
// the way a read-only attribute does on Windows.
bool ReadOnlyFile(const StatBuf& st)
{
    return (st.st_mode & 0222) == 0;
}
int SysStat(const char* p, StatBuf* st)
{
    return ::stat(p, st);
}
int SysFstat(int fd, StatBuf* st)
{
    return ::fstat(fd, st);
}
int SysChmod(int fd, int mode)
{
    return ::fchmod(fd, static_cast<mode_t>(mode));
}
#endif

bool IsRegular(const StatBuf& st)
{
#ifdef _WIN32
    return (st.st_mode & _S_IFREG) != 0;
#else
    return S_ISREG(st.st_mode);
#endif
}

bool IsDirectory(const StatBuf& st)
{
#ifdef _WIN32
    return (st.st_mode & _S_IFDIR) != 0;
#else
    return S_ISDIR(st.st_mode);
#endif
}

} // namespace

void SetFaultInjector(FaultInjector injector)
{
    Injector() = std::move(injector);
}

int IoCodeFromSystemError(int systemError)
{
    // errno values: every file call here goes through the C runtime, which
    // reports errno on Windows too (Windows error numbers would clash: its
    // ERROR_ACCESS_DENIED is 5, errno's EIO is 5).
    switch (systemError) {
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return 5;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
        return 101;
    default:
        break;
    }
    // Anything else: a device or medium error. Number it as Windows numbers a
    // device I/O error, so no errno value is mistaken for one of the codes above.
    if (systemError == EIO || systemError == 3 || systemError == 4 || systemError == 5 ||
        systemError == 100 || systemError == 101 || systemError == 106)
        return 1117;
    return systemError;
}

namespace {

// Marks our temporary files: "<target>.qvtmp-<process>-<count>-<ticks>".
constexpr std::string_view kTempMark = ".qvtmp-";

// The kernel's own limit on links followed in one lookup.
constexpr int kMostLinks = 40;

std::string UniqueTempName(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
#ifdef _WIN32
    const long process = static_cast<long>(::GetCurrentProcessId());
#else
    const long process = static_cast<long>(::getpid());
#endif
    const auto ticks =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    return target + std::string(kTempMark) + std::to_string(process) + "-" + std::to_string(counter++) + "-" +
           std::to_string(ticks % 1000000007ULL);
}

// Where a path leads once every symbolic link on the way is followed.
struct Destination {
    std::string path;        // the file itself; as given when no link was followed
    bool descriptor = false; // the name of an open descriptor (of any process)
    int ownDescriptor = -1;  // its number when the descriptor is one of ours
};

bool AllDigits(std::string_view text)
{
    return !text.empty() && text.size() < 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

#ifndef _WIN32
// Whether folder is a descriptor table: /proc/<pid>/fd or
// /proc/<pid>/task/<tid>/fd, which is what /dev/fd and /proc/self/fd are
// canonically. Gives the process.
bool DescriptorFolder(std::string_view folder, long& process)
{
    constexpr std::string_view kProc = "/proc/";
    if (!folder.starts_with(kProc))
        return false;
    folder.remove_prefix(kProc.size());
    const auto slash = folder.find('/');
    if (slash == std::string_view::npos || !AllDigits(folder.substr(0, slash)))
        return false;
    process = std::stol(std::string(folder.substr(0, slash)));
    folder.remove_prefix(slash);
    if (folder.starts_with("/task/")) {
        folder.remove_prefix(6);
        const auto next = folder.find('/');
        if (next == std::string_view::npos || !AllDigits(folder.substr(0, next)))
            return false;
        folder.remove_prefix(next);
    }
    return folder == "/fd";
}
#endif

// Follows the links of path one at a time, as opening it would, but stops at
// the name of a descriptor: /dev/stdout leads to /proc/self/fd/1, and the
// link there names whatever the descriptor is open on (a log file, say);
// replacing that file by rename would cut the descriptor off from it. A
// link to nothing leads to the file it names, which is then created, as a
// shell's redirection does. Returns false when a folder on the way is
// missing or the links go round in a loop.
bool FollowLinks(const std::string& given, Destination& out)
{
    namespace fs = std::filesystem;
    fs::path at(given);
    for (int hop = 0; hop <= kMostLinks; ++hop) {
        const fs::path name = at.filename();
        if (name.empty() || name == "." || name == "..") {
            out.path = at.string(); // a folder's name, refused by the checks on the file itself
            return true;
        }
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(at, ec);
        const bool isLink = status.type() == fs::file_type::symlink;
        if (ec && status.type() != fs::file_type::not_found)
            return false;
#ifdef _WIN32
        // No descriptor names to look for: a path that is no link is taken
        // as it is, as it always was.
        if (!isLink) {
            out.path = at.string();
            return true;
        }
#endif
        const fs::path folder = fs::canonical(at.has_parent_path() ? at.parent_path() : fs::path("."), ec);
        if (ec)
            return false;
#ifndef _WIN32
        if (long process = 0; DescriptorFolder(folder.string(), process) && AllDigits(name.string())) {
            out.path = (folder / name).string();
            out.descriptor = true;
            if (process == static_cast<long>(::getpid()))
                out.ownDescriptor = std::stoi(name.string());
            return true;
        }
#endif
        if (!isLink) {
            // A path given without any link keeps its own spelling.
            out.path = hop == 0 ? given : (folder / name).string();
            return true;
        }
        at = folder / name;
        const fs::path link = fs::read_symlink(at, ec);
        if (ec)
            return false;
        at = link.is_absolute() ? link : folder / link;
    }
    return false; // a loop, or a chain longer than the system itself follows
}

// Whether the effective user could open an existing file for writing. Root
// may; a file without any write permission bit is refused separately.
bool MayWrite(const std::string& path)
{
#ifdef _WIN32
    (void)path; // the read-only attribute is all there is, and ReadOnlyFile covers it
    return true;
#else
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0)
        return true;
    return errno != EACCES && errno != EPERM && errno != EROFS;
#endif
}

#ifndef _WIN32
// A running save holds this lock on its temporary file until the file is
// renamed or removed; a file nobody holds it on was left by a save that was
// cut off.
bool HoldTempLock(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}
#endif

// The folder a file lies in; "." for a bare name.
std::filesystem::path FolderOf(const std::string& file)
{
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Removes the temporary files earlier saves of target left behind when they
// were cut off (kill -9, power loss) before renaming or removing them. Only
// the user's own regular files that no running save holds are removed.
void RemoveLeftovers(const std::string& target)
{
    namespace fs = std::filesystem;
    const fs::path targetPath(target);
    const std::string prefix = targetPath.filename().string() + std::string(kTempMark);
    std::error_code ec;
    for (fs::directory_iterator it(FolderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->path().filename().string().starts_with(prefix))
            continue;
        const std::string leftover = it->path().string();
#ifdef _WIN32
        // Refused while the save that made it still has it open.
        ::_unlink(leftover.c_str());
#else
        const int fd = ::open(leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            HoldTempLock(fd) && ::lstat(leftover.c_str(), &named) == 0 && named.st_ino == held.st_ino &&
            named.st_dev == held.st_dev)
            ::unlink(leftover.c_str());
        ::close(fd);
#endif
    }
}

bool NoUnnamedFiles(int error)
{
    // What opening with O_TMPFILE gives where the file system or the kernel
    // does not know it.
#ifdef EOPNOTSUPP
    if (error == EOPNOTSUPP)
        return true;
#endif
    return error == EISDIR || error == EINVAL;
}

} // namespace

AtomicFileWriter::AtomicFileWriter(std::string path) : path_(std::move(path))
{
    const auto createError = [asPassed = path_] {
        return EFCreateError(FormatText("Cannot create file %s", asPassed));
    };
    if (path_.empty())
        throw createError();

    // Replace the file a link points to, not the link itself.
    Destination destination;
    if (!FollowLinks(path_, destination))
        throw createError();
#ifndef _WIN32
    if (destination.descriptor) {
        if (Injected(FileOp::CreateTemp) != 0)
            throw createError();
        // Our own descriptor is written through a copy of it, as a shell's
        // redirection to /dev/stdout writes: at its offset, appending when it
        // appends. Another process's is opened for appending, so nothing
        // already in the file it is open on is written over.
        fd_ = destination.ownDescriptor >= 0 ? ::fcntl(destination.ownDescriptor, F_DUPFD_CLOEXEC, 0)
                                             : SysOpen(destination.path.c_str(), O_WRONLY | O_APPEND, 0);
        if (fd_ < 0)
            throw createError();
        direct_ = true;
        buffer_.reserve(kBufferSize);
        return;
    }
#endif
    const std::string target = destination.path;

    StatBuf st{};
    if (SysStat(target.c_str(), &st) == 0) {
        if (IsDirectory(st) || ReadOnlyFile(st) || !MayWrite(target))
            throw createError();
        if (!IsRegular(st)) {
            // A device or pipe (a FIFO, /dev/null) cannot be replaced by
            // renaming; it is written to directly.
            if (Injected(FileOp::CreateTemp) != 0)
                throw createError();
            fd_ = SysOpen(target.c_str(), O_WRONLY, 0);
            if (fd_ < 0)
                throw createError();
            direct_ = true;
            buffer_.reserve(kBufferSize);
            return;
        }
        keepMode_ = static_cast<int>(st.st_mode & 07777);
#ifndef _WIN32
        keepUid_ = static_cast<long>(st.st_uid);
        keepGid_ = static_cast<long>(st.st_gid);
#endif
    }
    path_ = target;

    RemoveLeftovers(path_);
    if (!OpenTemp(Injected(FileOp::CreateTemp)))
        throw createError();
    buffer_.reserve(kBufferSize);
}

bool AtomicFileWriter::OpenTemp(int injected)
{
    // Never wider rights than the file being replaced, from the first byte
    // on: a private file's new content is private while it is written too.
    const int mode = keepMode_ >= 0 ? (keepMode_ & 0777) : 0666;
#if defined(O_TMPFILE) && !defined(_WIN32)
    // Best: a file without a name, linked in at commit, so that a save cut
    // off at any point leaves nothing behind. Linking it needs /proc.
    if (injected == 0 && ::access("/proc/self/fd", X_OK) == 0) {
        const std::string folder = FolderOf(path_).string();
        fd_ = SysOpen(folder.c_str(), O_TMPFILE | O_WRONLY, mode);
        if (fd_ >= 0) {
            HoldTempLock(fd_);
            unnamed_ = true;
            return true;
        }
        injected = errno;
    }
#endif
    if (injected != 0 && !NoUnnamedFiles(injected))
        return false;
    // A named file, locked while it is written so that no other save takes
    // it for a leftover. Should one do so between the creation and the lock,
    // the file is gone and another name is tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath_ = UniqueTempName(path_);
        fd_ = SysOpen(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
        if (fd_ < 0) {
            tempPath_.clear();
            if (errno != EEXIST)
                return false;
            continue;
        }
#ifdef _WIN32
        return true;
#else
        StatBuf st{};
        if (HoldTempLock(fd_) && SysFstat(fd_, &st) == 0 && st.st_nlink > 0)
            return true;
        SysClose(fd_);
        fd_ = -1;
        tempPath_.clear();
#endif
    }
    return false;
}

// Links the unnamed file in under a temporary name of its own (a link
// cannot replace an existing file; the rename that follows does).
void AtomicFileWriter::LinkIn()
{
#if defined(O_TMPFILE) && !defined(_WIN32)
    if (const int err = Injected(FileOp::Link))
        Fail(err);
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = UniqueTempName(path_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            tempPath_ = name;
            return;
        }
        if (errno != EEXIST)
            Fail(errno);
    }
    Fail(EEXIST);
#endif
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (!committed_)
        Discard();
}

void AtomicFileWriter::Discard() noexcept
{
    if (fd_ >= 0) {
        SysClose(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        SysUnlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

void AtomicFileWriter::Fail(int systemError)
{
    Discard();
    throw EInOutError(IoCodeFromSystemError(systemError));
}

void AtomicFileWriter::Write(std::string_view bytes)
{
    if (buffer_.size() + bytes.size() > kBufferSize) {
        FlushBuffer();
        if (bytes.size() >= kBufferSize) {
            // Large pieces go straight out rather than through the buffer.
            WriteOut(bytes);
            return;
        }
    }
    buffer_.append(bytes);
}

void AtomicFileWriter::FlushBuffer()
{
    WriteOut(buffer_);
    buffer_.clear();
}

void AtomicFileWriter::WriteOut(std::string_view bytes)
{
    if (fd_ < 0)
        Fail(EBADF);
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (const int err = Injected(FileOp::Write))
            Fail(err);
        const long n = SysWrite(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        if (n == 0)
            Fail(ENOSPC);
        done += static_cast<std::size_t>(n);
    }
}

void AtomicFileWriter::KeepOwner() noexcept
{
#ifndef _WIN32
    // When root (or a member of the file's group) replaces a file, the new
    // one stays the old one's owner's, and in its group. Anyone else cannot
    // give a file away, and the new file is theirs: what they may do anyway
    // by writing a copy.
    StatBuf st{};
    if (keepUid_ < 0 || SysFstat(fd_, &st) != 0)
        return;
    const auto uid = static_cast<uid_t>(keepUid_);
    const auto gid = static_cast<gid_t>(keepGid_);
    if (st.st_uid == uid && st.st_gid == gid)
        return;
    if (::fchown(fd_, uid, gid) != 0 && st.st_gid != gid)
        (void)::fchown(fd_, static_cast<uid_t>(-1), gid);
#endif
}

void AtomicFileWriter::Commit()
{
    FlushBuffer();
    if (direct_) {
        const int err = Injected(FileOp::Close);
        const int fd = fd_;
        fd_ = -1;
        if (SysClose(fd) != 0 || err != 0)
            throw EInOutError(IoCodeFromSystemError(err != 0 ? err : errno));
        committed_ = true;
        return;
    }
    if (const int err = Injected(FileOp::Sync))
        Fail(err);
    if (SysSync(fd_) != 0)
        Fail(errno);
    KeepOwner();
    if (keepMode_ >= 0) {
        // After the owner: a change of owner clears the set-id bits.
        if (const int err = Injected(FileOp::Chmod))
            Fail(err);
        if (SysChmod(fd_, keepMode_) != 0)
            Fail(errno);
    }
    if (unnamed_)
        LinkIn();
    {
        const int err = Injected(FileOp::Close);
        const int fd = fd_;
        fd_ = -1;
        if (SysClose(fd) != 0 || err != 0)
            Fail(err != 0 ? err : errno);
    }
    if (const int err = Injected(FileOp::Rename))
        Fail(err);
    if (SysRename(tempPath_.c_str(), path_.c_str()) != 0)
        Fail(errno);
    tempPath_.clear();
    committed_ = true;
}

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    return !a.empty() && !b.empty() && std::filesystem::is_regular_file(a, ec) &&
           std::filesystem::equivalent(a, b, ec) && !ec;
}

namespace {

// Opens path for reading and tells what it is. A name that cannot be opened,
// or names a folder, is "Cannot open file"; a failed look at what was opened
// is an I/O error. The caller closes the descriptor.
int OpenForReading(const std::string& path, StatBuf& st)
{
    const auto openError = [&path] { return EFOpenError(FormatText("Cannot open file %s", path)); };
    if (Injected(FileOp::Open) != 0)
        throw openError();
    const int fd = path.empty() ? -1 : SysOpen(path.c_str(), O_RDONLY, 0);
    if (fd < 0)
        throw openError();
    if (SysFstat(fd, &st) != 0) {
        const int err = errno;
        SysClose(fd);
        throw EInOutError(IoCodeFromSystemError(err));
    }
    if (IsDirectory(st)) {
        SysClose(fd);
        throw openError();
    }
    return fd;
}

} // namespace

std::string ReadWholeFile(const std::string& path)
{
    StatBuf st{};
    const int fd = OpenForReading(path, st);
    struct Closer {
        int fd;
        ~Closer() { SysClose(fd); }
    } closer{fd};

    std::string data;
    std::size_t size = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    // Read until end of file, not just the size seen above: a file that grows
    // meanwhile, or a special file with no size, is still read whole.
    data.resize(size + 1);
    std::size_t done = 0;
    for (;;) {
        if (done == data.size())
            data.resize(data.size() + data.size() / 2 + 4096);
        if (const int err = Injected(FileOp::Read))
            throw EInOutError(IoCodeFromSystemError(err));
        const long n = SysRead(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EInOutError(IoCodeFromSystemError(errno));
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    data.resize(done);
    return data;
}

FileText::FileText(FileText&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0))
{
}

FileText& FileText::operator=(FileText&& other) noexcept
{
    if (this != &other) {
        FreeBig(data_, capacity_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

FileText::~FileText()
{
    FreeBig(data_, capacity_);
}

FileText ReadFileText(const std::string& path)
{
    StatBuf st{};
    const int fd = OpenForReading(path, st);
    struct Closer {
        int fd;
        ~Closer() { SysClose(fd); }
    } closer{fd};

    FileText text;
    // One byte more than the size seen, so that the end of the file shows
    // without another round; a file that grows meanwhile, or a special file
    // with no size, is still read to its end.
    text.capacity_ = (st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0) + 1;
    text.data_ = static_cast<char*>(AllocateBig(text.capacity_));
    for (;;) {
        if (text.size_ == text.capacity_) {
            const std::size_t capacity = text.capacity_ + text.capacity_ / 2 + 64 * 1024;
            auto* data = static_cast<char*>(AllocateBig(capacity));
            std::memcpy(data, text.data_, text.size_);
            FreeBig(text.data_, text.capacity_);
            text.data_ = data;
            text.capacity_ = capacity;
        }
        if (const int err = Injected(FileOp::Read))
            throw EInOutError(IoCodeFromSystemError(err));
        char* const piece = text.data_ + text.size_;
        const long n = SysRead(fd, piece, text.capacity_ - text.size_);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EInOutError(IoCodeFromSystemError(errno));
        }
        if (n == 0)
            break;
        if (const void* nul = std::memchr(piece, '\0', static_cast<std::size_t>(n))) {
            text.size_ = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data_);
            break;
        }
        text.size_ += static_cast<std::size_t>(n);
    }
    return text;
}

FileReader::FileReader(const std::string& path)
{
    StatBuf st{};
    fd_ = OpenForReading(path, st);
    regular_ = IsRegular(st);
    // Uninitialised: every byte handed out has been read into it first.
    buffer_.reset(new char[kReadPiece]);
}

FileReader::FileReader(StandardInputTag)
{
#ifdef _WIN32
    fd_ = ::_dup(0);
    if (fd_ >= 0)
        ::_setmode(fd_, _O_BINARY);
#else
    fd_ = ::dup(0);
#endif
    if (fd_ < 0)
        throw EFOpenError(FormatText("Cannot open file %s", "-"));
    buffer_.reset(new char[kReadPiece]);
}

FileReader::~FileReader()
{
    SysClose(fd_);
}

std::string_view FileReader::Next()
{
    for (;;) {
        if (const int err = Injected(FileOp::Read))
            throw EInOutError(IoCodeFromSystemError(err));
        const long n = SysRead(fd_, buffer_.get(), kReadPiece);
        if (n >= 0)
            return {buffer_.get(), static_cast<std::size_t>(n)};
        if (errno != EINTR)
            throw EInOutError(IoCodeFromSystemError(errno));
    }
}

void FileReader::Rewind()
{
#ifdef _WIN32
    const bool failed = ::_lseeki64(fd_, 0, SEEK_SET) != 0;
#else
    const bool failed = ::lseek(fd_, 0, SEEK_SET) != 0;
#endif
    if (failed)
        throw EInOutError(IoCodeFromSystemError(errno));
}

} // namespace qv
