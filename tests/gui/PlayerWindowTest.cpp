#include "app/AppState.h"
#include "app/Delay.h"
#include "tv/MainWindow.h"
#include "tv/PlayerBar.h"
#include "app/MainSettings.h"
#include "tv/OptionsPage.h"
#include "vod/TitleBar.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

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

TEST(PlayerWindow, ThePositionSliderSeeksFromTheKeysButNotFromThePlayersOwnUpdates)
{
    AppState state;
    MainWindow main{state};
    main.show();
    main.togglePlayerBar();
    auto *slider = main.playerBar()->findChild<QSlider *>(QStringLiteral("position"));
    ASSERT_TRUE(slider);
    QList<double> seeks;
    QObject::connect(&main, &MainWindow::seekRequested, [&](double seconds) { seeks.append(seconds); });

    main.setPlayPosition(60, 600);
    main.setPlayProgress(QStringLiteral("10% completed (1 mega downloaded)"), false);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_PageUp);
    EXPECT_TRUE(seeks.isEmpty()) << "a title that cannot seek yet";

    main.setPlayProgress(QStringLiteral("10% completed (1 mega downloaded)"), true);
    main.setPlayPosition(300, 600);
    EXPECT_TRUE(seeks.isEmpty()) << "the player's own position";
    QTest::keyClick(slider, Qt::Key_PageUp);
    ASSERT_EQ(seeks.size(), 1);
    EXPECT_GT(seeks.first(), 300);
    slider->setValue(500); // what a screen reader's "set value" does
    ASSERT_EQ(seeks.size(), 2);
    EXPECT_DOUBLE_EQ(seeks.last(), 300);
}

TEST(PlayerWindow, TheTitleStripOffersAGradeOnlyBeforeOneAndNeverAssumesOne)
{
    AppState state;
    MainWindow main{state};
    main.show();
    TitleBar *strip = main.titleBar();
    QStringList grades;
    QObject::connect(strip, &TitleBar::rateClicked, [&](const QString &grade) { grades.append(grade); });

    strip->showInfo(VodRequest::readTitleInfo(true, QStringLiteral("12^<b>4.5</b>^0")));
    EXPECT_TRUE(strip->isVisible());
    EXPECT_TRUE(strip->offersRating());
    EXPECT_EQ(strip->text(), QStringLiteral("Views: 12; Rated: <b>4.5</b>"));
    EXPECT_EQ(strip->findChild<QLabel *>()->textFormat(), Qt::PlainText);
    strip->rateButton()->click();
    strip->gradeBox()->setCurrentIndex(2);
    strip->rateButton()->click();
    EXPECT_EQ(grades, (QStringList{QString(), QStringLiteral("3")}));

    strip->showInfo(VodRequest::readTitleInfo(true, QStringLiteral("13^3.0^1")));
    EXPECT_FALSE(strip->offersRating());
    EXPECT_TRUE(strip->rateButton()->isHidden());

    // Whatever plays next takes the strip and the Play button away.
    main.setTitleControlsShown(true);
    main.setTitleControlsShown(false);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_FALSE(main.titlePlayButton()->isVisible());
}
