/*
 * Builds a real MainWindow over an AppState and checks its behaviour from outside. The tests cover
 * how the side and bottom panels resize the window, how the filter and favourites narrow the
 * channel list, and where keys go depending on focus. They also cover how the message panels time
 * out, what full screen hides and which popup items a logout hides. Finally they check when the
 * position slider asks to seek and what the title strip offers. Most tests show the window so
 * geometry and visibility are real, and read results through accessors or signal spies.
 */
#include "app/AppState.h"
#include "app/Delay.h"
#include "tv/MainWindow.h"
#include "tv/PlayerBar.h"
#include "app/MainSettings.h"
#include "protocol/LoginAnswer.h"
#include "support/TempDir.h"
#include "tv/OptionsPage.h"
#include "vod/TitleBar.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <QMenu>
#include <QTest>

#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

// The first QStackedWidget found under the window stands for the video area; its geometry is in
// its parent's coordinates.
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
    // At 800 by 644 the test expects the video area at (3, 15), 586 wide and 481 high.
    EXPECT_EQ(videoArea(main), QRect(3, 15, 586, 481));
    // Hiding the side panel takes 170 pixels off the window (800 to 630) while the video keeps its
    // 586 width. Toggling again restores 800.
    main.toggleSidePanel();
    EXPECT_EQ(main.width(), 630);
    EXPECT_EQ(videoArea(main).width(), 586);
    EXPECT_FALSE(main.channelList()->isVisible());
    main.toggleSidePanel();
    EXPECT_EQ(main.width(), 800);

    // Hiding the bottom panel takes 137 pixels off the height. The video area and the side panel
    // then both fill the window height less 26.
    main.toggleBottomPanel();
    EXPECT_EQ(main.height(), 644 - 137);
    EXPECT_EQ(videoArea(main).height(), main.height() - 26);
    // The side panel: the filter row with the list below it.
    EXPECT_EQ(main.sidePanel()->height(), main.height() - 26);
    // QRect::bottom is top plus height minus one, so this checks that the list reaches the side
    // panel's last row of pixels.
    EXPECT_EQ(main.channelList()->geometry().bottom(), main.sidePanel()->height() - 1);
}

QStringList shownRows(const MainWindow &main)
{
    // Rows are read in list order and hidden rows are skipped, because filtering hides rows rather
    // than removing them.
    QStringList rows;
    for (int row = 0; row < main.channelList()->count(); ++row) {
        if (!main.channelList()->item(row)->isHidden())
            rows.append(main.channelList()->item(row)->text());
    }
    return rows;
}

TEST(PlayerWindow, TheFilterAndTheFavouritesNarrowTheListAndEnterStartsWhatIsShown)
{
    AppState state;
    MainWindow main { state };
    main.show();
    TempDir data;
    const QString favourites = data.file(QStringLiteral("favourites.txt"));
    // One favourite, Sport, is on file before the list is shown.
    data.write(QStringLiteral("favourites.txt"), "Sport\n");
    main.useFavourites(favourites);
    ChannelList::Options options;
    options.network = QStringLiteral("velmar");
    options.nowOnCaption = QStringLiteral("@Now on Kestrel TV");
    ChannelList list;
    list.build(LoginAnswer::parse(QStringLiteral("Sport,Kestrel News,ro_News,Movies,")), options);
    main.showChannels(list, data.path());
    QStringList all = shownRows(main);
    // The four channels from the login answer plus the caption row give five rows.
    EXPECT_EQ(all.size(), 5);

    QSignalSpy started(&main, &MainWindow::channelActivated);
    // Typing in upper case still matches both news channels, and the caption row stays shown above
    // the matches.
    QTest::keyClicks(main.channelFilterField(), QStringLiteral("NEWS"));
    EXPECT_EQ(shownRows(main), (QStringList { QStringLiteral("@Now on Kestrel TV"), QStringLiteral("Kestrel News"),
                                    QStringLiteral("ro_News") }));
    // Enter in the field starts the first channel shown, as Enter in the list does.
    main.channelFilterField()->setFocus();
    QTest::keyClick(main.channelFilterField(), Qt::Key_Return);
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0][0].toString(), QStringLiteral("@Now on Kestrel TV"));

    main.channelFilterField()->clear();
    // With the filter emptied, the favourites toggle leaves only the caption and the favourite.
    main.favouritesToggle()->click();
    EXPECT_EQ(shownRows(main), (QStringList { QStringLiteral("@Now on Kestrel TV"), QStringLiteral("Sport") }));
    // A credits answer marks a favourite: it stays one.
    list.UpdateChannels(QStringLiteral("Sport,x"));
    main.showChannels(list, data.path());
    EXPECT_EQ(shownRows(main), (QStringList { QStringLiteral("@Now on Kestrel TV"), QStringLiteral("Sport*") }));
    main.favouritesToggle()->click();
    // replaceInStrings changes all in place, so the full list is compared with Sport already
    // starred.
    EXPECT_EQ(shownRows(main), all.replaceInStrings(QStringLiteral("Sport"), QStringLiteral("Sport*")));
}

