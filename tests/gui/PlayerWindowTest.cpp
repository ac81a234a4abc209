#include "app/AppState.h"
#include "app/Delay.h"
#include "tv/MainWindow.h"
#include "tv/PlayerBar.h"
#include "app/MainSettings.h"
#include "tv/OptionsPage.h"

#include <QMenu>
#include <QTest>

#include <QListWidget>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

QRect videoArea(const MainWindow &main)
{
    return main.findChild<QStackedWidget *>()->geometry();
}

} // namespace

TEST(PlayerWindow, TheListButtonNarrowsTheWindowAndKeepsTheVideoWidth)
{
    AppState state;
    MainWindow main { state };
    main.resize(800, 644);
    main.show();
    EXPECT_EQ(videoArea(main), QRect(3, 15, 586, 481));
    main.toggleSidePanel();
    EXPECT_EQ(main.width(), 630);
    EXPECT_EQ(videoArea(main).width(), 586);
    EXPECT_TRUE(main.channelList()->isHidden());
    main.toggleSidePanel();
    EXPECT_EQ(main.width(), 800);

    main.toggleBottomPanel();
    EXPECT_EQ(main.height(), 644 - 137);
    EXPECT_EQ(videoArea(main).height(), main.height() - 26);
    EXPECT_EQ(main.channelList()->height(), main.height() - 26);
}

TEST(PlayerWindow, OneTimerHidesBothMessagePanels)
{
    AppState state;
    MainWindow main { state };
    main.show();
    // 0 seconds: until the next message.
    main.showMessage(QStringLiteral("please wait a few moments..."), 0);
    Delay(300);
    EXPECT_EQ(main.message(), QStringLiteral("please wait a few moments..."));

    // The later call decides when both panels go.
    main.showMessage(QStringLiteral("disconnected..."), 5);
    main.showMessage2(QStringLiteral("powered by Alpha"), 1);
    Delay(1300);
    EXPECT_TRUE(main.message().isEmpty());
    EXPECT_TRUE(main.message2().isEmpty());
}

TEST(PlayerWindow, FullScreenHidesTheChromeAndThePlayerBar)
{
    AppState state;
    MainWindow main { state };
    main.show();
    main.togglePlayerBar();
    EXPECT_TRUE(main.playerBar()->isVisible());
    main.toggleFullScreen();
    EXPECT_FALSE(main.playerBar()->isVisible());
    EXPECT_TRUE(main.channelList()->isHidden());
    EXPECT_EQ(videoArea(main), main.centralWidget()->rect());
    main.toggleFullScreen();
    EXPECT_FALSE(main.channelList()->isHidden());
}

TEST(PlayerWindow, AltEnterIsIgnoredWhileAnExternalPlayerPlays)
{
    AppState state;
    MainWindow main{state};
    main.show();
    MainSettings settings;
    settings.eplayer = true;
    main.optionsPage()->load(settings);
    QTest::keyClick(main.channelList(), Qt::Key_Return, Qt::AltModifier);
    EXPECT_FALSE(main.videoFullScreen());
    settings.eplayer = false;
    main.optionsPage()->load(settings);
    QTest::keyClick(main.channelList(), Qt::Key_Return, Qt::AltModifier);
    EXPECT_TRUE(main.videoFullScreen());
}

TEST(PlayerWindow, TheNextSignInBringsBackWhatALogoutHidFromThePopupMenu)
{
    AppState state;
    MainWindow main{state};
    ChannelList model;
    model.UpdateChannels(QString());
    main.showChannels(model, QString());
    auto visibleItems = [&] {
        QStringList texts;
        for (QAction *action : main.popupMenu()->actions())
            if (action->isVisible())
                texts.append(action->text());
        return texts;
    };
    const QStringList signedIn = visibleItems();
    ASSERT_TRUE(signedIn.contains(QStringLiteral("Logout")));
    main.hideSessionMenus();
    EXPECT_EQ(visibleItems().size(), 1);
    main.showChannels(model, QString());
    EXPECT_EQ(visibleItems(), signedIn);
}
