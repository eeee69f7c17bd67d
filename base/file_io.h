#pragma once
// File access for every format we write or read. Writes never destroy an
// existing file before the new content is safely on disk: the bytes go to a
// temporary file beside the target, which replaces the target only once it
// is complete, flushed and closed. docs/file-errors.md tells the whole story.

#include <cstddef>
#include <functional>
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

    const std::string& TempPath() const noexcept { return tempPath_; }

private:
    bool OpenTemp(int injectedError);
    void LinkIn();
    void KeepOwner() noexcept;
    void FlushBuffer();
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

// A sink that buffers into memory, for standard output and tests.
class StringSink final : public ByteSink {
public:
    void Write(std::string_view bytes) override { data.append(bytes); }
    std::string data;
};

} // namespace qv
