// Test entry point for the layers that paint: the offscreen platform, set before the
// application object exists (ctest's listing step does not see ctest's environment).
#include <QGuiApplication>
#ifdef RIDGEL_WIDGETS_TESTS
#include <QApplication>
#endif

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    RIDGEL_GUI_APPLICATION app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
