/*
 * Builds the main window's choosing controls on the table frame and lays the window out. It covers
 * the games tree with its popup, the patch, date, map, weapon and map-name choosers, the weapon
 * list and the two splitter handles with their grey drag bars. Each person's action runs one core
 * call through Do, and Do then refreshes the whole window. Refresh copies the core's models into
 * the widgets with drawing_ set, so the list's echo signals are ignored, and then calls
 * FormResize. FormResize asks views::Form_Resize for the places and applies them, and it also runs
 * on every resize of the window through the event filter.
 */
#include "mainwindow/SelectionControls.h"

#include "mainwindow/GamesTreeWidget.h"
#include "mainwindow/Korvalo.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/TableArea.h"
#include "program/Program.h"
#include "store/GameMapEditing.h"
#include "views/Choosers.h"
#include "views/GamesTree.h"
#include "views/MenuRules.h"
#include "widgets/Conversions.h"
#include "widgets/ListsAndTrees.h"
#include "widgets/DropDownCombo.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace mainwindow {

using widgets::FromUtf8;
using widgets::PixelsToTwips;
using widgets::TwipsToPixels;

// A splitter's invisible handle: reports the pointer in its own coordinates, in twips.
class SplitterHandle : public QWidget
{
public:
    // The cursor shape shows which way the handle drags: a vertical-resize cursor for the bar
    // between tree and list, a horizontal one for the bar beside the tree.
    SplitterHandle(QWidget* parent, Qt::CursorShape cursor) : QWidget(parent) { setCursor(cursor); }
    // Each hook may be left unset; its event is then ignored.
    std::function<void()> OnDown;
    std::function<void(double x, double y)> OnMove;
    std::function<void()> OnUp;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && OnDown)
            OnDown();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Without mouse tracking, Qt sends move events only while a button is held. The position
        // is relative to the handle, so a caller adds the handle's own Left or Top to get a place
        // in the frame.
        if (OnMove)
            OnMove(PixelsToTwips(event->position().toPoint().x()), PixelsToTwips(event->position().toPoint().y()));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && OnUp)
            OnUp();
    }
};

namespace {

// Rebuilds the items only when they differ from the model, so an unchanged list keeps its entries.
// Signals are blocked so that setting the index here reports no change. An index outside the
// items, for example ListIndex 3 with two items or -1, leaves nothing chosen.
void ShowCombo(QComboBox& combo, const views::ListBoxModel& model)
{
    const QSignalBlocker blocker(combo);
    // Counts are compared first; the text loop stops at the first entry that differs.
    bool same = combo.count() == static_cast<int>(model.ListCount());
    for (int i = 0; same && i < combo.count(); ++i)
        same = combo.itemText(i) == FromUtf8(model.Items[static_cast<std::size_t>(i)]);
    if (!same) {
        combo.clear();
        for (const std::string& item : model.Items)
            combo.addItem(FromUtf8(item));
    }
    combo.setCurrentIndex(
        model.ListIndex >= 0 && model.ListIndex < model.ListCount() ? static_cast<int>(model.ListIndex) : -1);
}

// Converts a place given in twips to pixels for the geometry, and shows or hides the widget as the
// place says.
void Put(QWidget& widget, const views::ControlPlace& place)
{
    widget.setGeometry(TwipsToPixels(place.Left), TwipsToPixels(place.Top), TwipsToPixels(place.Width),
                       TwipsToPixels(place.Height));
    widget.setVisible(place.Visible);
}

} // namespace

// The QObject parent is the window, so these controls are destroyed with it. The event filter is
// installed last, since FormResize uses every widget the build steps create.
SelectionControls::SelectionControls(Korvalo& window) : QObject(&window), window_(window), program_(window.Program())
{
    BuildTree();
    BuildChoosers();
    BuildSplitters();
    ConnectMenus();
    // The core's minimum window size is given in twips.
    window_.setMinimumSize(TwipsToPixels(views::MinWindowWidth), TwipsToPixels(views::MinWindowHeight));
    window_.installEventFilter(this);
}

QWidget& SelectionControls::imgSplitter() { return *imgSplitter_; }
QWidget& SelectionControls::imgSplitterTreeView() { return *imgSplitterTreeView_; }

