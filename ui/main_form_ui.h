#pragma once
// The window's stored form: every control of the main window with its name,
// place, size, caption, glyph, hint text and tab order. TMainForm owns the
// behaviour; this only builds and lays out the controls (as a designer's
// generated form class would).

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

namespace qv {

class MainFormUi {
public:
    // Creates the controls as children of content and places them. menuList
    // is the form's own tree view; it is named, placed and configured here.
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

}  // namespace qv
