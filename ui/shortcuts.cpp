/*
 * Registers key shortcuts on the main window as actions and builds a help dialog listing them. Add
 * makes an action owned by the window, records its keys and description in entries_, and drops any
 * help dialog already built. The next HelpWindow call therefore rebuilds the list from entries_,
 * including the new shortcut. While no shortcut is added, HelpWindow and ShowHelpWindow reuse that
 * one dialog.
 */
#include "ui/shortcuts.h"

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace qv {

ShortcutRegistry::ShortcutRegistry(QWidget* window) : window_(window)
{
}

QAction* ShortcutRegistry::Add(const QList<QKeySequence>& keys, const QString& description,
                               std::function<void()> handler)
{
    auto* action = new QAction(description, window_);
    action->setShortcuts(keys);
    // Anywhere in the main window, not in the help window or a dialog.
    action->setShortcutContext(Qt::WindowShortcut);
    // The handler is moved into the lambda, and the window is the connection's context object, so
    // Qt disconnects it when the window is destroyed.
    QObject::connect(action, &QAction::triggered, window_, [handler = std::move(handler)] { handler(); });
    window_->addAction(action);
    entries_.push_back({keys, description});
    // A dialog built earlier would lack this entry, so it is deleted and HelpWindow builds a fresh
    // one on demand.
    if (help_ != nullptr) {
        delete help_;
        help_ = nullptr;
    }
    return action;
}

QString ShortcutKeysText(const QList<QKeySequence>& keys)
{
    QStringList parts;
    for (const QKeySequence& key : keys)
        parts << key.toString(QKeySequence::NativeText);
    // Each sequence is rendered in the platform's native text and joined with a comma and space,
    // e.g. two sequences give "Ctrl+Z, Ctrl+Y".
    return parts.join(QStringLiteral(", "));
}

QDialog* ShortcutRegistry::HelpWindow()
{
    if (help_ != nullptr)
        return help_;
    help_ = new QDialog(window_);
    help_->setObjectName(QStringLiteral("ShortcutsWindow"));
    help_->setWindowTitle(QStringLiteral("Keyboard shortcuts"));
    auto* list = new QTreeWidget(help_);
    list->setObjectName(QStringLiteral("ShortcutList"));
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("Keys"), QStringLiteral("Command")});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setAccessibleName(QStringLiteral("Keyboard shortcuts"));
    // Rows follow entries_, so they appear in the order of the Add calls.
    for (const ShortcutEntry& entry : entries_)
        list->addTopLevelItem(new QTreeWidgetItem({ShortcutKeysText(entry.keys), entry.description}));
    list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    auto* layout = new QVBoxLayout(help_);
    layout->addWidget(list);
    help_->resize(520, 360);
    return help_;
}

void ShortcutRegistry::ShowHelpWindow()
{
    QDialog* help = HelpWindow();
    help->show();
    help->raise();
    help->activateWindow();
}

} // namespace qv
