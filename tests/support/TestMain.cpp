#include <gtest/gtest.h>

#include <cstdlib>

#ifdef KORVALO_GUI_TEST
#include <QApplication>
#include <QLibraryInfo>
#include <QMessageLogContext>

#include <cstring>

namespace {

QtMessageHandler previousHandler = nullptr;

// QAbstractItemModelTester in its Warning mode reports a broken model only as a warning of its
// logging category; here that warning fails the running test (its Fatal mode would end the whole
// test program instead).
void FailOnItemModelWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && context.category != nullptr &&
        std::strcmp(context.category, "qt.modeltest") == 0)
        ADD_FAILURE() << "Item model check: " << message.toStdString();
    if (previousHandler != nullptr)
        previousHandler(type, context, message);
}

} // namespace
#endif

int main(int argc, char** argv)
{
#ifdef KORVALO_GUI_TEST
    // Window tests never need a screen.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A test of an installation without Qt's image plugins runs in a process that finds only the
    // platform plugins (PNG and BMP are Qt's own; JPEG is a plugin).
    if (std::getenv("KORVALO_TEST_WITHOUT_IMAGE_PLUGINS") != nullptr) {
        const QString platforms = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
        setenv("QT_QPA_PLATFORM_PLUGIN_PATH", platforms.toLocal8Bit().constData(), 1);
        QCoreApplication::setLibraryPaths({});
    }
    QApplication app(argc, argv);
    previousHandler = qInstallMessageHandler(FailOnItemModelWarnings);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
