#include "ThumbnailDownloads.h"

#include "app/AtomicFile.h"
#include "protocol/HttpTransport.h"
#include "protocol/ServerAddress.h"

#include <QFile>
#include <QUrl>

namespace {
constexpr int kThumbnailPort = 82;
constexpr int kZelcomThumbnailPort = 9010;
} // namespace

QString ThumbnailDownloads::address(const QString &serverBaseAddress, const QString &name, bool zelcomEdition)
{
    return ServerAddress::onPort(serverBaseAddress, zelcomEdition ? kZelcomThumbnailPort : kThumbnailPort)
           + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(name + QStringLiteral(".bmp")));
}

bool ThumbnailDownloads::isSafeName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && !name.startsWith(u'.')
           && !name.contains(QChar(0));
}

ThumbnailDownloads::ThumbnailDownloads(QString thumbsFolder, TransportFactory makeTransport)
    : m_folder(std::move(thumbsFolder)), m_makeTransport(std::move(makeTransport))
{
}

ThumbnailDownloads::~ThumbnailDownloads()
{
    wait();
}

bool ThumbnailDownloads::fetch(HttpTransport &transport, const QString &address, const QString &target)
{
    const HttpResult result = transport.get(address.toUtf8());
    if (result.ok && !result.body.isEmpty() && AtomicFile::write(target, result.body))
        return true;
    QFile::remove(target);
    return false;
}

void ThumbnailDownloads::start(const QStringList &names, const QString &serverBaseAddress, bool zelcomEdition)
{
    for (const QString &name : names) {
        if (!isSafeName(name))
            continue;
        // Everything the thread reads is its own copy, taken now.
        const QString from = address(serverBaseAddress, name, zelcomEdition);
        const QString target = m_folder + name + QStringLiteral(".bmp");
        m_threads.emplace_back([from, target, make = m_makeTransport] {
            if (std::unique_ptr<HttpTransport> transport = make())
                fetch(*transport, from, target);
        });
    }
}

void ThumbnailDownloads::wait()
{
    for (std::thread &t : m_threads)
        t.join();
    m_threads.clear();
}
