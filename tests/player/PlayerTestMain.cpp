#include <QApplication>
#include <gtest/gtest.h>

// The libmpv view needs OpenGL: these tests run on a real X display (the
// test command starts a private Xvfb).
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
