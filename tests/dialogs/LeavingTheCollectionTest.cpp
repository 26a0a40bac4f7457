// Leaving a collection (File > Quit, the main window's close box, File > New, File > Open, a recent
// database) with the editors and the graphs window open over it, after an edit in them: the save
// question once, answered Yes or No; then no message at all, every window over the collection
// closed, and the file whole, holding the edits exactly when the answer was Yes.

#include "dialogs/ConfigDisplay.h"
#include "dialogs/FormularEditor.h"
#include "dialogs/Options.h"
#include "dialogs/PlayerEdit.h"
#include "graphs/FPG.h"
#include "mainwindow/EditorOpeners.h"
#include "mainwindow/GraphsOpener.h"
#include "mainwindow/Info.h"
#include "mainwindow/MenuOpeners.h"
#include "program/FileCommands.h"
#include "store/WorkingCopy.h"
#include "support/MainWindowFixture.h"
#include "support/SqliteFiles.h"
#include "views/DisplayConfigGrid.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <tuple>

namespace mainwindowtest {
namespace {

enum class LeaveBy { Quit, CloseBox, New, Open, Recent };

// The windows open when the collection is left, each with its edit.
enum class OpenWindows {
    PlayerEditor,  // AB merged into Cid
    FormulaEditor, // a new formula "Ratio"
    DisplayConfig, // Frags moved up one place
    // The graphs window, and the player editor opened from its menu with the merge made there.
    GraphsAndPlayerEditor,
    // All of the above at once, with the database information and the options dialog too.
    All,
};

using LeavingCase = std::tuple<LeaveBy, OpenWindows, shared::Answer>;

std::string LeavingCaseName(const ::testing::TestParamInfo<LeavingCase>& info)
{
    static const char* const routes[] = {"Quit", "CloseBox", "New", "Open", "Recent"};
    static const char* const windows[] = {"PlayerEditor", "FormulaEditor", "DisplayConfig", "GraphsAndPlayerEditor",
                                          "All"};
    const auto [route, opened, answer] = info.param;
    return std::string(routes[static_cast<int>(route)]) + "_" + windows[static_cast<int>(opened)] + "_" +
           (answer == shared::Answer::Yes ? "Yes" : "No");
}

class LeavingTheCollectionTest : public WindowTest, public ::testing::WithParamInterface<LeavingCase>
{
protected:
    fs::path cup = home.path() / "cup.kvd";
    fs::path other = home.path() / "other.kvd";

    bool Merges() const
    {
        const OpenWindows w = std::get<1>(GetParam());
        return w == OpenWindows::PlayerEditor || w == OpenWindows::GraphsAndPlayerEditor || w == OpenWindows::All;
    }
    bool AddsFormula() const
    {
        const OpenWindows w = std::get<1>(GetParam());
        return w == OpenWindows::FormulaEditor || w == OpenWindows::All;
    }
    bool MovesFrags() const
    {
        const OpenWindows w = std::get<1>(GetParam());
        return w == OpenWindows::DisplayConfig || w == OpenWindows::All;
    }
    bool ShowsGraphs() const
    {
        const OpenWindows w = std::get<1>(GetParam());
        return w == OpenWindows::GraphsAndPlayerEditor || w == OpenWindows::All;
    }

    // One map: AB kills Gabby twice, Gabby kills Cid, Cid kills AB.
    fs::path WriteCupLog()
    {
        std::string log = "\t\tStdLog\t1.22\r\n\t\tMap\tdm1\r\n\t\tGameStart\t\t\t0\r\n";
        log += "AB\tGabby\tKill\tRailgun\t1\t10\r\nAB\tGabby\tKill\tRailgun\t1\t20\r\n";
        log += "Gabby\tCid\tKill\tShotgun\t1\t30\r\nCid\tAB\tKill\tRailgun\t1\t40\r\n\t\tGameEnd\t\t\t600\r\n";
        return home.Write("cup.log", log);
    }

    // The editor's row of the named player.
    static int PlayerRow(dialogs::frmPlayerEdit& editor, const std::string& name)
    {
        const std::vector<std::string> names = ShownColumn(editor.flxPlayers(), 0);
        const auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? -1 : static_cast<int>(found - names.begin()) + 1;
    }

