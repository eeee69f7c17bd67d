#pragma once
// Keyboard shortcuts that the window offers beside its buttons. The buttons,
// captions and layout stay as they are; everything the window can do beyond
// them is a key on the main window, registered here so that the F1
// "Keyboard shortcuts" window lists each one.

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QDialog;
class QWidget;

namespace qv {

struct ShortcutEntry {
    QList<QKeySequence> keys; // the first is the one the list shows first
    QString description;      // one line, shown beside the keys
};

class ShortcutRegistry {
public:
    // window: the widget whose focus chain the keys act in (the main window).
    explicit ShortcutRegistry(QWidget* window);
    ShortcutRegistry(const ShortcutRegistry&) = delete;
    ShortcutRegistry& operator=(const ShortcutRegistry&) = delete;

    // Adds one shortcut. handler runs when any of keys is pressed anywhere in
    // the window, unless the focused control takes that key for itself (a
    // line edit keeps Ctrl+C, Ctrl+V, Ctrl+Z ... for its own text). The
    // returned action belongs to the window.
    QAction* Add(const QList<QKeySequence>& keys, const QString& description, std::function<void()> handler);

    const std::vector<ShortcutEntry>& Entries() const noexcept { return entries_; }

    // The "Keyboard shortcuts" window (modeless, one per main window): one
    // line per shortcut, in the order they were added.
    QDialog* HelpWindow();
    void ShowHelpWindow();

private:
    QWidget* window_;
    std::vector<ShortcutEntry> entries_;
    QDialog* help_ = nullptr;
};

// The text of one line of the help window: "Ctrl+Z, Ctrl+Y  Undo".
QString ShortcutKeysText(const QList<QKeySequence>& keys);

} // namespace qv
