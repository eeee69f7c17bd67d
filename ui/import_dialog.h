#pragma once
// "Import menu": which file to bring in and what format it holds. The window
// reads and parses the file only after the dialog is confirmed.

#include "ui/prompts.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qv {

class ImportDialog : public QDialog {
    Q_OBJECT
public:
    ImportDialog(Prompts& prompts, QWidget* parent = nullptr);
    ImportRequest Request() const;

    // Whether this build can read HTML (it needs libxml2).
    static bool HtmlAvailable();
    // The format a file name's extension suggests, or nothing.
    static std::optional<ImportRequest::Format> FormatOfFileName(const QString& fileName);

private:
    void Browse();
    void UpdateOk();

    Prompts& prompts_;
    QComboBox* format_ = nullptr;
    QLineEdit* file_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace qv
