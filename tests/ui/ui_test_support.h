#pragma once
// Helpers for the window's QtTest programs: prompts that tests answer, and
// the menu tree written as one line.

#include "model/menu_tree.h"
#include "support/test_support.h"
#include "ui/prompts.h"

#include <QString>
#include <QUrl>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {

// Records every box and dialog; file dialogs take their answers from a queue
// (an empty queue answers Cancel).
class FakePrompts final : public Prompts {
public:
    struct Message {
        MessageKind kind;
        QString title;
        QString text;
    };
    std::vector<Message> messages;
    std::vector<QString> errors;
    std::vector<FileDialogRequest> dialogs;
    std::deque<std::optional<QString>> answers;
    std::vector<QUrl> opened; // what OpenInBrowser was asked to show
    bool browserStarts = true;

    void ShowMessage(QWidget*, MessageKind kind, const QString& title, const QString& text) override
    {
        messages.push_back({kind, title, text});
    }
    void ShowErrorBox(QWidget*, const QString& text) override { errors.push_back(text); }
    std::optional<QString> RunFileDialog(QWidget*, const FileDialogRequest& request) override
    {
        dialogs.push_back(request);
        if (answers.empty())
            return std::nullopt;
        const bool confirmed = answers.front().has_value();
        const QString name = confirmed ? *answers.front() : QString();
        answers.pop_front();
        return confirmed ? std::optional<QString>(name) : std::nullopt;
    }
    bool OpenInBrowser(QWidget*, const QUrl& url) override
    {
        opened.push_back(url);
        return browserStarts;
    }
    // The import dialog and the folder chooser answer from queues of their
    // own (empty: Cancel).
    std::deque<std::optional<ImportRequest>> importAnswers;
    std::deque<std::optional<QString>> folderAnswers;
    std::optional<ImportRequest> RunImportDialog(QWidget*) override { return Next(importAnswers); }
    std::optional<QString> ChooseFolder(QWidget*, const QString&, const QString&) override
    {
        return Next(folderAnswers);
    }

private:
    template <typename T> static std::optional<T> Next(std::deque<std::optional<T>>& queue)
    {
        if (queue.empty())
            return std::nullopt;
        const bool confirmed = queue.front().has_value();
        const T value = confirmed ? *queue.front() : T();
        queue.pop_front();
        return confirmed ? std::optional<T>(value) : std::nullopt;
    }
};

// The first item, in pre-order, whose text is text.
inline Item Find(const MenuTree& tree, const std::string& text)
{
    for (Item i = tree.FirstTopLevelItem(); i != nullptr; i = tree.NextItemInOrder(i))
        if (tree.ItemText(i) == text)
            return i;
    return nullptr;
}

} // namespace qv::test
