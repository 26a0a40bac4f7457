#pragma once
// The main window's menu bar and the main grid's popup menu, with their captions, drawn from the
// core's menu state. The window connects the actions; the lists that change with the collection
// (categories, recent databases) report the chosen item's index through callbacks.
//
// Every action exists from the start, with its object name, so that its place, caption and
// enabled state are right before its command is built. Korvalo::ConnectMenus connects the File
// commands, the grid exports, the table, category and sort entries and the popup. MenuOpeners
// connects "Add a &Log", "To SysTra&y" and the Help entries; the entries whose windows come later
// ("&HTML Export and Autoexec", "&Edit Clans / Players", "&Formular Editor", "&Graphs", "&Options",
// "Display Configuration", "Real &Time Log Reading") stay disabled until their window connects
// them with Korvalo::Openers().Wire(). A window they open that holds state of the open collection
// registers with Korvalo::AddDependentWindow.

#include "views/DisplayState.h"

#include <QObject>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;

namespace mainwindow {

class MainMenus : public QObject
{
    Q_OBJECT
public:
    explicit MainMenus(QMainWindow& window);

    // Check marks, enabled states, the category lists and the recent databases (newest first).
    void Refresh(const views::DisplayState& display, const shared::SelectionState& selection, bool treeMode,
                 const std::vector<std::string>& recentDatabases);
    // The menus of the menu bar and the popup's, as "&File" .. "&Help" and the popup enable them.
    void SetEnabled(bool enabled);

    // Called with the item's index: category id - 1, or the recent entry (0 = newest).
    std::function<void(int)> OnSortByItem;
    std::function<void(int)> OnPopUpSortBy;
    std::function<void(int)> OnPopUpDispCate;
    std::function<void(int)> OnRecentDataBase;

    // File
    QMenu* MnFile = nullptr;
    QAction* MnNew = nullptr;
    QAction* MnLoad = nullptr;
    std::array<QAction*, 2> MnSave{}; // "&Save Database", "Save Database &As ..."
    QAction* mnAddAnyLog = nullptr;
    QAction* mnRealTimeLogReading = nullptr;
    QMenu* MnExport = nullptr;
    QAction* MnHTML = nullptr;
    QAction* MnTab = nullptr;
    QAction* mnCreateAutoexecFile = nullptr;
    QAction* mnCompressDB = nullptr;
    QAction* mnKorvaloToSysTray = nullptr;
    std::vector<QAction*> MnLastXDB;
    QAction* MnQuit = nullptr;
    // Edit
    QMenu* MnEdit = nullptr;
    QMenu* MnDel = nullptr;
    QAction* MnDeleteGame = nullptr;
    QAction* MnDeleteMap = nullptr;
    QMenu* MnRen = nullptr;
    QAction* MnRenameGame = nullptr;
    QAction* MnRenameMap = nullptr;
    QAction* MnEditPlayer = nullptr;
    QAction* mnFormularEditor = nullptr;
    // View
    QMenu* MnView = nullptr;
    QMenu* MnTable = nullptr;
    std::array<QAction*, 7> ViewTable{};
    QAction* mnClansAsPlayers = nullptr;
    std::array<QAction*, 3> MnLastXMaps{};
    QAction* MnAllMapStats = nullptr;
    QAction* mnTreeView = nullptr;
    QAction* MnGraph = nullptr;
    QAction* MnOptions = nullptr;
    QAction* mnDisplayConfig = nullptr;
    // Sort
    QMenu* MnSort = nullptr;
    std::array<QAction*, 2> MnSortAscDes{};
    QMenu* mnSortBy = nullptr;
    std::vector<QAction*> MnSortByItem;
    // Help
    QMenu* MnHelp = nullptr;
    QAction* MnLatestNews = nullptr;
    QAction* MnMail = nullptr;
    QAction* MnReadMe = nullptr;
    QAction* MnInfo = nullptr;
    QAction* MnAbout = nullptr;
    // The main grid's popup menu.
    QMenu* mnPopUp = nullptr;
    std::array<QAction*, 7> mnPopUpTableView{};
    QMenu* mnDispCate = nullptr;
    std::vector<QAction*> mnPopUpDispCate;
    QMenu* mnPopUpSortByHead = nullptr;
    std::vector<QAction*> mnPopUpSortBy;
    QMenu* mnAPlayer = nullptr;
    std::array<QAction*, 3> mnPopUpAssignTeam{};

private:
    QMainWindow& window_;
    QAction* recentEnd_ = nullptr; // the separator after the recent entries
    std::vector<std::string> recentShown_;
    std::vector<std::string> categoriesShown_;

    void BuildFile();
    void BuildEdit();
    void BuildView();
    void BuildSort();
    void BuildHelp();
    void BuildPopUp();
    void RebuildCategories(const std::vector<std::string>& captions);
    void RebuildRecent(const std::vector<std::string>& recent);
};

// A caption as a menu shows it: "&" marks no access key in a text that is not a caption.
QString PlainMenuText(const std::string& text);

} // namespace mainwindow
