#include "base/file_io.h"

#include "base/big_memory.h"
#include "base/exceptions.h"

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

std::string UniqueSuffix()
{
    static std::atomic<unsigned> counter{0};
    const auto ticks =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    return ".qvtmp-" + std::to_string(ticks % 1000000007ULL) + "-" + std::to_string(counter++);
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

AtomicFileWriter::AtomicFileWriter(std::string path) : path_(std::move(path))
{
    const auto createError = [asPassed = path_] {
        return EFCreateError(FormatText("Cannot create file %s", asPassed));
    };
    if (path_.empty())
        throw createError();

    // Replace the file a link points to, not the link itself.
    std::string target = path_;
    {
        std::error_code ec;
        if (std::filesystem::is_symlink(path_, ec)) {
            auto resolved = std::filesystem::weakly_canonical(path_, ec);
            if (!ec)
                target = resolved.string();
        }
    }

    StatBuf st{};
    if (SysStat(target.c_str(), &st) == 0) {
        if (IsDirectory(st) || ReadOnlyFile(st))
            throw createError();
        if (!IsRegular(st)) {
            // A device or pipe (/dev/stdout, a FIFO) cannot be replaced by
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
    }
    path_ = target;

    if (Injected(FileOp::CreateTemp) != 0)
        throw createError();
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        tempPath_ = path_ + UniqueSuffix();
        fd_ = SysOpen(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        tempPath_.clear();
        throw createError();
    }
    buffer_.reserve(kBufferSize);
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
    if (keepMode_ >= 0) {
        if (const int err = Injected(FileOp::Chmod))
            Fail(err);
        if (SysChmod(fd_, keepMode_) != 0)
            Fail(errno);
    }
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

std::string ReadWholeFile(const std::string& path)
{
    const auto openError = [&path] { return EFOpenError(FormatText("Cannot open file %s", path)); };
    if (Injected(FileOp::Open) != 0)
        throw openError();
    const int fd = path.empty() ? -1 : SysOpen(path.c_str(), O_RDONLY, 0);
    if (fd < 0)
        throw openError();

    struct Closer {
        int fd;
        ~Closer() { SysClose(fd); }
    } closer{fd};

    StatBuf st{};
    if (SysFstat(fd, &st) != 0)
        throw EInOutError(IoCodeFromSystemError(errno));
    if (IsDirectory(st))
        throw openError();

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
    const auto openError = [&path] { return EFOpenError(FormatText("Cannot open file %s", path)); };
    if (Injected(FileOp::Open) != 0)
        throw openError();
    const int fd = path.empty() ? -1 : SysOpen(path.c_str(), O_RDONLY, 0);
    if (fd < 0)
        throw openError();
    struct Closer {
        int fd;
        ~Closer() { SysClose(fd); }
    } closer{fd};

    StatBuf st{};
    if (SysFstat(fd, &st) != 0)
        throw EInOutError(IoCodeFromSystemError(errno));
    if (IsDirectory(st))
        throw openError();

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
    const auto openError = [&path] { return EFOpenError(FormatText("Cannot open file %s", path)); };
    if (Injected(FileOp::Open) != 0)
        throw openError();
    fd_ = path.empty() ? -1 : SysOpen(path.c_str(), O_RDONLY, 0);
    if (fd_ < 0)
        throw openError();
    StatBuf st{};
    if (SysFstat(fd_, &st) != 0 || IsDirectory(st)) {
        SysClose(fd_);
        throw openError();
    }
    regular_ = IsRegular(st);
    // Uninitialised: every byte handed out has been read into it first.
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