// The window is refreshed even when the call returns early or changes nothing.
void SelectionControls::Do(const std::function<void()>& call)
{
    call();
    window_.Refresh();
}

void SelectionControls::BuildTree()
{
    views::ViewContext& view = program_.View();
    tree_ = new GamesTreeWidget(&window_.Table());
    // The core hears every press first. A right press also enables the popup items from the core's
    // state, syncs the sort check and opens the popup at the pointer.
    tree_->OnMouseDown = [this, &view](Qt::MouseButton button, bool ctrlOnly, const QPoint& globalPos) {
        views::TreeView1_MouseDown(view, ctrlOnly);
        if (button == Qt::RightButton) {
            const bool enabled = views::TreePopUpItemsEnabled(view);
            for (QAction* action : mnTreeViewPopUp)
                action->setEnabled(enabled);
            mnSortGamesAlpha->setChecked(program_.Display().Menus.mnSortGamesAlpha);
            mnSortGamesAlpha->setEnabled(views::SortGamesAlphaEnabled(view));
            mnTreeViewRightMouseClick->popup(globalPos);
        }
    };
    // A change of current node only records the selection; it makes no core call and no redraw,
    // unlike a click.
    tree_->OnCurrentChanged = [this](int node) { program_.Controls().TreeView1.Selected = node; };
    tree_->OnNodeClick = [this, &view](int node) {
        Do([&] {
            program_.Controls().TreeView1.Selected = node;
            views::TreeView1_NodeClick(view);
        });
    };
    // The core decides whether an in-place edit may begin.
    tree_->OnBeforeLabelEdit = [&view] { return views::TreeView1_BeforeLabelEdit(view); };
    tree_->OnAfterLabelEdit = [this, &view](const std::string& text) {
        Do([&] { views::TreeView1_AfterLabelEdit(view, text); });
    };
    tree_->OnKeyDown = [this, &view](int key) { Do([&] { views::TreeView1_KeyDown(view, key); }); };
    // The core decides, node by node, whether a drag may start.
    tree_->CanDrag = [&view](int node) { return views::CanDragNode(view, node); };
    tree_->OnDrop = [this, &view](int dragNode, int dropNode) {
        Do([&] { views::TreeView1_DragDrop(view, dragNode, dropNode); });
    };

    mnTreeViewRightMouseClick = new QMenu(&window_);
    mnTreeViewRightMouseClick->setObjectName(QStringLiteral("mnTreeViewRightMouseClick"));
    // Three captions for the three slots of mnTreeViewPopUp; each slot's index k is the item
    // number passed to the core.
    const char* captions[3] = {"Delete", "Rename", "Assign Patch"};
    for (std::size_t k = 0; k < mnTreeViewPopUp.size(); ++k) {
        QAction* action = mnTreeViewRightMouseClick->addAction(QString::fromUtf8(captions[k]));
        action->setObjectName(QStringLiteral("mnTreeViewPopUp%1").arg(k));
        mnTreeViewPopUp[k] = action;
        const int index = static_cast<int>(k);
        connect(action, &QAction::triggered, this, [this, &view, index] {
            // "Rename" (index 1) starts the tree's in-place edit instead of calling the core; the
            // edited text comes back through OnAfterLabelEdit. "Delete" (0) and "Assign Patch" (2)
            // go to mnTreeViewPopUp_Click.
            if (index == 1) {
                tree_->StartLabelEdit();
                return;
            }
            Do([&] { views::mnTreeViewPopUp_Click(view, index); });
        });
    }
    mnSortGamesAlpha = mnTreeViewRightMouseClick->addAction(QStringLiteral("Sort Games Alpha"));
    mnSortGamesAlpha->setObjectName(QStringLiteral("mnSortGamesAlpha"));
    mnSortGamesAlpha->setCheckable(true);
    connect(mnSortGamesAlpha, &QAction::triggered, this,
            [this, &view] { Do([&] { views::mnSortGamesAlpha_Click(view); }); });
}

