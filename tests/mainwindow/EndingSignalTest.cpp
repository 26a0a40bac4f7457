#include "support/EventPump.h"
#include "support/MainWindowFixture.h"

#include "store/WorkingCopy.h"

#include <csignal>

namespace mainwindowtest {

class EndingSignalTest : public WindowTest
{
};

// A shutdown (SIGTERM) or a log-out (SIGHUP) ends the windows as a close does, and nobody is asked:
// nothing unsaved, the working copy goes; unsaved work stays in it for the next start to keep.
TEST_F(EndingSignalTest, ASignalEndsTheWindowsAsACloseWithoutAQuestion)
{
    const fs::path file = home.path() / "cup.kvd";
    MakeCollection(file, {Data("mainwindow/reference.log")});
    struct Case
    {
        std::string what;
        int signal;
        bool unsaved;
    };
    for (const Case& c : std::vector<Case>{{"SIGTERM, nothing unsaved", SIGTERM, false},
                                           {"SIGTERM after an import", SIGTERM, true},
                                           {"SIGHUP after an import", SIGHUP, true}}) {
        SCOPED_TRACE(c.what);
        Start(file.string());
        ASSERT_EQ(P().Collection().DataBaseFileName, file.string());
        if (c.unsaved) {
            P().ImportLogs({{Data("logimport/two-maps-crlf.log").string()}, "", 1, std::nullopt});
            window->Refresh();
        }
        ASSERT_EQ(P().Collection().DataBaseChanged, c.unsaved);

        ASSERT_EQ(::kill(::getpid(), c.signal), 0);
        EXPECT_TRUE(testsupport::PumpUntil([&] { return !window->isVisible(); }));
        EXPECT_TRUE(Seam().QuestionsAsked.empty());
        EXPECT_EQ(fs::exists(store::WorkingCopyPath()), c.unsaved);
        window.reset();

        // The next start keeps what was unsaved, and tells of it.
        const store::LeftoverWorkingCopy found = store::KeepLeftoverWorkingCopy();
        if (c.unsaved) {
            ASSERT_EQ(found.What, store::LeftoverWorkingCopy::Found::Kept);
            EXPECT_NE(store::LeftoverWorkingCopyMessage(found), "");
            fs::remove(found.Copy);
        } else {
            EXPECT_EQ(found.What, store::LeftoverWorkingCopy::Found::None);
        }
    }
}

} // namespace mainwindowtest
