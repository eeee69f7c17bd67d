/*
 * Tests the HTML menu generator in its two styles: a popup opened by a menu button, and the
 * default site navigation in which each submenu has its own button. Helpers render a MenuTree into
 * a StringSink and cut out the item markup between the list's opening tag and the style block, so
 * most cases compare only what the items produce. The tests cover byte-exact output for a worked
 * example loaded from a project file, escaping and the dropping of script URLs, separators that
 * swallow their subtrees, very deep and very large menus, and file generation that either replaces
 * an old file or leaves it untouched. HtmlMenuWriter is also driven directly with EnterItem and
 * LeaveItem events, and those calls must come between Begin and End.
 */
#include "base/exceptions.h"
#include "base/file_io.h"
#include "generate/html_menu.h"
#include "model/menu_tree.h"
#include "project/project_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace qv {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Both styles end the top-level list with kListEnd. Because it includes the opening of the style
// block, it can only match the top-level closing tag and never a nested "</ul></li>".
constexpr std::string_view kListStart = "<ul class=\"quorvane-menu-list\">\r\n";
constexpr std::string_view kListEnd = "</ul>\r\n<style>\r\n";

// The menu-button style; the navigation has its own tests below.
std::string Html(const MenuTree& tree)
{
    StringSink sink;
    WriteHtmlMenu(tree, sink, HtmlMenuStyle::MenuButton);
    return sink.data;
}

// The item markup alone: what stands between the list's opening tag and the
// style block.
std::string Items(const MenuTree& tree)
{
    // Returns the item bytes between the two markers. For an empty tree the markers touch, so the
    // result is "". If either marker is missing, the "<malformed>" sentinel makes the comparison
    // fail with readable output instead of letting substr throw.
    const std::string out = Html(tree);
    const auto begin = out.find(kListStart);
    const auto end = out.rfind(kListEnd);
    if (begin == std::string::npos || end == std::string::npos || end < begin)
        return "<malformed>";
    return out.substr(begin + kListStart.size(), end - begin - kListStart.size());
}

// A single top-level item with no children, so its text always renders as a leaf.
std::string ItemsOfOne(const std::string& text)
{
    MenuTree tree;
    tree.AppendChildItem(nullptr, text);
    return Items(tree);
}

// The parameter file's worked example, from the project file the window's and
// the command-line tool's tests read too.
void BuildWorkedExample(MenuTree& tree)
{
    // Loads the tree the same way a project file is opened, so every worked-example test starts
    // from the same parsed menu.
    ParseProjectData(tree, test::ReadTestData("worked_example.qvp"));
}

// In the menu-button style an item with children is written as a span. Its URL is dropped, which
// is why "Products" and "More" have no link here, while the navigation head below keeps them.
const std::string kWorkedExampleHead =
    "<!-- Quorvane menu: a self-contained popup menu (markup, style and script; no external files, no "
    "network).\r\n"
    "     Paste it into the body of a page saved and served as UTF-8 (<meta charset=\"utf-8\">).\r\n"
    "     Item texts are written as UTF-8; texts that were not valid UTF-8 were read as Windows-1252. -->\r\n"
    "<nav class=\"quorvane-menu\" aria-label=\"Menu\">\r\n"
    "<button type=\"button\" class=\"quorvane-menu-button\" hidden>Menu</button>\r\n"
    "<ul class=\"quorvane-menu-list\">\r\n"
    "<li><a href=\"index.html\">Home</a></li>\r\n"
    "<li><hr></li>\r\n"
    "<li><span>Products</span>\r\n"
    "<ul>\r\n"
    "<li><a href=\"tools.html\" target=\"_blank\">Tools</a></li>\r\n"
    "<li><span>More</span>\r\n"
    "<ul>\r\n"
    "<li><a href=\"archive.html\">Archive</a></li>\r\n"
    "</ul></li>\r\n"
    "</ul></li>\r\n"
    "<li><a href=\"contact.html\">Contact</a></li>\r\n";