void SelectionControls::BuildChoosers()
{
    views::ViewContext& view = program_.View();
    views::MainControls& controls = program_.Controls();
    QWidget* frame = &window_.Table();
    // A dropDown combo is a DropDownCombo, which reports its opening through OnDropDown; only
    // ChooseWeapon is built that way.
    const auto combo = [frame](const char* name, bool dropDown = false) -> QComboBox* {
        QComboBox* box = dropDown ? new widgets::DropDownCombo(frame) : new QComboBox(frame);
        box->setObjectName(QString::fromUtf8(name));
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        return box;
    };
    choosePatch_ = combo("ChoosePatch");
    chooseDate_ = combo("ChooseDate");
    chooseMap_ = combo("ChooseMap");
    chooseWeapon_ = combo("ChooseWeapon", true);
    chooseMapForMap_ = combo("ChooseMapForMap");
    // Typing in the map-name chooser never adds an entry to its list.
    chooseMapForMap_->setEditable(true);
    chooseMapForMap_->setInsertPolicy(QComboBox::NoInsert);
    weaponsList_ = new QListWidget(frame);
    weaponsList_->setObjectName(QStringLiteral("WeaponsList"));

    // A person's choice, also of the entry already chosen: the handlers compare with the state.
    const auto chosen = [this](QComboBox* box, views::ListBoxModel& model, void (*handler)(views::ViewContext&)) {
        // The chosen index is written into the core's model before the handler runs, so the
        // handler reads the choice from ListIndex.
        connect(box, &QComboBox::activated, this, [this, &model, handler](int index) {
            Do([&] {
                model.ListIndex = index;
                handler(program_.View());
            });
        });
    };
    chosen(choosePatch_, controls.ChoosePatch, &views::ChoosePatch_Click);
    chosen(chooseDate_, controls.ChooseDate, &views::ChooseDate_Click);
    chosen(chooseMap_, controls.ChooseMap, &views::ChooseMap_Click);
    chosen(chooseWeapon_, controls.ChooseWeapon, &views::ChooseWeapon_Click);
    chosen(chooseMapForMap_, controls.ChooseMapForMap, &views::ChooseMapForMap_Click);
    // This cast holds because ChooseWeapon was built with dropDown set.
    static_cast<widgets::DropDownCombo*>(chooseWeapon_)->OnDropDown = [this, &view] {
        Do([&] { views::ChooseWeapon_DropDown(view); });
    };
    connect(weaponsList_, &QListWidget::currentRowChanged, this, [this, &view, &controls](int row) {
        // Refilling the list during Refresh also changes its current row, and those changes are
        // skipped through drawing_. Row -1 means no row, as after clearing.
        if (drawing_ || row < 0)
            return;
        Do([&] {
            controls.WeaponsList.ListIndex = row;
            views::WeaponsList_Click(view);
        });
    });
}

