#include "support/MainWindowFixture.h"

#include "mainwindow/About.h"

#include <QPushButton>
#include <QTimer>

namespace mainwindowtest {
namespace {

TEST_F(WindowTest, TheSplashHandsOverToTheMainWindow)
{
    QWidget main;
    mainwindow::About about;
    about.SetMainWindow(&main);

    // Escape while the main window still loads: it is shown at once.
    about.ShowAsSplash();
    EXPECT_TRUE(about.isVisible());
    EXPECT_FALSE(about.Command1().isVisible());
    EXPECT_TRUE(about.Timer1().isActive());
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(about.isVisible());
    EXPECT_FALSE(about.Timer1().isActive());

    // The load's end: the timer stops and the form becomes the About box with its "OK".
    main.hide();
    about.ShowAsSplash();
    about.MainWindowLoaded();
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(about.isVisible());
    EXPECT_FALSE(about.Timer1().isActive());
    about.show();
    EXPECT_TRUE(about.Command1().isVisible());
    about.Command1().click();
    EXPECT_FALSE(about.isVisible());
}

TEST_F(WindowTest, TheIniFileNamesTheCollectionAndTheWindowRectangle)
{
    const fs::path file = home.path() / "last.kvd";
    MakeCollection(file, {Data("mainwindow/reference.log")});
    shared::ProgramIni ini;
    ini.DataBaseFileName = file.string();
    ini.Window = {1500, 3000, 7500, 12000};
    ASSERT_TRUE(shared::KorvaloIniSave(folder, ini, ini.Window));

    Start();
    EXPECT_EQ(P().Collection().DataBaseFileName, file.string());
    EXPECT_EQ(P().Collection().PlayerCount, 3);
    EXPECT_EQ(window->width(), 800);
    EXPECT_EQ(window->height(), 500);
}

TEST_F(WindowTest, ADamagedIniFileStartsANewCollection)
{
    home.Write(std::string(shared::ProgramIniFileName), "\"only one line\"\r\n");
    Start();
    EXPECT_NE(P().Collection().DataBaseFileName.find(store::UntitledName), std::string::npos);
    EXPECT_TRUE(P().Collection().DB.IsOpen());
    EXPECT_EQ(P().Collection().MapCount, 0);
    EXPECT_EQ(window->windowTitle().toStdString(), P().Collection().DataBaseFileName);
}

} // namespace
} // namespace mainwindowtest
