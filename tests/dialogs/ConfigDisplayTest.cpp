/*
 * Drives the display configuration dialog inside a running main window and checks what its grid
 * shows against what is stored in the TypeOfScore table. The fixture writes a small log, builds a
 * collection from it, opens the dialog from its menu action, finds a category's row by name and
 * reads a stored row back. Tests cover reordering with the up and down buttons, limits entered
 * through queued prompt answers, double-click toggles of the Total and Visible columns, and the
 * dialog closing along with the formula editor when another collection is opened or a new one is
 * started. Every close is followed by flushing deferred deletes, so QPointer checks see the
 * deletion at once.
 */
#include "dialogs/ConfigDisplay.h"
#include "dialogs/FormularEditor.h"
#include "mainwindow/EditorOpeners.h"
#include "store/DisplayConfig.h"
#include "support/MainWindowFixture.h"
#include "views/DisplayConfigGrid.h"

#include <QPointer>
#include <QPushButton>

namespace mainwindowtest {
namespace {

namespace TypeId = shared::TypeOfScoreId;
namespace Col = views::DisplayConfigColumn;

class ConfigDisplayTest : public WindowTest
{
protected:
    // Collection file each test builds inside the fixture's temporary home.
    fs::path collection = home.path() / "cup.kvd";

    fs::path WriteLog(const std::string& name)
    {
        // Tab-separated log with CRLF endings: one map and one game from 0 to 600 with two kills
        // between AB and Gabby.
        return home.Write(name, "\t\tStdLog\t1.22\r\n\t\tMap\tdm1\r\n\t\tGameStart\t\t\t0\r\n"
                                "AB\tGabby\tKill\tRailgun\t1\t10\r\nGabby\tAB\tKill\tShotgun\t1\t20\r\n"
                                "\t\tGameEnd\t\t\t600\r\n");
    }

    dialogs::frmConfigDisplay& OpenConfig()
    {
        // The returned reference stays valid only while the dialog lives; closing it deletes the
        // dialog.
        MakeCollection(collection, {WriteLog("cup.log")});
        Start(collection.string());
        Trigger("mnDisplayConfig");
        dialogs::frmConfigDisplay* config = window->Editors().DisplayConfig();
        EXPECT_NE(config, nullptr);
        return *config;
    }

    static int RowOf(dialogs::frmConfigDisplay& config, const std::string& name)
    {
        // Row 0 is the header, so the search starts at 1; -1 means no row has that name.
        for (int r = 1; r < config.Grid().Rows(); ++r)
            if (config.Grid().TextMatrix(r, Col::Name) == name)
                return r;
        return -1;
    }

    // TypeOfScoreOrder, Display, totals mode, minimum and maximum of a category's stored row.
    std::vector<long long> StoredRow(shared::Id id)
    {
        auto q = P().Collection().DB.Query(
            "SELECT TypeOfScoreOrder, Display, TypeOfScoreAvOrSumTotal, TypeOfScoreDispMin, TypeOfScoreDispMax "
            "FROM TypeOfScore WHERE TypeOfScoreID = ?1",
            {store::dao::Value(id)});
        // Values follow the SELECT's column order; if the row is missing the vector stays empty
        // and a later .at() throws.
        EXPECT_TRUE(q && q->Rows.size() == 1);
        std::vector<long long> row;
        if (q && !q->Rows.empty())
            for (const auto& v : q->Rows.at(0))
                row.push_back(v.AsLong());
        return row;
    }