    void MergeABIntoCid(dialogs::frmPlayerEdit& editor)
    {
        const int ab = PlayerRow(editor, "AB");
        ASSERT_GT(ab, 0);
        RightClick(editor.flxPlayers(), ab, 0);
        ChooseFromMenu(editor.mnPlayerListHeading(), editor.mnPlayerList(dialogs::PlayerMenu::Merge));
        Seam().Questions.push_back(shared::Answer::Yes);
        const int cid = PlayerRow(editor, "Cid");
        ASSERT_GT(cid, 0);
        DoubleClick(editor.flxPlayers(), cid, 0);
        ASSERT_EQ(ShownColumn(editor.flxPlayers(), 0), (std::vector<std::string>{"Cid", "Gabby"}));
    }

    // The windows of the case opened from their menus and their edits made, as a person makes them.
    void OpenWindowsAndEdit()
    {
        if (ShowsGraphs()) {
            ChooseFromMenu("MnGraph");
            graphs::FPG* fpg = window->Graphs().Window();
            ASSERT_NE(fpg, nullptr);
            ChooseFromMenu(fpg->MnPlayer);
        } else if (Merges()) {
            ChooseFromMenu("MnEditPlayer");
        }
        if (Merges()) {
            dialogs::frmPlayerEdit* editor = window->Openers().PlayerEdit();
            ASSERT_NE(editor, nullptr);
            ASSERT_NO_FATAL_FAILURE(MergeABIntoCid(*editor));
        }
        if (AddsFormula()) {
            ChooseFromMenu("mnFormularEditor");
            dialogs::frmFormularEditor* editor = window->Editors().FormularEditor();
            ASSERT_NE(editor, nullptr);
            Seam().Inputs.push_back(std::string("Ratio"));
            QListWidget& names = editor->lstFormularNames();
            RightClickAt(*names.viewport(), names.viewport()->rect().center());
            ChooseFromMenu(editor->mnPopUpFormListHead(), editor->mnPopUpFormularlist(dialogs::FormularMenu::New));
            ASSERT_EQ(names.count(), 1);
        }
        if (MovesFrags()) {
            ChooseFromMenu("mnDisplayConfig");
            dialogs::frmConfigDisplay* config = window->Editors().DisplayConfig();
            ASSERT_NE(config, nullptr);
            ASSERT_EQ(config->Grid().TextMatrix(4, views::DisplayConfigColumn::Name), "Frags");
            Click(config->flxDisplay(), 4, views::DisplayConfigColumn::Name);
            QTest::mouseClick(&config->cmdUpDown(0), Qt::LeftButton);
            ASSERT_EQ(config->Grid().TextMatrix(3, views::DisplayConfigColumn::Name), "Frags");
        }
        if (std::get<1>(GetParam()) == OpenWindows::All) {
            ChooseFromMenu("MnInfo");
            ChooseFromMenu("MnOptions");
        }
    }

    // Every window the case opened, watched to see it go.
    std::vector<QPointer<QWidget>> OpenedWindows()
    {
        std::vector<QPointer<QWidget>> windows = {window->Openers().PlayerEdit(),    window->Editors().FormularEditor(),
                                                  window->Editors().DisplayConfig(), window->Graphs().Window(),
                                                  window->Openers().InfoWindow(),    window->Editors().OptionsDialog()};
        windows.erase(
            std::remove_if(windows.begin(), windows.end(), [](const QPointer<QWidget>& w) { return w.isNull(); }),
            windows.end());
        return windows;
    }

