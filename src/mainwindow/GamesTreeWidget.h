#pragma once
// The games-and-maps tree widget: draws views::MainControls::TreeView1 with its images and hands
// what a person does to it (a mouse button, a click, a key, a finished label edit, a dropped map)
// to the callbacks, which call the core. The widget keeps no state of the tree beyond its items.

#include "views/TreeModel.h"

#include <QTreeWidget>

#include <functional>
#include <optional>
#include <string>

namespace mainwindow {

class GamesTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    // The role that holds a node's key, and the one that holds the name of the image shown.
    static constexpr int KeyRole = Qt::UserRole;
    static constexpr int ImageRole = Qt::UserRole + 1;
    // The drag of a map carries its node position under this type.
    static constexpr const char* NodeMimeType = "application/x-korvalo-tree-node";

    explicit GamesTreeWidget(QWidget* parent = nullptr);

    // The nodes, their images and the highlighted node from the model; expansion is kept for
    // nodes whose key is still there.
    void Show(const views::TreeModel& model);

    // Node position of an item (its place in the model's node list), -1 for none.
    int NodeOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* ItemOf(int node) const;
    // Starts editing the highlighted node's label, as the popup's "Rename" does.
    void StartLabelEdit();

    // A button went down over the tree: Ctrl alone held, and which button.
    std::function<void(Qt::MouseButton button, bool ctrlOnly, const QPoint& globalPos)> OnMouseDown;
    // The person chose the node (a click on it, or a key that moved the highlight to it).
    std::function<void(int node)> OnNodeClick;
    // The highlighted node moved (keys, a click); the core's model follows it.
    std::function<void(int node)> OnCurrentChanged;
    // Whether the highlighted node's label may be edited.
    std::function<bool()> OnBeforeLabelEdit;
    // A label edit ended with this text.
    std::function<void(const std::string& text)> OnAfterLabelEdit;
    std::function<void(int keyCode)> OnKeyDown;
    std::function<bool(int node)> CanDrag;
    std::function<void(int dragNode, int dropNode)> OnDrop;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::vector<QTreeWidgetItem*> items_; // by node position
    int dragNode_ = -1;
    QPoint pressPos_;
    bool filling_ = false;
    bool editing_ = false;
    int editedNode_ = -1;
    std::optional<QString> editedText_;

    void ShowImage(QTreeWidgetItem* item, const views::TreeNode& node);
};

// The small picture of a node image name.
QIcon TreeImageIcon(const std::string& image);

} // namespace mainwindow