void SelectionControls::BuildSplitters()
{
    QWidget* frame = &window_.Table();
    imgSplitter_ = new SplitterHandle(frame, Qt::SizeVerCursor);
    imgSplitter_->setObjectName(QStringLiteral("imgSplitter"));
    imgSplitterTreeView_ = new SplitterHandle(frame, Qt::SizeHorCursor);
    imgSplitterTreeView_->setObjectName(QStringLiteral("imgSplitterTreeView"));
    const auto bar = [frame](const char* name) {
        auto* widget = new QWidget(frame);
        widget->setObjectName(QString::fromUtf8(name));
        widget->setAutoFillBackground(true);
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        widget->setPalette(palette);
        widget->hide();
        return widget;
    };
    picSplitter_ = bar("picSplitter");
    picSplitterTreeView_ = bar("picSplitterTreeView");

    // While dragging only the bar moves; the drop lays the window out.
    imgSplitterTreeView_->OnDown = [this] {
        // The bar starts exactly over the handle and is raised above the other controls so that it
        // stays visible while it moves.
        picSplitterTreeView_->setGeometry(imgSplitterTreeView_->geometry());
        picSplitterTreeView_->show();
        picSplitterTreeView_->raise();
    };
    imgSplitterTreeView_->OnMove = [this](double x, double) {
        // A hidden bar means no left press began the drag, as with a drag of another button, so
        // the move is ignored.
        if (picSplitterTreeView_->isHidden())
            return;
        // The handle's Left plus x gives the pointer's place in the frame. For example, Left 3000
        // and x 150 pass 3150, bounded by the window width.
        const double left = views::SplitterBarLeft(layout_.imgSplitterTreeView.Left + x, layout_.Width);
        picSplitterTreeView_->move(TwipsToPixels(left), picSplitterTreeView_->y());
    };
    imgSplitterTreeView_->OnUp = [this] {
        if (picSplitterTreeView_->isHidden())
            return;
        // The clamped width is stored in the INI settings, and FormResize then lays every control
        // out with it.
        program_.Ini().TreeWidth = views::ClampTreeWidth(PixelsToTwips(picSplitterTreeView_->x()), layout_.Width);
        picSplitterTreeView_->hide();
        FormResize();
    };
    imgSplitter_->OnDown = [this] {
        picSplitter_->setGeometry(imgSplitter_->geometry());
        picSplitter_->show();
        picSplitter_->raise();
    };
    imgSplitter_->OnMove = [this](double, double y) {
        if (picSplitter_->isHidden())
            return;
        const double top = views::SplitterBarTop(layout_.imgSplitter.Top + y, layout_.Height);
        picSplitter_->move(picSplitter_->x(), TwipsToPixels(top));
    };
    imgSplitter_->OnUp = [this] {
        if (picSplitter_->isHidden())
            return;
        // Unlike the tree splitter, this drop does not run a full FormResize. Only the tree, the
        // list and the handle are placed, and their places are copied into layout_ so that the
        // next drag starts from them.
        const views::SplitterPlaces places = views::SizeControls(PixelsToTwips(picSplitter_->y()), layout_);
        picSplitter_->hide();
        program_.Ini().SplitterY = places.SplitterY;
        layout_.SplitterY = places.SplitterY;
        layout_.TreeView1 = places.TreeView1;
        layout_.WeaponsList = places.WeaponsList;
        layout_.imgSplitter = places.imgSplitter;
        Put(*tree_, places.TreeView1);
        Put(*weaponsList_, places.WeaponsList);
        Put(*imgSplitter_, places.imgSplitter);
    };
}

void SelectionControls::ConnectMenus()
{
    views::ViewContext& view = program_.View();
    MainMenus& m = window_.Menus();
    connect(m.mnTreeView, &QAction::triggered, this, [this, &view] {
        Do([&] {
            views::mnTreeView_Click(view);
            // The new tree mode is kept in the INI settings.
            program_.Ini().TreeMode = program_.Selection().TreeMode;
        });
    });
    // The first flag chooses delete over rename; the second chooses a game over a map.
    connect(m.MnDeleteGame, &QAction::triggered, this, [this] { EditGameOrMap(true, true); });
    connect(m.MnDeleteMap, &QAction::triggered, this, [this] { EditGameOrMap(true, false); });
    connect(m.MnRenameGame, &QAction::triggered, this, [this] { EditGameOrMap(false, true); });
    connect(m.MnRenameMap, &QAction::triggered, this, [this] { EditGameOrMap(false, false); });
}

void SelectionControls::EditGameOrMap(bool deleting, bool game)
{
    views::ViewContext& view = program_.View();
    store::Collection& c = program_.Collection();
    shared::UserInterface& ui = program_.Ui();
    Do([&] {
        // The selection is taken once and used by the refusal check, the prompt and the edit
        // alike.
        const store::EditSelection selection = views::EditSelectionNow(view);
        bool changed = false;
        if (deleting) {
            changed = game ? store::MnDeleteGame(c, selection, ui) : store::MnDeleteMap(c, selection, ui);
        } else {
            const std::string refusal = game ? store::RenameGameRefusal(selection) : store::RenameMapRefusal(selection);
            // A refusal is shown instead of the input box; Do still refreshes the window.
            if (!refusal.empty()) {
                ui.Message(refusal);
                return;
            }
            const std::optional<std::string> answer =
                window_.Ui().InputBox(game ? store::RenameGamePrompt : store::RenameMapPrompt, "", "");
            // A cancelled input box reaches the store as an empty name; the store's rename decides
            // what that means.
            const std::string typed = answer ? *answer : std::string();
            changed = game ? store::MnRenameGame(c, selection, typed, ui) : store::MnRenameMap(c, selection, typed, ui);
        }
        // The core is told about the edit only when the store reports a change, with "Delete" or
        // "Rename" naming it.
        if (changed)
            views::AfterGameMapEdit(view, deleting ? "Delete" : "Rename");
    });
}

