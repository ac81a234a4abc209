/*
 * Holds what the question and page windows share: a left side that subclasses fill through
 * mainSide, a media panel, a flat comment button, and a single-shot timer that closes the window.
 * The media panel stacks a picture label and a video holder. The window is narrow without media
 * and wide with it, with both widths supplied by the subclass. A video player is made through the
 * factory on the first video and then reused, and clicks on it toggle pause through this window's
 * event filter. done stops the timer and the media before emitting closed.
 */
#include "EduTakeWindow.h"

#include "EduPrefaceWindow.h"
#include "app/Catalogue.h"
#include "tv/PlayerView.h"
#include "widgets/InfoBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

EduTakeWindow::EduTakeWindow(PlayerFactory makePlayer, int narrowWidth, int wideWidth, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint),
      m_makePlayer(std::move(makePlayer)),
      m_narrow(narrowWidth),
      m_wide(wideWidth),
      m_main(new QWidget(this)),
      m_media(new QStackedWidget(this)),
      m_picture(new QLabel),
      m_videoHolder(new QWidget),
      m_comment(new QPushButton(this)),
      m_closing(new QTimer(this))
{
    // Above the modal Tests window that opens it.
    setWindowModality(Qt::ApplicationModal);
    m_picture->setObjectName(QStringLiteral("eduPicture"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(200, 200);
    m_videoHolder->setObjectName(QStringLiteral("eduVideo"));
    new QVBoxLayout(m_videoHolder);
    m_videoHolder->layout()->setContentsMargins(0, 0, 0, 0);
    m_media->addWidget(m_picture);
    m_media->addWidget(m_videoHolder);
    m_media->setVisible(false);
    m_comment->setObjectName(QStringLiteral("eduTakeComment"));
    m_comment->setFlat(true);
    m_comment->setAutoDefault(false);
    m_comment->setCursor(Qt::PointingHandCursor);
    m_closing->setSingleShot(true);
    // The timer is single-shot, so closeTake(ms) closes the window once; openTake stops it so a
    // pending close cannot hit a reopened run.
    connect(m_closing, &QTimer::timeout, this, &QDialog::close);
    connect(m_comment, &QPushButton::clicked, this, &EduTakeWindow::commentClicked);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_main, 0);
    layout->addWidget(m_media, 1);
    resize(m_narrow, 460);
}

EduTakeWindow::~EduTakeWindow()
{
    // A widget going away under the mouse is sent a leave event, which
    // passes this window's filter: the filter must not meet a player half
    // destroyed.
    if (m_player) {
        m_player->widget()->removeEventFilter(this);
        m_player.reset();
    }
}

void EduTakeWindow::ChangeLanguage()
{
    m_comment->setText(GetLang(QStringLiteral("Comment")));
    m_picture->setAccessibleName(GetLang(QStringLiteral("Picture")));
}

void EduTakeWindow::openTake(const QString &caption)
{
    m_closing->stop();
    setWindowTitle(caption);
    ChangeLanguage();
    // Each run starts narrow with no media, clearing whatever the previous run left.
    setMedia(Media::None, {});
    show();
    raise();
    activateWindow();
}

void EduTakeWindow::closeTake(int ms)
{
    if (ms <= 0)
        close();
    else
        m_closing->start(ms);
}

void EduTakeWindow::inform(const QString &text)
{
    PlainMessageBox(this, text);
}

bool EduTakeWindow::ask(const QString &text)
{
    return PlainMessageBox(this, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
        == QMessageBox::Yes;
}

void EduTakeWindow::showPreface(const QString &startLine, const QString &endLine, const QString &text)
{
    EduPrefaceWindow preface(this);
    preface.setContents(startLine, endLine, text);
    // The preface is a local modal dialog, so this call returns only once it is closed.
    preface.exec();
}

void EduTakeWindow::setMedia(Media kind, const QString &file)
{
    stopMedia();
    // The old picture is cleared for every kind, so it never lingers behind a video or a missing
    // file.
    m_pictureFile.clear();
    m_picture->clear();
    if (kind == Media::None) {
        m_media->setVisible(false);
        resize(m_narrow, height());
        return;
    }
    m_media->setVisible(true);
    resize(m_wide, height());
    if (kind == Media::Picture) {
        m_pictureFile = file;
        m_media->setCurrentWidget(m_picture);
        showPicture();
        return;
    }
    m_media->setCurrentWidget(m_videoHolder);
    // The player is created only once. If the factory returns null, the panel stays empty and
    // every later video tries the factory again.
    if (!m_player && m_makePlayer) {
        m_player = m_makePlayer(m_videoHolder);
        if (m_player) {
            m_videoHolder->layout()->addWidget(m_player->widget());
            m_player->widget()->installEventFilter(this);
        }
    }
    if (m_player) {
        // Each new video starts unpaused, so the first click pauses it.
        m_paused = false;
        m_player->play(file, 1);
    }
}

void EduTakeWindow::showPicture()
{
    if (m_pictureFile.isEmpty())
        return;
    // The picture is loaded from the file at every call, including every resize, and scaled to the
    // label's current size with its proportions kept.
    const QPixmap pixmap(m_pictureFile);
    if (pixmap.isNull())
        return;
    m_picture->setPixmap(pixmap.scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void EduTakeWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    showPicture();
}

void EduTakeWindow::stopMedia()
{
    if (m_player)
        m_player->stop();
}

bool EduTakeWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (m_player && watched == m_player->widget() && event->type() == QEvent::MouseButtonPress) {
        m_paused = !m_paused;
        m_player->setPaused(m_paused);
        // Returning true swallows the press, so the player never sees it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void EduTakeWindow::done(int result)
{
    m_closing->stop();
    stopMedia();
    QDialog::done(result);
    // closed is emitted after QDialog::done, so listeners find the window already hidden.
    Q_EMIT closed();
}
