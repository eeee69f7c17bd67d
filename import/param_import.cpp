// The brace syntax read back: "{HR}" a separator, "{text}" a leaf, "{label*"
// followed by the children's groups and "}" a submenu. Only the writer's own
// layout is fixed; blanks and line ends between groups are free.

#include "import/menu_import.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace qv {

namespace {

bool IsBlank(char c)
{
    // Unlike the HTML importer's blanks, these include '\v'.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // The prefix is compared case-insensitively, one byte at a time, in ASCII.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Reads in a single pass. openAt holds the offset of each open submenu's brace, so its size is the
// level of the next item and its last entry gives the line of an unclosed submenu.
class ParameterReader {
public:
    explicit ParameterReader(std::string_view data) : data_(data) {}

    ImportedMenu Read()
    {
        if (data_.starts_with("\xEF\xBB\xBF")) // an editor's UTF-8 mark, no text of the menu
            pos_ = 3;
        SkipBlanks();
        // A leading '<' means the items sit inside a PARAM element; quote_ then marks where they
        // end.
        if (pos_ < data_.size() && data_[pos_] == '<')
            OpenElement();
        std::vector<std::size_t> openAt; // where each open submenu began
        for (;;) {
            SkipBlanks();
            if (pos_ == data_.size()) {
                if (!openAt.empty())
                    Fail(openAt.back(), "the submenu opened here is never closed");
                if (quote_ != 0)
                    Fail(elementAt_, "the PARAM element's VALUE is never closed");
                break;
            }
            const char c = data_[pos_];
            // Inside the VALUE, the first matching quote met between groups ends the items.
            if (quote_ != 0 && c == quote_) {
                if (!openAt.empty())
                    Fail(openAt.back(), "the submenu opened here is not closed before the VALUE ends");
                CloseElement();
                break;
            }
            if (c == '}') {
                if (openAt.empty())
                    Fail(pos_, "a closing brace without an open submenu");
                openAt.pop_back();
                ++pos_;
                continue;
            }
            if (c != '{')
                Fail(pos_, "text outside the braces of an item");
            const std::size_t start = pos_ + 1;
            // An item's text runs to the next brace of either kind. '}' makes it a leaf, and '{'
            // makes it a submenu whose label is the text so far. Example: "{Tools*\r\n  {HR}}"
            // opens Tools* at level 0, gives a separator at level 1 below it, and the last '}'
            // closes the submenu.
            const std::size_t end = data_.find_first_of("{}", start);
            if (end == std::string_view::npos)
                Fail(pos_, "the item opened here is never closed");
            const auto level = static_cast<std::int64_t>(openAt.size());
            std::string_view text = data_.substr(start, end - start);
            if (data_[end] == '}') {
                // Only exactly "HR", with no blanks, is a separator.
                menu_.items.push_back({level, text == "HR" ? std::string(SeparatorText) : std::string(text)});
                pos_ = end + 1;
                continue;
            }
            // A submenu: the writer gives its label and "*" only, and the
            // first child's group follows after blanks, which are layout.
            while (!text.empty() && IsBlank(text.back()))
                text.remove_suffix(1);
            // Everything after the first '*' is dropped and counted. A label without '*' is kept
            // whole. Example: "Tools*x" becomes "Tools*".
            const std::size_t star = text.find('*');
            if (star != std::string_view::npos && star + 1 < text.size()) {
                text = text.substr(0, star + 1);
                ++droppedSubmenuText_;
            }
            menu_.items.push_back({level, std::string(text)});
            openAt.push_back(pos_);
            // Leaves pos_ on the first child's '{', so the next pass reads that child one level
            // deeper.
            pos_ = end;
        }
        if (droppedSubmenuText_ > 0)
            menu_.notes.push_back(std::to_string(droppedSubmenuText_) +
                                  " submenu(s) had text after the label's \"*\"; a submenu keeps its "
                                  "label only, as the parameter file does.");
        return std::move(menu_);
    }

private:
    [[noreturn]] void Fail(std::size_t offset, const std::string& what) const
    {
        throw EImportError("Line " + std::to_string(LineAtOffset(data_, offset)) + ": " + what);
    }

    void SkipBlanks()
    {
        while (pos_ < data_.size() && IsBlank(data_[pos_]))
            ++pos_;
    }

    // <PARAM NAME="DATA" VALUE=" : the items start after the VALUE's quote.
    void OpenElement()
    {
        elementAt_ = pos_;
        // The tag name is matched case-insensitively; NAME is not checked.
        if (!StartsWithNoCase(data_.substr(pos_), "<PARAM"))
            Fail(pos_, "expected a PARAM element or a brace group");
        std::size_t i = pos_ + 6;
        for (;;) {
            // Looks for a VALUE that is followed by '='. A VALUE without '=' after it is passed
            // over and the search goes on. The first '>' before such a VALUE ends the search with
            // an error.
            while (i < data_.size() && data_[i] != '>' && !StartsWithNoCase(data_.substr(i), "VALUE"))
                ++i;
            if (i >= data_.size() || data_[i] == '>')
                Fail(elementAt_, "the PARAM element has no VALUE");
            i += 5;
            while (i < data_.size() && IsBlank(data_[i]))
                ++i;
            if (i < data_.size() && data_[i] == '=')
                break;
        }
        ++i;
        while (i < data_.size() && IsBlank(data_[i]))
            ++i;
        // Either quote character may open the VALUE; the same one must close it.
        if (i == data_.size() || (data_[i] != '"' && data_[i] != '\''))
            Fail(elementAt_, "the PARAM element's VALUE is not quoted");
        quote_ = data_[i];
        pos_ = i + 1;
    }

    // The VALUE's closing quote, then ">" and nothing but blanks.
    void CloseElement()
    {
        // Steps over the closing quote. Only blanks may surround the '>' that follows.
        ++pos_;
        SkipBlanks();
        if (pos_ == data_.size() || data_[pos_] != '>')
            Fail(pos_, "expected \">\" to close the PARAM element");
        ++pos_;
        SkipBlanks();
        if (pos_ != data_.size())
            Fail(pos_, "text after the PARAM element");
    }

    std::string_view data_;
    std::size_t pos_ = 0;
    char quote_ = 0; // the VALUE's quote inside a PARAM element, else 0
    std::size_t elementAt_ = 0;
    std::size_t droppedSubmenuText_ = 0;
    ImportedMenu menu_;
};

} // namespace

ImportedMenu ImportParameterData(std::string_view data)
{
    return ParameterReader(data).Read();
}

} // namespace qv
