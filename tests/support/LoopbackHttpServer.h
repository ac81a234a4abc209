#pragma once

#include <QByteArray>
#include <QList>
#include <atomic>
#include <mutex>
#include <thread>

// A one-connection-at-a-time HTTP server on 127.0.0.1 for client tests: it
// records each raw request head and answers with a canned response, or
// stalls, or closes without answering.
class LoopbackHttpServer
{
public:
    enum class Mode { Answer, Stall, Close };

    LoopbackHttpServer();
    ~LoopbackHttpServer();

    quint16 port() const { return m_port; }
    QString baseAddress() const;

    void answer(int status, const QByteArray &body, const QByteArray &extraHeaders = {});
    // The body ends where the connection closes: no length is declared.
    void answerWithoutLength(int status, const QByteArray &body);
    // Each connection gets the next of `bodies` (status 200, no length, the
    // connection closed at its end); once they are used up, connections are
    // closed without an answer.
    void answerInTurn(const QList<QByteArray> &bodies);
    void setMode(Mode mode) { m_mode = mode; }
    // A slow server: each answer leaves this long after its request came in.
    void setAnswerDelay(int ms) { m_delayMs = ms; }
    QList<QByteArray> requests() const;

private:
    void run();

    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<Mode> m_mode{Mode::Answer};
    std::atomic<int> m_delayMs{0};
    mutable std::mutex m_mutex;
    QByteArray m_response;
    QList<QByteArray> m_turns;
    bool m_inTurn = false;
    QList<QByteArray> m_requests;
    std::thread m_thread;
};