    // The route taken inside the program's event loop, as the program runs it: a main window that
    // closes there ends the loop through the application's quit, which first closes every window
    // still open. Returns what the loop returned: 0 after the quit, 1 when none came.
    static int InTheProgramsLoop(const std::function<void()>& act)
    {
        QTimer::singleShot(0, qApp, act);
        QTimer stop;
        stop.setSingleShot(true);
        QObject::connect(&stop, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        stop.start(5000);
        return QApplication::exec();
    }

    static std::string QuestionOf(LeaveBy route)
    {
        switch (route) {
        case LeaveBy::Quit:
        case LeaveBy::CloseBox: return std::string(program::SaveYourQuestion);
        case LeaveBy::New: return std::string(program::SaveCurrentQuestion);
        case LeaveBy::Open:
        case LeaveBy::Recent: break;
        }
        return std::string(program::SaveTheCurrentQuestion);
    }
};

TEST_P(LeavingTheCollectionTest, AsksOnceClosesTheWindowsQuietlyAndSavesAsAnswered)
{
    const auto [route, opened, answer] = GetParam();
    MakeCollection(cup, {WriteCupLog()});
    MakeCollection(other, {});
    // Opened after another collection, which is the recent entry then.
    Start(other.string());
    Seam().Files = {cup.string()};
    ChooseFromMenu("MnLoad");
    ASSERT_EQ(P().Collection().DataBaseFileName, cup.string());
    ASSERT_FALSE(P().Collection().DataBaseChanged);
    ASSERT_NO_FATAL_FAILURE(OpenWindowsAndEdit());
    ASSERT_TRUE(P().Collection().DataBaseChanged);
    const std::vector<QPointer<QWidget>> windows = OpenedWindows();
    ASSERT_FALSE(windows.empty());

    Seam().Messages.clear();
    Seam().QuestionsAsked.clear();
    Seam().FileDialogTitles.clear();
    Seam().Questions = {answer};
    const bool quits = route == LeaveBy::Quit || route == LeaveBy::CloseBox;
    if (quits) {
        EXPECT_EQ(InTheProgramsLoop([&] {
                      if (route == LeaveBy::Quit) {
                          ChooseFromMenu("MnQuit");
                      } else {
                          QCloseEvent close;
                          QApplication::sendEvent(window->windowHandle(), &close);
                      }
                  }),
                  0);
        EXPECT_FALSE(window->isVisible());
    } else if (route == LeaveBy::New) {
        ChooseFromMenu("MnNew");
    } else if (route == LeaveBy::Open) {
        Seam().Files = {other.string()};
        ChooseFromMenu("MnLoad");
    } else {
        QAction* entry = nullptr;
        for (QAction* recent : Menus().MnLastXDB)
            if (recent->data().toString().toStdString() == other.string())
                entry = recent;
        ASSERT_NE(entry, nullptr);
        ChooseFromMenu(entry);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(Seam().QuestionsAsked, (std::vector<std::string>{QuestionOf(route)}));
    EXPECT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
    for (const QPointer<QWidget>& w : windows)
        EXPECT_TRUE(w.isNull() || !w->isVisible()) << w->objectName().toStdString() << " is still open";
    // Nothing was written after the answer: what a window stores then is neither asked about nor
    // saved.
    EXPECT_EQ(P().Collection().DataBaseChanged, quits && answer == shared::Answer::No);
    if (quits) {
        EXPECT_TRUE(window->Ended());
        EXPECT_FALSE(fs::exists(store::WorkingCopyPath()));
    } else {
        EXPECT_TRUE(window->isVisible());
        if (route == LeaveBy::New)
            EXPECT_TRUE(store::IsUntitledFile(P().Collection().DataBaseFileName));
        else
            EXPECT_EQ(P().Collection().DataBaseFileName, other.string());
    }
    EXPECT_EQ(testsupport::IntegrityOf(cup), "ok");

    // The next opening of the collection: without a message, with the edits as answered.
    if (quits) {
        window.reset();
        Start(cup.string());
    } else {
        Seam().Files = {cup.string()};
        ChooseFromMenu("MnLoad");
        EXPECT_EQ(Seam().QuestionsAsked.size(), 1u) << "nothing was left to save";
    }
    ASSERT_EQ(P().Collection().DataBaseFileName, cup.string());
    EXPECT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
    const store::Collection& c = P().Collection();
    const bool saved = answer == shared::Answer::Yes;
    const auto& names = c.PlayerNames;
    EXPECT_EQ(std::count(names.begin(), names.end(), "AB"), Merges() && saved ? 0 : 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Cid"), 1);
    EXPECT_EQ(c.FormularCount, AddsFormula() && saved ? 1 : 0);
    EXPECT_EQ(c.TypeOrder.at(3), MovesFrags() && saved ? shared::TypeOfScoreId::Frags : shared::TypeOfScoreId::Suicide);
    EXPECT_FALSE(c.DataBaseChanged);
}

INSTANTIATE_TEST_SUITE_P(EveryRouteAndWindow, LeavingTheCollectionTest,
                         ::testing::Combine(::testing::Values(LeaveBy::Quit, LeaveBy::CloseBox, LeaveBy::New,
                                                              LeaveBy::Open, LeaveBy::Recent),
                                            ::testing::Values(OpenWindows::PlayerEditor, OpenWindows::FormulaEditor,
                                                              OpenWindows::DisplayConfig,
                                                              OpenWindows::GraphsAndPlayerEditor, OpenWindows::All),
                                            ::testing::Values(shared::Answer::Yes, shared::Answer::No)),
                         LeavingCaseName);

} // namespace
} // namespace mainwindowtest
