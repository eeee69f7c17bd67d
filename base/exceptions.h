#pragma once
// Every failure the program reports is one of these. The names and the class
// tree are what users and stored scripts see in messages, so they stay fixed.

#include <cstddef>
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
// Messages quote a user's own text (an item text) between double quotes, and
// such a text may be of any length. Gives message with that quoted stretch
// (from its first double quote to its last) cut to at most maxBytes, at a
// character boundary, "..." standing for the rest; any other message as it is.
std::string ShortenQuotedText(std::string_view message, std::size_t maxBytes);

// text with every control character (C0, DEL, C1 whether raw or in UTF-8)
// shown as \xHH, so that printing it cannot steer a terminal: retitle it,
// clear it, or move its cursor.
std::string EscapeControlCharacters(std::string_view text);

// printf-style "%s" / "%d" substitution for our fixed message patterns.
std::string FormatText(std::string_view pattern, std::string_view arg);
std::string FormatText(std::string_view pattern, long long number, std::string_view arg);

} // namespace qv
