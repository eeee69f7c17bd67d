// JSON menus read back. One pass over the input with an explicit stack of
// open arrays and objects (no recursion, so any nesting depth is safe); an
// item's place in the menu is taken when its object opens, and its text is
// filled in when the object closes, whatever the order of its keys.

#include "base/utf8.h"
#include "import/menu_import.h"

#include "model/item_text.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace qv {

namespace {

// Read moves menu_ out, so an instance reads one input only. frames_ alternates between kinds: the
// bottom frame is the outer array, each object above a list is one item of that list, and a list
// above an object is that item's children.
class JsonReader {
public:
    explicit JsonReader(std::string_view data) : data_(data) {}

    ImportedMenu Read()
    {
        // Skips a UTF-8 byte-order mark. The input must then open with an array; a top-level
        // object or scalar fails.
        if (data_.starts_with("\xEF\xBB\xBF"))
            pos_ = 3;
        SkipBlanks();
        if (Peek() != '[')
            Fail("expected an array of menu items");
        ++pos_;
        frames_.push_back(Frame{});
        // Each step takes one element, one member or one closing bracket, and may push or pop a
        // frame. The loop ends when the outer array's ']' pops the last frame.
        while (!frames_.empty()) {
            if (frames_.back().isList)
                StepList();
            else
                StepObject();
        }
        SkipBlanks();
        if (pos_ != data_.size())
            Fail("text after the menu's array");
        if (ignoredKeys_ > 0)
            menu_.notes.push_back(std::to_string(ignoredKeys_) + " unknown key(s) ignored.");
        return std::move(menu_);
    }

private:
    // One struct serves both kinds. A list frame uses count and needComma; an object frame uses
    // slot, key, the optional fields, separator and seen. An optional stays empty both for a
    // missing key and for a null value.
    struct Frame {
        bool isList = true;
        std::int64_t level = 0;
        std::size_t count = 0;  // list: elements begun
        bool needComma = false; // a member or element was read
        std::size_t slot = 0;   // object: its item in menu_.items
        std::string key;        // object: the member being read
        std::optional<std::string> label, url, target, text;
        bool separator = false;
        unsigned seen = 0; // object: the known keys met so far
    };

    // Bit flags, so seen can catch a known key given twice.
    enum Key : unsigned { kLabel = 1, kUrl = 2, kTarget = 4, kText = 8, kSeparator = 16, kChildren = 32 };

    char Peek() const { return pos_ < data_.size() ? data_[pos_] : '\0'; }
    bool AtEnd() const { return pos_ >= data_.size(); }

    void SkipBlanks()
    {
        while (pos_ < data_.size() &&
               (data_[pos_] == ' ' || data_[pos_] == '\t' || data_[pos_] == '\n' || data_[pos_] == '\r'))
            ++pos_;
    }

    std::string Path() const
    {
        // Builds the location for error messages. A list adds the index of the element being read
        // (count - 1). An object with a frame above it adds .children, since only its children
        // list can sit there. The innermost object adds the key in hand. Example: frames [list
        // count 1, object, list count 3, object with key "label"] give $[0].children[2].label.
        std::string path = "$";
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            if (f.isList) {
                if (f.count > 0)
                    path += "[" + std::to_string(f.count - 1) + "]";
            } else if (i + 1 < frames_.size()) {
                path += ".children";
            } else if (!f.key.empty()) {
                path += "." + f.key;
            }
        }
        return path;
    }

    [[noreturn]] void Fail(const std::string& what) const
    {
        // Every error message carries the line and the path, whichever step raises it.
        throw EImportError("Line " + std::to_string(LineAtOffset(data_, pos_)) + ", " + Path() + ": " + what);
    }

    void Expect(char c, const char* what)
    {
        SkipBlanks();
        if (Peek() != c)
            Fail(what);
        ++pos_;
    }

    bool TakeLiteral(std::string_view word)
    {
        // Matches the bytes at pos_ only. Whatever follows the literal is checked by the next
        // step.
        if (data_.substr(pos_).starts_with(word)) {
            pos_ += word.size();
            return true;
        }
        return false;
    }

