#include "program/Program.h"
#include "export/StatusSink.h"
#include "graphs/ChartImageService.h"
#include "mainwindow/QtUserInterface.h"
#include "mainwindow/StartUp.h"
#include "shared/CommandLine.h"
#include "shared/ProgramFolder.h"
#include "shared/SingleInstance.h"

#include <QApplication>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (shared::AsksForHelp(argc, argv)) {
        std::cout << shared::UsageLine << '\n';
        return 0;
    }

    // An unattended run works without a display.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
        std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvalo"));

    // Without a screen nobody could close a message box: messages go to stderr instead, and only an
    // unattended run can do its work.
    const QString platform = QGuiApplication::platformName();
    const bool screen = platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    exporting::StatusSink status;
    mainwindow::QtUserInterface boxes;
    shared::UserInterface& ui = screen ? static_cast<shared::UserInterface&>(boxes) : status;

    std::filesystem::path folder;
    try {
        folder = shared::ProgramFolder(ui);
    } catch (const std::exception& error) {
        ui.Message(error.what());
        return shared::FailureExitStatus;
    }

    shared::SingleInstanceLock lock(folder);
    if (lock.HeldByAnother()) {
        ui.Message(std::string(shared::AlreadyRunningMessage));
        return shared::FailureExitStatus;
    }

    // QApplication has taken its own options out of argc and argv.
    const shared::CommandLine line =
        shared::ReadCommandLine(shared::JoinArguments(argc, argv), folder, ui,
                                screen ? shared::CommandLineMessages::Boxes : shared::CommandLineMessages::Lines);

    if (line.IsAutoExec) {
        // With a screen, a run whose file keeps the program open goes on in the main window.
        // A display shows the run in the status window, whose account goes to stderr all the same.
        if (screen)
            return mainwindow::RunAutoExecWithStatusWindow(folder, line.File, std::cerr);
        graphs::ChartImageService graphImages;
        const auto result = program::RunUnattended(line.File, folder, status, false, graphImages);
        return result.ExitStatus;
    }
    if (!screen) {
        if (line.NotFound)
            return shared::FailureExitStatus;
        if (!line.WrongEnding)
            std::cerr << "There is no display for the windows: without one Korvalo runs an autoexec file only.\n";
        std::cerr << shared::UsageLine << '\n';
        return shared::UsageExitStatus;
    }
    return mainwindow::RunWindows(folder, line.IsDataBase ? line.File : std::string());
}
