#include "ui/main_form_ui.h"

#include <QWidget>

namespace qv {

namespace {

template <typename W> W* Make(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(left, top, width, height);
    return w;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, int left, int top)
{
    auto* b = Make<QPushButton>(parent, name, left, top, 97, 25);
    b->setText(QString::fromLatin1(caption));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

void MainFormUi::SetupUi(QWidget* content, QTreeView* menuList)
{
    MenuList = menuList;
    MenuList->setParent(content);
    MenuList->setObjectName(QStringLiteral("MenuList"));
    MenuList->setGeometry(8, 8, 793, 481);

    AddNodeButton = Button(content, "AddNodeButton", "Add Node", 8, 496);
    AddSubNodeButton = Button(content, "AddSubNodeButton", "Add SubNode", 8, 520);
    MenuLabel = Make<QLineEdit>(content, "MenuLabel", 168, 496, 249, 21);
    MenuURL = Make<QLineEdit>(content, "MenuURL", 168, 520, 249, 21);
    MenuTarget = Make<QLineEdit>(content, "MenuTarget", 168, 544, 105, 21);
    ExpandButton = Button(content, "ExpandButton", "Expand All", 704, 496);
    CollapseButton = Button(content, "CollapseButton", "Collapse All", 704, 520);
    ExitButton = Button(content, "ExitButton", "E&xit", 704, 552);
    SaveProjectButton = Button(content, "SaveProjectButton", "Save Project", 592, 496);
    GenerateButton = Button(content, "GenerateButton", "Generate", 592, 552);
    LoadProjectButton = Button(content, "LoadProjectButton", "Load Project", 592, 520);
    SeperatorButton = Button(content, "SeperatorButton", "Seperator", 8, 552);
    DeleteButton = Button(content, "DeleteButton", "Delete Node", 424, 552);
    EditButton = Button(content, "EditButton", "Edit Node", 424, 496);
    BitBtn1 = Button(content, "BitBtn1", "Apply", 424, 520);

    Label1 = Make<QLabel>(content, "Label1", 112, 496, 52, 13);
    Label1->setText(QStringLiteral("Menu label"));
    Label2 = Make<QLabel>(content, "Label2", 112, 520, 52, 13);
    Label2->setText(QStringLiteral("Menu URL"));
    Label3 = Make<QLabel>(content, "Label3", 112, 544, 52, 13);
    Label3->setText(QStringLiteral("URL target"));

    SpeedButton1 = Make<QToolButton>(content, "SpeedButton1", 560, 552, 23, 25);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    UpButton = Make<QToolButton>(content, "UpButton", 528, 496, 23, 25);
    DownButton = Make<QToolButton>(content, "DownButton", 528, 520, 23, 25);
    for (auto* hidden : {UpButton, DownButton}) {
        hidden->setFocusPolicy(Qt::NoFocus);
        hidden->setEnabled(false);
        hidden->hide();
    }

    // Hint texts are kept on the controls but never shown.
    MenuLabel->setProperty("hint", QStringLiteral("Enter visible menu text here ..."));
    MenuURL->setProperty("hint", QStringLiteral("Enter the URL to be executed using this menu item here ..."));
    MenuTarget->setProperty("hint", QStringLiteral("Enter the target for the menu URL to be executed here ..."));
    SpeedButton1->setProperty("hint", QStringLiteral("About ..."));

    QWidget* order[] = {MenuList,      AddNodeButton,     AddSubNodeButton, MenuLabel,      MenuURL,
                        MenuTarget,    ExpandButton,      CollapseButton,   ExitButton,     SaveProjectButton,
                        GenerateButton, LoadProjectButton, SeperatorButton, DeleteButton,   EditButton,
                        BitBtn1};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace qv
