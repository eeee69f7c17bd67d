#pragma once
// The window's stored form: every control of the main window with its name,
// place, size, caption, glyph, hint text and tab order. TMainForm owns the
// behaviour; this only builds and lays out the controls (as a designer's
// generated form class would).
//
// Places and sizes are device-independent pixels laid out at 96 dpi; Qt scales
// them (and the form's pixel-sized font) with the screen's device pixel ratio.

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

class MainFormUi {
public:
    // Creates the controls as children of content and places them. menuList
    // is the form's own tree view, set up by itself; it is named and placed here.
    void SetupUi(QWidget* content, QTreeView* menuList);

    QTreeView* MenuList = nullptr;
    QPushButton* AddNodeButton = nullptr;
    QPushButton* AddSubNodeButton = nullptr;
    QLineEdit* MenuLabel = nullptr;
    QLineEdit* MenuURL = nullptr;
    QLineEdit* MenuTarget = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* ExpandButton = nullptr;
    QPushButton* CollapseButton = nullptr;
    QPushButton* ExitButton = nullptr;
    QPushButton* SaveProjectButton = nullptr;
    QPushButton* GenerateButton = nullptr;
    QPushButton* LoadProjectButton = nullptr;
    QPushButton* SeperatorButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* EditButton = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QToolButton* UpButton = nullptr;
    QToolButton* DownButton = nullptr;
    QToolButton* SpeedButton1 = nullptr;
};

// The font every control takes: an 11 px sans (the designed 8 pt at 96 dpi),
// narrowed where the local sans runs wider than the one the form was laid out
// with, so that every caption fits its fixed box.
QFont FormFont();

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
