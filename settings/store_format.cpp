/*
 * Turns a Store into its text file and back: a comment header, then for each key a "[path]" line
 * followed by one line per value of the form "name" = TYPE "data", where names and data are
 * escaped byte by byte. A Store keeps its keys in insertion order together with an index from the
 * case-folded path to each key's position. The constructor makes the root (empty path), and AddKey
 * adds any missing parents before the child. ParseStore builds a fresh Store line by line through
 * ParseLine and hands it over only when every line parsed. FormatStore writes with EscapeBytes and
 * TypeText, which Unescape and ParseType read back.
 */
#include "settings/store_format.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace qv {

namespace {

// Its lines begin with ';', which ParseLine skips as comments, so the header reads back as
// nothing.
constexpr std::string_view kHeader =
    "; Quorvane settings: the current user's registry values on this system.\n"
    "; [key] starts a key; \"name\" = TYPE \"data\" is one of its values.\n"
    "; Names and data are bytes: \\\\ is a backslash, \\\" a quote, \\xHH any other byte.\n";

struct TypeName {
    RegType type;
    std::string_view name;
};
// A type listed here is written by its name; any other type, such as kRegMultiSz (7), is written
// as the decimal number "7", and ParseType accepts both forms.
constexpr TypeName kTypeNames[] = {
    {kRegSz, "REG_SZ"},
    {kRegExpandSz, "REG_EXPAND_SZ"},
    {kRegBinary, "REG_BINARY"},
    {kRegDword, "REG_DWORD"},
};

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Printable(unsigned char c)
{
    return c >= 0x20 && c <= 0x7E;
}

// Both cases are accepted, while EscapeBytes writes uppercase, so "\x0a" and "\x0A" read as the
// same byte.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = LowerAscii(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads escaped bytes from text[pos] up to (not including) the first
// unescaped `stop` character, or to the end when stop is 0. Leaves pos on the
// stop character. Returns false on a bad escape or a missing stop.
bool Unescape(std::string_view text, std::size_t& pos, char stop, std::string& out)
{
    out.clear();
    while (pos < text.size()) {
        const char c = text[pos];
        if (stop != 0 && c == stop)
            return true;
        if (c != '\\') {
            out += c;
            ++pos;
            continue;
        }
        // A backslash that is the last byte has no escape to complete.
        if (pos + 1 >= text.size())
            return false;
        const char e = text[pos + 1];
        if (e == '\\' || e == '"') {
            out += e;
            pos += 2;
        } else if (e == 'x' && pos + 3 < text.size() && HexDigit(text[pos + 2]) >= 0 &&
                   HexDigit(text[pos + 3]) >= 0) {
            out += static_cast<char>(HexDigit(text[pos + 2]) * 16 + HexDigit(text[pos + 3]));
            pos += 4;
        } else {
            return false;
        }
    }
    // Running out of text is success only when no stop was asked for; with a stop it means the
    // closing quote is missing.
    return stop == 0;
}

void SkipBlanks(std::string_view text, std::size_t& pos)
{
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
}

bool ParseQuoted(std::string_view line, std::size_t& pos, std::string& out)
{
    if (pos >= line.size() || line[pos] != '"')
        return false;
    ++pos;
    if (!Unescape(line, pos, '"', out))
        return false;
    // Unescape left pos on the closing quote; stepping over it puts pos just after the quoted
    // field.
    ++pos; // the closing quote
    return true;
}

bool ParseType(std::string_view token, RegType& type)
{
    if (token.empty())
        return false;
    for (const auto& t : kTypeNames) {
        if (token == t.name) {
            type = t.type;
            return true;
        }
    }
    // n is wider than RegType and checked after each digit, so "4294967296" fails instead of
    // wrapping; a sign or any other non-digit fails too.
    unsigned long long n = 0;
    for (const char c : token) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + static_cast<unsigned>(c - '0');
        if (n > std::numeric_limits<RegType>::max())
            return false;
    }
    type = static_cast<RegType>(n);
    return true;
}

std::string TypeText(RegType type)
{
    for (const auto& t : kTypeNames)
        if (t.type == type)
            return std::string(t.name);
    return std::to_string(type);
}

// What the reading of one file has seen so far.
struct ParseState {
    // It stays null until the first [key] line, so a value line before any key is refused.
    StoreKey* current = nullptr;
    std::string currentFolded; // the current key's folded path
    // Folded key path, a zero byte (which no name holds) and folded value
    // name of every value read, so a name given twice is found at once.
    std::unordered_set<std::string> valueNames;
};

