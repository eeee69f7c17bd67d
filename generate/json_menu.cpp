/*
 * Turns a stream of menu events into JSON text. Begin writes "[", each EnterItem writes one object
 * and opens a "children" array when the item has children, each LeaveItem closes that array and
 * its object, and End closes the top array. firstInList_ carries state between calls: it is true
 * after Begin and after an item that opens children, so the next object gets no leading comma.
 */
#include "generate/json_menu.h"

#include "base/utf8.h"
#include "model/item_text.h"

#include <algorithm>

namespace qv {

namespace {

// Deeper items are indented no further: the file stays linear in size
// however deep the menu goes.
constexpr std::int64_t kMaxIndentLevel = 32;

void AppendHexEscape(std::string& out, const char* prefix, unsigned char byte)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += prefix;
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

} // namespace

void AppendJsonString(std::string& out, std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x80) {
            // A length of 0 is taken as a byte that starts no valid sequence; such a byte is
            // escaped alone and the scan goes on at the next byte.
            const std::size_t n = Utf8SequenceLength(bytes.substr(i));
            if (n == 0) {
                AppendHexEscape(out, "\\udc", b);
                ++i;
            } else {
                out.append(bytes.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (b) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (b < 0x20)
                AppendHexEscape(out, "\\u00", b);
            else
                out += static_cast<char>(b);
        }
        ++i;
    }
}

void JsonMenuWriter::Indent(std::int64_t level)
{
    // Built once at the largest clamped width, 2 * (32 + 1) = 66 spaces; level 0 takes 2 and level
    // 40 is clamped to 66.
    static const std::string spaces(static_cast<std::size_t>(2 * (kMaxIndentLevel + 1)), ' ');
    out_.Write(std::string_view(spaces).substr(
        0, static_cast<std::size_t>(2 * (std::min(level, kMaxIndentLevel) + 1))));
}

void JsonMenuWriter::Begin()
{
    out_.Write("[");
    firstInList_ = true;
}

void JsonMenuWriter::EnterItem(std::int64_t level, std::string_view text, bool hasChildren)
{
    out_.Write(firstInList_ ? "\n" : ",\n");
    Indent(level);
    scratch_.clear();
    if (IsSeparatorText(text)) {
        scratch_ += "{\"separator\": true";
    } else {
        const ItemFields fields = SplitItemText(text);
        scratch_ += "{\"label\": \"";
        AppendJsonString(scratch_, fields.label);
        scratch_ += "\", \"url\": \"";
        AppendJsonString(scratch_, fields.url);
        scratch_ += "\", \"target\": \"";
        AppendJsonString(scratch_, fields.target);
        scratch_ += '"';
        // A text the three fields cannot give back (one without "*", or with
        // a "*" at its end) travels whole as well.
        if (JoinItemText(fields.label, fields.url, fields.target) != text) {
            scratch_ += ", \"text\": \"";
            AppendJsonString(scratch_, text);
            scratch_ += '"';
        }
    }
    scratch_ += hasChildren ? ", \"children\": [" : "}";
    out_.Write(scratch_);
    // After a leaf the next sibling needs a comma; after an opened "children" array the first
    // child does not.
    firstInList_ = hasChildren;
}

void JsonMenuWriter::LeaveItem(std::int64_t level)
{
    out_.Write("\n");
    Indent(level);
    // Closes the children array and then the object that opened it.
    out_.Write("]}");
    firstInList_ = false;
}

void JsonMenuWriter::End()
{
    // Still true here only if no item was written, so an empty tree gives "[]".
    out_.Write(firstInList_ ? "]\n" : "\n]\n");
}

void WriteJsonMenu(const MenuTree& tree, ByteSink& out)
{
    WriteMenuTree<JsonMenuWriter>(tree, out);
}

void GenerateJsonFile(const MenuTree& tree, const std::string& fileName)
{
    WriteMenuFile<JsonMenuWriter>(tree, fileName);
}

} // namespace qv
