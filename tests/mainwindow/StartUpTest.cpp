#include "support/MainWindowFixture.h"

#include "mainwindow/About.h"
#include "mainwindow/StartUp.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mainwindowtest {
namespace {

// Takes the addresses the desktop would be asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.push_back(url); }
};

TEST_F(WindowTest, TheDesktopOpenerHandsOverFilesAsLocalAddresses)
{
    const fs::path page = home.Write("site/indmain.html", "<html></html>");
    UrlRecorder recorder;
    for (const char* scheme : {"file", "http", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromUtf8(scheme), &recorder, "Open");
    mainwindow::DesktopOpener opener;
    const std::pair<std::string, QUrl> cases[] = {
        {page.string(), QUrl::fromLocalFile(QString::fromStdString(page.string()))},
        // A file name with a character that an address would read as the start of a fragment.
        {home.Write("a #1.html", "x").string(),
         QUrl::fromLocalFile(QString::fromStdString((home.path() / "a #1.html").string()))},
        {"http://example.org/news.html", QUrl("http://example.org/news.html")},
        {"mailto:someone@example.org", QUrl("mailto:someone@example.org")},
    };
    for (const auto& [document, expected] : cases) {
        recorder.urls.clear();
        EXPECT_TRUE(opener.Open(document)) << document;
        ASSERT_EQ(recorder.urls.size(), 1u) << document;
        EXPECT_EQ(recorder.urls[0], expected) << document << " -> " << recorder.urls[0].toString().toStdString();
    }
    for (const char* scheme : {"file", "http", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromUtf8(scheme));
}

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

// A named pipe in the INI file's place held the windows' start for good, with the program
// folder's lock. The start reads no settings from it, says so once and begins with a new
// collection.
TEST_F(WindowTest, ANamedPipeAsTheIniFileIsNamedOnceAndNotRead)
{
    const fs::path ini = folder / std::string(shared::ProgramIniFileName);
    ASSERT_EQ(::mkfifo(ini.c_str(), 0644), 0);
    // Should the start wait on the pipe, a writer that comes and goes lets its read end: the test
    // fails then instead of holding the suite.
    std::atomic<bool> loaded{false};
    std::thread writer([&] {
        while (!loaded) {
            if (const int fd = ::open(ini.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    Start();
    loaded = true;
    writer.join();
    EXPECT_NE(P().Collection().DataBaseFileName.find(store::UntitledName), std::string::npos);
    EXPECT_EQ(Seam().Messages, std::vector<std::string>{"The program INI file " + ini.string() +
                                                        " was a named pipe, no file: Korvalo read no settings from "
                                                        "it, removed it and starts with its defaults."});
    EXPECT_FALSE(fs::exists(fs::symlink_status(ini)));
}

} // namespace
} // namespace mainwindowtest

#include "StartUpTest.moc"