TEST(HtmlMenu, WorkedExampleBytes)
{
    MenuTree tree;
    BuildWorkedExample(tree);
    const std::string out = Html(tree);

    // Everything up to the style block, byte for byte.
    ASSERT_EQ(out.substr(0, kWorkedExampleHead.size()), kWorkedExampleHead);
    const std::string rest = out.substr(kWorkedExampleHead.size());
    ASSERT_EQ(rest.substr(0, kListEnd.size()), kListEnd);
    // The fixed tail closes the script and the nav element; this is the last thing written for any
    // tree.
    const std::string end = "\r\n})();\r\n</script>\r\n</nav>\r\n";
    EXPECT_EQ(rest.substr(rest.size() - end.size()), end);

    // Style and script are the same for every tree: they carry no item data,
    // so no item text can end up inside them.
    MenuTree other;
    // This label tries to close the script and open a style block. The output after the item list
    // must still equal the worked example's, which shows that style and script are constant.
    other.AppendChildItem(nullptr, "</script><style>*x");
    const std::string otherOut = Html(other);
    EXPECT_EQ(otherOut.substr(otherOut.rfind(kListEnd)), rest);

    // CR LF after every line, no bare LF or CR anywhere.
    std::size_t lines = 0;
    // Every LF must follow a CR, and every CR must precede an LF. Together these show that all
    // line ends are CR LF.
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\n') {
            ASSERT_TRUE(i > 0 && out[i - 1] == '\r') << "bare LF at " << i;
            ++lines;
        } else if (out[i] == '\r') {
            ASSERT_TRUE(i + 1 < out.size() && out[i + 1] == '\n') << "bare CR at " << i;
        }
    }
    EXPECT_EQ(out.back(), '\n');
    // The size is recorded as a test property in the XML report and printed to the console, so
    // changes in output size can be seen across runs.
    RecordProperty("bytes", static_cast<int>(out.size()));
    std::printf("worked example: %zu bytes, %zu lines\n", out.size(), lines);
}

TEST(HtmlMenu, EmptyTreeGivesAnEmptyList)
{
    MenuTree tree;
    // Even an empty tree produces the list's opening tag and the style block; only the items are
    // missing.
    EXPECT_EQ(Items(tree), "");
}

