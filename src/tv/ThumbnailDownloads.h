#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class HttpTransport;

// Channel pictures that are missing from the "thumbs" folder are fetched in
// the background, one short-lived thread per name, each given its name when
// it starts. A new picture shows from the next channel list build on.
class ThumbnailDownloads
{
public:
    using TransportFactory = std::function<std::unique_ptr<HttpTransport>()>;

    // The picture port of the central host: 82, or 9010 in the zelcom edition.
    static QString address(const QString &serverBaseAddress, const QString &name, bool zelcomEdition);
    // A name the server sends must stay a file name inside the thumbs folder.
    static bool isSafeName(const QString &name);

    ThumbnailDownloads(QString thumbsFolder, TransportFactory makeTransport);
    // Waits for the transfers still running (each is bounded in time).
    ~ThumbnailDownloads();

    void start(const QStringList &names, const QString &serverBaseAddress, bool zelcomEdition);
    // Tests: waits until every transfer started so far has ended.
    void wait();

    // One transfer: the picture is written whole or not at all; on any
    // failure no file is left behind.
    static bool fetch(HttpTransport &transport, const QString &address, const QString &target);

private:
    QString m_folder;
    TransportFactory m_makeTransport;
    std::vector<std::thread> m_threads;
};
