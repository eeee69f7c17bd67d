#pragma once
// Every failure the program reports is one of these. The names and the class
// tree are what users and stored scripts see in messages, so they stay fixed.

#include <exception>
#include <string>
#include <string_view>

namespace qv {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }

private:
    std::string message_;
};

class EStreamError : public Exception {
    using Exception::Exception;
};
class EFCreateError : public EStreamError {
    using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
    using EStreamError::EStreamError;
};
class ETreeViewError : public Exception {
    using Exception::Exception;
};
class ERegistryException : public Exception {
    using Exception::Exception;
};
class EHeapException : public Exception {
    using Exception::Exception;
};
class EOutOfMemory : public EHeapException {
    using EHeapException::EHeapException;
};
class EOutOfResources : public EOutOfMemory {
    using EOutOfMemory::EOutOfMemory;
};

// A failed read or write. Code is one of the I/O codes of InOutMessage().
class EInOutError : public Exception {
public:
    explicit EInOutError(int code);
    int Code() const noexcept { return code_; }

private:
    int code_;
};

// The message for an I/O code: 2, 3, 4, 5, 100, 101 and 106 have their own
// text, every other code reads "I/O error <code>".
std::string InOutMessage(int code);

// The text the application's error box shows for a message: a period is
// added when the message is not empty and its last byte sorts after '.'.
std::string ErrorBoxText(std::string_view message);

// The message of whatever a command threw: ours carry their own, running out
// of memory reads "Out of memory", anything else its what() or "Unknown error".
std::string FailureMessage(std::exception_ptr failure);

// printf-style "%s" / "%d" substitution for our fixed message patterns.
std::string FormatText(std::string_view pattern, std::string_view arg);
std::string FormatText(std::string_view pattern, long long number, std::string_view arg);

} // namespace qv
