#pragma once

#include <QRect>

// Where the player window puts its areas for an outer size W x H: the video
// area, the channel list, the control strip's buttons and the bottom pages.
// Positions given "from the right" are W minus a distance, so the strip and
// the window buttons follow the right edge while the video area grows.
struct PlayerLayout {
    struct Input {
        int width = 0;
        int height = 0;
        bool listShown = true;
        bool pagesShown = true;
        // A wider window frame (a newer desktop) moves the window buttons 5
        // pixels further left and narrows the list; this window has no frame
        // of its own, so the client passes false.
        bool newerSystem = false;
    };

    // The "<" button widens or narrows the window by this much, the bottom
    // pages button heightens or lowers it by that much.
    static constexpr int kListWidthChange = 170;
    static constexpr int kPagesHeightChange = 137;
    static constexpr int kVideoTop = 15;
    static constexpr int kMargin = 3;
    static constexpr int kPagesHeight = 137;

    QRect videoArea;
    QRect channelList;
    QRect bottomPages; // empty when the pages are hidden
    bool versionVisible = false;
    int versionLeft = 0;
    int closeLeft = 0; // "X"
    int fullScreenLeft = 0; // "^"
    int minimiseLeft = 0; // "_"
    int listButtonLeft = 0; // "<" / ">"
    int pagesButtonLeft = 0; // "^" / "v"
    int pagesButtonTop = 0;
    int volumeLeft = 0;
    int volumeTop = 0;
    int pictureButtonsLeft = 0;
    int pictureButtonsTop = 0;
    int supportLinkLeft = 0;

    static PlayerLayout compute(const Input &in);
};
