#pragma once
// File access for every format we write or read. Writes never destroy an
// existing file before the new content is safely on disk: the bytes go to a
// temporary file beside the target, which replaces the target only once it
// is complete, flushed and closed. docs/file-errors.md tells the whole story.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

// A place bytes are written to. Implementations buffer; Write may throw.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Write(std::string_view bytes) = 0;
};

// Maps an errno value onto the I/O codes of InOutMessage(). On Windows, too,
// our file calls report errno. See docs/file-errors.md.
int IoCodeFromSystemError(int systemError);

// The steps of a save that can fail; tests inject failures at any of them.
// Link is the naming of a temporary file made without a name.
enum class FileOp { CreateTemp, Write, Sync, Close, Chmod, Rename, Open, Read, Link };

// Test seam: called before each file operation of a save or load. Returning
// a non-zero errno value makes that operation fail with that error.
using FaultInjector = std::function<int(FileOp)>;
void SetFaultInjector(FaultInjector injector);

class AtomicFileWriter final : public ByteSink {
public:
    // Creates the temporary file, with no wider rights than the file it is to
    // replace. Links are followed. A device, a pipe or the name of an open
    // descriptor (/dev/stdout, /dev/fd/N) cannot be replaced and is written
    // in place instead. Throws EFCreateError "Cannot create file %s" (with
    // path as given) when the target is read-only, the effective user may not
    // write it, the links loop, or the temporary file cannot be made.
    explicit AtomicFileWriter(std::string path);
    ~AtomicFileWriter() override; // discards the temporary file unless committed

    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(std::string_view bytes) override; // throws EInOutError

    // Writes what is buffered, flushes to disk, closes and renames the
    // temporary file over the target. Throws EInOutError; on any failure the
    // target is left as it was and the temporary file is removed.
    void Commit();

    // The temporary file's name, empty while it has none (a file made without
    // a name gets one only at commit): the tests check its rights and clean-up
    // through it.
    const std::string& TempPath() const noexcept { return tempPath_; }
    // A device or pipe: what Write hands over is out at once and cannot be
    // taken back by discarding.
    bool WritesInPlace() const noexcept { return direct_; }

private:
    bool OpenTemp(int injectedError);
    void LinkIn();
    void KeepOwner() noexcept;
    void FlushBuffer();
    void WriteOut(std::string_view bytes);
    void Discard() noexcept;
    [[noreturn]] void Fail(int systemError);

    std::string path_;
    std::string tempPath_;
    std::string buffer_;
    int fd_ = -1;
    int keepMode_ = -1; // permissions of the replaced file, or -1
    long keepUid_ = -1; // owner and group of the replaced file, or -1
    long keepGid_ = -1;
    bool unnamed_ = false; // made without a name, linked in at commit
    bool committed_ = false;
    bool direct_ = false; // a device or pipe, written in place
};

// Whether two paths name one existing regular file: the same path, a link to
// it, or a hard link. False when either cannot be found.
bool SameFile(const std::string& a, const std::string& b);

// Reads a whole file. Throws EFOpenError "Cannot open file %s" when it cannot
// be opened, EInOutError when it cannot be read whole.
std::string ReadWholeFile(const std::string& path);

// A file's text held in memory of its own.
class FileText {
public:
    FileText() = default;
    FileText(FileText&& other) noexcept;
    FileText& operator=(FileText&& other) noexcept;
    ~FileText();
    std::string_view View() const noexcept { return {data_, size_}; }

private:
    friend FileText ReadFileText(const std::string& path);
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Reads a file's text: its bytes up to the end of the file or up to its first
// NUL byte, which ends a text, so a device like /dev/zero reads as empty
// instead of filling memory. The memory is not zero-filled first and may be
// backed by huge pages (see AllocateBig). Throws as ReadWholeFile does.
FileText ReadFileText(const std::string& path);

// Reads a file piece by piece, for readers that never need it whole.
class FileReader {
public:
    // Throws EFOpenError "Cannot open file %s" when it cannot be opened or is
    // a folder.
    explicit FileReader(const std::string& path);
    // The process's standard input, read in binary. It is never rewound: it
    // may be a pipe, or a file its reader was handed part way through.
    enum StandardInputTag { kStandardInput };
    explicit FileReader(StandardInputTag);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // The next piece; empty at the end of the file. Valid until the next
    // call. Throws EInOutError when a read fails.
    std::string_view Next();
    // A regular file can be read again from its start; a pipe or device
    // cannot.
    bool CanRewind() const noexcept { return regular_; }
    void Rewind(); // throws EInOutError

private:
    int fd_ = -1;
    bool regular_ = false;
    std::unique_ptr<char[]> buffer_;
};

// A sink that buffers into memory, for standard output and tests.
class StringSink final : public ByteSink {
public:
    void Write(std::string_view bytes) override { data.append(bytes); }
    std::string data;
};

} // namespace qv
