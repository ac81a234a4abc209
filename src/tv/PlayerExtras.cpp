#include "PlayerExtras.h"

#include "AdvertBrowser.h"
#include "app/AppState.h"
#include "app/AtomicFile.h"
#include "app/Catalogue.h"
#include "app/Delay.h"
#include "ChannelSwitcher.h"
#include "PlayerController.h"
#include "app/DiagnosticLog.h"
#include "app/Edition.h"
#include "MainWindow.h"
#include "app/NetworkTables.h"
#include "OptionsPage.h"
#include "protocol/SessionController.h"
#include "protocol/SessionState.h"
#include "protocol/CommandChannel.h"
#include "protocol/LazyHttpTransport.h"
#include "GuidePanel.h"
#include "MostViewedLine.h"
#include "PlayerView.h"
#include "PreviewPicture.h"
#include "ThumbnailDownloads.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <atomic>
#include <thread>

namespace {
constexpr int kSignOffWaitMs = 1000;

// Background pictures are small: a short bound keeps the end of the run
// (which waits for the thumbnail threads) short too.
std::unique_ptr<HttpTransport> newTransport()
{
    CurlTransport::Options options;
    options.connectTimeoutMs = 5000;
    options.totalTimeoutMs = 15000;
    options.maxAnswerBytes = CurlTransport::kPictureLimit;
    return std::make_unique<LazyHttpTransport>(options);
}
} // namespace

PlayerExtras::PlayerExtras(Parts parts) : m(parts)
{
    m_thumbnails = std::make_unique<ThumbnailDownloads>(m.app.dataFolder + QStringLiteral("thumbs/"), newTransport);
    m.sessionController.downloadThumbnails = [this](const QStringList &names) {
        DiagnosticLog::write(QStringLiteral("thumbnails"), names.join(QStringLiteral(", ")));
        m_thumbnails->start(names, m.session.serverBaseAddress, Edition::kZelcom);
    };

    m_guide = std::make_unique<GuidePanel>(GuidePanel::Parts{
        m.main, m.browser, [this] { return m.session.serverBaseAddress; },
        [this] { return m.session.user; }, m.rerunChoice, [this] { m.player.stopAdvertisementTimer(); },
        [this] { m.session.advertisementShown = false; }, {}});
    m.sessionController.showNowOn = [this] { m_guide->AcumlaKTV(); };
    if (Edition::kNowOn) {
        QMenu *popup = m.main.popupMenu();
        const QList<QAction *> items = popup->actions();
        m_nowOnItem = new QAction(GetLang(QStringLiteral("Now on Kestrel TV")), popup);
        popup->insertAction(items.size() > 1 ? items.at(1) : nullptr, m_nowOnItem);
        m_nowOnItem->setVisible(false);
        connect(m_nowOnItem, &QAction::triggered, this, [this] { m_guide->AcumlaKTV(); });
    }

    m_mostViewed = std::make_unique<MostViewedLine>(
        &m.main,
        [this](MostViewedLine::Answered answered) {
            m.channel.sendLater(m.session.serverBaseAddress, Command(QStringLiteral("top")), this,
                                [answered](const CommandResult &top) { answered(top.ok, top.answer); });
        },
        [this] { return m.networks.GetServer2(m.session.serverBaseAddress); }, Edition::kZelcom);
    m.main.setVideoTopLine(m_mostViewed->label());

    PreviewPicture::Hooks hooks;
    hooks.osdEnabled = [this] { return m.main.optionsPage()->osd(); };
    hooks.playing = [this] { return m.player.isPlaying(); };
    hooks.download = [](const QString &address, const QString &file) {
        // Bounded by the transport's time-outs. A failed download keeps the
        // picture shown before.
        std::thread([address, file] {
            const HttpResult picture = newTransport()->get(address.toUtf8());
            if (picture.ok && !picture.body.isEmpty())
                AtomicFile::write(file, picture.body);
        }).detach();
    };
    hooks.startChannel = [this](const QString &caption) {
        const auto found = m.main.channelList()->findItems(caption, Qt::MatchExactly);
        if (found.isEmpty())
            return;
        m.main.channelList()->setCurrentItem(found.first());
        m.switcher.ChangeChannelClick();
    };
    m_preview = std::make_unique<PreviewPicture>(m.main.videoPanel(), m.app.dataFolder, hooks);

    connect(&m.player, &PlayerController::contentStarted, this, &PlayerExtras::contentStarted);
    connect(&m.sessionController, &SessionController::sessionStarted, this, &PlayerExtras::sessionStarted);
    // The window hides and shows the most-viewed line itself; the preview is ours.
    connect(&m.main, &MainWindow::fullScreenChanged, this, [this] { m_preview->hideForFullScreen(); });
}

PlayerExtras::~PlayerExtras() = default;

void PlayerExtras::sessionStarted()
{
    m_preview->setServerBaseAddress(m.session.serverBaseAddress);
    if (m_nowOnItem) {
        m_nowOnItem->setText(GetLang(QStringLiteral("Now on Kestrel TV")));
        m_nowOnItem->setVisible(true);
    }
    m_mostViewed->start();
}

void PlayerExtras::contentStarted(const QString &title, bool live)
{
    m_guide->contentStarted();
    m_preview->contentStarted(title, live);
    // The player is made by the first play; its video is watched from then on.
    QTimer::singleShot(0, this, [this] {
        if (PlayerView *player = m.player.player())
            m_preview->watchVideo(player->widget());
    });
}

void PlayerExtras::sendSignOffNotice()
{
    const QString base = m.session.serverBaseAddress;
    const Command notice = Command(QStringLiteral("logf")).credentials(m.session.user, m.session.password);
    // Its own client on its own thread; the answer is not read. The end of
    // the run waits for it at most a second, answering window events
    // meanwhile, and the transfer gives up by then too, so no thread is left
    // in the middle of a request while the program ends.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([base, notice, done] {
        CurlTransport::Options options;
        options.connectTimeoutMs = kSignOffWaitMs;
        options.totalTimeoutMs = kSignOffWaitMs;
        LazyHttpTransport transport(options);
        CommandChannel(transport).send(base, notice);
        *done = true;
    }).detach();
    QElapsedTimer waited;
    waited.start();
    while (!*done && waited.elapsed() < kSignOffWaitMs)
        Delay(10);
}
