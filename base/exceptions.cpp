#include "base/exceptions.h"

#include <new>

namespace qv {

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
    if (!text.empty() && static_cast<unsigned char>(text.back()) > 0x2E)
        text += '.';
    return text;
}

std::string FormatText(std::string_view pattern, std::string_view arg)
{
    std::string out;
    out.reserve(pattern.size() + arg.size());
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
