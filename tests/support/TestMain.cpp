#include <gtest/gtest.h>

#include <cstdlib>

#ifdef KORVALO_GUI_TEST
#include <QApplication>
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
    QApplication app(argc, argv);
    previousHandler = qInstallMessageHandler(FailOnItemModelWarnings);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
