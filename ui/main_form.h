#pragma once
// The main window: the menu tree, the three edit boxes and one button per
// command. Every command handler runs through one guard that shows a failure
// in the application's error box, so no exception reaches Qt's event loop.

#include "model/menu_tree.h"
#include "ui/main_form_ui.h"
#include "ui/menu_tree_view.h"
#include "ui/shortcuts.h"

#include <QString>
#include <QWidget>

#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <string>

class QLineEdit;
class QScrollArea;

namespace qv {

class HtmlPreview;
class MenuCheckWindow;
class MenuItemModel;
class Prompts;
class TreeEditing;

class TMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TMainForm(Prompts& prompts, QWidget* parent = nullptr);
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The controls of the stored form, by their code names.
    MainFormUi& Ui() noexcept { return ui_; }
    MenuTree& Tree() noexcept { return tree_; }
    MenuItemModel* Model() const noexcept { return model_; }
    MenuTreeView* View() const noexcept { return view_; }
    QScrollArea* ScrollArea() const noexcept { return scrollArea_; }
    ShortcutRegistry& Shortcuts() noexcept { return shortcuts_; }
    // Undo history, keyboard moves and the clipboard of the tree.
    TreeEditing& Editing() noexcept { return *editing_; }

    // The handlers. They may throw; the buttons reach them through
    // RunCommand, and so should anything else that calls them.
    void AddNodeButtonClick(QObject* Sender);
    void EditButtonClick(QObject* Sender);
    void BitBtn1Click(QObject* Sender);
    void DeleteButtonClick(QObject* Sender);
    void ExpandButtonClick(QObject* Sender);
    void CollapseButtonClick(QObject* Sender);
    void UpButtonClick(QObject* Sender);
    void ExitButtonClick(QObject* Sender);
    void SpeedButton1Click(QObject* Sender);
    void SaveProjectButtonClick(QObject* Sender);
    void LoadProjectButtonClick(QObject* Sender);
    void GenerateButtonClick(QObject* Sender);
    void MenuListDragOver(QObject* Sender, QObject* Source, int X, int Y, MenuTreeView::DragState State,
                          bool& Accept);
    void MenuListDragDrop(QObject* Sender, QObject* Source, int X, int Y);
    // Load Project's work once a file is chosen: the file loaded, its folder
    // remembered. Also how a project named on the command line opens.
    void LoadProjectFrom(const std::string& fileName);

    // Runs a command; a failure ends it and shows the error box. The window
    // keeps whatever state the command reached.
    template <typename F> void RunCommand(F&& command) noexcept
    {
        try {
            command();
        } catch (...) {
            ShowFailure(std::current_exception());
        }
    }

    // The item Edit Node loaded and Apply writes into; nullptr when none. The
    // tree clears it the moment its item leaves the tree.
    Item EditedNode = nullptr;

    // The file dialogs; each offers again the full name last confirmed in it.
    // SaveDialog3 belongs to Export HTML menu (ui/html_export.cpp).
    enum Dialog { SaveDialog1, OpenDialog1, SaveDialog2, SaveDialog3 };
    const QString& LastConfirmedFileName(Dialog dialog) const noexcept { return lastFileName_[dialog]; }

    // Ctrl+I: replaces the tree by a menu read from a parameter file, an HTML
    // page or JSON, only once the whole file has been read.
    void ImportMenuCommand();
    // Ctrl+K: the "Check menu" window (one per main window).
    void CheckMenuCommand();
    MenuCheckWindow* CheckWindow() const noexcept { return checkWindow_; }

private:
    enum Box { LabelBox, UrlBox, TargetBox };
    // The keys the window offers beyond its buttons; each runs through RunCommand.
    void InstallShortcuts();
    void AddShortcut(const QList<QKeySequence>& keys, const QString& description,
                     void (TMainForm::*command)());
    void ShowShortcutsWindow();
    void UndoTreeChange();
    void RedoTreeChange();
    void MoveItemUp();
    void MoveItemDown();
    void IndentItem();
    void OutdentItem();
    void CopyItem();
    void CutItem();
    void PasteItems();
    void DuplicateItem();
    // The HTML menu (ui/html_export.cpp).
    void ExportHtmlMenu();
    void PreviewInBrowser();
    // Reads the remembered folder, runs the dialog there; the confirmed file
    // name as bytes, or nothing when the user cancelled.
    std::optional<std::string> ChooseFile(Dialog dialog, const char* folderValue);
    void RememberFolderOf(const char* folderValue, const std::string& fileName);
    // For the commands that write the menu out: refuses an empty tree with a
    // message, else chooses the file as ChooseFile does and remembers its folder.
    std::optional<std::string> ChooseOutputFile(Dialog dialog, const char* folderValue);
    void ShowFailure(std::exception_ptr failure) noexcept;
    void ConnectButton(QAbstractButton* button, void (TMainForm::*handler)(QObject*));
    QLineEdit* BoxAt(Box box) const;
    void FillBox(Box box, const std::string& bytes);
    std::string BoxBytes(Box box) const;
    std::string ItemTextFromBoxes() const;

    Prompts& prompts_;
    MenuTree tree_;
    MainFormUi ui_;
    QScrollArea* scrollArea_ = nullptr;
    MenuItemModel* model_ = nullptr;
    MenuTreeView* view_ = nullptr;
    // Which boxes Edit Node filled one byte per character (their bytes were
    // not valid text); cleared when the box is emptied or filled again.
    std::array<bool, 3> boxByteWise_{};
    std::array<QString, 4> lastFileName_;
    std::unique_ptr<HtmlPreview> preview_;
    ShortcutRegistry shortcuts_{this};
    std::unique_ptr<TreeEditing> editing_; // goes before the tree it listens to
    MenuCheckWindow* checkWindow_ = nullptr;
};

} // namespace qv
