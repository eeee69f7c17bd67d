#pragma once
// Start-up of the program, shared by main() and the tests that show the real
// window: the application's identity and how the main window is first shown.

#include <Qt>

#include <optional>
#include <string>

class QWidget;

namespace qv {

class TMainForm;

// Sets the application's title "Quorvane", its version, its icon and the
// desktop entry it belongs to. Call once, right after QApplication exists.
void ConfigureApplication();

// The show state the program was started with. Only maximised and minimised
// change how the window first appears; everything else opens it normally.
// Windows passes it in the start-up information; elsewhere there is none.
Qt::WindowState StartupShowState();

// Places the main window as designed, shows it in the given state and gives
// MenuList the keyboard focus.
void ShowMainWindow(QWidget* window, QWidget* firstFocus, Qt::WindowState state);

// The project file named on the command line, as the bytes it was given in:
// the first argument that is not an option ("--" ends the options, so a file
// whose name starts with "-" can be named after it). Nothing without one.
// QApplication has taken its own options out of argv by then.
std::optional<std::string> ProjectFileArgument(int argc, char** argv);

// Opens that project as Load Project does once its dialog is confirmed:
// errors in the application's error box, the folder remembered on success.
// Without a file nothing happens.
void OpenProjectFromArguments(TMainForm& form, int argc, char** argv);

} // namespace qv
