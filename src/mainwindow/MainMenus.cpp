/*
 * Builds the main window's menu bar (File, Edit, View, Sort, Help, in that order) and the table's
 * popup menu, keeping each action in a public member for the window to connect. Refresh copies the
 * core's menu state onto the actions: checked marks, enabled flags, captions and visibility. The
 * category entries (Sort > By, the popup's display categories and its sort list) and the
 * recent-database entries are rebuilt only when their texts change. Their actions report a click
 * by calling the matching On... callback with the entry's index. SetEnabled switches the bar and
 * the popup together.
 */
#include "mainwindow/MainMenus.h"

#include "views/MenuRules.h"
#include "widgets/Conversions.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace mainwindow {

namespace {

// Creates the action inside the menu and gives it an object name so it can be found by name. A
// checkable action only shows the mark that Refresh sets on it.
QAction* Add(QMenu* menu, const char* caption, const char* name, bool checkable = false)
{
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromUtf8(name));
    action->setCheckable(checkable);
    return action;
}

// The submenu and its menuAction get the same object name; Refresh enables or disables a submenu
// through its menuAction.
QMenu* AddMenu(QMenu* menu, const char* caption, const char* name)
{
    QMenu* sub = menu->addMenu(QString::fromUtf8(caption));
    sub->setObjectName(QString::fromUtf8(name));
    sub->menuAction()->setObjectName(QString::fromUtf8(name));
    return sub;
}

QMenu* AddMenu(QMenuBar* bar, const char* caption, const char* name)
{
    QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(QString::fromUtf8(name));
    menu->menuAction()->setObjectName(QString::fromUtf8(name));
    return menu;
}

// The captions of View > Table, also the popup's view items.
constexpr const char* ViewCaptions[7] = {
    "Regular", "Ranking", "Player vs Player", "Single Player", "HighScores", "Clan / Team Scores", "CTF Team Scores"};

void SetFlag(QAction* action, bool checked, bool enabled)
{
    action->setChecked(checked);
    action->setEnabled(enabled);
}

// A core flag list shorter than the actions reads as otherwise instead of going out of bounds. For
// example, a list of 2 flags read at k=3 gives false, or true where Refresh passes true.
bool At(const std::vector<bool>& flags, std::size_t k, bool otherwise = false)
{
    return k < flags.size() ? flags[k] : otherwise;
}

} // namespace

// Qt takes '&' as a mnemonic marker, so it is doubled to show a literal ampersand. For example,
// "Red & Blue" becomes "Red && Blue" and shows as "Red & Blue" with no shortcut.
QString PlainMenuText(const std::string& text)
{
    QString shown = widgets::FromUtf8(text);
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return shown;
}

// Parented to the window, so this object is deleted with it. Every Build call runs before the
// first Refresh, which reads the members they set.
MainMenus::MainMenus(QMainWindow& window) : QObject(&window), window_(window)
{
    BuildFile();
    BuildEdit();
    BuildView();
    BuildSort();
    BuildHelp();
    BuildPopUp();
}

void MainMenus::BuildFile()
{
    MnFile = AddMenu(window_.menuBar(), "&File", "MnFile");
    MnNew = Add(MnFile, "&New Database", "MnNew");
    MnLoad = Add(MnFile, "&Open Database", "MnLoad");
    MnSave[0] = Add(MnFile, "&Save Database", "MnSave0");
    MnSave[1] = Add(MnFile, "Save Database &As ...", "MnSave1");
    MnFile->addSeparator();
    mnAddAnyLog = Add(MnFile, "Add a &Log", "mnAddAnyLog");
    // Not offered: the feature is still under development.
    mnRealTimeLogReading = Add(MnFile, "Real &Time Log Reading", "mnRealTimeLogReading");
    mnRealTimeLogReading->setVisible(false);
    mnRealTimeLogReading->setEnabled(false);
    MnExport = AddMenu(MnFile, "&Export Data", "MnExport");
    MnHTML = Add(MnExport, "Current &Display to HTML (qresult.htm)", "MnHTML");
    MnTab = Add(MnExport, "Current Display to &tabbed table (qresult.xls)", "MnTab");
    mnCreateAutoexecFile = Add(MnExport, "&HTML Export and Autoexec", "mnCreateAutoexecFile");
    mnCompressDB = Add(MnFile, "Compress Database", "mnCompressDB");
    mnKorvaloToSysTray = Add(MnFile, "To SysTra&y", "mnKorvaloToSysTray");
    MnFile->addSeparator();
    // Refresh's recent-database entries are inserted before this separator. They therefore sit
    // between the two separators, just above Quit.
    recentEnd_ = MnFile->addSeparator();
    MnQuit = Add(MnFile, "&Quit", "MnQuit");
}

