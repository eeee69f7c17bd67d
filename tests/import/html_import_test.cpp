// Menus from HTML: the HTML menu this program writes comes back as the same
// project file; a site's own navigation is read as nested lists of links;
// broken and hostile pages fail cleanly or are read without a crash.

#include "generate/html_menu.h"
#include "import/html_import.h"
#include "project/project_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

const std::string kSep(SeparatorText);

std::string ProjectOf(const ImportedMenu& menu)
{
    MenuTree tree;
    ReplaceMenuTree(tree, menu);
    StringSink sink;
    WriteProjectData(tree, sink);
    return sink.data;
}

std::string HtmlOf(std::string_view project)
{
    MenuTree tree;
    ParseProjectData(tree, project);
    StringSink sink;
    WriteHtmlMenu(tree, sink);
    return sink.data;
}

TEST(HtmlImport, OurHtmlMenuComesBackAsTheSameProjectFile)
{
    // Submenus carry no URL in the HTML menu, and every item has a "*".
    const std::string menus[] = {
        "Home*index.html\r\n" + kSep +
            "\r\nProducts*\r\n\tTools*tools.html*_blank\r\n\tMore*\r\n"
            "\t\tArchive*archive.html\r\n\tNo link*\r\nContact*contact.html\r\n",
        "Gr\xC3\xBC\xC3\x9F Gott*gr\xC3\xBC\xC3\x9F.html\r\nQ&A*qa.html*frame 1\r\n",
    };
    for (const std::string& project : menus) {
        SCOPED_TRACE(project);
        EXPECT_EQ(ProjectOf(ImportHtmlMenu(HtmlOf(project))), project);
    }
}

TEST(HtmlImport, SiteNavigationAsNestedLists)
{
    struct Case {
        const char* name;
        std::string html;
        std::string project;
        std::size_t notes;
    };
    const Case cases[] = {
        {"nav first, other lists ignored",
         "<html><body><ul><li><a href=x>Not this</a></ul>\n<nav><p>Intro</p><ul>\n"
         "  <li><a href='/' target=_top> Home\n page </a></li>\n  <li><hr></li>\n  <li></li>\n"
         "  <li role=separator> </li>\n  <hr>\n"
         "  <li>Tools &amp; more <ul><li><a href='a*b.html'>A * B</a> <a href=extra>x</a></li></ul></li>\n"
         "  <div>stray</div>\n</ul></nav>",
         "Home page*/*_top\r\n" + kSep + "\r\n" + kSep + "\r\n" + kSep + "\r\n" + kSep +
             "\r\nTools & more*\r\n\tA \xE2\x88\x97 B*a%2Ab.html\r\n",
         2},
        {"first top-level list without nav, ol too",
         "<p>x</p><ol><li><a href=a>A</a><ol><li><a href=b>B</a></ol><li><a href=c>C</a></ol>",
         "A*a\r\n\tB*b\r\nC*c\r\n", 0},
        {"Latin-1 page with its charset",
         "<meta charset=iso-8859-1><ul><li><a href=caf\xE9.html>Caf\xE9</a></ul>",
         "Caf\xC3\xA9*caf\xC3\xA9.html\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportedMenu menu = ImportHtmlMenu(c.html);
        EXPECT_EQ(ProjectOf(menu), c.project);
        EXPECT_EQ(menu.notes.size(), c.notes);
    }
}

TEST(HtmlImport, PagesWithoutAMenuOrHostileOnes)
{
    for (const auto& [html, message] : std::initializer_list<std::pair<std::string, std::string>>{
             {"", "Line 1: the input cannot be read as HTML"},
             {"<p>no list</p>",
              "Line 1: the page holds no list of links (no ul or ol, in a nav element or without one)"},
             {"<p>x</p>\n<nav><a href=a>A</a></nav><ul><li>B</ul>", "Line 2: the nav element holds no list"},
         }) {
        SCOPED_TRACE(html);
        test::ExpectThrowWithMessage<EImportError>([&] { ImportHtmlMenu(html); }, message);
    }

    // 10,000 nested lists, unclosed, and a huge label: read or refused, never a crash.
    std::string deep;
    for (int i = 0; i < 10000; ++i)
        deep += "<ul><li><a href=x>S</a>";
    const ImportedMenu menu = ImportHtmlMenu(deep);
    ASSERT_FALSE(menu.items.empty());
    for (std::size_t i = 1; i < menu.items.size(); ++i)
        ASSERT_LE(menu.items[i].level, menu.items[i - 1].level + 1);
    EXPECT_EQ(ProjectOf(ImportHtmlMenu("<ul><li>" + std::string(4 << 20, 'x') + "\xFF</ul>")).size(),
              (4u << 20) + 2 + 1 + 2); // the stray byte read as Latin-1 (two bytes of UTF-8), "*", CR LF
}

} // namespace
} // namespace qv
