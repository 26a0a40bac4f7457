/*
 * Turns the core's TreeModel into tree items and turns mouse, key, edit and drag events back into
 * callback calls, naming each node by its position in the model's node list. items_ maps that
 * position to its item; Show rebuilds the items only when keys or parents change, and filling_
 * with a signal blocker keeps the fill from reaching the callbacks. A label edit passes through
 * edit, then itemChanged, then closeEditor, and its text reaches OnAfterLabelEdit only after the
 * editor closes. A map's drag is started by hand in mouseMoveEvent and carries the node position
 * as decimal text under NodeMimeType.
 */
#include "mainwindow/GamesTreeWidget.h"

#include "widgets/Conversions.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

#include <map>
#include <optional>
#include <utility>
#include <set>

namespace mainwindow {

using widgets::FromUtf8;

// Each name's 16×16 picture is drawn once and cached in the static map for later calls. A
// non-empty name that is not listed gets a grey circle, and the empty name gets a transparent
// icon.
QIcon TreeImageIcon(const std::string& image)
{
    static std::map<std::string, QIcon> icons;
    if (const auto known = icons.find(image); known != icons.end())
        return known->second;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (image == "fldClosed" || image == "fldOpen") {
        painter.setPen(QColor(150, 110, 20));
        painter.setBrush(QColor(235, 190, 70));
        painter.drawRect(1, 4, 13, 9);
        painter.drawRect(1, 2, 5, 2);
        if (image == "fldOpen") {
            painter.setBrush(QColor(250, 215, 110));
            // fldOpen draws the same folder body as fldClosed and adds a lighter front flap over
            // it.
            painter.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 13), QPoint(1, 13)}));
        }
    } else if (image == "Display") {
        painter.setPen(QPen(QColor(20, 130, 40), 2));
        painter.drawLine(3, 8, 6, 12);
        painter.drawLine(6, 12, 13, 3);
    } else if (image == "CTF") {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(40, 80, 210));
        painter.drawRect(2, 3, 6, 10);
        painter.setBrush(QColor(210, 40, 40));
        painter.drawRect(8, 3, 6, 10);
    } else if (!image.empty()) {
        painter.setPen(QColor(90, 90, 90));
        painter.setBrush(QColor(200, 200, 200));
        painter.drawEllipse(3, 3, 10, 10);
    }
    painter.end();
    return icons.emplace(image, QIcon(pixmap)).first->second;
}

GamesTreeWidget::GamesTreeWidget(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeView1"));
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Only the edit key starts an edit; neither a double click nor a selection change does.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setAcceptDrops(true);
    setDragEnabled(false); // a map's drag is started by hand, only for maps
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    viewport()->setAcceptDrops(true);
    // Clicks and highlight changes that happen while Show fills the tree are not passed on.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!filling_ && OnNodeClick)
            OnNodeClick(NodeOf(item));
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (!filling_ && OnCurrentChanged)
            OnCurrentChanged(NodeOf(current));
    });
    // Keeps the text the editor writes back into the item being edited; closeEditor hands it on. A
    // change to any other item is ignored.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (!filling_ && editing_ && item == ItemOf(editedNode_))
            editedText_ = item->text(0);
    });
    connect(this, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* item) {
        // UserRole + 2 holds the expanded image; a node without one keeps its icon when opened.
        const QString expanded = item->data(0, Qt::UserRole + 2).toString();
        if (!expanded.isEmpty())
            item->setIcon(0, TreeImageIcon(widgets::ToUtf8(expanded)));
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) {
        // A collapsed node goes back to the image stored under ImageRole.
        item->setIcon(0, TreeImageIcon(widgets::ToUtf8(item->data(0, ImageRole).toString())));
    });
}

void GamesTreeWidget::ShowImage(QTreeWidgetItem* item, const views::TreeNode& node)
{
    // Both names are stored on the item, so the expand and collapse handlers can switch icons
    // without the model.
    item->setData(0, ImageRole, FromUtf8(node.Image));
    item->setData(0, Qt::UserRole + 2, FromUtf8(node.ExpandedImage));
    const std::string& shown = item->isExpanded() && !node.ExpandedImage.empty() ? node.ExpandedImage : node.Image;
    item->setIcon(0, TreeImageIcon(shown));
}

