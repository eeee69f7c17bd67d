// The menu check: each kind of fault gives its finding on the right item,
// a clean menu gives none, and with a site folder relative links are looked
// up as files under it.

#include "check/menu_check.h"
#include "project/project_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// A std::string copy, so it can be joined with "+" to build project text.
const std::string kSep(SeparatorText);

// Parses project text into a tree and checks it. By default the options name no site folder, so no
// file is looked up.
std::vector<MenuFinding> Check(std::string_view project, const MenuCheckOptions& options = {})
{
    MenuTree tree;
    ParseProjectData(tree, project);
    return CheckMenu(tree, options);
}

TEST(MenuCheck, EachFaultGivesItsFinding)
{
    struct Case {
        std::string project;
        std::vector<MenuFinding> findings;
    };
    const Case cases[] = {
        {"Say \"hi\"*a.html\n",
         {{0, "the text holds a double quote (\"), which ends the parameter file's VALUE attribute early"}}},
        {"A*a.html\nB <b>*b.html\nC*c.html?x=1&y=2\n",
         {{1, "the text holds \"<\" or \"&\", which a page reads as markup"},
          {2, "the text holds \"<\" or \"&\", which a page reads as markup"}}},
        {"*a.html\nno star\n", {{0, "the label is empty"}}},
        {"A*my page.html\nB*b\x01.html\nC*c.html\x7F\n",
         {{0, "the URL holds a space or a control character"},
          {1, "the URL holds a space or a control character"},
          {2, "the URL holds a space or a control character"}}},
        {"A* JavaScript:alert(1)\nB*data:text/html,x\n",
         {{0, "the URL holds a space or a control character"},
          {0, "the URL runs a script; the HTML menu drops it"},
          {1, "the URL runs a script; the HTML menu drops it"}}},
        {"Products*products.html\n\tTools*tools.html\nMore*\n\tOld*old.html\n",
         {{0, "the submenu has a URL, which the parameter file drops"}}},
        {kSep + "\n\tHidden*\"<&\n\t\tDeeper*a.html\nA*a.html\n",
         {{0, "the separator has items under it, which are never written"}}},
        {"A*a.html\nB\n\tC*a.html\n\tD*d.html\nE*d.html*_top\n",
         {{2, "the URL is also used on line 1"}, {4, "the URL is also used on line 4"}}},
        {"*\"\n",
         {{0, "the text holds a double quote (\"), which ends the parameter file's VALUE attribute early"},
          {0, "the label is empty"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project);
        EXPECT_EQ(Check(c.project), c.findings);
    }
}

// The text is cut before "Web*" because that URL holds a space, which would produce a finding.
TEST(MenuCheck, CleanMenuGivesNothing)
{
    const std::string clean = "Home*index.html\n" + kSep +
                              "\nProducts*\n\tTools*tools.html*_blank\n\tMore\n\t\tArchive*archive/"
                              "\nContact*mailto:me@example.org\nWeb*https://example.org/a b\n";
    test::TempDir site;
    // "archive/" has to exist as a folder; "index.html" and "tools.html" are looked up as files.
    // The mailto link is not looked up at all.
    std::filesystem::create_directories(site.Path() / "archive");
    test::WriteFile(site.File("index.html"), "");
    test::WriteFile(site.File("tools.html"), "");
    EXPECT_EQ(Check(clean.substr(0, clean.find("Web*")), MenuCheckOptions{site.Path().string()}),
              std::vector<MenuFinding>{});
    // The same check with the options given as a braced list.
    EXPECT_EQ(Check(clean.substr(0, clean.find("Web*")), {site.Path().string()}), std::vector<MenuFinding>{});
}

TEST(MenuCheck, RelativeLinksAreLookedUpUnderTheSiteFolder)
{
    test::TempDir site;
    std::filesystem::create_directories(site.Path() / "docs");
    test::WriteFile(site.File("docs/a b.html"), "");
    test::WriteFile(site.File("index.html"), "");
    // Percent-escapes are decoded, query and fragment are ignored, a leading "/" starts from the
    // site folder, and ".." is resolved. Only D (index 3) is missing, and E (index 4) leaves the
    // folder. Absolute, fragment-only and "//" URLs are not looked up.
    const std::string project = "A*docs/a%20b.html#top\n"
                                "B*/index.html?x=1\n"
                                "C*./docs/../index.html\n"
                                "D*docs/missing.html\n"
                                "E*../secret.txt\n"
                                "F*http://example.org/missing.html\n"
                                "G*#top\n"
                                "H*//cdn.example.org/x.js\n"
                                "I*docs/\n";
    EXPECT_EQ(
        Check(project, MenuCheckOptions{site.Path().string()}),
        (std::vector<MenuFinding>{{3, "the file \"docs/missing.html\" does not exist under the site folder"},
                                  {4, "the URL leads outside the site folder"}}));
    // Without a site folder, no link is looked up, so none of these gives a finding.
    EXPECT_EQ(Check(project), std::vector<MenuFinding>{});
}

} // namespace
} // namespace qv
