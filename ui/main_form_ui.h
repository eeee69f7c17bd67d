#pragma once
// The window's stored form. Names, places, sizes, captions, hints and the tab
// order live in ui/main_form.ui (open it in Qt Designer); TMainForm owns the
// behaviour. Places and sizes are device-independent pixels laid out at
// 96 dpi; Qt scales them (and the form's pixel-sized font) with the screen's
// device pixel ratio.

#include "ui_main_form.h"

#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMargins>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QToolButton>
#include <QTreeView>

namespace qv {

// The window as designed: its outer frame on the screen, and the client area
// that frame held on the designer's screen (a 4 px sizing border and a 19 px
// caption), which is the room the controls were laid out in.
inline constexpr QRect kDesignedFrame{192, 107, 818, 607};
inline constexpr QSize kDesignedClientSize{810, 580};

// The controls of the stored form (ui/main_form.ui, compiled by uic), by their
// code names, with what a form file cannot say: the glyphs, the font fitted
// to the captions, the hidden arrow buttons and the plain-key accelerators.
class MainFormUi : public Ui::MainFormContent {
public:
    // Creates the controls as children of content and places them.
    void SetupUi(QWidget* content);
};

// Gives a top-level window its caption, its designed place and its outer size.
// The outer size needs the window manager's frame, known only once the window
// is shown, so the size is settled again when the frame becomes known. Where
// the frame is thicker than the designed one, the client area keeps the
// designed size instead, so the controls are never cut off at start.
// Where the designed frame does not fit the screen's available area (a small
// screen, or a high scale), it is moved, and if it must shrunk, into it.
// Call it once, before the window is first shown.
void ApplyWindowFrame(QWidget* window);

// The client size that gives the designed outer size inside a frame of these
// margins, but never less than the designed client area.
QSize ClientSizeForFrame(QMargins frame);

// The outer frame moved, and if it must shrunk, so that it lies within area
// (a screen's available area); a frame that fits already is left as it is.
// A screen of high scale has fewer device-independent pixels than the
// designed place and size need; the window must not start off screen.
QRect FitFrameToArea(QRect frame, QRect area);

// The application icon at every size we ship.
QIcon ApplicationIcon();

} // namespace qv
