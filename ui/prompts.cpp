#include "ui/prompts.h"

#include "ui/import_dialog.h"
#include "ui/product_info.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QUrl>

#include <utility>
#include <vector>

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

// Qt's file dialog stores its history, view mode and last folder for every
// Qt program of the user ("QtProject": ~/.config/QtProject.conf, or
// HKCU\SOFTWARE\QtProject on Windows) when it is destroyed, and offers no way
// to stop it. The remembered folders are this program's only settings, so
// the store is put back as it was found once the dialog is gone: what other
// programs keep there stays, and nothing of ours is left behind.
class QtFileDialogStateKeeper {
public:
    QtFileDialogStateKeeper()
    {
        QSettings store(QSettings::UserScope, kOrganization);
        existed_ = StoreExists(store);
        for (const QString& key : store.allKeys())
            values_.emplace_back(key, store.value(key));
    }

    ~QtFileDialogStateKeeper()
    {
        {
            QSettings store(QSettings::UserScope, kOrganization);
            store.clear();
            for (const auto& [key, value] : values_)
                store.setValue(key, value);
            store.sync();
            if (existed_ || !StoreExists(store))
                return;
        }
        // It was not there before: remove the store itself, not only its values.
#ifdef _WIN32
        QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat)
            .remove(kOrganization);
#else
        QFile::remove(QSettings(QSettings::UserScope, kOrganization).fileName());
#endif
    }

    QtFileDialogStateKeeper(const QtFileDialogStateKeeper&) = delete;
    QtFileDialogStateKeeper& operator=(const QtFileDialogStateKeeper&) = delete;

private:
    static inline const QString kOrganization = QStringLiteral("QtProject");

    static bool StoreExists(const QSettings& store)
    {
#ifdef _WIN32
        Q_UNUSED(store);
        return QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat)
            .childGroups()
            .contains(kOrganization, Qt::CaseInsensitive);
#else
        return QFile::exists(store.fileName());
#endif
    }

    bool existed_ = false;
    std::vector<std::pair<QString, QVariant>> values_;
};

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
    const QtFileDialogStateKeeper keeper; // outlives the dialog, which writes when destroyed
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

bool Prompts::OpenInBrowser(QWidget*, const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

std::optional<ImportRequest> Prompts::RunImportDialog(QWidget* parent)
{
    ImportDialog dialog(*this, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Request();
}

std::optional<QString> Prompts::ChooseFolder(QWidget* parent, const QString& title,
                                             const QString& initialFolder)
{
    const QString folder = QFileDialog::getExistingDirectory(parent, title, initialFolder);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

Prompts& DefaultPrompts()
{
    static QtPrompts prompts;
    return prompts;
}

} // namespace qv