    // Closing schedules deletion; sending the DeferredDelete events carries it out before the next
    // check.
    static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(ConfigDisplayTest, MovingFragsToTheTopAndClosingStoresTheOrderAndShowsTheRanking)
{
    dialogs::frmConfigDisplay& config = OpenConfig();
    EXPECT_EQ(config.windowTitle().toStdString(), "Display Config");
    EXPECT_EQ(Shown(config.flxDisplay(), 0, Col::Name), "Type Of Score");
    const std::vector<std::string> firstFour = {"Kill", "Deaths", "Suicide", "Frags"};
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(Shown(config.flxDisplay(), r, Col::Name), firstFour[static_cast<std::size_t>(r - 1)]);
    Trigger("ViewTable0");

    // "Up" on the first row does nothing; "Down" on the last one neither.
    Click(config.flxDisplay(), 1, Col::Name);
    // cmdUpDown(0) moves the selected row up, cmdUpDown(1) moves it down.
    QTest::mouseClick(&config.cmdUpDown(0), Qt::LeftButton);
    EXPECT_EQ(config.Grid().TextMatrix(1, Col::Name), "Kill");
    const int last = config.Grid().Rows() - 1;
    const std::string lastName = config.Grid().TextMatrix(last, Col::Name);
    // Cursor and selection are set together, as a click on the last row would set them.
    config.Grid().Row = config.Grid().RowSel = last;
    QTest::mouseClick(&config.cmdUpDown(1), Qt::LeftButton);
    EXPECT_EQ(config.Grid().TextMatrix(last, Col::Name), lastName);

    // The moved category stays selected: three clicks take Frags from the fourth row to the top.
    Click(config.flxDisplay(), RowOf(config, "Frags"), Col::Name);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(&config.cmdUpDown(0), Qt::LeftButton);
    // The selection follows Frags on each click: row 4, 3, 2, then 1.
    EXPECT_EQ(config.Grid().Row, 1);
    const std::vector<std::string> moved = {"Frags", "Kill", "Deaths", "Suicide"};
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(Shown(config.flxDisplay(), r, Col::Name), moved[static_cast<std::size_t>(r - 1)]);

    QPointer<dialogs::frmConfigDisplay> watched(&config);
    config.close();
    Settle();
    EXPECT_TRUE(watched.isNull());
    // Index 0 is TypeOfScoreOrder: Frags now stores 1, Kill moves to 2 and Suicide to 4.
    EXPECT_EQ(StoredRow(TypeId::Frags).at(0), 1);
    EXPECT_EQ(StoredRow(TypeId::Kill).at(0), 2);
    EXPECT_EQ(StoredRow(TypeId::Suicide).at(0), 4);
    EXPECT_TRUE(P().Collection().DataBaseChanged);
    EXPECT_EQ(P().Selection().CurrentView, shared::TableView::Ranking);
}

TEST_F(ConfigDisplayTest, LimitsComeFromTheirPromptsAndDoubleClicksSwitchVisibleAndTotal)
{
    dialogs::frmConfigDisplay& config = OpenConfig();
    const int kill = RowOf(config, "Kill");
    ASSERT_GT(kill, 0);

    // Each click on a limit cell takes the next queued answer and records the prompt it was asked
    // with.
    Seam().Inputs.push_back("7");
    Click(config.flxDisplay(), kill, Col::Min);
    EXPECT_EQ(Seam().InputPrompts.back(), store::MinimumValuePrompt("Kill"));
    EXPECT_EQ(Shown(config.flxDisplay(), kill, Col::Min), "7");

    // Not a number, or cancelled: the old limit stays.
    for (std::optional<std::string> answer : {std::optional<std::string>("seven"), std::optional<std::string>()}) {
        Seam().Inputs.push_back(answer);
        Click(config.flxDisplay(), kill, Col::Min);
        EXPECT_EQ(Shown(config.flxDisplay(), kill, Col::Min), "7");
    }
    // Index 3 is TypeOfScoreDispMin, so the limit is stored as well as shown.
    EXPECT_EQ(StoredRow(TypeId::Kill).at(3), 7);

    Seam().Inputs.push_back("12.5");
    Click(config.flxDisplay(), kill, Col::Max);
    EXPECT_EQ(Seam().InputPrompts.back(), store::MaximumValuePrompt("Kill"));
    // "12.5" is shown as 12: the fraction is dropped.
    EXPECT_EQ(Shown(config.flxDisplay(), kill, Col::Max), "12");

    // 0 removes a limit (with these two no player would be listed).
    Seam().Inputs = {std::string("0"), std::string("0")};
    Click(config.flxDisplay(), kill, Col::Min);
    Click(config.flxDisplay(), kill, Col::Max);
    EXPECT_EQ(StoredRow(TypeId::Kill).at(3), 0);
    EXPECT_EQ(StoredRow(TypeId::Kill).at(4), 0);

    // The Total column toggles between two values, so two double-clicks bring back the original
    // text.
    const std::string total = Shown(config.flxDisplay(), kill, Col::Total);
    DoubleClick(config.flxDisplay(), kill, Col::Total);
    EXPECT_NE(Shown(config.flxDisplay(), kill, Col::Total), total);
    DoubleClick(config.flxDisplay(), kill, Col::Total);
    EXPECT_EQ(Shown(config.flxDisplay(), kill, Col::Total), total);
    // Deaths hidden: after closing, the Ranking has no Deaths column (the sort category, Kill,
    // would be listed all the same) and "Display Categories" no check mark for it.
    const int deaths = RowOf(config, "Deaths");
    ASSERT_EQ(Shown(config.flxDisplay(), deaths, Col::Visible), "Yes");
    DoubleClick(config.flxDisplay(), deaths, Col::Visible);
    EXPECT_EQ(Shown(config.flxDisplay(), deaths, Col::Visible), "No");
    // Hiding takes effect at once, in memory and in the stored Display column, before the dialog
    // closes.
    EXPECT_FALSE(P().Collection().TypeDisplay[TypeId::Deaths]);
    EXPECT_EQ(StoredRow(TypeId::Deaths).at(1), 0);

    // Menu entries are indexed by category id minus one.
    ASSERT_TRUE(Menus().mnPopUpDispCate.at(TypeId::Deaths - 1)->isChecked());
    views::GridModel& table = Grid().Grid();
    // Before closing, Deaths is ranking column 3 and Kill column 2; afterwards Deaths is gone and
    // Kill keeps column 2.
    ASSERT_EQ(table.TextMatrix(0, 3), "Deaths");
    config.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Menus().mnPopUpDispCate.at(TypeId::Deaths - 1)->isChecked());
    for (int col = 0; col < table.Cols(); ++col)
        EXPECT_NE(table.TextMatrix(0, col), "Deaths");
    EXPECT_EQ(table.TextMatrix(0, 2), "Kill");
}

TEST_F(ConfigDisplayTest, OpeningAnotherCollectionClosesTheEditorAndTheDisplayConfiguration)
{
    const fs::path other = home.path() / "other.kvd";
    // The second collection is built first, since building it later would happen while the dialog
    // is already open.
    MakeCollection(other, {WriteLog("other.log")});
    dialogs::frmConfigDisplay& config = OpenConfig();
    Trigger("mnFormularEditor");
    QPointer<dialogs::frmConfigDisplay> configWatched(&config);
    QPointer<dialogs::frmFormularEditor> editorWatched(window->Editors().FormularEditor());
    ASSERT_FALSE(editorWatched.isNull());

    // Switching collections must close both windows without a message and must not leave
    // DataBaseChanged set.
    ASSERT_EQ(P().Open(other.string()), store::LoadResult::Opened);
    Settle();
    EXPECT_TRUE(configWatched.isNull());
    EXPECT_TRUE(editorWatched.isNull());
    EXPECT_EQ(window->Editors().DisplayConfig(), nullptr);
    EXPECT_FALSE(P().Collection().DataBaseChanged);
    // The streamed message is evaluated only when the expectation fails, so front() is read only
    // when a message exists.
    EXPECT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();

    // Opened again, they show the new collection.
    Trigger("mnDisplayConfig");
    ASSERT_NE(window->Editors().DisplayConfig(), nullptr);
    // Kill in the first row shows the reopened dialog reads the new collection.
    EXPECT_EQ(window->Editors().DisplayConfig()->Grid().TextMatrix(1, Col::Name), "Kill");

    // File > New closes the open collection before the new one opens: the window goes quietly.
    Trigger("mnFormularEditor");
    configWatched = window->Editors().DisplayConfig();
    editorWatched = window->Editors().FormularEditor();
    Trigger("MnNew");
    Settle();
    EXPECT_TRUE(configWatched.isNull());
    EXPECT_TRUE(editorWatched.isNull());
    EXPECT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
    // No maps remain, so the new empty collection is the one open.
    EXPECT_EQ(P().Collection().MapCount, 0);
}

} // namespace
} // namespace mainwindowtest
