#include "PlayerTestSupport.h"
#include "app/ModuleLoader.h"
#include "support/TempDir.h"
#include "tv/PlayerView.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>


// Desktop playback moves the video into another window, which gives the
// view a new OpenGL context and so a new renderer. The play must go on from
// where it was, its picture drawn in the new window, not start again or fail.
TEST(MpvPlayerView, MovedToAnotherWindowPlaysOnFromWhereItWas)
{
    TempDir dir;
    const QString clip = dir.file(QStringLiteral("clip.wmv"));
    ASSERT_EQ(makeClip(clip, 30, true), 0);

    QWidget first;
    first.resize(400, 300);
    auto *firstLayout = new QVBoxLayout(&first);
    QString error;
    std::unique_ptr<PlayerView> player = createFromModule<PlayerView, QWidget *>(
        QStringLiteral(KTV_MODULE_DIR "/ktvmedia.so"), "ktvCreatePlayerView", &error, &first);
    ASSERT_TRUE(player) << error.toStdString();
    QStringList failures;
    bool shown = false;
    player->onFirstFrame = [&] { shown = true; };
    player->onFailed = [&](const QString &why) { failures.append(why); };
    firstLayout->addWidget(player->widget());
    first.show();
    player->play(clip, 1);
    ASSERT_TRUE(pumpUntil([&] { return shown; }, 20000)) << failures.join(u';').toStdString();
    player->seekTo(10);
    ASSERT_TRUE(pumpUntil([&] { return player->progress().position >= 10; }, 10000));

    QWidget second;
    second.resize(500, 400);
    auto *secondLayout = new QVBoxLayout(&second);
    secondLayout->addWidget(player->widget());
    second.show();
    first.hide();
    pump(1500);

    EXPECT_TRUE(failures.isEmpty()) << failures.join(u';').toStdString();
    EXPECT_GE(player->progress().position, 10.0) << "the play went on, it did not start again";
    EXPECT_TRUE(player->snapshot(dir.file(QStringLiteral("after.png")))) << "the video is on";
    // The widget belongs to the second window now; it goes with it.
    player->widget()->setParent(nullptr);
}

// A title with sound played where no sound device answers (a machine without
// one, this test's private display): its end is the end of the media, which
// starts a re-run's next part, not a failure shown as "communication error...".
TEST(MpvPlayerView, AFiniteTitleEndsAsMediaAlsoWithoutASoundDevice)
{
    TempDir dir;
    const QString clip = dir.file(QStringLiteral("short.wmv"));
    ASSERT_EQ(makeClip(clip, 2, true, QStringLiteral("160x120")), 0);
    QWidget window;
    window.resize(200, 150);
    auto *layout = new QVBoxLayout(&window);
    QString error;
    std::unique_ptr<PlayerView> player = createFromModule<PlayerView, QWidget *>(
        QStringLiteral(KTV_MODULE_DIR "/ktvmedia.so"), "ktvCreatePlayerView", &error, &window);
    ASSERT_TRUE(player) << error.toStdString();
    QStringList failures;
    bool ended = false;
    player->onFailed = [&](const QString &why) { failures.append(why); };
    player->onEnded = [&] { ended = true; };
    layout->addWidget(player->widget());
    window.show();
    player->play(clip, 1);
    EXPECT_TRUE(pumpUntil([&] { return ended || !failures.isEmpty(); }, 20000));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u';').toStdString();
    player->widget()->setParent(nullptr);
}
