#include "desktop/OnTop.h"

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

// The window stays where it is, shown, with the same native window (a new
// one would take the player's video surface with it).
TEST(OnTop, TogglesTheHintWithoutHidingOrRecreatingTheWindow)
{
    QWidget window;
    window.setGeometry(120, 80, 400, 300);
    window.show();
    const WId id = window.winId();
    const QRect geometry = window.geometry();
    for (bool onTop : { true, false }) {
        OnTop::apply(window, onTop);
        EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        EXPECT_EQ(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.winId(), id);
        EXPECT_EQ(window.geometry(), geometry);
    }
}
