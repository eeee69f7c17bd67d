#include "ui/prompts.h"

#include "ui/product_info.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace qv {

namespace {

// A message box centred on the screen rather than on the window that asks:
// it is a message of the program, not of one window. The box settles its
// size as it is shown, so it is placed then, before it appears.
class ScreenCentredMessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        if (event->spontaneous())
            return;
        const QWidget* owner = parentWidget();
        QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
        if (screen == nullptr)
            return;
        QRect placed(QPoint(), frameGeometry().size());
        placed.moveCenter(screen->availableGeometry().center());
        move(placed.topLeft());
    }
};

// Qt's own file dialog always shows a "Files of type" list, even when it has
// nothing but "All Files (*)" to offer; ours filter nothing, so it goes.
class NoFileTypeList final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            for (const char* name : {"fileTypeCombo", "fileTypeLabel"})
                if (auto* w = watched->findChild<QWidget*>(QLatin1String(name)))
                    w->hide();
        }
        return QObject::eventFilter(watched, event);
    }
};

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    // Our texts break lines with a lone CR; a label breaks them at LF.
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    ScreenCentredMessageBox box(icon, title, shown, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace

void QtPrompts::ShowMessage(QWidget* parent, MessageKind kind, const QString& title, const QString& text)
{
    ShowBox(parent, kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::Information, title,
            text);
}

void QtPrompts::ShowErrorBox(QWidget* parent, const QString& text)
{
    ShowBox(parent, QMessageBox::Critical, QString::fromLatin1(product::kApplicationTitle), text);
}

std::optional<QString> QtPrompts::RunFileDialog(QWidget* parent, const FileDialogRequest& request)
{
    QFileDialog dialog(parent, request.title, request.initialFolder);
    dialog.setObjectName(request.name);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile: a name typed into the open dialog is taken even when no such
    // file exists; the command reports that itself.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, !nativeDialogs_);
    if (!request.initialFileName.isEmpty())
        dialog.selectFile(request.initialFileName);
    NoFileTypeList noFileTypes;
    dialog.installEventFilter(&noFileTypes);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return files.front();
}

Prompts& DefaultPrompts()
{
    static QtPrompts prompts;
    return prompts;
}

} // namespace qv