    // Before an element of an array or a member of an object: steps over
    // `close` when the list ends here and says so, else over the comma that
    // must part this element from the one before it.
    bool ListEnds(bool needComma, char close, const char* unclosed, const char* expected)
    {
        SkipBlanks();
        // The close is accepted without a comma, which is how an empty array or object ends. After
        // a comma, the caller finds the close where it expects an element or key and fails, so a
        // trailing comma is refused.
        if (Peek() == close) {
            ++pos_;
            return true;
        }
        if (needComma) {
            if (Peek() != ',')
                Fail(AtEnd() ? unclosed : expected);
            ++pos_;
            SkipBlanks();
        }
        return false;
    }

    void StepList()
    {
        Frame& list = frames_.back();
        if (ListEnds(list.needComma, ']', "the array is never closed", "expected ',' or ']'")) {
            PopFrame();
            return;
        }
        // Counted before the element is checked, so Path names the element that failed.
        ++list.count;
        if (Peek() != '{')
            Fail("expected an object (a menu item)");
        ++pos_;
        list.needComma = true;
        Frame item;
        item.isList = false;
        item.level = list.level;
        // Reserves the item's place now, with empty text, so it comes before its children in
        // pre-order even though its text is known only when the object closes.
        item.slot = menu_.items.size();
        menu_.items.push_back({list.level, {}});
        frames_.push_back(std::move(item));
    }

    void StepObject()
    {
        Frame& item = frames_.back();
        // Cleared so that an error at a comma or a close is not put down to the previous member's
        // key.
        item.key.clear();
        if (ListEnds(item.needComma, '}', "the object is never closed", "expected ',' or '}'")) {
            FinishItem();
            return;
        }
        if (Peek() != '"')
            Fail("expected a key in double quotes");
        item.needComma = true;
        std::string key = ReadString();
        Expect(':', "expected ':' after the key");
        SkipBlanks();
        const unsigned known = key == "label"       ? kLabel
                               : key == "url"       ? kUrl
                               : key == "target"    ? kTarget
                               : key == "text"      ? kText
                               : key == "separator" ? kSeparator
                               : key == "children"  ? kChildren
                                                    : 0u;
        item.key = std::move(key);
        if (known == 0) {
            // Unknown keys may repeat and may hold any value; only known keys are checked for
            // repeats.
            ++ignoredKeys_;
            SkipValue();
            return;
        }
        if ((item.seen & known) != 0)
            Fail("the key appears twice");
        item.seen |= known;
        if (known == kSeparator) {
            // null counts as false.
            if (TakeLiteral("true"))
                item.separator = true;
            else if (!TakeLiteral("false") && !TakeLiteral("null"))
                Fail("expected true or false");
            return;
        }
        if (known == kChildren) {
            // null children means the item has no submenu.
            if (TakeLiteral("null"))
                return;
            if (Peek() != '[')
                Fail("expected an array of menu items");
            ++pos_;
            // The object frame stays below and takes up its remaining members once this list
            // closes. PopFrame then clears its key, so later errors do not carry .children.
            Frame list;
            list.level = item.level + 1;
            frames_.push_back(std::move(list));
            return;
        }
        // A null string leaves the field unset, the same as a missing key.
        if (TakeLiteral("null"))
            return;
        if (Peek() != '"')
            Fail("expected a string");
        std::string value = ReadString();
        (known == kLabel    ? item.label
         : known == kUrl    ? item.url
         : known == kTarget ? item.target
                            : item.text) = std::move(value);
    }

    void PopFrame()
    {
        frames_.pop_back();
        if (!frames_.empty())
            frames_.back().key.clear();
    }

    void FinishItem()
    {
        Frame& item = frames_.back();
        std::string text;
        // separator true wins over every other field. A text key carries the whole item text as
        // given and skips the star check below.
        if (item.separator) {
            text = SeparatorText;
        } else if (item.text) {
            text = std::move(*item.text);
        } else {
            // "*" divides the fields of an item text; inside a label or URL
            // it would move the boundaries and change what the item is.
            if (item.label && item.label->find('*') != std::string::npos)
                item.key = "label", Fail("a label cannot hold \"*\", which separates an item's fields");
            if (item.url && item.url->find('*') != std::string::npos)
                item.key = "url", Fail("a URL cannot hold \"*\", which separates an item's fields");
            // Missing fields are joined as empty strings.
            text = JoinItemText(item.label.value_or(""), item.url.value_or(""), item.target.value_or(""));
        }
        // The text goes into the slot reserved when the object opened.
        menu_.items[item.slot].text = std::move(text);
        PopFrame();
    }