// Every field escaped for where it stands; script URLs never become links.
TEST(HtmlMenu, HostileItemTexts)
{
    // Each text is split on "*" into label, URL and target. Only the first two asterisks split, so
    // "a*b*c*d" gives the target "c*d". When the URL is a script URL or is empty, both href and
    // target are left out. An empty label falls back to the URL. A text that is not valid UTF-8 is
    // read whole as Windows-1252 and written as UTF-8. Text is escaped per field, and entities are
    // never decoded.
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"quotes", "a\"b'c*u\"v'w*t\"x'y",
         "<li><a href=\"u&quot;v&#39;w\" target=\"t&quot;x&#39;y\">a\"b'c</a></li>\r\n"},
        {"angle brackets and ampersands", "<b>&amp;*x<y>&z=1",
         "<li><a href=\"x&lt;y&gt;&amp;z=1\">&lt;b&gt;&amp;amp;</a></li>\r\n"},
        {"end of script in a label", "</script><script>alert(1)</script>*a.html",
         "<li><a href=\"a.html\">&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;</a></li>\r\n"},
        {"attribute break-out", "x*a.html\" onclick=\"alert(1)",
         "<li><a href=\"a.html&quot; onclick=&quot;alert(1)\">x</a></li>\r\n"},
        {"javascript: in a label is text", "javascript:alert(1)*a.html",
         "<li><a href=\"a.html\">javascript:alert(1)</a></li>\r\n"},
        {"javascript: URL", "Run*javascript:alert(1)*_blank", "<li><a>Run</a></li>\r\n"},
        {"mixed case", "Run*JaVaScRiPt:alert(1)", "<li><a>Run</a></li>\r\n"},
        {"blanks and controls around", "Run* \x01\x1F javascript:alert(1) ", "<li><a>Run</a></li>\r\n"},
        {"tab and line breaks inside", "Run*java\tscr\r\nipt:alert(1)", "<li><a>Run</a></li>\r\n"},
        {"vbscript:", "Run*VBScript:msgbox(1)", "<li><a>Run</a></li>\r\n"},
        {"data:", "Run*data:text/html,<script>alert(1)</script>", "<li><a>Run</a></li>\r\n"},
        {"an entity is not decoded", "Run*jav&#x09;ascript:alert(1)",
         "<li><a href=\"jav&amp;#x09;ascript:alert(1)\">Run</a></li>\r\n"},
        {"relative path that names a scheme", "Doc*./javascript:x",
         "<li><a href=\"./javascript:x\">Doc</a></li>\r\n"},
        {"scheme in the query", "Q*http://e.example/?u=javascript:1",
         "<li><a href=\"http://e.example/?u=javascript:1\">Q</a></li>\r\n"},
        {"UTF-8 stays", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8D\xB0*caf\xC3\xA9.html",
         "<li><a href=\"caf\xC3\xA9.html\">Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8D\xB0</a></li>\r\n"},
        {"Windows-1252", "Caf\xE9 \x80 \x93\x9F*caf\xE9.html",
         "<li><a href=\"caf\xC3\xA9.html\">Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9C\xC5\xB8</a></li>\r\n"},
        {"the five unassigned bytes", "\x81\x8D\x8F\x90\x9D*a",
         "<li><a href=\"a\">\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D</a></li>\r\n"},
        {"overlong UTF-8", "\xC0\xAF*a", "<li><a href=\"a\">\xC3\x80\xC2\xAF</a></li>\r\n"},
        {"UTF-8 surrogate", "\xED\xA0\x80*a", "<li><a href=\"a\">\xC3\xAD\xC2\xA0\xE2\x82\xAC</a></li>\r\n"},
        {"cut-off UTF-8", "ab\xE2\x82*a", "<li><a href=\"a\">ab\xC3\xA2\xE2\x80\x9A</a></li>\r\n"},
        {"one bad byte decodes the whole text", "\xC3\xA9\xE9*a",
         "<li><a href=\"a\">\xC3\x83\xC2\xA9\xC3\xA9</a></li>\r\n"},
        {"NUL", std::string("a\0b*u\0v", 7),
         "<li><a href=\"u\xEF\xBF\xBDv\">a\xEF\xBF\xBD"
         "b</a></li>\r\n"},
        {"no label: the URL names the link", "*page.html",
         "<li><a href=\"page.html\">page.html</a></li>\r\n"},
        {"no URL: plain text", "Label*", "<li><a>Label</a></li>\r\n"},
        {"no URL, a target", "Home**main", "<li><a>Home</a></li>\r\n"},
        {"no asterisk", "Plain <i>", "<li><a>Plain &lt;i&gt;</a></li>\r\n"},
        {"all empty", "*", "<li><a></a></li>\r\n"},
        {"asterisks in the target", "a*b*c*d", "<li><a href=\"b\" target=\"c*d\">a</a></li>\r\n"},
        {"a blank target counts", "a*b* ", "<li><a href=\"b\" target=\" \">a</a></li>\r\n"},
        {"20 hyphens are an item", "--------------------", "<li><a>--------------------</a></li>\r\n"},
        {"comment end in a label", "--><script>x</script>*a",
         "<li><a href=\"a\">--&gt;&lt;script&gt;x&lt;/script&gt;</a></li>\r\n"},
    };
    // SCOPED_TRACE adds the case name to any failure, since all the cases share one loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ItemsOfOne(c.text), c.expected);
    }
}

TEST(HtmlMenu, SubmenusAndSeparators)
{
    MenuTree tree;
    // A top-level separator drops everything under it at any depth. "Dropped" and "Also dropped"
    // never appear in the output.
    Item sep = tree.AppendChildItem(nullptr, std::string(SeparatorText));
    Item under = tree.AppendChildItem(sep, "Dropped*dropped.html");
    tree.AppendChildItem(under, "Also dropped*x");
    // This item has a child, so it becomes a span: its URL and "_top" target are dropped and only
    // the escaped label stays.
    Item sub = tree.AppendChildItem(nullptr, "</span><b>*u.html*_top");
    tree.AppendChildItem(sub, "A*a");
    Item bare = tree.AppendChildItem(nullptr, "No asterisk");
    // A separator inside a submenu is still written as "<hr>", but its own child "Dropped too" is
    // not.
    Item inner = tree.AppendChildItem(bare, std::string(SeparatorText));
    tree.AppendChildItem(inner, "Dropped too*x");
    tree.AppendChildItem(bare, "B*b");
    EXPECT_EQ(Items(tree), "<li><hr></li>\r\n"
                           "<li><span>&lt;/span&gt;&lt;b&gt;</span>\r\n<ul>\r\n"
                           "<li><a href=\"a\">A</a></li>\r\n"
                           "</ul></li>\r\n"
                           "<li><span>No asterisk</span>\r\n<ul>\r\n"
                           "<li><hr></li>\r\n"
                           "<li><a href=\"b\">B</a></li>\r\n"
                           "</ul></li>\r\n");
}

