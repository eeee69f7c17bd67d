/*
 * Builds the main window around a MenuTree and runs its commands. The constructor puts the
 * designed form in a scroll area and attaches a MenuItemModel over tree_ to the view. It routes
 * every button, drag handler and shortcut through RunCommand, so a thrown failure ends in
 * ShowFailure's error box. Edit Node copies the selected item's fields into three line edits and
 * sets EditedNode, and Apply joins the boxes back into that item's text. File commands pick their
 * file through ChooseFile, which starts in a folder kept in the settings and offers each dialog's
 * last confirmed name again.
 */
#include "ui/main_form.h"

#include "base/exceptions.h"
#include "generate/parameter_file.h"
#include "model/item_text.h"
#include "project/project_file.h"
#include "settings/vek_tools.h"
#include "ui/check_window.h"
#include "ui/folders.h"
#include "ui/html_export.h"
#include "ui/menu_item_model.h"
#include "ui/product_info.h"
#include "ui/prompts.h"
#include "ui/text_codec.h"
#include "ui/tree_editing.h"

#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QVBoxLayout>

#include <limits>
#include <new>

namespace qv {

namespace {

// Edit Node shows this for a separator; Apply refuses to write it.
const QString kSeparatorLabel = QStringLiteral("SEPERATOR");

// The application's key in the registry, and its two remembered folders.
constexpr const char* kAppKey = "Quorvane";
constexpr const char* kProjectFolder = "dir-project";
constexpr const char* kGenerateFolder = "dir-generate";

// An error box quotes an item text whole, unless it is far longer than any
// box can show: a project line may run to megabytes.
constexpr std::size_t kLongestQuotedText = 2000;

} // namespace

TMainForm::TMainForm(QWidget* parent) : TMainForm(DefaultPrompts(), parent)
{
}

TMainForm::TMainForm(Prompts& prompts, QWidget* parent) : QWidget(parent), prompts_(prompts)
{
    // The controls keep their places; a window smaller than they need
    // scrolls instead of squeezing them.
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setObjectName(QStringLiteral("FormScrollArea"));
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setWidgetResizable(true);
    // No tab stop of its own: Tab runs from BitBtn1 straight back to MenuList.
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("FormContent"));
    // setWidgetResizable lets the content grow with the window, and this minimum stops it from
    // shrinking below the designed size; a smaller window gets scroll bars instead.
    content->setMinimumSize(kDesignedClientSize);
    ui_.SetupUi(content);
    view_ = ui_.MenuList;
    scrollArea_->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollArea_);
    resize(kDesignedClientSize);

    model_ = new MenuItemModel(tree_, this);
    view_->Attach(model_);
    // The tree holds this address and sets EditedNode to nullptr itself when the item goes; the
    // destructor unregisters it before anything else.
    tree_.WatchItemRef(&EditedNode);

    // Drags run through RunCommand like the buttons: DragOver accepts every drag, and the drop
    // moves the selected item before the tree's drop target.
    view_->SetDragHandlers(
        [this](QObject* source, int x, int y, MenuTreeView::DragState state, bool& accept) {
            RunCommand([&] { MenuListDragOver(view_, source, x, y, state, accept); });
        },
        [this](QObject* source, int x, int y) {
            RunCommand([&] { MenuListDragDrop(view_, source, x, y); });
        });

    // Three buttons share one handler. ConnectButton passes the clicked button as Sender, and
    // AddNodeButtonClick compares it to choose a separator, sibling or child insert.
    ConnectButton(ui_.AddNodeButton, &TMainForm::AddNodeButtonClick);
    ConnectButton(ui_.AddSubNodeButton, &TMainForm::AddNodeButtonClick);
    ConnectButton(ui_.SeperatorButton, &TMainForm::AddNodeButtonClick);
    ConnectButton(ui_.EditButton, &TMainForm::EditButtonClick);
    ConnectButton(ui_.BitBtn1, &TMainForm::BitBtn1Click);
    ConnectButton(ui_.DeleteButton, &TMainForm::DeleteButtonClick);
    ConnectButton(ui_.ExpandButton, &TMainForm::ExpandButtonClick);
    ConnectButton(ui_.CollapseButton, &TMainForm::CollapseButtonClick);
    ConnectButton(ui_.UpButton, &TMainForm::UpButtonClick);
    ConnectButton(ui_.ExitButton, &TMainForm::ExitButtonClick);
    ConnectButton(ui_.SpeedButton1, &TMainForm::SpeedButton1Click);
    ConnectButton(ui_.SaveProjectButton, &TMainForm::SaveProjectButtonClick);
    ConnectButton(ui_.LoadProjectButton, &TMainForm::LoadProjectButtonClick);
    ConnectButton(ui_.GenerateButton, &TMainForm::GenerateButtonClick);

    for (Box box : {LabelBox, UrlBox, TargetBox}) {
        // Any length: a line edit's default limit would cut a long field
        // that Edit Node loads, and Apply would save the cut text.
        BoxAt(box)->setMaxLength(std::numeric_limits<int>::max());
        connect(BoxAt(box), &QLineEdit::textChanged, this, [this, box](const QString& text) {
            if (text.isEmpty())
                boxByteWise_[box] = false; // whatever comes next is typed afresh
        });
    }

    editing_ = std::make_unique<TreeEditing>(tree_);
    InstallShortcuts();
    view_->setFocus(Qt::OtherFocusReason);
}

