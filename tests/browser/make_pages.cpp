// Writes the pages the browser test opens: the menu of a small site, and a
// menu made of hostile item texts, each inside a minimal host page.

#include "base/exceptions.h"
#include "base/file_io.h"
#include "generate/html_menu.h"
#include "model/menu_tree.h"

#include <iostream>
#include <string>

namespace {

void WritePage(const qv::MenuTree& tree, const std::string& path, const std::string& title, int menus = 1)
{
    qv::AtomicFileWriter file(path);
    file.Write("<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n<title>");
    file.Write(title);
    file.Write("</title>\r\n</head>\r\n<body style=\"font:16px/1.4 serif\">\r\n<main>\r\n<h1>");
    file.Write(title);
    file.Write("</h1>\r\n");
    for (int i = 0; i < menus; ++i)
        qv::WriteHtmlMenu(tree, file);
    file.Write("<p id=\"after\">Text after the menu, <a href=\"#after\">a link after the menu</a>.</p>\r\n"
               "</main>\r\n</body>\r\n</html>\r\n");
    file.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_pages OUTPUT_FOLDER\n";
        return 2;
    }
    const std::string dir = argv[1];
    try {
        // The worked example of the parameter file, plus a separator that has
        // a child (dropped) and an item whose target is a frame name.
        qv::MenuTree site;
        site.AppendChildItem(nullptr, "Home*index.html");
        qv::Item sep = site.AppendChildItem(nullptr, std::string(qv::SeparatorText));
        site.AppendChildItem(sep, "Hidden*hidden.html");
        qv::Item products = site.AppendChildItem(nullptr, "Products*products.html");
        site.AppendChildItem(products, "Tools*tools.html*_blank");
        qv::Item more = site.AppendChildItem(products, "More*more.html");
        site.AppendChildItem(more, "Archive*archive.html");
        site.AppendChildItem(nullptr, "Contact*contact.html*main");
        WritePage(site, dir + "/site.html", "Site menu");
        WritePage(site, dir + "/two.html", "Two menus", 2);

        // Deep chains: one the browser keeps, one it flattens while parsing.
        for (int depth : {100, 1000}) {
            qv::MenuTree deep;
            qv::Item last = nullptr;
            for (int level = 1; level <= depth; ++level)
                last = deep.AppendChildItem(last, "Level " + std::to_string(level) + "*level.html");
            WritePage(deep, dir + "/deep" + std::to_string(depth) + ".html", "Deep menu");
        }

        qv::MenuTree hostile;
        hostile.AppendChildItem(nullptr, "<img src=x onerror=\"window.pwned=1\">*a.html");
        hostile.AppendChildItem(nullptr, "Run*javascript:window.pwned=2");
        hostile.AppendChildItem(nullptr, "Run too* \tJaVa\nScRiPt:window.pwned=3");
        hostile.AppendChildItem(nullptr, "Data*data:text/html,<script>window.pwned=4</script>");
        hostile.AppendChildItem(nullptr, "</script><script>window.pwned=5</script>*b.html");
        hostile.AppendChildItem(nullptr, "Quote*c.html\" onmouseover=\"window.pwned=6*_blank\" x=\"");
        hostile.AppendChildItem(nullptr, "Caf\xE9 \x80 5*d.html?a=1&b=2");
        qv::Item sub = hostile.AppendChildItem(nullptr, "</span></li></ul><script>window.pwned=7</script>*x");
        hostile.AppendChildItem(sub, "Inner*inner.html");
        WritePage(hostile, dir + "/hostile.html", "Hostile menu");
    } catch (const qv::Exception& e) {
        std::cerr << qv::ErrorBoxText(e.Message()) << "\n";
        return 1;
    }
    return 0;
}