void GamesTreeWidget::Show(const views::TreeModel& model)
{
    filling_ = true;
    const QSignalBlocker blocker(this);
    // Same keys in the same order: only texts, images and the highlight change.
    bool same = items_.size() == model.Nodes.size();
    // For example, items with keys a, b, c under parents none, a, a match a model with the same
    // keys and parents, so every item is kept. A new, removed or moved node makes same false, and
    // the tree is built again.
    for (std::size_t i = 0; same && i < items_.size(); ++i)
        same = items_[i]->data(0, KeyRole).toString() == FromUtf8(model.Nodes[i].Key) &&
               (items_[i]->parent() == nullptr ? QString() : items_[i]->parent()->data(0, KeyRole).toString()) ==
                   FromUtf8(model.Nodes[i].ParentKey);
    if (!same) {
        // Expansion is remembered by key before clear, so nodes that survive the rebuild open
        // again.
        std::set<QString> expanded;
        for (QTreeWidgetItem* item : items_)
            if (item->isExpanded())
                expanded.insert(item->data(0, KeyRole).toString());
        clear();
        items_.clear();
        std::map<std::string, QTreeWidgetItem*> byKey;
        for (const views::TreeNode& node : model.Nodes) {
            // A node whose parent key is not yet in byKey, because the parent comes later in the
            // list or is absent, becomes a top-level item; parents must therefore precede their
            // children.
            const auto parent = node.ParentKey.empty() ? byKey.end() : byKey.find(node.ParentKey);
            auto* item = parent != byKey.end() ? new QTreeWidgetItem(parent->second) : new QTreeWidgetItem(this);
            item->setData(0, KeyRole, FromUtf8(node.Key));
            byKey.emplace(node.Key, item);
            items_.push_back(item);
        }
        for (QTreeWidgetItem* item : items_)
            if (expanded.count(item->data(0, KeyRole).toString()) != 0)
                item->setExpanded(true);
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        QTreeWidgetItem* item = items_[i];
        item->setText(0, FromUtf8(model.Nodes[i].Text));
        // Every item is marked editable; whether a rename may start is decided by
        // OnBeforeLabelEdit when the edit begins.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        ShowImage(item, model.Nodes[i]);
    }
    // A Selected out of range, such as -1, gives nullptr: then nothing is current and the
    // selection is cleared.
    QTreeWidgetItem* current = ItemOf(model.Selected);
    setCurrentItem(current);
    if (current == nullptr)
        clearSelection();
    filling_ = false;
}

int GamesTreeWidget::NodeOf(const QTreeWidgetItem* item) const
{
    // A linear search: nullptr, or an item not in items_, gives -1.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == item)
            return static_cast<int>(i);
    return -1;
}

QTreeWidgetItem* GamesTreeWidget::ItemOf(int node) const
{
    return node >= 0 && node < static_cast<int>(items_.size()) ? items_[static_cast<std::size_t>(node)] : nullptr;
}

void GamesTreeWidget::StartLabelEdit()
{
    if (QTreeWidgetItem* item = currentItem())
        editItem(item, 0);
}

bool GamesTreeWidget::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // The edit key and editItem, which asks with AllEditTriggers, both go through
    // OnBeforeLabelEdit; with no callback set, no rename starts. Any other trigger goes to Qt
    // unchanged.
    if (trigger == QAbstractItemView::AllEditTriggers || trigger == QAbstractItemView::EditKeyPressed) {
        if (!OnBeforeLabelEdit || !OnBeforeLabelEdit())
            return false;
        const bool started = QTreeWidget::edit(index, trigger, event);
        if (started) {
            editing_ = true;
            editedNode_ = NodeOf(itemFromIndex(index));
            // Reset so that an edit ended without a change reports nothing.
            editedText_.reset();
        }
        return started;
    }
    return QTreeWidget::edit(index, trigger, event);
}

void GamesTreeWidget::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Qt's closeEditor writes the editor's text into the item first, so itemChanged has already
    // set editedText_.
    QTreeWidget::closeEditor(editor, hint);
    if (!editing_)
        return;
    // Cleared before the callback, so the callback's own changes to items are not taken as part of
    // this edit.
    editing_ = false;
    // The rename rebuilds the tree: only once the editor is gone and the item has its text.
    if (const std::optional<QString> text = std::exchange(editedText_, std::nullopt); text && OnAfterLabelEdit)
        OnAfterLabelEdit(widgets::ToUtf8(*text));
}