TMainForm::~TMainForm()
{
    tree_.UnwatchItemRef(&EditedNode);
    // The view, the model and the check window follow the tree; they go
    // before it does.
    delete checkWindow_;
    // These are children of this widget, but Qt would delete them only in ~QWidget, which runs
    // after tree_ and the other members are destroyed. Deleting them here removes the view, inside
    // the scroll area, before the model it shows, and both before the tree.
    delete scrollArea_;
    delete model_;
}

void TMainForm::ConnectButton(QAbstractButton* button, void (TMainForm::*handler)(QObject*))
{
    connect(button, &QAbstractButton::clicked, this,
            [this, button, handler] { RunCommand([&] { (this->*handler)(button); }); });
}

void TMainForm::ShowFailure(std::exception_ptr failure) noexcept
{
    try {
        const std::string message = FailureMessage(failure);
        // The message is cut to kLongestQuotedText before it is shaped into the box's text and
        // converted for display.
        prompts_.ShowErrorBox(this,
                              DisplayText(ErrorBoxText(ShortenQuotedText(message, kLongestQuotedText))));
    } catch (...) {
        // Nothing is left to report with; the window carries on.
    }
}

// ---- the edit boxes ----

QLineEdit* TMainForm::BoxAt(Box box) const
{
    // TargetBox breaks out of the switch, so every path returns a line edit.
    switch (box) {
    case LabelBox:
        return ui_.MenuLabel;
    case UrlBox:
        return ui_.MenuURL;
    case TargetBox:
        break;
    }
    return ui_.MenuTarget;
}

void TMainForm::FillBox(Box box, const std::string& bytes)
{
    // DecodeBytes reports whether the bytes had to be shown one byte per character; the flag is
    // kept per box so BoxBytes encodes that box the same way.
    DecodedText decoded = DecodeBytes(bytes);
    BoxAt(box)->setText(decoded.text);
    boxByteWise_[box] = decoded.byteWise;
}

std::string TMainForm::BoxBytes(Box box) const
{
    // Encodes with the byte-wise flag FillBox recorded, or as plain text once the box has been
    // emptied and typed afresh.
    return EncodeEdited(BoxAt(box)->text(), boxByteWise_[box]);
}

std::string TMainForm::ItemTextFromBoxes() const
{
    // Add Node, Add Subnode and Apply all build an item's text this way, from the boxes in label,
    // URL, target order.
    return JoinItemText(BoxBytes(LabelBox), BoxBytes(UrlBox), BoxBytes(TargetBox));
}

