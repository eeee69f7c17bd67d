#pragma once
// Start-up of the program, shared by main() and the tests that show the real
// window: the application's identity and how the main window is first shown.

#include <Qt>

class QWidget;

namespace qv {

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

} // namespace qv
