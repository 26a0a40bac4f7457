#include <gtest/gtest.h>

#include <cstdlib>

#ifdef KORVALO_GUI_TEST
#include <QApplication>
#endif

int main(int argc, char** argv)
{
#ifdef KORVALO_GUI_TEST
    // Window tests never need a screen.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