// ---- editing commands ----

void TMainForm::AddNodeButtonClick(QObject* Sender)
{
    // Selected() is asked only when the tree has items; in an empty tree the anchor is nullptr.
    // The separator button inserts SeparatorText before the anchor and ignores the boxes. Add Node
    // inserts the boxes' text before it, and any other sender (Add Subnode) appends that text as a
    // child of the anchor.
    const Item anchor = tree_.ItemCount() != 0 ? tree_.Selected() : nullptr;
    if (Sender == ui_.SeperatorButton)
        tree_.InsertItemBefore(anchor, std::string(SeparatorText));
    else if (Sender == ui_.AddNodeButton)
        tree_.InsertItemBefore(anchor, ItemTextFromBoxes());
    else
        tree_.AppendChildItem(anchor, ItemTextFromBoxes());
    if (anchor != nullptr)
        tree_.ExpandItemSubtree(anchor);
}

void TMainForm::EditButtonClick(QObject*)
{
    const Item selected = tree_.ItemCount() != 0 ? tree_.Selected() : nullptr;
    if (selected == nullptr)
        return;
    // A separator fills the boxes with kSeparatorLabel and returns before EditedNode is set; Apply
    // then refuses to write while the label box holds exactly that text.
    if (tree_.IsSeparator(selected)) {
        FillBox(LabelBox, kSeparatorLabel.toStdString());
        FillBox(UrlBox, {});
        FillBox(TargetBox, {});
        return;
    }
    // The item text is split into its three fields, and each is loaded with its own byte-wise
    // flag.
    const ItemFields fields = SplitItemText(tree_.ItemText(selected));
    FillBox(LabelBox, fields.label);
    FillBox(UrlBox, fields.url);
    FillBox(TargetBox, fields.target);
    EditedNode = selected;
}

void TMainForm::BitBtn1Click(QObject*)
{
    if (EditedNode == nullptr || ui_.MenuLabel->text() == kSeparatorLabel)
        return;
    tree_.SetItemText(EditedNode, ItemTextFromBoxes());
}

void TMainForm::DeleteButtonClick(QObject*)
{
    // As in Add and Edit, Selected() is asked only when the tree has items; with no selection
    // nothing is deleted.
    if (tree_.ItemCount() != 0 && tree_.Selected() != nullptr)
        tree_.DeleteItem(tree_.Selected());
}

void TMainForm::ExpandButtonClick(QObject*)
{
    tree_.ExpandAllItems();
}

void TMainForm::CollapseButtonClick(QObject*)
{
    tree_.CollapseAllItems();
}

void TMainForm::UpButtonClick(QObject*)
{
}

void TMainForm::MenuListDragOver(QObject*, QObject*, int, int, MenuTreeView::DragState, bool& Accept)
{
    Accept = true;
}

void TMainForm::MenuListDragDrop(QObject*, QObject*, int, int)
{
    // Both the selection and the drop target must exist, or the drop does nothing.
    const Item selected = tree_.Selected();
    const Item target = tree_.DropTarget();
    if (selected != nullptr && target != nullptr)
        tree_.MoveItemBefore(selected, target);
}

// ---- window commands ----

void TMainForm::ExitButtonClick(QObject*)
{
    close();
}

void TMainForm::SpeedButton1Click(QObject*)
{
    // The About text is lines separated by carriage returns: the first line, then the version with
    // the web address.
    const QString text =
        QString::fromLatin1(product::kAboutFirstLine) + QLatin1Char('\r') +
        QStringLiteral("Version %1 - %2")
            .arg(QString::fromLatin1(product::kVersion), QString::fromLatin1(product::kWebAddress)) +
        QLatin1Char('\r');
    prompts_.ShowMessage(this, MessageKind::Information, QStringLiteral("Information"), text);
}

// ---- file commands ----

