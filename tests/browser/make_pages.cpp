// Writes the pages the browser test opens: the menu of a small site, and a
// menu made of hostile item texts, each inside a minimal host page, in both
// styles (the menu-button pages keep their old names; the site navigation's
// start with "nav-"); the navigation also in a right-to-left page.

#include "base/exceptions.h"
#include "base/file_io.h"
#include "generate/html_menu.h"
#include "model/menu_tree.h"

#include <iostream>
#include <string>

namespace {

void WritePage(const qv::MenuTree& tree, const std::string& path, const std::string& title, int menus = 1,
               qv::HtmlMenuStyle style = qv::HtmlMenuStyle::MenuButton, bool rtl = false)
{
    qv::AtomicFileWriter file(path);
    file.Write(rtl ? "<!DOCTYPE html>\r\n<html lang=\"ar\" dir=\"rtl\">\r\n"
                   : "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n");
    file.Write("<head>\r\n<meta charset=\"utf-8\">\r\n"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n<title>");
    file.Write(title);
    file.Write("</title>\r\n</head>\r\n<body style=\"font:16px/1.4 serif\">\r\n<main>\r\n<h1>");
    file.Write(title);
    file.Write("</h1>\r\n");
    for (int i = 0; i < menus; ++i)
        qv::WriteHtmlMenu(tree, file, style);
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

        // The navigation gets a submenu without a link of its own as well,
        // and a taller More with a submenu below it, for the pointer's
        // diagonal way into More's submenu across Downloads.
        constexpr auto nav = qv::HtmlMenuStyle::Disclosure;
        WritePage(site, dir + "/nav-example.html", "Site menu", 1, nav); // for the screenshots
        site.AppendChildItem(more, "Old news*old.html");
        site.AppendChildItem(more, "Older news*older.html");
        qv::Item downloads = site.AppendChildItem(products, "Downloads*downloads.html");
        site.AppendChildItem(downloads, "Linux*linux.html");
        site.AppendChildItem(downloads, "Windows*windows.html");
        qv::Item help = site.AppendChildItem(nullptr, "Help");
        site.AppendChildItem(help, "FAQ*faq.html");
        site.AppendChildItem(help, "About*about.html");
        WritePage(site, dir + "/nav-site.html", "Site menu", 1, nav);
        WritePage(site, dir + "/nav-rtl.html", "Site menu", 1, nav, true);
        WritePage(site, dir + "/nav-two.html", "Two menus", 2, nav);

        // A label of a megabyte without a space, in a submenu.
        qv::MenuTree longLabel;
        qv::Item parent = longLabel.AppendChildItem(nullptr, "Long*long.html");
        longLabel.AppendChildItem(parent, std::string(1 << 20, 'x') + "*x.html");
        longLabel.AppendChildItem(parent, "Short*short.html");
        WritePage(longLabel, dir + "/long.html", "Long label");
        WritePage(longLabel, dir + "/nav-long.html", "Long label", 1, nav);

        // Deep chains: one the browser keeps, one it flattens while parsing.
        for (int depth : {100, 1000}) {
            qv::MenuTree deep;
            qv::Item last = nullptr;
            for (int level = 1; level <= depth; ++level)
                last = deep.AppendChildItem(last, "Level " + std::to_string(level) + "*level.html");
            WritePage(deep, dir + "/deep" + std::to_string(depth) + ".html", "Deep menu");
            WritePage(deep, dir + "/nav-deep" + std::to_string(depth) + ".html", "Deep menu", 1, nav);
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
        WritePage(hostile, dir + "/nav-hostile.html", "Hostile menu", 1, nav);
    } catch (const qv::Exception& e) {
        std::cerr << qv::ErrorBoxText(e.Message()) << "\n";
        return 1;
    }
    return 0;
}
