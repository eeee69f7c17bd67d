#pragma once
// "Check menu": the findings of the menu check, one a row; clicking a row
// selects its item in the tree. The window follows the tree: any change to
// the items checks again, so a row never names an item that has gone.

#include "model/menu_tree.h"

#include <QDialog>

#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace qv {

class Prompts;

class MenuCheckWindow : public QDialog, private MenuTreeObserver {
    Q_OBJECT
public:
    MenuCheckWindow(MenuTree& tree, Prompts& prompts, QWidget* parent = nullptr);
    ~MenuCheckWindow() override;

    // Checks the tree now and lists what it found.
    void Recheck();
    // The folder relative links are looked up in; empty: not looked up.
    void SetSiteFolder(const QString& folder);
    const QString& SiteFolder() const noexcept { return siteFolder_; }
    QListWidget* Findings() const noexcept { return list_; }
    // The item a row stands for, or nullptr.
    Item ItemOfRow(int row) const;

private:
    void ChooseSiteFolder();
    void SelectRow(QListWidgetItem* row);
    void Changed();
    void ForgetItems();

    void ItemInserted(Item) override { Changed(); }
    void ItemAboutToBeRemoved(Item) override { ForgetItems(); }
    void ItemRemoved(Item, std::size_t) override { Changed(); }
    void ItemMoved(Item) override { Changed(); }
    void ItemTextChanged(Item) override { Changed(); }
    void TreeAboutToBeReset() override { ForgetItems(); }
    void TreeReset() override { Changed(); }

    MenuTree& tree_;
    Prompts& prompts_;
    QListWidget* list_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* folderLabel_ = nullptr;
    QString siteFolder_;
    std::vector<Item> items_; // per row
    bool pending_ = false;
};

} // namespace qv
