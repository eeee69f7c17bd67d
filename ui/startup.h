#pragma once
// Start-up of the program, shared by main() and the tests that show the real
// window: the application's identity and how the main window is first shown.

#include <Qt>

#include <cstdio>
#include <optional>
#include <string>

class QWidget;

namespace qv {

class TMainForm;

// Answers --help and --version as a terminal user expects: the text goes to
// out and the program ends with the exit code returned, before any window or
// display connection exists. Nothing (no value) for every other command line,
// which then starts the window as before. Call it first thing in main().
std::optional<int> HandleInformationOptions(int argc, const char* const* argv, std::FILE* out = stdout);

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
