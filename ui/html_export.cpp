// Export HTML menu and Preview in browser: the two window commands of the
// HTML menu. Both write what `quorvane-generate --format=html` writes.

#include "ui/html_export.h"

#include "base/exceptions.h"
#include "base/file_io.h"
#include "generate/html_menu.h"
#include "model/menu_tree.h"
#include "ui/main_form.h"
#include "ui/prompts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace qv {

namespace {

constexpr const char* kHtmlFolder = "dir-html";

// The host page around the fragment: UTF-8, like the fragment's texts.
constexpr std::string_view kPageHead =
    "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n"
    "<meta charset=\"utf-8\">\r\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
    "<title>Menu preview</title>\r\n</head>\r\n<body>\r\n";
constexpr std::string_view kPageTail = "</body>\r\n</html>\r\n";

} // namespace

HtmlPreview::HtmlPreview() = default;
HtmlPreview::~HtmlPreview() = default;

QString HtmlPreview::WritePage(const MenuTree& tree)
{
    if (!folder_ || !folder_->isValid()) {
        // QTemporaryDir makes the folder readable by this user only.
        folder_ = std::make_unique<QTemporaryDir>();
        if (!folder_->isValid()) {
            const QString error = folder_->errorString();
            folder_.reset();
            throw EFCreateError("Cannot create a folder for the preview: " + error.toStdString());
        }
    }
    const QString page = folder_->filePath(QStringLiteral("menu-preview.html"));
    const QByteArray name = QFile::encodeName(page);
    AtomicFileWriter file(std::string(name.constData(), static_cast<std::size_t>(name.size())));
    file.Write(kPageHead);
    WriteHtmlMenu(tree, file);
    file.Write(kPageTail);
    file.Commit();
    return page;
}

// Handled like Generate: the same box for an empty tree, the folder stored
// as soon as the dialog is confirmed.
void TMainForm::ExportHtmlMenu()
{
    if (const std::optional<std::string> file = ChooseOutputFile(SaveDialog3, kHtmlFolder))
        GenerateHtmlFile(tree_, *file);
}

void TMainForm::PreviewInBrowser()
{
    if (tree_.ItemCount() == 0) {
        prompts_.ShowMessage(this, MessageKind::Error, QStringLiteral("Error"),
                             QStringLiteral("No menu data available ..."));
        return;
    }
    if (!preview_)
        preview_ = std::make_unique<HtmlPreview>();
    const QString page = preview_->WritePage(tree_);
    if (!prompts_.OpenInBrowser(this, QUrl::fromLocalFile(page)))
        throw Exception("No browser could be opened to show " + QFile::encodeName(page).toStdString());
}

} // namespace qv
