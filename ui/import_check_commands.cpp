// The window's import and check commands, reached by their keys (Ctrl+I,
// Ctrl+K); kept apart from the buttons' handlers in main_form.cpp.

#include "base/file_io.h"
#include "import/menu_import.h"
#include "ui/check_window.h"
#include "ui/main_form.h"
#include "ui/prompts.h"
#include "ui/tree_editing.h"
#ifdef QV_HAVE_HTML_IMPORT
#  include "import/html_import.h"
#endif

#include <QDir>
#include <QFile>

namespace qv {

void TMainForm::ImportMenuCommand()
{
    const std::optional<ImportRequest> request = prompts_.RunImportDialog(this);
    if (!request || request->fileName.isEmpty())
        return;
    const QByteArray encoded = QFile::encodeName(QDir::toNativeSeparators(request->fileName));
    const std::string fileName(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    // Everything is read and parsed before the tree is touched: a file that
    // fails costs the user nothing.
    const std::string data = ReadWholeFile(fileName);
    ImportedMenu menu;
    try {
        switch (request->format) {
        case ImportRequest::ParameterFile:
            menu = ImportParameterData(data);
            break;
        case ImportRequest::Json:
            menu = ImportJsonMenu(data);
            break;
        case ImportRequest::Html:
#ifdef QV_HAVE_HTML_IMPORT
            menu = ImportHtmlMenu(data);
            break;
#else
            throw EImportError("This build cannot read HTML");
#endif
        }
    } catch (const EImportError& error) {
        throw EImportError(fileName + ": " + error.Message());
    }
    if (menu.items.empty())
        throw EImportError(fileName + ": the file holds no menu items");
    // The new menu replaces the old one as a single step of the undo history.
    MenuTree imported;
    ReplaceMenuTree(imported, menu);
    Editing().History().ReplaceAllItems(imported);
    if (!menu.notes.empty()) {
        QString text;
        for (const std::string& note : menu.notes)
            text += QString::fromUtf8(note.data(), static_cast<qsizetype>(note.size())) + QLatin1Char('\r');
        prompts_.ShowMessage(this, MessageKind::Information, QStringLiteral("Import menu"), text);
    }
}

void TMainForm::CheckMenuCommand()
{
    if (checkWindow_ == nullptr)
        checkWindow_ = new MenuCheckWindow(tree_, prompts_, this);
    checkWindow_->Recheck();
    checkWindow_->show();
    checkWindow_->raise();
    checkWindow_->activateWindow();
}

} // namespace qv
