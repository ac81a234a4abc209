/*
 * Checks that PlayerLayout::compute turns a window size and the list, pages and last flags into
 * fixed rectangles and offsets. Each test compares exact pixels at 800x644, then what hiding the
 * list or the pages, or setting the last flag, changes.
 */
#include "tv/PlayerLayout.h"

#include <gtest/gtest.h>

namespace {

// Fixes the last flag to false; only the frame test calls compute directly with it true.
PlayerLayout layout(int w, int h, bool list, bool pages)
{
    return PlayerLayout::compute({ w, h, list, pages, false });
}

} // namespace

TEST(PlayerLayout, ListShownAndPagesShownAt800x644)
{
    // Video runs from x 3 to 589 and the list from 626 to 793, both at top 15 and 481 high. The
    // pages start at 501, five below them, and end at 638.
    const PlayerLayout l = layout(800, 644, true, true);
    EXPECT_EQ(l.videoArea, QRect(3, 15, 586, 481));
    EXPECT_EQ(l.channelList, QRect(626, 15, 167, 481));
    EXPECT_EQ(l.bottomPages, QRect(3, 501, 794, 137));
    EXPECT_TRUE(l.versionVisible);
    EXPECT_EQ(l.versionLeft, 682);
    EXPECT_EQ(l.closeLeft, 774);
    EXPECT_EQ(l.fullScreenLeft, 754);
    EXPECT_EQ(l.minimiseLeft, 734);
    EXPECT_EQ(l.listButtonLeft, 598);
    EXPECT_EQ(l.pagesButtonLeft, 596);
    EXPECT_EQ(l.pagesButtonTop, 474);
    EXPECT_EQ(l.volumeLeft, 594);
    EXPECT_EQ(l.volumeTop, 406);
    EXPECT_EQ(l.pictureButtonsTop, 291);
    EXPECT_EQ(l.supportLinkLeft, 607);
}

TEST(PlayerLayout, HidingTheListKeepsTheVideoWidth)
{
    // The "<" button narrows the 800-pixel window by 170: the video area is
    // 800 - 214 before and 630 - 44 after, the same 586 pixels.
    const PlayerLayout shown = layout(800, 644, true, true);
    const PlayerLayout hidden = layout(800 - PlayerLayout::kListWidthChange, 644, false, true);
    EXPECT_EQ(hidden.videoArea.width(), 586);
    EXPECT_EQ(hidden.videoArea.width(), shown.videoArea.width());
    EXPECT_FALSE(hidden.versionVisible);
    // Window buttons and strip move next to the right edge.
    EXPECT_EQ(hidden.closeLeft, 630 - 34);
    EXPECT_EQ(hidden.listButtonLeft, 630 - 32);
    EXPECT_EQ(hidden.volumeLeft, 630 - 36);
    EXPECT_EQ(hidden.fullScreenLeft, 630 - 54);
    EXPECT_EQ(hidden.minimiseLeft, 630 - 74);
    EXPECT_EQ(hidden.pagesButtonLeft, 630 - 34);
}

TEST(PlayerLayout, HidingThePagesGivesListAndVideoTheSameHeight)
{
    for (const bool list : { true, false }) {
        // The expected values match the first test: 507 - 26 = 481 for both heights, 507 - 101 =
        // 406, 507 - 216 = 291 and 507 - 33 = 474. Hiding the pages moves none of them.
        const PlayerLayout l = layout(800, 644 - PlayerLayout::kPagesHeightChange, list, false);
        const int h = 644 - 137;
        EXPECT_EQ(l.videoArea.height(), h - 26) << list;
        EXPECT_EQ(l.channelList.height(), h - 26) << list;
        EXPECT_TRUE(l.bottomPages.isEmpty()) << list;
        EXPECT_EQ(l.volumeTop, h - 101) << list;
        EXPECT_EQ(l.pictureButtonsTop, h - 216) << list;
        EXPECT_EQ(l.pagesButtonTop, h - 33) << list;
    }
}

TEST(PlayerLayout, VersionLabelNeedsRoomAndANewerFrameShiftsTheWindowButtons)
{
    // At this height, 420 pixels is the narrowest width that shows the version label.
    EXPECT_FALSE(layout(419, 460, true, true).versionVisible);
    EXPECT_TRUE(layout(420, 460, true, true).versionVisible);
    // Compared with the first test, close and minimise sit 5 pixels further left (769 against 774,
    // 729 against 734), and the list is 5 narrower (162 against 167).
    const PlayerLayout newer = PlayerLayout::compute({ 800, 644, true, true, true });
    EXPECT_EQ(newer.closeLeft, 800 - 31);
    EXPECT_EQ(newer.minimiseLeft, 800 - 71);
    EXPECT_EQ(newer.channelList.width(), 162);
}
