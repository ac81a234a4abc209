/*
 * Computes where every area and button of the player window goes for one outer size, in two
 * independent choices: whether the channel list is shown sets the widths and the right-hand
 * positions, and whether the bottom pages are shown sets the heights and the vertical positions.
 * Every horizontal position is W minus a fixed distance, so only the video area and the list grow
 * with the window. With `newerSystem`, the window buttons and the version label move 5 pixels
 * further left and the list is 5 pixels narrower.
 */
#include "PlayerLayout.h"

PlayerLayout PlayerLayout::compute(const Input &in)
{
    const int W = in.width;
    const int H = in.height;
    // The extra left shift for the window buttons and the version label; 0 when `newerSystem` is
    // false.
    const int frame = in.newerSystem ? 5 : 0;
    PlayerLayout l;
    l.supportLinkLeft = W - 193;
    const int listWidth = in.newerSystem ? 162 : 167;

    int videoWidth = 0;
    if (in.listShown) {
        l.versionVisible = W >= 420;
        // With the list shown, the video leaves room for it: W=800 gives a video 586 wide and a
        // list starting at 626.
        videoWidth = W - 214;
        l.channelList.setLeft(W - 174);
        l.versionLeft = W - 118 - frame;
        l.fullScreenLeft = W - 46 - frame;
        l.minimiseLeft = W - 66 - frame;
        l.closeLeft = W - 26 - frame;
        l.listButtonLeft = W - 202;
        l.pagesButtonLeft = W - 204;
        l.volumeLeft = W - 206;
        l.pictureButtonsLeft = W - 206;
    } else {
        l.versionVisible = false;
        // Without the list, only the narrow control strip remains: W=800 gives a video 756 wide.
        videoWidth = W - 44;
        l.channelList.setLeft(W - 174); // hidden; kept where it was
        l.closeLeft = W - 34;
        l.listButtonLeft = W - 32;
        l.volumeLeft = W - 36;
        l.pictureButtonsLeft = W - 36;
        l.fullScreenLeft = W - 54;
        l.minimiseLeft = W - 74;
        l.pagesButtonLeft = W - 34;
        l.versionLeft = W - 118 - frame;
    }

    int videoHeight = 0;
    int listHeight = 0;
    if (in.pagesShown) {
        // The pages sit 143 above the bottom edge. With H=600 they start at 457, while the video
        // (top 15, height 437) ends at 452.
        l.bottomPages = QRect(kMargin, H - 143, W - 6, kPagesHeight);
        l.volumeTop = H - 238;
        l.pictureButtonsTop = H - 353;
        l.pagesButtonTop = H - 170;
        videoHeight = H - 163;
        listHeight = H - 163;
    } else {
        l.volumeTop = H - 101;
        l.pictureButtonsTop = H - 216;
        l.pagesButtonTop = H - 33;
        videoHeight = H - 26;
        listHeight = H - 26;
    }
    l.videoArea = QRect(kMargin, kVideoTop, videoWidth, videoHeight);
    // Only the left edge was set in the branches; the list is rebuilt here around it with the
    // video's top and the height chosen above.
    l.channelList = QRect(l.channelList.left(), kVideoTop, listWidth, listHeight);
    return l;
}
