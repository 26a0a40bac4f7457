#pragma once
// Fills Qt list and tree widgets from the core's list box and tree models. Filling never
// signals a selection: only a person's choice does.

#include "views/GridModel.h"
#include "views/TreeModel.h"

class QListWidget;
class QTreeWidget;

namespace widgets {

// Entries, the selected entry, visibility and tooltip. Unchanged entries are not rebuilt, so a
// list keeps its scroll position while only its selection moves.
// Fills the list with the model's items (only when they changed, so the scroll position stays)
// and selects its current entry, without signals.
void FillList(QListWidget& list, const views::ListBoxModel& model);

void ShowList(QListWidget& list, const views::ListBoxModel& model);

// Nodes under their parents (a node whose parent is not found is put at the top), top nodes
// expanded; visibility and tooltip.
void ShowTree(QTreeWidget& tree, const views::TreeModel& model);

} // namespace widgets