void SelectionControls::Refresh()
{
    // The flag lets the weapon list's handler tell these refills from a person's choice.
    drawing_ = true;
    const views::MainControls& controls = program_.Controls();
    const views::MenuState& menus = program_.Display().Menus;
    tree_->Show(controls.TreeView1);
    tree_->setEnabled(menus.TreeView1Enabled);
    ShowCombo(*choosePatch_, controls.ChoosePatch);
    ShowCombo(*chooseDate_, controls.ChooseDate);
    ShowCombo(*chooseMap_, controls.ChooseMap);
    // The date and map choosers are enabled together under one rule.
    chooseDate_->setEnabled(views::GameAndMapChoosersEnabled(menus));
    chooseMap_->setEnabled(views::GameAndMapChoosersEnabled(menus));
    ShowCombo(*chooseWeapon_, controls.ChooseWeapon);
    ShowCombo(*chooseMapForMap_, controls.ChooseMapForMap);
    widgets::FillList(*weaponsList_, controls.WeaponsList);
    mnSortGamesAlpha->setChecked(menus.mnSortGamesAlpha);
    drawing_ = false;
    // The layout follows the refresh because the models can change the tree mode and which
    // choosers are shown.
    FormResize();
}

void SelectionControls::FormResize()
{
    // No layout is made while the window is minimized; the resize on restoring it lays the window
    // out.
    if (window_.isMinimized())
        return;
    const program::Program& p = program_;
    const shared::SelectionState& s = p.Selection();
    const views::MenuState& menus = program_.Display().Menus;
    views::LayoutInput in;
    // The frame geometry includes the window's frame, and the layout works in twips.
    const QRect frame = window_.frameGeometry();
    in.Width = PixelsToTwips(frame.width());
    in.Height = PixelsToTwips(frame.height());
    in.TreeMode = s.TreeMode;
    in.View = s.CurrentView;
    in.ChooseMapForMapShown = !s.TreeMode && menus.ChooseMapForMapVisible;
    in.TreeWidth = program_.Ini().TreeWidth;
    in.SplitterY = program_.Ini().SplitterY;
    in.PatchChooserHeight = PixelsToTwips(choosePatch_->sizeHint().height());
    // The grid row count passed is one less than the rows of the Players model.
    in.GridRows = static_cast<int>(program_.Controls().Players.Rows()) - 1;
    in.GridRowHeight = PixelsToTwips(window_.Table().Players().verticalHeader()->defaultSectionSize());
    layout_ = views::Form_Resize(in);
    // When the layout is unchanged nothing is moved and the INI splitter position is not
    // rewritten.
    if (!layout_.Changed)
        return;
    // Form_Resize may move the splitter for the new size, and the moved position is kept.
    program_.Ini().SplitterY = layout_.SplitterY;

    Put(*choosePatch_, layout_.ChoosePatch);
    Put(*tree_, layout_.TreeView1);
    Put(*weaponsList_, layout_.WeaponsList);
    Put(*imgSplitter_, layout_.imgSplitter);
    Put(*imgSplitterTreeView_, layout_.imgSplitterTreeView);
    Put(*chooseDate_, layout_.ChooseDate);
    Put(*chooseMap_, layout_.ChooseMap);
    Put(*chooseWeapon_, layout_.ChooseWeapon);
    Put(*chooseMapForMap_, layout_.ChooseMapForMap);
    // The date and map choosers need both the layout and the menu state to be shown; this
    // overrides the visibility Put set.
    chooseDate_->setVisible(layout_.ChooseDate.Visible && menus.ChooseDateVisible);
    chooseMap_->setVisible(layout_.ChooseMap.Visible && menus.ChooseMapVisible);
    window_.Table().Place(layout_, s.CurrentView);
}

bool SelectionControls::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes of the window are acted on, and the base result is returned so that the event
    // still reaches the window.
    if (watched == &window_ && event->type() == QEvent::Resize)
        FormResize();
    return QObject::eventFilter(watched, event);
}

} // namespace mainwindow