void MainMenus::BuildEdit()
{
    MnEdit = AddMenu(window_.menuBar(), "&Edit", "MnEdit");
    MnDel = AddMenu(MnEdit, "&Delete", "MnDel");
    MnDeleteGame = Add(MnDel, "This Game", "MnDeleteGame");
    MnDeleteMap = Add(MnDel, "This Map", "MnDeleteMap");
    MnRen = AddMenu(MnEdit, "&Rename", "MnRen");
    MnRenameGame = Add(MnRen, "This Game", "MnRenameGame");
    MnRenameMap = Add(MnRen, "This Map", "MnRenameMap");
    MnEdit->addSeparator();
    MnEditPlayer = Add(MnEdit, "&Edit Clans / Players", "MnEditPlayer");
    mnFormularEditor = Add(MnEdit, "&Formular Editor", "mnFormularEditor");
}

void MainMenus::BuildView()
{
    MnView = AddMenu(window_.menuBar(), "&View", "MnView");
    MnTable = AddMenu(MnView, "&Table", "MnTable");
    // The entries are indexed 0 to 6 like ViewCaptions, so ViewTable may not hold more entries
    // than ViewCaptions' 7 captions.
    for (std::size_t v = 0; v < ViewTable.size(); ++v)
        ViewTable[v] = Add(MnTable, ViewCaptions[v], ("ViewTable" + std::to_string(v)).c_str(), true);
    // Reached through the popup only.
    ViewTable[5]->setVisible(false);
    MnTable->addSeparator();
    mnClansAsPlayers = Add(MnTable, "Clans as Players", "mnClansAsPlayers", true);
    MnLastXMaps[0] = Add(MnTable, "Scores by Maps", "MnLastXMaps0", true);
    MnLastXMaps[1] = Add(MnTable, "Last x Maps", "MnLastXMaps1", true);
    MnLastXMaps[2] = Add(MnTable, "Last x Kills", "MnLastXMaps2", true);
    MnAllMapStats = Add(MnTable, "Map Statistics", "MnAllMapStats", true);
    mnTreeView = Add(MnView, "Tree&View", "mnTreeView", true);
    MnView->addSeparator();
    MnGraph = Add(MnView, "&Graphs", "MnGraph");
    MnOptions = Add(MnView, "&Options", "MnOptions");
    mnDisplayConfig = Add(MnView, "Display Configuration", "mnDisplayConfig");
}

void MainMenus::BuildSort()
{
    MnSort = AddMenu(window_.menuBar(), "&Sort", "MnSort");
    MnSortAscDes[0] = Add(MnSort, "&Ascending", "MnSortAscDes0", true);
    MnSortAscDes[1] = Add(MnSort, "&Decending", "MnSortAscDes1", true);
    MnSort->addSeparator();
    // Empty until RebuildCategories fills it from the core's category captions.
    mnSortBy = AddMenu(MnSort, "&By", "mnSortBy");
}

void MainMenus::BuildHelp()
{
    MnHelp = AddMenu(window_.menuBar(), "&Help", "MnHelp");
    MnLatestNews = Add(MnHelp, "Latest News Korvalo (home)", "MnLatestNews");
    MnMail = Add(MnHelp, "Mail (Comments, Suggestions, Bugs)", "MnMail");
    MnReadMe = Add(MnHelp, "Help: Press F1", "MnReadMe");
    MnHelp->addSeparator();
    MnInfo = Add(MnHelp, "Database Info", "MnInfo");
    MnAbout = Add(MnHelp, "About", "MnAbout");
}

