/*
 * Copies the core's list and tree models into Qt widgets with the widget's signals blocked, so
 * that filling raises no change or selection signal a window could take for a person's action.
 * FillList rebuilds the items only when their count or texts differ; ShowList and ShowTree also
 * apply the tooltip and visibility.
 */
#include "widgets/ListsAndTrees.h"

#include "widgets/Conversions.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <map>
#include <string>

namespace widgets {

void FillList(QListWidget& list, const views::ListBoxModel& model)
{
    const QSignalBlocker blocker(list);
    bool same = list.count() == static_cast<int>(model.ListCount());
    for (int i = 0; same && i < list.count(); ++i)
        same = list.item(i)->text() == FromUtf8(model.Items[static_cast<std::size_t>(i)]);
    if (!same) {
        list.clear();
        for (const std::string& item : model.Items)
            list.addItem(FromUtf8(item));
    }
    // An index below 0 or past the last item clears the current row.
    if (model.ListIndex >= 0 && model.ListIndex < model.ListCount())
        list.setCurrentRow(static_cast<int>(model.ListIndex));
    else
        list.setCurrentRow(-1);
}

void ShowList(QListWidget& list, const views::ListBoxModel& model)
{
    FillList(list, model);
    list.setToolTip(FromUtf8(model.ToolTipText));
    list.setVisible(model.Visible);
}

void ShowTree(QTreeWidget& tree, const views::TreeModel& model)
{
    const QSignalBlocker blocker(tree);
    tree.clear();
    std::map<std::string, QTreeWidgetItem*> byKey;
    for (const views::TreeNode& node : model.Nodes) {
        // A node whose parent key is empty or not yet seen becomes a top-level item, so parents
        // must come before their children in Nodes. With a duplicate key emplace keeps the first
        // item, and children attach to that one.
        const auto parent = byKey.find(node.ParentKey);
        auto* item = parent != byKey.end() && !node.ParentKey.empty() ? new QTreeWidgetItem(parent->second)
                                                                      : new QTreeWidgetItem(&tree);
        item->setText(0, FromUtf8(node.Text));
        item->setData(0, Qt::UserRole, FromUtf8(node.Key));
        byKey.emplace(node.Key, item);
    }
    // Only the top-level items are expanded, so one level of children shows.
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        tree.topLevelItem(i)->setExpanded(true);
    tree.setToolTip(FromUtf8(model.ToolTipText));
    tree.setVisible(model.Visible);
}

} // namespace widgets
