/*
 * Plays a 30-second silent clip in EduTakeWindow's media panel, using a player view made by the
 * factory the window is given. The factory also keeps a raw pointer to that view, so the test can
 * drive it while the window holds the owning pointer. After the first frame, positions sampled
 * after pumping events show that the clip plays, that one click holds it within 0.1 s, and that a
 * second click moves it on again.
 */
#include "PlayerTestSupport.h"
#include "app/ModuleLoader.h"
#include "edu/EduTakeWindow.h"
#include "support/TempDir.h"
#include "tv/PlayerView.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The player advances only while events are processed, so the position is read after pumping them
// for ms.
double positionAfter(PlayerView *player, int ms)
{
    pump(ms);
    return player->progress().position;
}

} // namespace

// A question's video in the media panel stops with a click on it and goes on
// from where it stood with the next click.
TEST(QuestionVideo, AClickPausesAndAnotherGoesOn)
{
    TempDir dir;
    const QString clip = dir.file(QStringLiteral("question.wmv"));
    ASSERT_EQ(makeClip(clip, 30, false), 0);
    PlayerView *player = nullptr;
    QString error;
    EduTakeWindow window(
        [&](QWidget *parent) {
            auto made = createFromModule<PlayerView, QWidget *>(
                QStringLiteral(KTV_MODULE_DIR "/ktvmedia.so"), "ktvCreatePlayerView", &error, parent);
            // The raw pointer is taken before the unique_ptr is returned and handed over.
            player = made.get();
            return made;
        },
        556, 1107);
    window.show();
    window.setMedia(EduTakeView::Media::Video, clip);
    // The factory runs inside setMedia, so player is set only after it; otherwise error holds the
    // loader's message.
    ASSERT_TRUE(player) << error.toStdString();
    bool shown = false;
    player->onFirstFrame = [&] { shown = true; };
    ASSERT_TRUE(pumpUntil([&] { return shown; }, 20000)) << "the question's video never showed";
    ASSERT_GT(positionAfter(player, 1500), 0.5) << "the video does not play";

    QTest::mouseClick(player->widget(), Qt::LeftButton);
    // The first 500 ms let the pause take effect before its position becomes the reference.
    const double stopped = positionAfter(player, 500);
    EXPECT_NEAR(positionAfter(player, 1000), stopped, 0.1) << "a click did not pause the video";

    QTest::mouseClick(player->widget(), Qt::LeftButton);
    EXPECT_GT(positionAfter(player, 1500), stopped + 0.5) << "the next click did not resume it";
    // Stops playback before the window and its player are destroyed.
    window.stopMedia();
}
