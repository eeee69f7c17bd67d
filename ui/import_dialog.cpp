/*
 * Collects an import request: a file name, typed or chosen through the Prompts file dialog, and a
 * format from a combo box whose rows follow ImportRequest::Format. A name with a known extension
 * selects the matching format. OK is enabled only while a name is present and this build can read
 * the chosen format. Request() casts the combo's index back to the enum, so the rows must keep the
 * enum's order.
 */
#include "ui/import_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

namespace qv {

ImportDialog::ImportDialog(Prompts& prompts, QWidget* parent) : QDialog(parent), prompts_(prompts)
{
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(QStringLiteral("Import menu"));
    format_ = new QComboBox;
    format_->setObjectName(QStringLiteral("ImportFormat"));
    // In the order of ImportRequest::Format.
    format_->addItem(QStringLiteral("Parameter file (brace syntax)"));
    format_->addItem(QStringLiteral("HTML page (nested lists of links)"));
    format_->addItem(QStringLiteral("JSON"));
    // The HTML row is disabled rather than removed, so the other rows keep their enum indices; the
    // cast relies on the combo's default model, a QStandardItemModel.
    if (!HtmlAvailable()) {
        auto* model = static_cast<QStandardItemModel*>(format_->model());
        model->item(ImportRequest::Html)->setEnabled(false);
        model->item(ImportRequest::Html)->setToolTip(QStringLiteral("This build cannot read HTML."));
    }
    file_ = new QLineEdit;
    file_->setObjectName(QStringLiteral("ImportFile"));
    auto* browse = new QPushButton(QStringLiteral("Browse..."));
    browse->setObjectName(QStringLiteral("ImportBrowse"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(file_, 1);
    fileRow->addWidget(browse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("&File:"), fileRow);
    form->addRow(QStringLiteral("F&ormat:"), format_);
    form->addRow(buttons);

    connect(browse, &QPushButton::clicked, this, &ImportDialog::Browse);
    // A known extension overrides any format picked before; an unknown one, such as "menu.xml",
    // leaves the current choice alone.
    connect(file_, &QLineEdit::textChanged, this, [this](const QString& name) {
        if (const auto format = FormatOfFileName(name))
            format_->setCurrentIndex(*format);
        UpdateOk();
    });
    connect(format_, &QComboBox::currentIndexChanged, this, &ImportDialog::UpdateOk);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Run once here so that OK starts disabled while the file box is empty.
    UpdateOk();
}

bool ImportDialog::HtmlAvailable()
{
#ifdef QV_HAVE_HTML_IMPORT
    return true;
#else
    return false;
#endif
}

std::optional<ImportRequest::Format> ImportDialog::FormatOfFileName(const QString& fileName)
{
    // The suffix is the text after the last dot, lowercased: "Menu.HTM" gives "htm" and so Html.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("json"))
        return ImportRequest::Json;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return ImportRequest::Html;
    if (suffix == QLatin1String("txt") || suffix == QLatin1String("param"))
        return ImportRequest::ParameterFile;
    return std::nullopt;
}

ImportRequest ImportDialog::Request() const
{
    return {static_cast<ImportRequest::Format>(format_->currentIndex()), file_->text()};
}

void ImportDialog::Browse()
{
    FileDialogRequest request;
    request.name = QStringLiteral("ImportOpenDialog");
    request.title = QStringLiteral("Import menu");
    request.initialFileName = file_->text();
    if (const std::optional<QString> chosen = prompts_.RunFileDialog(this, request))
        file_->setText(*chosen);
}

void ImportDialog::UpdateOk()
{
    // The format test is needed because typing a name such as "x.html" selects the HTML row
    // through setCurrentIndex even when that row is disabled.
    ok_->setEnabled(!file_->text().isEmpty() &&
                    (format_->currentIndex() != ImportRequest::Html || HtmlAvailable()));
}

} // namespace qv
