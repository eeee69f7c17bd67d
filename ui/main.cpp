// Quorvane: builds a web page's popup menu as a tree and writes the
// parameter file its menu applet reads.
//
// The program's one argument is a project file to open at start (as a desktop
// passes it on a double click); --help and --version answer without a window;
// QApplication takes Qt's standard options (-geometry, -platform, ...) and
// other options are ignored.

#include "ui/main_form.h"
#include "ui/startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    if (const auto exitCode = qv::HandleInformationOptions(argc, argv))
        return *exitCode;
    QApplication application(argc, argv);
    qv::ConfigureApplication();

    qv::TMainForm MainForm;
    qv::ShowMainWindow(&MainForm, MainForm.Ui().MenuList, qv::StartupShowState());
    qv::OpenProjectFromArguments(MainForm, argc, argv);

    // Closing the window (Exit, the close box, Alt+F4) ends the loop; nothing
    // is saved on the way out.
    application.exec();
    return 0;
}