std::optional<std::string> TMainForm::ChooseFile(Dialog dialog, const char* folderValue)
{
    // kDialogs is indexed by Dialog, so its rows must keep the enum's order: SaveDialog2 is index
    // 2, the save dialog titled "Save Generated menu".
    static const struct {
        const char* name;
        const char* title;
        bool save;
    } kDialogs[] = {{"SaveDialog1", "Close Project", true},
                    {"OpenDialog1", "Load Project", false},
                    {"SaveDialog2", "Save Generated menu", true},
                    {"SaveDialog3", "Export HTML menu", true}};
    const auto& d = kDialogs[dialog];

    std::string folder;
    ReadSetting(kAppKey, folderValue, folder);
    FileDialogRequest request;
    request.name = QString::fromLatin1(d.name);
    request.title = QString::fromLatin1(d.title);
    // The stored folder passes through InitialFolder in the native path style, and decodeName
    // turns its bytes into the start folder, the reverse of the encodeName applied to the result.
    const std::string initial = InitialFolder(folder, kNativePathStyle, NativeLeadBytePredicate());
    request.initialFolder =
        QFile::decodeName(QByteArray(initial.data(), static_cast<qsizetype>(initial.size())));
    request.initialFileName = lastFileName_[dialog];
    request.save = d.save;
    const std::optional<QString> chosen = prompts_.RunFileDialog(this, request);
    if (!chosen)
        return std::nullopt;
    // The full name is remembered for this dialog as soon as it is confirmed, whatever the command
    // does with it; the returned bytes use native separators and the file name encoding.
    lastFileName_[dialog] = *chosen;
    const QByteArray bytes = QFile::encodeName(QDir::toNativeSeparators(*chosen));
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void TMainForm::RememberFolderOf(const char* folderValue, const std::string& fileName)
{
    // Only the folder part of the name is stored, under the value name the caller gives.
    WriteSetting(kAppKey, folderValue,
                 FolderOfFileName(fileName, kNativePathStyle, NativeLeadBytePredicate()));
}

void TMainForm::SaveProjectButtonClick(QObject*)
{
    const std::optional<std::string> file = ChooseFile(SaveDialog1, kProjectFolder);
    if (!file)
        return;
    // The folder is remembered only after SaveProjectFile returns; a failed save throws past this
    // line. ChooseOutputFile, by contrast, remembers the folder first.
    SaveProjectFile(tree_, *file);
    RememberFolderOf(kProjectFolder, *file);
}

void TMainForm::LoadProjectButtonClick(QObject*)
{
    const std::optional<std::string> file = ChooseFile(OpenDialog1, kProjectFolder);
    if (file)
        LoadProjectFrom(*file);
}

void TMainForm::LoadProjectFrom(const std::string& fileName)
{
    // The file is read whole before the tree is emptied, so a name that
    // cannot be opened or read costs the user nothing.
    LoadProjectFile(tree_, fileName);
    // Remembered only once loading has returned without throwing.
    RememberFolderOf(kProjectFolder, fileName);
}

std::optional<std::string> TMainForm::ChooseOutputFile(Dialog dialog, const char* folderValue)
{
    // An empty tree is refused with a message before any dialog opens.
    if (tree_.ItemCount() == 0) {
        prompts_.ShowMessage(this, MessageKind::Error, QStringLiteral("Error"),
                             QStringLiteral("No menu data available ..."));
        return std::nullopt;
    }
    std::optional<std::string> file = ChooseFile(dialog, folderValue);
    // The folder is remembered before the writing, whatever becomes of it.
    if (file)
        RememberFolderOf(folderValue, *file);
    return file;
}

void TMainForm::GenerateButtonClick(QObject*)
{
    if (const std::optional<std::string> file = ChooseOutputFile(SaveDialog2, kGenerateFolder))
        GenerateParameterFile(tree_, *file);
}

// ---- keys beyond the buttons ----

void TMainForm::AddShortcut(const QList<QKeySequence>& keys, const QString& description,
                            void (TMainForm::*command)())
{
    shortcuts_.Add(keys, description, [this, command] { RunCommand([&] { (this->*command)(); }); });
}

void TMainForm::InstallShortcuts()
{
    // One line each; the F1 window lists them in this order.
    AddShortcut({QKeySequence(Qt::Key_F1)}, QStringLiteral("Show this list of keyboard shortcuts"),
                &TMainForm::ShowShortcutsWindow);
    AddShortcut({QKeySequence(Qt::CTRL | Qt::Key_Z)}, QStringLiteral("Undo the last change of the menu"),
                &TMainForm::UndoTreeChange);
    AddShortcut({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
                QStringLiteral("Redo the change undone last"), &TMainForm::RedoTreeChange);
    AddShortcut({QKeySequence(Qt::ALT | Qt::Key_Up)},
                QStringLiteral("Move the selected item with its submenu up one place"),
                &TMainForm::MoveItemUp);
    AddShortcut({QKeySequence(Qt::ALT | Qt::Key_Down)},
                QStringLiteral("Move the selected item with its submenu down one place"),
                &TMainForm::MoveItemDown);
    AddShortcut({QKeySequence(Qt::ALT | Qt::Key_Right)},
                QStringLiteral("Make the selected item the last child of the item above it"),
                &TMainForm::IndentItem);
    AddShortcut({QKeySequence(Qt::ALT | Qt::Key_Left)},
                QStringLiteral("Move the selected item out of its submenu, right after its parent"),
                &TMainForm::OutdentItem);
    AddShortcut({QKeySequence(Qt::CTRL | Qt::Key_C)},
                QStringLiteral("Copy the selected item with its submenu (as project text)"),
                &TMainForm::CopyItem);
    AddShortcut({QKeySequence(Qt::CTRL | Qt::Key_X)},
                QStringLiteral("Cut the selected item with its submenu"), &TMainForm::CutItem);
    AddShortcut({QKeySequence(Qt::CTRL | Qt::Key_V)},
                QStringLiteral("Paste the copied items before the selected item"), &TMainForm::PasteItems);
    AddShortcut({QKeySequence(Qt::CTRL | Qt::Key_D)},
                QStringLiteral("Duplicate the selected item with its submenu right after itself"),
                &TMainForm::DuplicateItem);
    AddShortcut({QKeySequence(Qt::CTRL | Qt::Key_E)}, QStringLiteral("Export HTML menu\u2026"),
                &TMainForm::ExportHtmlMenu);
    AddShortcut({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)}, QStringLiteral("Preview in browser"),
                &TMainForm::PreviewInBrowser);
    AddShortcut({QKeySequence(Qt::CTRL | Qt::Key_I)}, QStringLiteral("Import menu\u2026"),
                &TMainForm::ImportMenuCommand);
    AddShortcut({QKeySequence(Qt::CTRL | Qt::Key_K)}, QStringLiteral("Check menu"),
                &TMainForm::CheckMenuCommand);
}

void TMainForm::ShowShortcutsWindow()
{
    shortcuts_.ShowHelpWindow();
}

void TMainForm::UndoTreeChange()
{
    // Each keyboard command forwards to TreeEditing; editing_ is created in the constructor before
    // InstallShortcuts, so it exists whenever these run.
    editing_->Undo();
}
void TMainForm::RedoTreeChange()
{
    editing_->Redo();
}
void TMainForm::MoveItemUp()
{
    editing_->MoveUp();
}
void TMainForm::MoveItemDown()
{
    editing_->MoveDown();
}
void TMainForm::IndentItem()
{
    editing_->Indent();
}
void TMainForm::OutdentItem()
{
    editing_->Outdent();
}
void TMainForm::CopyItem()
{
    editing_->Copy();
}
void TMainForm::CutItem()
{
    editing_->Cut();
}
void TMainForm::PasteItems()
{
    editing_->Paste();
}
void TMainForm::DuplicateItem()
{
    editing_->Duplicate();
}

} // namespace qv