TEST(HtmlMenu, ScriptUrls)
{
    struct Case {
        std::string url;
        bool script;
    };
    // A URL counts as a script URL when, after skipping leading blanks and control characters, it
    // starts with javascript:, vbscript: or data:. Case is ignored, and tabs and line breaks
    // inside the scheme are skipped. A space inside the scheme or before the colon, or any leading
    // character that is not a blank, breaks the match.
    const Case cases[] = {
        {"javascript:x", true},
        {"JAVASCRIPT:x", true},
        {"\x08\x1Fjavascript:x", true},
        {"  data:,x", true},
        {"vbscript:x", true},
        {"j\na\rv\ta\nscript:x", true},
        {"javascript :x", false},
        {"java script:x", false},
        {"http://x/javascript:x", false},
        {"index.html", false},
        {"mailto:a@example.com", false},
        {"", false},
        {"javascript", false},
        {"1javascript:x", false},
        {"datax:y", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsScriptUrl(c.url), c.script) << c.url;
    // The string is built with an explicit length of 13 so that the leading NUL is kept. Built
    // from the literal alone, it would be empty at the NUL.
    EXPECT_TRUE(IsScriptUrl(std::string("\0javascript:x", 13)));
}

TEST(HtmlMenu, DeepChainWithoutRecursion)
{
    // At 100,000 nested levels, a writer that recursed once per level could run out of stack.
    constexpr int kDepth = 100'000;
    MenuTree tree;
    Item last = nullptr;
    for (int i = 0; i < kDepth; ++i)
        last = tree.AppendChildItem(last, "L*u");
    const std::string items = Items(tree);
    const std::string open = "<li><span>L</span>\r\n<ul>\r\n";
    const std::string leaf = "<li><a href=\"u\">L</a></li>\r\n";
    const std::string close = "</ul></li>\r\n";
    // Each of the kDepth - 1 outer levels adds one open and one close, and the innermost item adds
    // one leaf. With kDepth 2, this is open + leaf + close.
    ASSERT_EQ(items.size(), (kDepth - 1) * (open.size() + close.size()) + leaf.size());
    EXPECT_EQ(items.compare(0, open.size(), open), 0);
    // All the opens come first, so the leaf starts at (kDepth - 1) times the length of open.
    EXPECT_EQ(items.compare((kDepth - 1) * open.size(), leaf.size(), leaf), 0);
    EXPECT_EQ(items.substr(items.size() - close.size()), close);
}

// Counts what would be written, so a million items need no big buffer.
class CountingSink final : public ByteSink {
public:
    void Write(std::string_view bytes) override
    {
        size += bytes.size();
        for (std::size_t at = bytes.find("<li>"); at != std::string_view::npos;
             at = bytes.find("<li>", at + 1))
            ++items;
    }
    std::size_t size = 0;
    std::size_t items = 0;
};

TEST(HtmlMenu, AMillionItems)
{
    MenuTree tree;
    {
        // BulkUpdate is scoped to this block, and the item count is checked only after it ends.
        MenuTree::BulkUpdate bulk(tree);
        // 1000 sections, each with 999 children, gives 1000 × 1000 = 1,000,000 items. For i = 0,
        // 100, …, 900, ten children per section are separators.
        for (int s = 0; s < 1000; ++s) {
            Item sub = tree.AppendChildItem(nullptr, "Section " + std::to_string(s) + "*s.html");
            for (int i = 0; i < 999; ++i)
                tree.AppendChildItem(sub, i % 100 == 0 ? std::string(SeparatorText)
                                                       : "Page & <more>*p.html?a=1&b=2");
        }
    }
    ASSERT_EQ(tree.ItemCount(), 1'000'000u);
    CountingSink sink;
    WriteHtmlMenu(tree, sink, HtmlMenuStyle::MenuButton);
    // A separator is written as "<li><hr></li>", so it counts like any other item.
    EXPECT_EQ(sink.items, 1'000'000u);
    // This is a lower bound only. Most children carry an escaped "&" and angle brackets in both
    // label and URL, which makes each item well over 40 bytes.
    EXPECT_GT(sink.size, 40'000'000u);
}

class HtmlMenuFile : public ::testing::Test {
protected:
    // Every test starts from a fresh temporary folder and the worked-example tree.
    void SetUp() override { BuildWorkedExample(tree); }
    // The fault injector is cleared even when a test fails, so an injected disk error cannot reach
    // later tests.
    void TearDown() override { SetFaultInjector(nullptr); }
    TempDir dir;
    MenuTree tree;
};

TEST_F(HtmlMenuFile, WritesTheFragmentAndReplacesAnOldFile)
{
    const auto file = dir.File("menu.html");
    // The old file is far larger than the new output. Equal content afterwards shows the old file
    // was replaced rather than overwritten in place, which would leave a tail.
    WriteFile(file, std::string(100'000, 'x'));
    GenerateHtmlFile(tree, file, HtmlMenuStyle::MenuButton);
    EXPECT_EQ(ReadFile(file), Html(tree));
    // The listing holds only the target, so no temporary file is left behind.
    EXPECT_EQ(dir.Listing(), "menu.html");
}

TEST_F(HtmlMenuFile, FailuresLeaveTheOldFile)
{
    const auto missing = dir.File("no-such-folder/menu.html");
    // The folder does not exist, so creating the file fails. The check of the message box text,
    // which adds a final period, runs only when the helper returns the expected exception.
    if (const auto e = test::ExpectThrowWithMessage<EFCreateError>([&] { GenerateHtmlFile(tree, missing); },
                                                                   "Cannot create file " + missing)) {
        // ErrorBoxText appends the period to the exception's message.
        EXPECT_EQ(ErrorBoxText(e->what()), "Cannot create file " + missing + ".");
    }

    const auto file = dir.File("menu.html");
    WriteFile(file, "old content");
    // Every write reports ENOSPC, while all other file operations succeed. The error is thrown as
    // EInOutError with the message "Disk full" and code 101.
    SetFaultInjector([](FileOp op) { return op == FileOp::Write ? ENOSPC : 0; });
    if (const auto e =
            test::ExpectThrowWithMessage<EInOutError>([&] { GenerateHtmlFile(tree, file); }, "Disk full")) {
        EXPECT_EQ(e->Code(), 101);
    }
    // The failed write must leave the old content and no extra file.
    EXPECT_EQ(ReadFile(file), "old content");
    EXPECT_EQ(dir.Listing(), "menu.html");
}

// ---- the site navigation (the default style) ----

std::string Nav(const MenuTree& tree)
{
    StringSink sink;
    // No style argument: this is the default, site navigation, as NavigationIsTheDefaultFile
    // confirms for files.
    WriteHtmlMenu(tree, sink);
    return sink.data;
}

constexpr std::string_view kNavListStart = "<ul class=\"quorvane-nav-list\">\r\n";

// Cuts the items out the same way as Items. Only the list's opening tag differs; the navigation's
// list also ends with kListEnd.
std::string NavItems(const MenuTree& tree)
{
    const std::string out = Nav(tree);
    const auto begin = out.find(kNavListStart);
    const auto end = out.rfind(kListEnd);
    if (begin == std::string::npos || end == std::string::npos || end < begin)
        return "<malformed>";
    return out.substr(begin + kNavListStart.size(), end - begin - kNavListStart.size());
}

TEST(HtmlNavigation, WorkedExampleBytes)
{
    MenuTree tree;
    BuildWorkedExample(tree);
    const std::string out = Nav(tree);
    // Unlike the menu button, items with children keep their link, a link with a target also gets
    // rel="noopener", and the separator's list item is hidden from assistive technology.
    const std::string head =
        "<!-- Quorvane menu: site navigation, each submenu shown and hidden by its own button (markup, style "
        "and "
        "script; no external files, no network).\r\n"
        "     Paste it into the body of a page saved and served as UTF-8 (<meta charset=\"utf-8\">); theme "
        "it "
        "with the --quorvane-* custom properties.\r\n"
        "     Item texts are written as UTF-8; texts that were not valid UTF-8 were read as Windows-1252. "
        "-->\r\n"
        "<nav class=\"quorvane-nav\" aria-label=\"Menu\">\r\n"
        "<button type=\"button\" class=\"quorvane-nav-menu\" hidden>Menu</button>\r\n"
        "<ul class=\"quorvane-nav-list\">\r\n"
        "<li><a href=\"index.html\">Home</a></li>\r\n"
        "<li class=\"quorvane-nav-separator\" aria-hidden=\"true\"><hr></li>\r\n"
        "<li><a href=\"products.html\">Products</a>\r\n"
        "<ul>\r\n"
        "<li><a href=\"tools.html\" target=\"_blank\" rel=\"noopener\">Tools</a></li>\r\n"
        "<li><a href=\"more.html\">More</a>\r\n"
        "<ul>\r\n"
        "<li><a href=\"archive.html\">Archive</a></li>\r\n"
        "</ul></li>\r\n"
        "</ul></li>\r\n"
        "<li><a href=\"contact.html\">Contact</a></li>\r\n";
    ASSERT_EQ(out.substr(0, head.size()), head);
    const std::string rest = out.substr(head.size());
    ASSERT_EQ(rest.substr(0, kListEnd.size()), kListEnd);
    const std::string end = "\r\n})();\r\n</script>\r\n</nav>\r\n";
    EXPECT_EQ(rest.substr(rest.size() - end.size()), end);
    // The navigation uses plain lists and buttons, without ARIA menu roles.
    EXPECT_EQ(out.find("role=\"menu"), std::string::npos);

    // Style and script carry no item data; CR LF ends every line.
    MenuTree other;
    other.AppendChildItem(nullptr, "</script><style>*x");
    const std::string otherOut = Nav(other);
    EXPECT_EQ(otherOut.substr(otherOut.rfind(kListEnd)), rest);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\n') {
            ASSERT_TRUE(i > 0 && out[i - 1] == '\r') << "bare LF at " << i;
        } else if (out[i] == '\r') {
            ASSERT_TRUE(i + 1 < out.size() && out[i + 1] == '\n') << "bare CR at " << i;
        }
    }
    std::printf("navigation, worked example: %zu bytes\n", out.size());
}

// What differs from the menu button: submenu items keep their link, a link
// with a target says rel="noopener", separators are hidden from screen readers.
TEST(HtmlNavigation, Items)
{
    struct Case {
        const char* name;
        std::string text;
        bool submenu;
        std::string expected;
    };
    // The tail written after an item that has the single child "C*c".
    const std::string sub = "\r\n<ul>\r\n<li><a href=\"c\">C</a></li>\r\n</ul></li>\r\n";
    const Case cases[] = {
        {"link", "A*a.html", false, "<li><a href=\"a.html\">A</a></li>\r\n"},
        {"target", "A*a.html*_blank", false,
         "<li><a href=\"a.html\" target=\"_blank\" rel=\"noopener\">A</a></li>\r\n"},
        {"escaped target", "A*a*x\"y", false,
         "<li><a href=\"a\" target=\"x&quot;y\" rel=\"noopener\">A</a></li>\r\n"},
        {"script URL", "Run*javascript:x*_top", false, "<li><a>Run</a></li>\r\n"},
        {"no URL", "Label", false, "<li><a>Label</a></li>\r\n"},
        {"submenu with a link", "P*p.html*main", true,
         "<li><a href=\"p.html\" target=\"main\" rel=\"noopener\">P</a>" + sub},
        {"submenu without a link", "P", true, "<li><span>P</span>" + sub},
        {"submenu with a script URL", "P*javascript:x", true, "<li><span>P</span>" + sub},
        {"submenu named by its URL", "*p.html", true, "<li><a href=\"p.html\">p.html</a>" + sub},
        {"submenu label escaped", "<b>&*p", true, "<li><a href=\"p\">&lt;b&gt;&amp;</a>" + sub},
        {"Windows-1252 label", "Caf\xE9*p", true, "<li><a href=\"p\">Caf\xC3\xA9</a>" + sub},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuTree tree;
        const Item item = tree.AppendChildItem(nullptr, c.text);
        // A child is added only for the submenu cases, which turns the item into a submenu
        // heading.
        if (c.submenu)
            tree.AppendChildItem(item, "C*c");
        EXPECT_EQ(NavItems(tree), c.expected);
    }
}

// Straight from a stream of events, no tree: a separator's subtree is
// dropped at any depth and the writing goes on after it.
TEST(HtmlNavigation, WriterDropsWhatIsUnderASeparator)
{
    // Writes from events, with no tree. EnterItem takes the level, the text and whether children
    // follow. LeaveItem closes the children of the item at that level.
    StringSink sink;
    HtmlMenuWriter writer(sink, HtmlMenuStyle::Disclosure);
    writer.Begin();
    writer.EnterItem(0, "P*p", true);
    // The separator at level 1 has children, so everything until LeaveItem(1), including the
    // nested enter and leave at level 2, is dropped. The separator itself is written as a leaf.
    writer.EnterItem(1, SeparatorText, true);
    writer.EnterItem(2, "Gone*g", true);
    writer.EnterItem(3, "Gone too*g", false);
    writer.LeaveItem(2);
    writer.EnterItem(2, "Also gone*g", false);
    writer.LeaveItem(1);
    // Writing goes on normally once the separator's subtree has been left.
    writer.EnterItem(1, "Kept*k", false);
    writer.LeaveItem(0);
    writer.EnterItem(0, "Last*l", false);
    writer.End();
    const auto begin = sink.data.find(kNavListStart) + kNavListStart.size();
    EXPECT_EQ(sink.data.substr(begin, sink.data.rfind(kListEnd) - begin),
              "<li><a href=\"p\">P</a>\r\n<ul>\r\n"
              "<li class=\"quorvane-nav-separator\" aria-hidden=\"true\"><hr></li>\r\n"
              "<li><a href=\"k\">Kept</a></li>\r\n"
              "</ul></li>\r\n"
              "<li><a href=\"l\">Last</a></li>\r\n");
}

// A chain far deeper than any stack, written from events; the writer keeps
// no per-level state, so it needs no more memory at the bottom than at the top.
TEST(HtmlNavigation, DeepChainFromEvents)
{
    // Every item but the last is entered with children. That makes kDepth - 1 LeaveItem calls, run
    // from the deepest level back up to 0.
    constexpr std::int64_t kDepth = 1'000'000;
    CountingSink sink;
    HtmlMenuWriter writer(sink, HtmlMenuStyle::Disclosure);
    writer.Begin();
    for (std::int64_t level = 0; level < kDepth - 1; ++level)
        writer.EnterItem(level, "L*u", true);
    writer.EnterItem(kDepth - 1, "L*u", false);
    for (std::int64_t level = kDepth - 2; level >= 0; --level)
        writer.LeaveItem(level);
    writer.End();
    EXPECT_EQ(sink.items, static_cast<std::size_t>(kDepth));
    // The empty tree's output is everything apart from the items, since head, style and script do
    // not depend on the tree.
    StringSink empty;
    WriteHtmlMenu(MenuTree(), empty);
    const std::size_t open = std::string_view("<li><a href=\"u\">L</a>\r\n<ul>\r\n").size();
    const std::size_t close = std::string_view("</ul></li>\r\n").size();
    const std::size_t leaf = std::string_view("<li><a href=\"u\">L</a></li>\r\n").size();
    // The same size formula as the deep chain above, using the navigation's open, which keeps the
    // link.
    EXPECT_EQ(sink.size, empty.data.size() + (kDepth - 1) * (open + close) + leaf);
}

TEST_F(HtmlMenuFile, NavigationIsTheDefaultFile)
{
    const auto file = dir.File("nav.html");
    // No style argument, so the file should hold exactly what Nav writes.
    GenerateHtmlFile(tree, file);
    EXPECT_EQ(ReadFile(file), Nav(tree));
}

} // namespace
} // namespace qv