void GamesTreeWidget::mousePressEvent(QMouseEvent* event)
{
    // True only when Ctrl is the sole modifier: Ctrl with Shift gives false.
    const bool ctrlOnly = event->modifiers() == Qt::ControlModifier;
    if (OnMouseDown)
        OnMouseDown(event->button(), ctrlOnly, event->globalPosition().toPoint());
    if (event->button() == Qt::LeftButton) {
        // The node pressed is the one a drag takes, not the one chosen before.
        dragNode_ = NodeOf(itemAt(event->position().toPoint()));
        // Kept so that mouseMoveEvent can measure how far the pointer has gone since the press.
        pressPos_ = event->position().toPoint();
    }
    // Ctrl marks maps in the core; the widget itself only highlights the node clicked.
    QMouseEvent plain(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                      event->button(), event->buttons(), Qt::NoModifier);
    QTreeWidget::mousePressEvent(&plain);
}

void GamesTreeWidget::mouseMoveEvent(QMouseEvent* event)
{
    // A drag starts only while the left button is held after a press on a node CanDrag accepts,
    // once the pointer has moved startDragDistance in Manhattan length. For example, 6 px right
    // and 4 px down is 10, enough at a distance of 10.
    if ((event->buttons() & Qt::LeftButton) && dragNode_ >= 0 && CanDrag && CanDrag(dragNode_) &&
        (event->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        auto* mime = new QMimeData;
        // The node position travels as decimal text, so node 7 becomes "7"; dropEvent reads it
        // back with toInt.
        mime->setData(NodeMimeType, QByteArray::number(dragNode_));
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        if (QTreeWidgetItem* item = ItemOf(dragNode_))
            drag->setPixmap(item->icon(0).pixmap(16, 16));
        // Cleared before exec, so moves after this drag start nothing until the next press.
        dragNode_ = -1;
        drag->exec(Qt::MoveAction);
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void GamesTreeWidget::keyPressEvent(QKeyEvent* event)
{
    if (state() != QAbstractItemView::EditingState) {
        if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
            // Delete and Backspace outside an edit reach only OnKeyDown, as the codes 46 and 8; Qt
            // never sees them.
            if (OnKeyDown)
                OnKeyDown(event->key() == Qt::Key_Delete ? 46 : 8);
            return;
        }
    }
    // Kept to tell afterwards whether Qt's handling moved the highlight.
    const QTreeWidgetItem* before = currentItem();
    QTreeWidget::keyPressEvent(event);
    // A node reached by the arrow keys (or by typing its first letters) is chosen as a click
    // chooses it, so that the table shows what is highlighted and Delete acts on what is shown.
    // A key carries no Ctrl of a mouse press: it goes down the same road as a plain left click.
    if (state() != QAbstractItemView::EditingState && currentItem() != nullptr && currentItem() != before) {
        const int node = NodeOf(currentItem());
        if (OnMouseDown)
            OnMouseDown(Qt::LeftButton, false, QPoint());
        if (OnNodeClick)
            OnNodeClick(node);
    }
}

void GamesTreeWidget::dragEnterEvent(QDragEnterEvent* event)
{
    // Only a drag carrying a node position is accepted; any other data is refused.
    if (event->mimeData()->hasFormat(NodeMimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GamesTreeWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event->mimeData()->hasFormat(NodeMimeType)) {
        event->ignore();
        return;
    }
    // The node under the pointer is the drop highlight.
    if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) {
        // The signals are blocked, so moving the highlight under the pointer does not reach
        // OnCurrentChanged.
        const QSignalBlocker blocker(this);
        setCurrentItem(item);
    }
    event->acceptProposedAction();
}

void GamesTreeWidget::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(NodeMimeType)) {
        event->ignore();
        return;
    }
    bool ok = false;
    const int dragNode = event->mimeData()->data(NodeMimeType).toInt(&ok);
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    // The drop is accepted even over empty space or with unreadable data. OnDrop is called only
    // when both nodes are known, and nothing here stops a node being dropped onto itself.
    event->acceptProposedAction();
    if (ok && target != nullptr && OnDrop)
        OnDrop(dragNode, NodeOf(target));
}

} // namespace mainwindow
