#pragma once

#include "ClipRequest.h"

#include <QString>
#include <QStringList>

struct SessionState;
class CommandChannel;

// "AdVod" without widgets: the clips waiting for approval, the preview
// address of one, and its approval. The window's texts are the operators'
// own (Romanian) and are shown as they are.
class ClipApproval {
public:
    static constexpr const char *kSeparators
        = "Caracterele \",\",\"^\",\"&\",\"%\" si \"|\" nu sunt permise in "
          "denumirea fisierului sau a sectiunii...";
    static constexpr const char *kApproved = "Clipul a fost introdus in Video Mall...";
    static constexpr const char *kCommunicationError = "communication error...";

    ClipApproval(SessionState &session, CommandChannel &channel);

    // "Lista": false when the request failed (the list stays as it was).
    bool pending(QStringList *lines);
    // Selecting a line: its three fields and the address the player loads.
    ClipRequest::PendingClip select(const QString &line) const;
    QString previewAddress(const ClipRequest::PendingClip &clip) const;

    struct Outcome {
        bool approved = false;
        QString message; // shown as it is; empty when nothing is to be said
        bool translate = false;
    };
    // "Aproba Clip" on the selected pending line.
    Outcome approve(const QString &line, const QString &clip, const QString &section);

private:
    SessionState &m_session;
    CommandChannel &m_channel;
};

using TForm36Logic = ClipApproval;
