// Menus in from a parameter file and JSON, and out as JSON: round trips that
// must give the same bytes, the exact shapes, and broken or hostile input
// that must fail with a message naming the place.

#include "generate/json_menu.h"
#include "generate/parameter_file.h"
#include "import/menu_import.h"
#include "project/project_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {
namespace {

using test::Shape;

// The separator item's text as a std::string, so it can be joined with + into project lines and
// into expected shapes.
const std::string kSep(SeparatorText);

// A tree from project-file lines (tabs give the levels).
std::unique_ptr<MenuTree> TreeOf(std::string_view project)
{
    // The tree lives on the heap behind a unique_ptr, so callers can take its address or let it go
    // out of scope like the trees from Imported.
    auto tree = std::make_unique<MenuTree>();
    ParseProjectData(*tree, project);
    return tree;
}

// Renders the tree as parameter-file text in a string sink, so that tests can compare whole
// outputs byte for byte.
std::string Param(const MenuTree& tree)
{
    StringSink sink;
    WriteParameterData(tree, sink);
    return sink.data;
}

// Renders the tree as the JSON menu in a string sink, for byte-for-byte comparisons.
std::string Json(const MenuTree& tree)
{
    StringSink sink;
    WriteJsonMenu(tree, sink);
    return sink.data;
}

// Writes the tree back in project form. This gives a plain text of its items and levels, so two
// trees can be compared by content rather than by identity.
std::string ProjectOf(const MenuTree& tree)
{
    StringSink sink;
    WriteProjectData(tree, sink);
    return sink.data;
}

std::unique_ptr<MenuTree> Imported(const ImportedMenu& menu)
{
    auto tree = std::make_unique<MenuTree>();
    // The tree gets an item before the import, so that ReplaceMenuTree must drop what was there.
    // If "old item" survived, every later comparison of output or count would fail.
    tree->AppendChildItem(nullptr, "old item");
    ReplaceMenuTree(*tree, menu);
    return tree;
}

// A chain of n items, each the only child of the one before.
std::string Chain(int n, std::string_view text)
{
    // Item i is indented by i tabs, which puts it one level under item i-1. For example, Chain(3,
    // "x") gives "x\n\tx\n\t\tx\n".
    std::string project;
    for (int i = 0; i < n; ++i)
        project += std::string(static_cast<std::size_t>(i), '\t') + std::string(text) + "\n";
    return project;
}

// The parameter file's worked example as a project file, shared with the
// tests of the parameter file, the window and the command-line tool.
std::string WorkedExample()
{
    // Read from the shared test data, so every suite that uses the worked example checks the same
    // bytes.
    return test::ReadTestData("worked_example.qvp");
}

// Menus whose texts cover the odd corners of the item text.
std::vector<std::string> Menus()
{
    // Covers the worked example, a single leaf, odd structures, odd texts and a 300-level chain,
    // so each round trip is tried on every kind of item text.
    return {
        WorkedExample(),
        "A*a.html\n",
        // a separator with items under it; a submenu without "*"; empty texts
        kSep + "\n\tHidden*h.html\nplain\n\tchild*c\n*\n\n",
        // quotes, markup, blanks, bytes of other code pages, a "*" at the end
        "Say \"hi\"*q.html\nA & B <b>*x.html*_top\ninner \t blanks \t*u\nCaf\xE9*caf\xE9.html\n"
        "Gr\xC3\xBC\xC3\x9F*utf8\nstar*\nab**\nlabel*url*t*more\n",
        Chain(300, "Deep*d.html"),
    };
}

TEST(MenuImport, ParameterFileImportsBackToTheSameBytes)
{
    // Read once, outside the loop, so the condition further down can compare each project with it.
    const std::string workedExample = WorkedExample();
    for (const std::string& project : Menus()) {
        // Only the first 60 bytes are traced, because the 300-level chain would flood a failure
        // message.
        SCOPED_TRACE(project.substr(0, 60));
        const auto tree = TreeOf(project);
        const std::string param = Param(*tree);
        // The first round trip: the parameter text, imported into a tree and written again, must
        // come back unchanged.
        EXPECT_EQ(Param(*Imported(ImportParameterData(param))), param);
        // Without the PARAM lines, with other line ends and indentation.
        std::string bare = param.substr(param.find("\r\n") + 2);
        // Drops the closing line's 4 bytes, "\">\r\n". With the opening line skipped above, only
        // the brace groups remain, which the importer must accept without any PARAM element.
        bare.resize(bare.size() - 4);
        std::string reflowed;
        // Removes every CR and turns each space into a tab. For example, "   {A}\r\n" becomes
        // "\t\t\t{A}\n", so only the line ends and the indentation differ.
        for (char c : bare)
            reflowed += c == '\r' ? std::string() : c == ' ' ? std::string("\t") : std::string(1, c);
        // The reflow also rewrites spaces inside item texts. It is therefore checked only for
        // projects with no space, tab or CR anywhere, which also rules out nested ones since their
        // levels are tabs, and for the worked example, which is named outright.
        if (project.find_first_of(" \t\r") == std::string::npos || project == workedExample) {
            EXPECT_EQ(Param(*Imported(ImportParameterData(reflowed))), param);
        }
    }
}

TEST(MenuImport, JsonImportsBackToTheSameBytesAndTree)
{
    for (const std::string& project : Menus()) {
        SCOPED_TRACE(project.substr(0, 60));
        const auto tree = TreeOf(project);
        const std::string json = Json(*tree);
        const auto back = Imported(ImportJsonMenu(json));
        // The JSON written from the imported tree must match the JSON it came from, byte for byte.
        EXPECT_EQ(Json(*back), json);
        // Equal JSON could hide a loss that JSON does not show. Comparing the project forms checks
        // that the imported tree holds the same texts and levels as the original.
        EXPECT_EQ(ProjectOf(*back), ProjectOf(*tree));
    }
}

TEST(MenuImport, JsonShapeOfTheWorkedExample)
{
    // Adds an item without "*" and one whose text holds bytes that do not form UTF-8. Together
    // they show the "text" key and the escaping in the shape below.
    const auto tree = TreeOf(WorkedExample() + "raw\n" + "Caf\xE9*\xFF\x01.html*_blank\n");
    EXPECT_EQ(Json(*tree),
              "[\n"
              "  {\"label\": \"Home\", \"url\": \"index.html\", \"target\": \"\"},\n"
              "  {\"separator\": true},\n"
              "  {\"label\": \"Products\", \"url\": \"products.html\", \"target\": \"\", \"children\": [\n"
              "    {\"label\": \"Tools\", \"url\": \"tools.html\", \"target\": \"_blank\"},\n"
              "    {\"label\": \"More\", \"url\": \"more.html\", \"target\": \"\", \"children\": [\n"
              "      {\"label\": \"Archive\", \"url\": \"archive.html\", \"target\": \"\"}\n"
              "    ]}\n"
              "  ]},\n"
              "  {\"label\": \"Contact\", \"url\": \"contact.html\", \"target\": \"\"},\n"
              "  {\"label\": \"raw\", \"url\": \"\", \"target\": \"\", \"text\": \"raw\"},\n"
              "  {\"label\": \"Caf\\udce9\", \"url\": \"\\udcff\\u0001.html\", \"target\": \"_blank\"}\n"
              "]\n");
    // An empty tree still gives a valid array followed by a newline.
    EXPECT_EQ(Json(MenuTree()), "[]\n");
}

TEST(MenuImport, ForeignInputIsReadLeniently)
{
    struct Case {
        const char* name;
        // Each import is wrapped in a function, so it runs inside the loop under its own
        // SCOPED_TRACE.
        std::function<ImportedMenu()> import;
        std::string shape;
    };
    const Case cases[] = {
        {"param in lower case, single quotes, LF",
         [] { return ImportParameterData("<param name=data value='\n{A*a}{HR}\n{B*b.html {C*c}\n}\n'>\n"); },
         "A*a " + kSep + " B*[C*c]"},
        {"param on one line, no element, a UTF-8 mark before it",
         [] { return ImportParameterData("\xEF\xBB\xBF{A*a}{B*{C*c}{D*{E}}}{}"); }, "A*a B*[C*c D*[E]] "},
        {"json keys in any order, nulls, unknown keys, unicode escapes",
         [] {
             return ImportJsonMenu("\xEF\xBB\xBF[{\"children\": [{\"url\": \"c\", \"label\": \"C\"}], "
                                   "\"weight\": [1, {\"x\": \"]\"}], \"label\": \"B\\u00e9\\ud83d\\ude00\", "
                                   "\"target\": null}, {\"separator\": true, \"label\": \"x\"}, {}]");
         },
         "B\xC3\xA9\xF0\x9F\x98\x80*[C*c] " + kSep + " *"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The imported tree is compared through Shape, so the seeded "old item" must be gone and
        // the structure exact.
        EXPECT_EQ(Shape(*Imported(c.import())), c.shape);
    }
    // This input is expected to give one note and still import, rather than fail.
    EXPECT_EQ(ImportParameterData("{A*a.html {B}}").notes.size(), 1u);
    // Unknown keys are counted and reported in one note, not one note per key.
    EXPECT_EQ(ImportJsonMenu("[{\"weight\": 1, \"id\": \"x\"}]").notes,
              std::vector<std::string>{"2 unknown key(s) ignored."});
}

TEST(MenuImport, BrokenInputNamesThePlace)
{
    struct Case {
        // Chooses the importer: JSON when true, otherwise the parameter-file reader.
        bool json;
        std::string input;
        std::string message;
    };
    // A parameter-file message names the line. A JSON message names the line and a path from $
    // down to the offending value, with array indexes and key names.
    const Case cases[] = {
        {false, "{A*a}\n{B*\n  {C}\n", "Line 2: the submenu opened here is never closed"},
        {false, "{A*a}\r\n{B", "Line 2: the item opened here is never closed"},
        {false, "{A}\n}\n", "Line 2: a closing brace without an open submenu"},
        {false, "{A}\nB\n", "Line 2: text outside the braces of an item"},
        {false, "<PARAM NAME=\"DATA\" VALUE=\"\r\n{A}\r\n",
         "Line 1: the PARAM element's VALUE is never closed"},
        {false, "<PARAM NAME=\"DATA\">\r\n{A}\r\n", "Line 1: the PARAM element has no VALUE"},
        {false, "<PARAM VALUE=\"\n{A*{B}\n\">",
         "Line 2: the submenu opened here is not closed before the VALUE ends"},
        {false, "<PARAM VALUE=\"{A}\"> <p>", "Line 1: text after the PARAM element"},
        {false, "<div>", "Line 1: expected a PARAM element or a brace group"},
        {true, "{}", "Line 1, $: expected an array of menu items"},
        {true, "[\n{\"label\": 5}]", "Line 2, $[0].label: expected a string"},
        {true, "[{\"label\": \"A\", \"children\": [{}, \n{\"separator\": \"yes\"}]}]",
         "Line 2, $[0].children[1].separator: expected true or false"},
        {true, "[{\"children\": {}}]", "Line 1, $[0].children: expected an array of menu items"},
        {true, "[{\"label\": \"A\"}, 3]", "Line 1, $[1]: expected an object (a menu item)"},
        {true, "[{\"label\": \"A\", \"label\": \"B\"}]", "Line 1, $[0].label: the key appears twice"},
        {true, "[{\"label\": \"A\xE9\"}]", "Line 1, $[0].label: the bytes are not UTF-8"},
        {true, "[{\"label\": \"A\\udc41\"}]",
         "Line 1, $[0].label: a \\u escape of a low surrogate on its own"},
        {true, "[{\"label\": \"a*b\"}]",
         "Line 1, $[0].label: a label cannot hold \"*\", which separates an item's fields"},
        {true, "[{\"label\": \"A\"", "Line 1, $[0]: the object is never closed"},
        {true, "[{\"label\": \"A}]", "Line 1, $[0].label: a string is never closed"},
        {true, "[{\"x\": [1, 2}]", "Line 1, $[0].x: brackets that do not match"},
        {true, "[] []", "Line 1, $: text after the menu's array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Checks both the exception type and its exact message for each broken input.
        test::ExpectThrowWithMessage<EImportError>(
            [&] { c.json ? ImportJsonMenu(c.input) : ImportParameterData(c.input); }, c.message);
    }
}

TEST(MenuImport, TenThousandLevelsAndHugeTexts)
{
    constexpr int kDepth = 10000;
    // 8 << 20 is 8,388,608 bytes, a text far longer than any real item.
    const std::string huge(8 << 20, 'x');
    std::string param, json;
    for (int i = 0; i < kDepth; ++i) {
        // Each pass opens one more submenu labelled "S" on its own line, in both formats, so that
        // the leaf ends up 10,000 levels deep.
        param += "{S*\n";
        json += "{\"label\": \"S\", \"children\": [";
    }
    // The innermost leaf holds the huge text. The closing loop below then closes all 10,000
    // submenus.
    param += "{" + huge + "}";
    json += "{\"label\": \"" + huge + "\"}";
    for (int i = 0; i < kDepth; ++i) {
        param += "}";
        json += "]}";
    }
    const ImportedMenu fromParam = ImportParameterData(param);
    const ImportedMenu fromJson = ImportJsonMenu("[" + json + "]");
    // The import gives a flat list with one entry per item and its level: 10,000 submenus plus the
    // leaf.
    ASSERT_EQ(fromParam.items.size(), kDepth + 1u);
    EXPECT_EQ(fromParam.items.back().level, kDepth);
    EXPECT_EQ(fromParam.items.back().text, huge);
    ASSERT_EQ(fromJson.items.size(), kDepth + 1u);
    // The JSON label is joined with an empty url and target, which ends it with a single "*". The
    // parameter text keeps the leaf exactly as written.
    EXPECT_EQ(fromJson.items.back().text, huge + "*");
    const auto tree = Imported(fromJson);
    // Replacing the tree with such a deep import must leave exactly these items, with the seeded
    // one removed.
    EXPECT_EQ(tree->ItemCount(), kDepth + 1u);

    // Cut short, or nested without end inside an unknown key: errors, not crashes.
    EXPECT_THROW(ImportParameterData(param.substr(0, param.size() - 1)), EImportError);
    // The same JSON without its closing "]" must still fail cleanly after descending 10,000
    // levels.
    EXPECT_THROW(ImportJsonMenu("[" + json), EImportError);
    // 10,000 unclosed arrays under an unknown key, which the reader skips rather than reads as
    // menu items.
    EXPECT_THROW(ImportJsonMenu("[{\"x\": " + std::string(kDepth, '[')), EImportError);
    // The same depth of bare arrays at the top level, where the top value is expected to be the
    // menu array.
    EXPECT_THROW(ImportJsonMenu(std::string(kDepth, '[')), EImportError);
}

} // namespace
} // namespace qv