    // A string at pos_ (which holds its opening quote), as bytes. Escapes of
    // \udc80 to \udcff, unpaired, stand for the single bytes 0x80 to 0xFF that
    // were not UTF-8 (see AppendJsonString).
    std::string ReadString()
    {
        std::string out;
        ++pos_;
        for (;;) {
            if (AtEnd())
                Fail("a string is never closed");
            const auto c = static_cast<unsigned char>(data_[pos_]);
            if (c == '"') {
                ++pos_;
                return out;
            }
            // Raw bytes below 0x20 are refused inside strings, as JSON requires.
            if (c < 0x20)
                Fail("a control character inside a string (write it as an escape)");
            // A multi-byte sequence is copied unchanged once it is confirmed as valid UTF-8;
            // invalid bytes fail.
            if (c >= 0x80) {
                const std::size_t n = Utf8Length();
                if (n == 0)
                    Fail("the bytes are not UTF-8");
                out.append(data_.substr(pos_, n));
                pos_ += n;
                continue;
            }
            if (c != '\\') {
                out += static_cast<char>(c);
                ++pos_;
                continue;
            }
            // At the end of input, Peek gives '\0', which falls to the default case and fails.
            ++pos_;
            const char e = Peek();
            ++pos_;
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
                AppendUnicodeEscape(out);
                break;
            default:
                // Steps back so the error points at the escape letter.
                --pos_, Fail("an unknown escape in a string");
            }
        }
    }

    unsigned ReadHex4()
    {
        unsigned value = 0;
        // Builds the value most significant digit first. Example: "00e9" gives 0xE9. At the end of
        // input, Peek gives '\0', which fails.
        for (int i = 0; i < 4; ++i, ++pos_) {
            const char h = Peek();
            value <<= 4;
            if (h >= '0' && h <= '9')
                value |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f')
                value |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                value |= static_cast<unsigned>(h - 'A' + 10);
            else
                Fail("a \\u escape needs four hex digits");
        }
        return value;
    }

    void AppendUnicodeEscape(std::string& out)
    {
        unsigned cp = ReadHex4();
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (!data_.substr(pos_).starts_with("\\u"))
                Fail("a \\u escape of a high surrogate without its low half");
            pos_ += 2;
            const unsigned low = ReadHex4();
            if (low < 0xDC00 || low > 0xDFFF)
                Fail("a \\u escape of a high surrogate without its low half");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            if (cp < 0xDC80 || cp > 0xDCFF)
                Fail("a \\u escape of a low surrogate on its own");
            out += static_cast<char>(cp - 0xDC00);
            return;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // The length of a valid UTF-8 sequence at pos_, or 0.
    std::size_t Utf8Length() const { return Utf8SequenceLength(data_.substr(pos_)); }

    // Any JSON value under a key we do not know: strings read (so their
    // brackets do not count), brackets matched with a stack of their own.
    void SkipValue()
    {
        // Loops until no bracket is open, so a scalar ends after one token and a container ends at
        // its matching close. Commas and colons are stepped over only inside a container; one
        // outside ends the value and is left for ListEnds. A scalar is taken loosely, as any run
        // of letters, digits, '-', '+' and '.'.
        std::vector<char> open;
        do {
            SkipBlanks();
            const char c = Peek();
            if (c == '"') {
                ReadString();
            } else if (c == '[' || c == '{') {
                open.push_back(c == '[' ? ']' : '}');
                ++pos_;
            } else if (c == ']' || c == '}') {
                if (open.empty() || open.back() != c)
                    Fail("brackets that do not match");
                open.pop_back();
                ++pos_;
            } else if ((c == ',' || c == ':') && !open.empty()) {
                ++pos_;
            } else {
                const std::size_t start = pos_;
                while (!AtEnd() && (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '-' ||
                                    Peek() == '+' || Peek() == '.'))
                    ++pos_;
                if (pos_ == start)
                    Fail(AtEnd() ? "the value is never closed" : "expected a value");
            }
        } while (!open.empty());
    }

    std::string_view data_;
    // The byte offset of the next unread byte; error lines are computed from it.
    std::size_t pos_ = 0;
    std::vector<Frame> frames_;
    std::size_t ignoredKeys_ = 0;
    ImportedMenu menu_;
};

} // namespace

ImportedMenu ImportJsonMenu(std::string_view data)
{
    return JsonReader(data).Read();
}

} // namespace qv
