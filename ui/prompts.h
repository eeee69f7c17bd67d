#pragma once
// Everything the window asks of the user goes through Prompts: message boxes
// and file dialogs. The program uses QtPrompts; tests install their own to
// answer without a human.

#include <QString>

#include <optional>

class QUrl;
class QWidget;

namespace qv {

enum class MessageKind { Information, Error };

// One run of a file dialog. The dialog lists every file (no filter), adds no
// extension, asks nothing before replacing a file and checks no existence.
struct FileDialogRequest {
    QString name; // the dialog's object name, e.g. "SaveDialog1"
    QString title;
    QString initialFolder;   // empty: wherever the dialog opens by default
    QString initialFileName; // the full name confirmed last time, or empty
    bool save = false;       // a save dialog; otherwise an open dialog
};

// What the "Import menu" dialog asks for: a file and what it holds.
struct ImportRequest {
    enum Format { ParameterFile, Html, Json };
    Format format = ParameterFile;
    QString fileName;
};

class Prompts {
public:
    virtual ~Prompts() = default;
    // A modal box with the kind's icon, the title, the text and one OK button
    // (Enter and Esc press it). Lines in text are separated by a single CR.
    virtual void ShowMessage(QWidget* parent, MessageKind kind, const QString& title,
                             const QString& text) = 0;
    // The application's error box: titled with the application title, error
    // icon, one OK. text is shown as given (the period rule is applied before).
    virtual void ShowErrorBox(QWidget* parent, const QString& text) = 0;
    // Runs a modal file dialog; the confirmed full file name, or nothing when
    // the user cancelled.
    virtual std::optional<QString> RunFileDialog(QWidget* parent, const FileDialogRequest& request) = 0;
    // Shows url in the desktop's browser; false when none could be started.
    // Tests override it so that no browser opens.
    virtual bool OpenInBrowser(QWidget* parent, const QUrl& url);
    // The "Import menu" dialog (ImportDialog); nothing when cancelled. Its
    // Browse button runs RunFileDialog on this same object.
    virtual std::optional<ImportRequest> RunImportDialog(QWidget* parent);
    // A modal folder chooser titled title, opening at initialFolder; the
    // chosen folder, or nothing when cancelled.
    virtual std::optional<QString> ChooseFolder(QWidget* parent, const QString& title,
                                                const QString& initialFolder);
};

// The real boxes and dialogs.
class QtPrompts final : public Prompts {
public:
    // nativeDialogs false forces Qt's own file dialog (used by a test that
    // drives a real dialog).
    explicit QtPrompts(bool nativeDialogs = true) : nativeDialogs_(nativeDialogs) {}
    void ShowMessage(QWidget* parent, MessageKind kind, const QString& title, const QString& text) override;
    void ShowErrorBox(QWidget* parent, const QString& text) override;
    std::optional<QString> RunFileDialog(QWidget* parent, const FileDialogRequest& request) override;

private:
    bool nativeDialogs_;
};

// The program's prompts (a QtPrompts).
Prompts& DefaultPrompts();

} // namespace qv
