#pragma once

#include "VodRequest.h"

#include <QString>

#include <functional>

struct SessionState;
class CommandChannel;
class ParentalControl;
class VodSurface;

// Choosing a catalogue title: the price question ("vode"), the confirmation,
// the purchase ("voda") and the balance refresh, playback of the address,
// the refusals, and on education networks the views/rating strip and grading.
class VodController {
public:
    struct Parts {
        SessionState &session;
        CommandChannel &channel;
        ParentalControl &parental;
        VodSurface &surface;
        // The pause between the purchase and the balance request; empty: Delay.
        std::function<void(int ms)> pause = {};
    };

    static constexpr int kRefusalSeconds = 4;
    static constexpr int kRefusalBalloonMs = 20000;
    static constexpr int kDisconnectBalloonMs = 10000;
    static constexpr int kPurchasePauseMs = 1000;

    explicit VodController(Parts parts);

    // A title of the catalogue menu; `adult` when its category is "Adult".
    void request(const QString &title, bool adult);
    // "Rate this video" with the grade box's text ("1".."5", empty when none is chosen).
    void rate(const QString &grade);
    // The title the education strip belongs to (what a grade rates).
    QString stripTitle() const { return m_stripTitle; }

private:
    void run(const QString &title, bool buy, bool adult);
    VodRequest::TitleInfo titleInfo(const QString &title);

    Parts m;
    QString m_stripTitle;
};
