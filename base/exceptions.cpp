/*
 * Builds the text of user-facing messages: fixed texts for I/O codes, the error box's closing
 * period, shortening of a quoted user text, escaping of control bytes, a minimal %s/%d
 * substitution, and the message of any caught exception.
 */
#include "base/exceptions.h"

#include <new>

namespace qv {

// The message is fixed from the code when the exception is made, so Message() and Code() agree.
EInOutError::EInOutError(int code) : Exception(InOutMessage(code)), code_(code)
{
}

std::string InOutMessage(int code)
{
    switch (code) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    case 100:
        return "Read beyond end of file";
    case 101:
        return "Disk full";
    case 106:
        return "Invalid numeric input";
    default:
        return "I/O error " + std::to_string(code);
    }
}

std::string ErrorBoxText(std::string_view message)
{
    std::string text(message);
    // 0x2E is '.', so a message ending in a letter, a digit, '?' or a non-ASCII byte gets a
    // period, while one ending in '.', ',', '!', ')' or a space is left as it is.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > 0x2E)
        text += '.';
    return text;
}

std::string ShortenQuotedText(std::string_view message, std::size_t maxBytes)
{
    const auto open = message.find('"');
    const auto close = message.rfind('"');
    // The message comes back unchanged when it has no quote, only one quote (first and last are
    // the same), or when the quoted bytes already fit.
    if (open == std::string_view::npos || close == open || close - open - 1 <= maxBytes)
        return std::string(message);
    // For example, Item "abcdef" missing with maxBytes 3 has its quotes at 5 and 12, so cut is 9,
    // giving Item "abc..." missing. The loop then steps back over at most three continuation
    // bytes, never past the opening quote.
    std::size_t cut = open + 1 + maxBytes;
    // Back to the start of a UTF-8 character, so none is cut in half.
    for (int back = 0;
         back < 3 && cut > open + 1 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    std::string out(message.substr(0, cut));
    out += "...";
    out.append(message.substr(close));
    return out;
}

std::string EscapeControlCharacters(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    const auto escape = [&out](unsigned char c) {
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 0x0F];
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) {
            escape(c); // a raw C1 byte, too: some terminals act on it
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            escape(c); // C1 in UTF-8
            escape(static_cast<unsigned char>(text[++i]));
        } else if (c >= 0xC2 && c <= 0xF4) {
            // The rest of a UTF-8 character goes with it, so its bytes are
            // not taken for raw C1 bytes.
            out += static_cast<char>(c);
            // A lead byte of F0-F4 takes three continuation bytes, E0-EF two, and C2-DF one. Only
            // real continuation bytes are taken, so a cut-short sequence ends early and the next
            // byte is judged on its own.
            const int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
            for (int k = 0;
                 k < more && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80;
                 ++k)
                out += text[++i];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string FormatText(std::string_view pattern, std::string_view arg)
{
    std::string out;
    out.reserve(pattern.size() + arg.size());
    // Only the first %s is replaced; if there is none, the pattern comes back as it is and arg is
    // dropped.
    const auto at = pattern.find("%s");
    if (at == std::string_view::npos)
        return std::string(pattern);
    out.append(pattern.substr(0, at));
    out.append(arg);
    out.append(pattern.substr(at + 2));
    return out;
}

std::string FormatText(std::string_view pattern, long long number, std::string_view arg)
{
    const auto at = pattern.find("%d");
    if (at == std::string_view::npos)
        return FormatText(pattern, arg);
    std::string withNumber(pattern.substr(0, at));
    withNumber += std::to_string(number);
    withNumber.append(pattern.substr(at + 2));
    return FormatText(withNumber, arg);
}

// failure must hold an exception. Exception and std::bad_alloc are caught before std::exception,
// from which both derive, so each gets its own text rather than the generic what().
std::string FailureMessage(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::bad_alloc&) {
        return "Out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

} // namespace qv
