// Loads a project file the way the window holds it, the menu tree with the
// window's item model attached, and exits: the big-menu tests run it as a
// child process to measure its peak memory.
//
//   big_menu_probe PROJECT    exit 0 when loaded, 1 on a load error
//                             (message on standard error), prints
//                             "<items> <top-level rows>" on success

#include "base/exceptions.h"
#include "model/menu_tree.h"
#include "project/project_file.h"
#include "ui/menu_item_model.h"

#include <QCoreApplication>

#include <cstdio>
#include <new>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: big_menu_probe PROJECT\n");
        return 2;
    }
    qv::MenuTree tree;
    qv::MenuItemModel model(tree);
    int status = 0;
    try {
        qv::LoadProjectFile(tree, argv[1]);
    } catch (const qv::Exception& e) {
        // A level error keeps the items before the bad line, as in the window.
        std::fprintf(stderr, "%s\n", qv::ErrorBoxText(e.Message()).c_str());
        status = 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Out of memory\n");
        return 1;
    }
    std::printf("%zu %d\n", tree.ItemCount(), model.rowCount());
    return status;
}