void MainMenus::BuildPopUp()
{
    // Not part of the menu bar: the window pops it up on a right click in the players grid.
    mnPopUp = new QMenu(&window_);
    mnPopUp->setObjectName(QStringLiteral("mnPopUp"));
    for (std::size_t v = 0; v < mnPopUpTableView.size(); ++v)
        mnPopUpTableView[v] = Add(mnPopUp, ViewCaptions[v], ("mnPopUpTableView" + std::to_string(v)).c_str(), true);
    mnPopUp->addSeparator();
    mnDispCate = AddMenu(mnPopUp, "Display Categories", "mnDispCate");
    mnPopUp->addSeparator();
    mnPopUpSortByHead = AddMenu(mnPopUp, "Sort by", "mnPopUpSortByHead");
    mnAPlayer = AddMenu(mnPopUp, "Assign Player to", "mnAPlayer");
    mnPopUpAssignTeam[0] = Add(mnAPlayer, "Blue Team", "mnPopUpAssignTeam0");
    mnPopUpAssignTeam[1] = Add(mnAPlayer, "Red Team", "mnPopUpAssignTeam1");
    mnPopUpAssignTeam[2] = Add(mnAPlayer, "No Team", "mnPopUpAssignTeam2");
}

// Comparing with the captions last shown makes an unchanged list cost nothing, so the existing
// actions and their connections survive repeated Refresh calls. On a change, every action in the
// three lists is deleted, which takes it out of its menu. One action per caption is then created
// in each list, so index k means the same category in all three. An empty list leaves all three
// menus empty.
void MainMenus::RebuildCategories(const std::vector<std::string>& captions)
{
    if (captions == categoriesShown_)
        return;
    categoriesShown_ = captions;
    for (auto* list : {&MnSortByItem, &mnPopUpDispCate, &mnPopUpSortBy}) {
        for (QAction* action : *list)
            delete action;
        list->clear();
    }
    for (std::size_t k = 0; k < captions.size(); ++k) {
        const int index = static_cast<int>(k);
        const std::string suffix = std::to_string(k);
        // The caption is set afterwards through PlainMenuText, so an '&' in a category name shows
        // as itself.
        QAction* sortBy = Add(mnSortBy, "", ("MnSortByItem" + suffix).c_str(), true);
        QAction* display = Add(mnDispCate, "", ("mnPopUpDispCate" + suffix).c_str(), true);
        QAction* popUpSortBy = Add(mnPopUpSortByHead, "", ("mnPopUpSortBy" + suffix).c_str(), true);
        for (QAction* action : {sortBy, display, popUpSortBy})
            action->setText(PlainMenuText(captions[k]));
        // Each lambda captures the index, not the action. An unset callback makes the entry do
        // nothing.
        connect(sortBy, &QAction::triggered, this, [this, index] {
            if (OnSortByItem)
                OnSortByItem(index);
        });
        connect(display, &QAction::triggered, this, [this, index] {
            if (OnPopUpDispCate)
                OnPopUpDispCate(index);
        });
        connect(popUpSortBy, &QAction::triggered, this, [this, index] {
            if (OnPopUpSortBy)
                OnPopUpSortBy(index);
        });
        MnSortByItem.push_back(sortBy);
        mnPopUpDispCate.push_back(display);
        mnPopUpSortBy.push_back(popUpSortBy);
    }
}

// Rebuilt on the same rule as the categories. Entries are inserted before recentEnd_ in list
// order, so entry 0 comes first. Object names count from 1 (MnLastXDB1 for index 0), while the
// callback gets the 0-based index.
void MainMenus::RebuildRecent(const std::vector<std::string>& recent)
{
    if (recent == recentShown_)
        return;
    recentShown_ = recent;
    for (QAction* action : MnLastXDB)
        delete action;
    MnLastXDB.clear();
    for (std::size_t k = 0; k < recent.size(); ++k) {
        auto* action = new QAction(PlainMenuText(recent[k]), MnFile);
        action->setObjectName(QStringLiteral("MnLastXDB%1").arg(k + 1));
        action->setData(widgets::FromUtf8(recent[k]));
        MnFile->insertAction(recentEnd_, action);
        const int index = static_cast<int>(k);
        connect(action, &QAction::triggered, this, [this, index] {
            if (OnRecentDataBase)
                OnRecentDataBase(index);
        });
        MnLastXDB.push_back(action);
    }
}

