// Fuzzes the importers: the first byte picks the format (0 a parameter file,
// 1 JSON, 2 HTML where the build has it), the rest is the input.
//
// Invariants checked (a violation aborts, so the fuzzer records the input):
// - an import either succeeds or fails with EImportError;
// - what imported has valid levels (from 0, never more than one deeper);
// - its JSON imports back to the same JSON bytes and the same item texts;
// - its parameter file imports back to the same parameter file whenever no
//   text holds a brace or is a leaf "HR" (the two things the brace syntax
//   cannot carry);
// - the menu check runs over it.

#include "base/file_io.h"
#include "check/menu_check.h"
#include "generate/json_menu.h"
#include "generate/parameter_file.h"
#include "import/menu_import.h"
#include "project/project_file.h"
#ifdef QV_HAVE_HTML_IMPORT
#  include "import/html_import.h"
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace qv;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_menu_import: %s\n", what);
    std::abort();
}

template <typename Write> std::string Bytes(const MenuTree& tree, Write write)
{
    StringSink sink;
    write(tree, sink);
    return sink.data;
}

bool BraceSafe(const ImportedMenu& menu)
{
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const std::string& text = menu.items[i].text;
        const bool leaf = i + 1 == menu.items.size() || menu.items[i + 1].level <= menu.items[i].level;
        if (text.find_first_of("{}") != std::string::npos || (leaf && text == "HR"))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    ImportedMenu menu;
    try {
        switch (data[0] % 3) {
        case 0:
            menu = ImportParameterData(input);
            break;
        case 1:
            menu = ImportJsonMenu(input);
            break;
        default:
#ifdef QV_HAVE_HTML_IMPORT
            menu = ImportHtmlMenu(input);
#endif
            break;
        }
    } catch (const EImportError&) {
        return 0;
    }
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const std::int64_t limit = i == 0 ? 0 : menu.items[i - 1].level + 1;
        if (menu.items[i].level < 0 || menu.items[i].level > limit)
            Fail("an imported item jumps levels");
    }
    MenuTree tree;
    ReplaceMenuTree(tree, menu);

    const std::string json = Bytes(tree, WriteJsonMenu);
    MenuTree fromJson;
    try {
        ReplaceMenuTree(fromJson, ImportJsonMenu(json));
    } catch (const EImportError&) {
        Fail("our own JSON does not import");
    }
    if (Bytes(fromJson, WriteJsonMenu) != json)
        Fail("JSON does not round-trip to the same bytes");
    if (Bytes(fromJson, WriteProjectData) != Bytes(tree, WriteProjectData))
        Fail("JSON does not round-trip to the same item texts");

    const std::string param = Bytes(tree, WriteParameterData);
    try {
        const ImportedMenu back = ImportParameterData(param);
        if (BraceSafe(menu)) {
            MenuTree fromParam;
            ReplaceMenuTree(fromParam, back);
            if (Bytes(fromParam, WriteParameterData) != param)
                Fail("the parameter file does not round-trip to the same bytes");
        }
    } catch (const EImportError&) {
        if (BraceSafe(menu))
            Fail("our own parameter file does not import");
    }

    (void)CheckMenu(tree);
    return 0;
}
