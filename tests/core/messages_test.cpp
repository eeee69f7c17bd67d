// Users' texts inside messages: cut where they are too long to show, and made
// harmless for a terminal.

#include "base/exceptions.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace qv {
namespace {

// The limit counts the bytes of the text between the first and the last quote, and "..." marks a
// cut. For example, 4 "x" plus a 3-byte character is 7 bytes: with a limit of 6 the cut backs up
// to the character start and keeps 4 bytes, and with 7 everything fits. Text without two quotes is
// left alone.
TEST(ShortenQuotedText, CutsOnlyTheQuotedTextAndNeverInsideACharacter)
{
    struct Case {
        std::string message;
        std::size_t most;
        std::string expected;
    };
    const std::string e = "\xC3\xA9";        // two bytes
    const std::string euro = "\xE2\x82\xAC"; // three bytes
    // The quoted "say "hi" twice" runs from the first quote to the last, so inner quotes are part
    // of what is cut.
    const Case cases[] = {
        {"Invalid level (2) for item \"abcdef\"", 6, "Invalid level (2) for item \"abcdef\""},
        {"Invalid level (2) for item \"abcdefg\"", 6, "Invalid level (2) for item \"abcdef...\""},
        {"item \"say \"hi\" twice\" here", 5, "item \"say \"...\" here"}, // quotes inside the text
        {"item \"" + std::string(5, 'x') + e + "yy\"", 6, "item \"xxxxx...\""},
        {"item \"" + std::string(4, 'x') + euro + "\"", 6, "item \"xxxx...\""},
        {"item \"" + std::string(4, 'x') + euro + "\"", 7, "item \"xxxx" + euro + "\""},
        {"Cannot create file " + std::string(50, 'p'), 6, "Cannot create file " + std::string(50, 'p')},
        {"one \" quote only, " + std::string(50, 'q'), 6, "one \" quote only, " + std::string(50, 'q')},
        {"\"\"", 0, "\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortenQuotedText(c.message, c.most), c.expected) << c.message;
}

// Each control byte becomes \x with two uppercase hex digits, and backslash and quote pass
// unchanged. A C1 code is escaped whether it stands alone or comes as its 2-byte UTF-8 form. Other
// UTF-8, lone high bytes and a cut-short sequence are kept.
TEST(EscapeControlCharacters, ShowsWhatWouldSteerATerminal)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"plain text, \\ and \" stay", "plain text, \\ and \" stay"},
        {"\x1B]0;title\x07\x1B[2J", "\\x1B]0;title\\x07\\x1B[2J"},
        {"tab\tCR\rLF\nNUL\0DEL\x7F"s, "tab\\x09CR\\x0DLF\\x0ANUL\\x00DEL\\x7F"},
        {"raw C1 \x9B"
         "1m \x85",
         "raw C1 \\x9B1m \\x85"},
        {"C1 in UTF-8 \xC2\x9B"
         "1m",
         "C1 in UTF-8 \\xC2\\x9B1m"},
        {"UTF-8 kept: \xC2\xA0\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "UTF-8 kept: \xC2\xA0\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"Latin-1 kept: caf\xE9", "Latin-1 kept: caf\xE9"},
        {"cut short \xE2\x82", "cut short \xE2\x82"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeControlCharacters(c.text), c.expected) << c.text;
}

} // namespace
} // namespace qv