// The two rebuilds come first so the loops below walk the current actions.
void MainMenus::Refresh(const views::DisplayState& display, const shared::SelectionState& selection, bool treeMode,
                        const std::vector<std::string>& recentDatabases)
{
    const views::MenuState& m = display.Menus;
    RebuildCategories(m.CategoryCaptions);
    RebuildRecent(recentDatabases);

    MnSave[0]->setEnabled(m.MnSaveEnabled);
    MnSave[1]->setEnabled(m.MnSaveEnabled);
    MnExport->menuAction()->setEnabled(m.MnExportEnabled);
    MnDel->menuAction()->setEnabled(m.MnDelEnabled);
    MnRen->menuAction()->setEnabled(m.MnRenEnabled);
    MnEdit->menuAction()->setEnabled(m.MnEditEnabled);
    MnTable->menuAction()->setEnabled(m.MnTableEnabled);
    MnSort->menuAction()->setEnabled(m.MnSortEnabled);
    MnInfo->setEnabled(m.MnInfoEnabled);
    MnGraph->setEnabled(m.MnGraphEnabled);
    mnAddAnyLog->setEnabled(m.mnAddAnyLogEnabled);
    mnCompressDB->setEnabled(m.mnCompressDBEnabled);
    MnOptions->setEnabled(m.MnOptionsEnabled);
    mnDisplayConfig->setEnabled(m.mnDisplayConfigEnabled);

    // Each view entry is marked through views::ViewEntryMarked. The bar's entries and the popup's
    // entries each read their own flag list from the display state.
    for (std::size_t v = 0; v < ViewTable.size(); ++v) {
        SetFlag(ViewTable[v], views::ViewEntryMarked(display, display.ViewTable, v), m.ViewTableEnabled[v]);
        SetFlag(mnPopUpTableView[v], views::ViewEntryMarked(display, display.mnPopUpTableView, v),
                m.mnPopUpTableViewEnabled[v]);
    }
    SetFlag(mnClansAsPlayers, selection.ClansAsPlayers, m.mnClansAsPlayersEnabled);
    for (std::size_t k = 0; k < MnLastXMaps.size(); ++k)
        SetFlag(MnLastXMaps[k], m.MnLastXMaps[k], m.MnLastXMapsEnabled[k]);
    MnAllMapStats->setChecked(m.MnAllMapStats);
    mnTreeView->setChecked(treeMode);

    // The two sort directions are not in an action group; both are set from one bool, so exactly
    // one of them is checked.
    MnSortAscDes[0]->setChecked(display.SortAscending);
    MnSortAscDes[1]->setChecked(!display.SortAscending);
    // One size bounds all three category lists, which RebuildCategories keeps equal. Missing
    // visibility and enable flags default to true and missing check marks to false.
    for (std::size_t k = 0; k < MnSortByItem.size(); ++k) {
        MnSortByItem[k]->setChecked(At(display.MnSortByItem, k));
        mnPopUpSortBy[k]->setChecked(At(display.mnPopUpSortBy, k));
        mnPopUpSortBy[k]->setVisible(At(m.mnPopUpSortByVisible, k, true));
        mnPopUpDispCate[k]->setChecked(At(m.mnPopUpDispCate, k));
        mnPopUpDispCate[k]->setEnabled(At(m.mnPopUpDispCateEnabled, k, true));
    }
    // The assign-player submenu takes its caption from the core, escaped like the other texts.
    mnAPlayer->setTitle(PlainMenuText(m.mnAPlayerCaption));
    mnAPlayer->menuAction()->setEnabled(m.mnAPlayerEnabled);
}

// Disabling the bar disables every top-level menu. The popup has to be switched separately because
// it is not in the bar.
void MainMenus::SetEnabled(bool enabled)
{
    window_.menuBar()->setEnabled(enabled);
    mnPopUp->setEnabled(enabled);
}

} // namespace mainwindow