// One line of the file, without its line break.
bool ParseLine(std::string_view line, Store& store, ParseState& state)
{
    StoreKey*& current = state.current;
    std::size_t pos = 0;
    SkipBlanks(line, pos);
    // Blank lines, and lines whose first non-blank byte is ';' or '#', are comments.
    if (pos == line.size() || line[pos] == ';' || line[pos] == '#')
        return true;

    if (line[pos] == '[') {
        std::size_t end = line.size();
        while (end > pos && (line[end - 1] == ' ' || line[end - 1] == '\t'))
            --end;
        // A lone "[" fails, while "[]" gives the empty path, the root, which is how FormatStore
        // writes a root that holds values.
        if (end <= pos + 1 || line[end - 1] != ']')
            return false;
        // Only the last ']' closes the key, so "[a]b]" names the key a]b; escapes inside are
        // decoded with no stop.
        const std::string_view inner = line.substr(pos + 1, end - pos - 2);
        std::string path;
        std::size_t at = 0;
        if (!Unescape(inner, at, 0, path) || !ValidKeyPath(path))
            return false;
        // A key named again, even in other ASCII case, reuses the same StoreKey, and its values
        // merge under it; a value repeated across those sections is caught below.
        current = &store.AddKey(path, nullptr);
        state.currentFolded = FoldedName(path);
        return true;
    }

    if (current == nullptr)
        return false;
    StoreValue value;
    if (!ParseQuoted(line, pos, value.name))
        return false;
    SkipBlanks(line, pos);
    if (pos >= line.size() || line[pos] != '=')
        return false;
    ++pos;
    SkipBlanks(line, pos);
    const std::size_t typeStart = pos;
    // The type token ends at a blank or a quote, so "= REG_SZ\"x\"" parses as well.
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != '"')
        ++pos;
    if (!ParseType(line.substr(typeStart, pos - typeStart), value.type))
        return false;
    SkipBlanks(line, pos);
    if (!ParseQuoted(line, pos, value.data))
        return false;
    SkipBlanks(line, pos);
    // Anything after the closing quote of the data, even a comment, fails the line.
    if (pos != line.size())
        return false;
    // Two values of one name would leave it open which one holds; refuse
    // rather than guess.
    if (value.name.find('\0') != std::string::npos ||
        !state.valueNames.insert(state.currentFolded + '\0' + FoldedName(value.name)).second)
        return false;
    current->values.push_back(std::move(value));
    return true;
}

} // namespace

// Folding maps byte to byte and only touches A to Z, so lengths never change, and bytes at 0x80
// and above compare exactly.
std::string FoldedName(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        c = LowerAscii(c);
    return folded;
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// The empty path is the root. Refused are a zero byte, a backslash at either end, and an empty
// segment, as in "a\\\\b"; "Software\\Quorvane" passes.
bool ValidKeyPath(std::string_view path)
{
    if (path.empty())
        return true;
    if (path.find('\0') != std::string_view::npos || path.front() == '\\' || path.back() == '\\')
        return false;
    return path.find("\\\\") == std::string_view::npos;
}

Store::Store()
{
    // The root sits at position 0 under the empty folded path, so FindKey("") always finds it.
    keys_.push_back(StoreKey{});
    index_.emplace(std::string(), 0);
}

StoreKey* Store::FindKey(std::string_view path)
{
    const auto it = index_.find(FoldedName(path));
    return it == index_.end() ? nullptr : &keys_[it->second];
}

StoreKey& Store::AddKey(std::string_view path, bool* added)
{
    if (added != nullptr)
        *added = false;
    // Parents first, so that a key never comes before the key it lies in.
    const std::string folded = FoldedName(path);
    // For "A\B\C" it tries "A", then "A\B", then "A\B\C", adding each missing one with the
    // spelling given here; a key that already exists keeps its first spelling. added becomes true
    // when any of them was new. Cutting the folded path to the raw prefix's length works because
    // folding keeps lengths.
    std::size_t at = 0;
    std::size_t end = 0;
    for (;;) {
        end = path.find('\\', end);
        const std::string_view prefix = path.substr(0, end);
        const auto [it, isNew] = index_.try_emplace(folded.substr(0, prefix.size()), keys_.size());
        if (isNew) {
            keys_.push_back(StoreKey{std::string(prefix), {}});
            if (added != nullptr)
                *added = true;
        }
        at = it->second;
        if (end == std::string_view::npos)
            break;
        ++end;
    }
    return keys_[at];
}

StoreValue* Store::FindValue(StoreKey& key, std::string_view name)
{
    // A linear, case-insensitive search; the first match wins.
    for (auto& value : key.values)
        if (SameName(value.name, name))
            return &value;
    return nullptr;
}

std::string EscapeBytes(std::string_view bytes)
{
    // Backslash and quote get a backslash in front, printable ASCII stays, and every other byte
    // becomes \x and two uppercase hex digits, so a tab becomes "\x09".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() + 8);
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (Printable(u)) {
            out += c;
        } else {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 0x0F];
        }
    }
    return out;
}

std::string FormatStore(const Store& store)
{
    std::string out(kHeader);
    // Keys come out in stored order, which puts each parent before its children, so reading the
    // file back adds them in the same order.
    for (const auto& key : store.Keys()) {
        // The root exists anyway; it earns a line only when it holds values.
        if (key.path.empty() && key.values.empty())
            continue;
        out += '\n';
        out += '[';
        out += EscapeBytes(key.path);
        out += "]\n";
        for (const auto& value : key.values) {
            out += '"';
            out += EscapeBytes(value.name);
            out += "\" = ";
            out += TypeText(value.type);
            out += " \"";
            out += EscapeBytes(value.data);
            out += "\"\n";
        }
    }
    return out;
}

bool ParseStore(std::string_view text, Store& store, std::size_t* badLine)
{
    Store parsed;
    ParseState state;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        ++lineNumber;
        // Lines end at LF, and a CR just before it is dropped, so CR LF files read too; a last
        // line without a line break is still read.
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!ParseLine(line, parsed, state)) {
            // badLine is counted from 1 and is set only on failure.
            if (badLine != nullptr)
                *badLine = lineNumber;
            return false;
        }
        start = end + 1;
    }
    // The caller's store changes only here, after every line parsed; a failure leaves it as it
    // was.
    store = std::move(parsed);
    return true;
}

} // namespace qv
