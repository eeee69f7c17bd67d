/*
 * Shows the results of CheckMenu for the tree in a list and keeps one tree item per row in items_,
 * so that clicking a row can select that item. The window observes the tree from construction
 * until destruction. ForgetItems runs before items are removed or the tree is reset, and nulls the
 * row items before they can dangle. Changed merges a burst of edits into one deferred Recheck.
 */
#include "ui/check_window.h"

#include "check/menu_check.h"
#include "ui/prompts.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

MenuCheckWindow::MenuCheckWindow(MenuTree& tree, Prompts& prompts, QWidget* parent)
    : QDialog(parent), tree_(tree), prompts_(prompts)
{
    setObjectName(QStringLiteral("CheckWindow"));
    setWindowTitle(QStringLiteral("Check menu"));
    summary_ = new QLabel;
    summary_->setObjectName(QStringLiteral("CheckSummary"));
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("CheckFindings"));
    folderLabel_ = new QLabel;
    folderLabel_->setObjectName(QStringLiteral("CheckSiteFolder"));
    // Plain text, so a folder name containing markup characters shows exactly as typed.
    folderLabel_->setTextFormat(Qt::PlainText);
    auto* choose = new QPushButton(QStringLiteral("&Site folder..."));
    choose->setObjectName(QStringLiteral("CheckChooseSite"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    auto* row = new QHBoxLayout;
    row->addWidget(folderLabel_, 1);
    row->addWidget(choose);
    row->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(list_, 1);
    layout->addLayout(row);
    resize(560, 320);

    connect(choose, &QPushButton::clicked, this, &MenuCheckWindow::ChooseSiteFolder);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(list_, &QListWidget::itemClicked, this, &MenuCheckWindow::SelectRow);
    connect(list_, &QListWidget::itemActivated, this, &MenuCheckWindow::SelectRow);
    tree_.AddObserver(this);
    // Besides setting the label, this runs the first Recheck, so the list is filled once
    // construction finishes.
    SetSiteFolder({});
}

MenuCheckWindow::~MenuCheckWindow()
{
    tree_.RemoveObserver(this);
}

void MenuCheckWindow::SetSiteFolder(const QString& folder)
{
    siteFolder_ = folder;
    folderLabel_->setText(folder.isEmpty()
                              ? QStringLiteral("No site folder: relative links are not looked up.")
                              : QStringLiteral("Site folder: ") + QDir::toNativeSeparators(folder));
    Recheck();
}

void MenuCheckWindow::ChooseSiteFolder()
{
    // Cancel returns nullopt, which keeps the current folder and skips the recheck.
    if (const auto folder = prompts_.ChooseFolder(this, QStringLiteral("Site folder"), siteFolder_))
        SetSiteFolder(*folder);
}

void MenuCheckWindow::Recheck()
{
    // Clearing this makes a timer already queued by Changed skip its own Recheck after this direct
    // one.
    pending_ = false;
    MenuCheckOptions options;
    if (!siteFolder_.isEmpty()) {
        // CheckMenuOptions takes the folder as bytes, so the name is converted to the local
        // file-name encoding first.
        const QByteArray folder = QFile::encodeName(siteFolder_);
        options.siteFolder.assign(folder.constData(), static_cast<std::size_t>(folder.size()));
    }
    const std::vector<MenuFinding> findings = CheckMenu(tree_, options);
    list_->clear();
    items_.clear();
    // Findings come in pre-order, so one walk finds every item.
    Item item = tree_.FirstTopLevelItem();
    std::size_t index = 0;
    for (const MenuFinding& finding : findings) {
        // Walks forward only as far as each finding needs. For findings at indices 2 and 5, the
        // walk takes 2 steps and then 3 more. If the tree ends early, item stays nullptr and that
        // row selects nothing.
        for (; index < finding.index && item != nullptr; ++index)
            item = tree_.NextItemInOrder(item);
        items_.push_back(item);
        list_->addItem(QStringLiteral("Line %1: %2")
                           .arg(finding.index + 1)
                           .arg(QString::fromUtf8(finding.message.data(),
                                                  static_cast<qsizetype>(finding.message.size()))));
    }
    // Undoes the disabling done by ForgetItems, now that the rows name live items again.
    list_->setEnabled(true);
    summary_->setText(
        findings.empty()
            ? QStringLiteral("No findings: the menu looks fine.")
            : QStringLiteral("%1 finding(s). Click one to select its item.").arg(findings.size()));
}

Item MenuCheckWindow::ItemOfRow(int row) const
{
    // Any out-of-range row gives nullptr, including -1, which list_->row returns for a row not in
    // the list.
    return row >= 0 && static_cast<std::size_t>(row) < items_.size() ? items_[static_cast<std::size_t>(row)]
                                                                     : nullptr;
}

void MenuCheckWindow::SelectRow(QListWidgetItem* row)
{
    const Item item = ItemOfRow(list_->row(row));
    if (item == nullptr)
        return;
    // Opened down to the item, so the selection can be seen.
    for (Item up = tree_.ParentItem(item); up != nullptr; up = tree_.ParentItem(up))
        if (!tree_.IsExpanded(up))
            tree_.SetExpanded(up, true);
    tree_.SetSelected(item);
}

void MenuCheckWindow::ForgetItems()
{
    // The rows may name items about to go: none of them is offered again
    // until the check has run on what is left.
    std::fill(items_.begin(), items_.end(), nullptr);
    // The rows stay visible but greyed until the next Recheck fills them again.
    list_->setEnabled(false);
    Changed();
}

void MenuCheckWindow::Changed()
{
    // A timer is already queued, so this change is covered by it.
    if (pending_)
        return;
    pending_ = true;
    // One check for a burst of changes; a hidden window checks again only
    // when it is shown (CheckMenuCommand), so editing a big menu costs nothing.
    QTimer::singleShot(0, this, [this] {
        // While hidden the list stays greyed and stale. Resetting pending_ either way lets the
        // next change queue a new check.
        if (pending_ && isVisible())
            Recheck();
        pending_ = false;
    });
}

} // namespace qv