TEST(PlayerWindow, KeysUsersKnowActOnTheVideoAndLeaveFieldsAndTheListAlone)
{
    AppState state;
    MainWindow main { state };
    main.show();
    // Made active so that QApplication::focusWidget reports the focus inside this window.
    QApplication::setActiveWindow(&main);
    QSignalSpy mute(&main, &MainWindow::muteRequested);
    QSignalSpy louder(&main, &MainWindow::volumeUpRequested);
    QSignalSpy next(&main, &MainWindow::channelNextRequested);

    // In the filter field the letters are text.
    main.channelFilterField()->setFocus();
    QTest::keyClick(main.channelFilterField(), Qt::Key_M);
    EXPECT_EQ(main.channelFilterField()->text(), QStringLiteral("m"));
    EXPECT_EQ(mute.size(), 0);
    // In the list the arrows and page keys move the selection, M mutes.
    main.channelList()->setFocus();
    QTest::keyClick(main.channelList(), Qt::Key_Up);
    QTest::keyClick(main.channelList(), Qt::Key_PageDown);
    EXPECT_EQ(louder.size(), 0);
    EXPECT_EQ(next.size(), 0);
    QTest::keyClick(main.channelList(), Qt::Key_M);
    EXPECT_EQ(mute.size(), 1);
    // On the video the arrows are the volume and the page keys the channel steps.
    main.videoPanel()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), main.videoPanel());
    QTest::keyClick(main.videoPanel(), Qt::Key_Up);
    QTest::keyClick(main.videoPanel(), Qt::Key_PageDown);
    EXPECT_EQ(louder.size(), 1);
    EXPECT_EQ(next.size(), 1);
    // F and F11 toggle full screen; Ctrl+F comes back to the filter field.
    QTest::keyClick(main.videoPanel(), Qt::Key_F);
    EXPECT_TRUE(main.videoFullScreen());
    // Sent to whatever holds focus after F, since going full screen may have moved it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
    EXPECT_FALSE(main.videoFullScreen());
    QTest::keyClick(main.videoPanel(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), main.channelFilterField());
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
    // 1300 ms is past the one second asked by the later call but well short of the five seconds
    // asked first.
    Delay(1300);
    EXPECT_TRUE(main.message().isEmpty());
    EXPECT_TRUE(main.message2().isEmpty());
}

TEST(PlayerWindow, FullScreenHidesTheChromeAndThePlayerBar)
{
    AppState state;
    MainWindow main { state };
    main.show();
    // The player bar is shown first, so that full screen hiding it can be seen.
    main.togglePlayerBar();
    EXPECT_TRUE(main.playerBar()->isVisible());
    main.toggleFullScreen();
    EXPECT_FALSE(main.playerBar()->isVisible());
    EXPECT_FALSE(main.channelList()->isVisible());
    EXPECT_FALSE(main.channelFilterField()->isVisible());
    // In full screen the video area fills the central widget's whole rect.
    EXPECT_EQ(videoArea(main), main.centralWidget()->rect());
    main.toggleFullScreen();
    EXPECT_TRUE(main.channelList()->isVisible());
}

TEST(PlayerWindow, AltEnterIsIgnoredWhileAnExternalPlayerPlays)
{
    AppState state;
    MainWindow main{state};
    main.show();
    MainSettings settings;
    // While the loaded settings choose an external player, Alt+Enter on the list must not go full
    // screen. Once the settings are reloaded without it, the same key does.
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
    // An empty update still lets showChannels build the menu, and the items visible afterwards are
    // taken as the signed-in set.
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
    // After hideSessionMenus a single item stays visible.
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
    // The slider is found by its object name "position".
    auto *slider = main.playerBar()->findChild<QSlider *>(QStringLiteral("position"));
    ASSERT_TRUE(slider);
    QList<double> seeks;
    QObject::connect(&main, &MainWindow::seekRequested, [&](double seconds) { seeks.append(seconds); });

    main.setPlayPosition(60, 600);
    // Passing false marks the title as unable to seek yet, so PageUp asks for nothing.
    main.setPlayProgress(QStringLiteral("10% completed (1 mega downloaded)"), false);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_PageUp);
    EXPECT_TRUE(seeks.isEmpty()) << "a title that cannot seek yet";

    main.setPlayProgress(QStringLiteral("10% completed (1 mega downloaded)"), true);
    // Positions pushed by the player move the slider without asking for a seek.
    main.setPlayPosition(300, 600);
    EXPECT_TRUE(seeks.isEmpty()) << "the player's own position";
    QTest::keyClick(slider, Qt::Key_PageUp);
    ASSERT_EQ(seeks.size(), 1);
    EXPECT_GT(seeks.first(), 300);
    // The test expects slider value 500 to ask for 300 seconds of the 600-second title.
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

    // The first answer ends in 0 and rating is offered. The rating text keeps its markup as
    // characters, because the label shows plain text.
    strip->showInfo(VodRequest::readTitleInfo(true, QStringLiteral("12^<b>4.5</b>^0")));
    EXPECT_TRUE(strip->isVisible());
    EXPECT_TRUE(strip->offersRating());
    EXPECT_EQ(strip->text(), QStringLiteral("Views: 12; Rated: <b>4.5</b>"));
    EXPECT_EQ(strip->findChild<QLabel *>()->textFormat(), Qt::PlainText);
    // The first click, before a grade is picked, sends an empty grade. After index 2 is picked,
    // the second click sends "3".
    strip->rateButton()->click();
    strip->gradeBox()->setCurrentIndex(2);
    strip->rateButton()->click();
    EXPECT_EQ(grades, (QStringList{QString(), QStringLiteral("3")}));

    // An answer ending in 1 takes the rating offer away and hides the rate button.
    strip->showInfo(VodRequest::readTitleInfo(true, QStringLiteral("13^3.0^1")));
    EXPECT_FALSE(strip->offersRating());
    EXPECT_TRUE(strip->rateButton()->isHidden());

    // Whatever plays next takes the strip and the Play button away.
    main.setTitleControlsShown(true);
    main.setTitleControlsShown(false);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_FALSE(main.titlePlayButton()->isVisible());
}
