/*
 * Turns an HTML page into an ImportedMenu. ImportHtmlMenu parses the bytes with libxml2's
 * forgiving HTML parser and chooses one list to read: the first ul or ol inside the first nav, or
 * the page's first list when there is no nav. It hands that list to HtmlMenuReader. The reader
 * keeps its own stack of frames, one per nested list, so deep nesting uses heap rather than call
 * stack. Each li becomes one item at its frame's level, and the li's nested list pushes a frame
 * one level deeper. Subtree walks use NextInside, which climbs parent links instead of recursing.
 * Anything that cannot be carried is counted and reported in the result's notes.
 */
#include "import/html_import.h"

#include "base/utf8.h"
#include "model/item_text.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace qv {

namespace {

// Frees the parsed document through the unique_ptr in ImportHtmlMenu, on the normal return and on
// every throw after the parse.
struct DocFree {
    void operator()(xmlDoc* doc) const noexcept { xmlFreeDoc(doc); }
};

// Compares tag names case-insensitively. A null node gives false, so the result of a search can be
// passed straight in.
bool IsElement(const xmlNode* node, const char* name)
{
    return node != nullptr && node->type == XML_ELEMENT_NODE &&
           xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

bool IsList(const xmlNode* node)
{
    return IsElement(node, "ul") || IsElement(node, "ol");
}

// Copies the value into a std::string and frees libxml2's buffer at once. A missing attribute
// gives an empty string, the same as an empty value.
std::string Attribute(const xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr)
        return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// The next node after node in pre-order, staying below top; skipChildren
// steps over node's own subtree. No recursion: parent links lead back up.
const xmlNode* NextInside(const xmlNode* node, const xmlNode* top, bool skipChildren)
{
    // Descends only into elements, so the walk never enters the children of text or comment nodes.
    if (!skipChildren && node->children != nullptr && node->type == XML_ELEMENT_NODE)
        return node->children;
    // Climbs until some ancestor has a next sibling. Reaching top ends the walk, so top's own
    // siblings are never visited. Example: with skipChildren set on a nested ul, the walk goes on
    // at that ul's next sibling, or else at the next sibling of its nearest ancestor below top.
    while (node != top) {
        if (node->next != nullptr)
            return node->next;
        node = node->parent;
    }
    return nullptr;
}

// The first element below top (top excluded) that pick accepts.
template <typename Pick> const xmlNode* FindBelow(const xmlNode* top, Pick pick)
{
    // Starts at top's first child, so top itself is never tested. Pre-order means the first match
    // in document order wins.
    for (const xmlNode* n = top->children; n != nullptr; n = NextInside(n, top, false))
        if (pick(n))
            return n;
    return nullptr;
}

// These are the only characters treated as blank. A non-breaking space or any other Unicode space
// counts as text.
bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Text as a page shows it: runs of blanks become one space, none at the ends.
void AppendCollapsed(std::string& out, const char* text)
{
    // Adds a space only after a non-space, so blanks at the start are dropped and runs of blanks
    // collapse. One trailing space may remain, and callers trim it. Because out is shared across
    // calls, "a " followed by " b" gives "a b". Example: "  a\n\t b " appended to an empty string
    // gives "a b ".
    for (const char* p = text; *p != '\0'; ++p) {
        if (IsBlank(static_cast<unsigned char>(*p))) {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += *p;
        }
    }
}

// Read moves menu_ out, so each instance reads one list only. ignored_ and starsReplaced_ add up
// over all items and become the closing notes.
class HtmlMenuReader {
public:
    ImportedMenu Read(const xmlNode* top)
    {
        // One frame per list being read: the next child to look at.
        struct Frame {
            const xmlNode* next;
            std::int64_t level;
        };
        // The chosen list's own children are read at level 0.
        std::vector<Frame> frames{{top->children, 0}};
        while (!frames.empty()) {
            Frame& frame = frames.back();
            const xmlNode* node = frame.next;
            if (node == nullptr) {
                frames.pop_back();
                continue;
            }
            // Advances this frame before anything is pushed. push_back may reallocate frames, and
            // frame is not touched after ReadItem. level is copied for the same reason.
            frame.next = node->next;
            const std::int64_t level = frame.level;
            // An hr directly inside a list, outside any li, is a separator at the list's level.
            if (IsElement(node, "hr")) {
                menu_.items.push_back({level, std::string(SeparatorText)});
            } else if (IsElement(node, "li")) {
                // The nested list is read before the li's later siblings, which keeps the items in
                // pre-order.
                if (const xmlNode* sublist = ReadItem(node, level))
                    frames.push_back({sublist->children, level + 1});
            } else if (node->type == XML_ELEMENT_NODE || !IsBlankText(node)) {
                ++ignored_;
            }
        }
        if (ignored_ > 0)
            menu_.notes.push_back(std::to_string(ignored_) +
                                  " element(s) or text(s) that are no part of a menu item were ignored.");
        if (starsReplaced_ > 0)
            menu_.notes.push_back(std::to_string(starsReplaced_) +
                                  " label(s) or URL(s) held a \"*\", which separates an item's fields: "
                                  "it became \"%2A\" in URLs and \"\xE2\x88\x97\" in labels.");
        return std::move(menu_);
    }

private:
    static bool IsBlankText(const xmlNode* node)
    {
        // Comments count as blank, so they cause no note and do not keep an li from being empty.
        if (node->type == XML_COMMENT_NODE)
            return true;
        if (node->type != XML_TEXT_NODE || node->content == nullptr)
            return false;
        for (const xmlChar* p = node->content; *p != 0; ++p)
            if (!IsBlank(*p))
                return false;
        return true;
    }

    // Adds the item of one li; gives its nested list, if any.
    const xmlNode* ReadItem(const xmlNode* li, std::int64_t level)
    {
        const xmlNode* link = nullptr;
        const xmlNode* sublist = nullptr;
        bool rule = false;
        std::string ownText; // the li's text outside links and nested lists
        // Walks the li's subtree in pre-order but steps over nested lists, links and the contents
        // of script, style and template. Only the text outside these lands in ownText. Only the
        // first list and the first link are kept; each later one adds to ignored_. Text inside
        // other elements, such as span or b, is still collected.
        for (const xmlNode* n = li->children; n != nullptr;) {
            bool skip = false;
            if (IsList(n)) {
                sublist == nullptr ? void(sublist = n) : void(++ignored_);
                skip = true;
            } else if (IsElement(n, "a")) {
                link == nullptr ? void(link = n) : void(++ignored_);
                skip = true;
            } else if (IsElement(n, "hr")) {
                // The walk goes on past an hr. rule only matters when the li holds nothing else.
                rule = true;
            } else if (IsElement(n, "script") || IsElement(n, "style") || IsElement(n, "template")) {
                skip = true;
            } else if (n->type == XML_TEXT_NODE && n->content != nullptr) {
                AppendCollapsed(ownText, reinterpret_cast<const char*>(n->content));
            }
            n = NextInside(n, li, skip);
        }
        while (!ownText.empty() && ownText.back() == ' ')
            ownText.pop_back();
        // An li with no link, no own text and no nested list becomes a separator when it holds an
        // hr, has no children, holds only blanks and comments, or has role="separator". Otherwise
        // it becomes an item with an empty label. Example: <li><img></li> has an element child,
        // which is not blank, so it gives an empty item.
        if (link == nullptr && ownText.empty() && sublist == nullptr &&
            (rule || li->children == nullptr || IsBlankChildren(li) ||
             Attribute(li, "role") == "separator")) {
            menu_.items.push_back({level, std::string(SeparatorText)});
            return nullptr;
        }
        std::string label, url, target;
        if (link != nullptr) {
            // The label is the link's text in pre-order, leaving out script and style contents,
            // collapsed in the same way as the li's own text.
            for (const xmlNode* n = link->children; n != nullptr;) {
                const bool skip = IsElement(n, "script") || IsElement(n, "style");
                if (!skip && n->type == XML_TEXT_NODE && n->content != nullptr)
                    AppendCollapsed(label, reinterpret_cast<const char*>(n->content));
                n = NextInside(n, link, skip);
            }
            while (!label.empty() && label.back() == ' ')
                label.pop_back();
            url = Attribute(link, "href");
            target = Attribute(link, "target");
            // Own text next to a link is dropped and counted once, however many text nodes it
            // spans.
            if (!ownText.empty())
                ++ignored_;
        } else {
            label = ownText;
        }
        // A '*' would divide the joined item text into extra fields. So a label's stars become the
        // given UTF-8 sequence, and a URL's stars become %2A, the percent escape for '*'.
        label = NoStars(label, "\xE2\x88\x97");
        url = NoStars(url, "%2A");
        // The item is pushed before its sublist is read, so its children follow it.
        menu_.items.push_back({level, JoinItemText(label, url, target)});
        return sublist;
    }

    static bool IsBlankChildren(const xmlNode* li)
    {
        // Checks direct children only. An li that holds an empty span is not blank here.
        for (const xmlNode* n = li->children; n != nullptr; n = n->next)
            if (!IsBlankText(n))
                return false;
        return true;
    }

    std::string NoStars(const std::string& text, std::string_view replacement)
    {
        // Each text that holds a '*' adds one to starsReplaced_, however many stars it has. A
        // link's label and URL can therefore count twice. Example: "a*b*c" adds one to the count
        // and gets two replacements.
        if (text.find('*') == std::string::npos)
            return text;
        ++starsReplaced_;
        std::string out;
        for (char c : text)
            c == '*' ? void(out += replacement) : void(out += c);
        return out;
    }

    ImportedMenu menu_;
    std::size_t ignored_ = 0;
    std::size_t starsReplaced_ = 0;
};

} // namespace

ImportedMenu ImportHtmlMenu(std::string_view data)
{
    // htmlReadMemory takes an int length, so larger input is refused before the cast below.
    if (data.size() > static_cast<std::size_t>(INT_MAX))
        throw EImportError("Line 1: the page is too large to read (2 GiB at most)");
    // Sets up libxml2's global state before the parse.
    xmlInitParser();
    // Without a declared encoding libxml2 would read UTF-8 as Latin-1; a
    // page that is valid UTF-8 is taken as such, any other keeps its own
    // declaration (or the parser's default).
    const char* encoding = IsValidUtf8(data) ? "UTF-8" : nullptr;
    // RECOVER goes on past broken markup. NOERROR and NOWARNING silence the parser's reports.
    // NONET forbids network fetches. HUGE lifts libxml2's size limits. NODEFDTD adds no default
    // doctype.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                        XML_PARSE_HUGE | HTML_PARSE_NODEFDTD;
    const std::unique_ptr<xmlDoc, DocFree> doc(
        htmlReadMemory(data.data(), static_cast<int>(data.size()), nullptr, encoding, options));
    // A parse that yields no document, or a document without a root element, is reported as
    // unreadable.
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (root == nullptr)
        throw EImportError("Line 1: the input cannot be read as HTML");
    const xmlNode* top = nullptr;
    const auto isNav = [](const xmlNode* n) { return IsElement(n, "nav"); };
    // A nav takes precedence over lists outside it. Once a nav is found, only a list inside it is
    // accepted, and a nav without a list is an error rather than a reason to look elsewhere.
    // xmlGetLineNo gives the nav's line in the source.
    if (const xmlNode* nav = IsElement(root, "nav") ? root : FindBelow(root, isNav)) {
        top = FindBelow(nav, IsList);
        if (top == nullptr)
            throw EImportError("Line " + std::to_string(xmlGetLineNo(nav)) +
                               ": the nav element holds no list");
    } else {
        // Without a nav, the root itself may be the list, as in a fragment that is just a ul.
        // Otherwise the first ul or ol in document order is taken, however deep it lies.
        top = IsList(root) ? root : FindBelow(root, IsList);
    }
    if (top == nullptr)
        throw EImportError("Line 1: the page holds no list of links (no ul or ol, in a nav element or "
                           "without one)");
    return HtmlMenuReader().Read(top);
}

} // namespace qv
