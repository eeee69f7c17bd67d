/*
 * Start-up helpers called from main() and from tests that show the real window.
 * HandleInformationOptions answers help and version requests before any Qt object exists.
 * ConfigureApplication then sets the application's identity. The start-up show state is read and
 * used to show the main window, and finally a project named on the command line is loaded through
 * the form's command runner. The option scan and the file scan read argv on their own: the first
 * stops at the first information option, the second at the first argument that is not an option.
 */
#include "ui/startup.h"

#include "ui/main_form.h"
#include "ui/main_form_ui.h"
#include "ui/product_info.h"

#include <QApplication>
#include <QWidget>

#include <string>
#include <string_view>

#ifdef _WIN32
#  include <windows.h>
#endif

namespace qv {

std::optional<int> HandleInformationOptions(int argc, const char* const* argv, std::FILE* out)
{
    std::string text;
    // The loop ends once text is set, so the first of --version, --help or -h wins, and nothing
    // after "--" is read as an option.
    for (int i = 1; i < argc && text.empty(); ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            break;
        if (arg == "--version") {
            text = std::string("quorvane (Quorvane) ") + product::kVersion + "\n";
        } else if (arg == "--help" || arg == "-h") {
            text = "Usage: quorvane [--help | --version]\n"
                   "\n"
                   "Opens the Quorvane window, in which a web page's popup menu is built as a\n"
                   "tree, saved as a project file and written as the parameter file of the\n"
                   "page's menu applet.\n"
                   "\n"
                   "Options:\n"
                   "  -h, --help  show this help and exit\n"
                   "  --version   show the version and exit\n"
                   "\n"
                   "Qt's standard options (-platform, -geometry, -style, ...) are taken as\n"
                   "well; other arguments are ignored. quorvane-generate writes a parameter\n"
                   "file from a project without the window.\n";
        }
    }
    if (text.empty())
        return std::nullopt;
    // Exit code 0 only when every byte was written and the flush succeeded; a short write or a
    // failed flush gives 1.
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return written && std::fflush(out) == 0 ? 0 : 1;
}

void ConfigureApplication()
{
    // The application name is also its display name (titles of its boxes);
    // no display name is set of its own, since on some platforms that would
    // be appended to the window's caption.
    QApplication::setApplicationName(QString::fromLatin1(product::kApplicationTitle));
    QApplication::setApplicationVersion(QString::fromLatin1(product::kVersion));
    QApplication::setDesktopFileName(QStringLiteral("quorvane"));
    QApplication::setWindowIcon(ApplicationIcon());
}

Qt::WindowState StartupShowState()
{
#ifdef _WIN32
    // cb must hold the structure's size before the call. wShowWindow counts only when
    // STARTF_USESHOWWINDOW is set; any other show value opens the window normally.
    STARTUPINFOW info{};
    info.cb = sizeof info;
    GetStartupInfoW(&info);
    if (info.dwFlags & STARTF_USESHOWWINDOW) {
        if (info.wShowWindow == SW_SHOWMAXIMIZED) // 3
            return Qt::WindowMaximized;
        if (info.wShowWindow == SW_SHOWMINNOACTIVE) // 7
            return Qt::WindowMinimized;
    }
#endif
    return Qt::WindowNoState;
}

void ShowMainWindow(QWidget* window, QWidget* firstFocus, Qt::WindowState state)
{
    // The frame is applied while the window is still hidden, before any of the show calls below.
    ApplyWindowFrame(window);
    switch (state) {
    case Qt::WindowMaximized:
        window->showMaximized();
        break;
    case Qt::WindowMinimized:
        window->showMinimized();
        break;
    default:
        window->show();
        break;
    }
    firstFocus->setFocus(Qt::OtherFocusReason);
}

std::optional<std::string> ProjectFileArgument(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // After "--" only the very next argument counts: "quorvane -- -menu" gives "-menu", and a
        // trailing "--" alone gives nothing.
        if (argument == "--")
            return i + 1 < argc ? std::optional<std::string>(argv[i + 1]) : std::nullopt;
        // The size test means a lone "-" is taken as a file name, while "-x" is skipped as an
        // option.
        if (argument.size() > 1 && argument[0] == '-')
            continue; // an option, read elsewhere or not at all
        return argument;
    }
    return std::nullopt;
}

void OpenProjectFromArguments(TMainForm& form, int argc, char** argv)
{
    // The load runs inside form.RunCommand, as a confirmed Load Project does; the lambda refers to
    // the local file and form by reference.
    if (const std::optional<std::string> file = ProjectFileArgument(argc, argv))
        form.RunCommand([&] { form.LoadProjectFrom(*file); });
}

} // namespace qv
