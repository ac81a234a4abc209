/*
 * A dark strip that reports the user's seek, pause and mute requests as signals and leaves
 * carrying them out to its listener. The slider has a fixed number of steps and does not know the
 * play's length. setPosition stores the length on the slider as a dynamic property, and the seek
 * lambda reads it back to turn a step into seconds. The bar keeps the last pause and mute states
 * so that ChangeLanguage can translate the captions again. The bar starts hidden, and its own Hide
 * button hides it again.
 */
#include "PlayerBar.h"

#include "app/Catalogue.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

namespace {
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 15;
constexpr int kSliderSteps = 1000; // the slider's positions across the whole length
} // namespace

PlayerBar::PlayerBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("playerBar"));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    setAutoFillBackground(true);

    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_position = new QSlider(Qt::Horizontal, this);
    m_position->setObjectName(QStringLiteral("position"));
    m_position->setRange(0, kSliderSteps);
    // A click or drag does not seek until setSeekable enables the slider.
    m_position->setEnabled(false);
    m_mute = new QPushButton(this);
    m_pause = new QPushButton(this);
    m_hide = new QPushButton(this);
    // The buttons are 15 pixels high: a smaller font without padding keeps
    // the longest caption ("Unmute", and its translations) whole.
    QFont small = font();
    small.setPixelSize(10);
    for (QPushButton *button : { m_mute, m_pause, m_hide }) {
        button->setFixedSize(kButtonWidth, kButtonHeight);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFont(small);
        button->setStyleSheet(QStringLiteral("padding: 0px;"));
    }
    connect(m_hide, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_pause, &QPushButton::clicked, this, &PlayerBar::pauseClicked);
    connect(m_mute, &QPushButton::clicked, this, &PlayerBar::muteClicked);
    auto seek = [this] {
        // Before the first setPosition the property is unset and reads as 0, so no seek is sent.
        // With a length of 3600 s, step 250 asks for 900 s.
        const double length = m_position->property("length").toDouble();
        if (length > 0 && m_position->isEnabled())
            Q_EMIT seekRequested(length * m_position->value() / kSliderSteps);
    };
    // A drag seeks where it ends; a click on the groove, the keys and assistive
    // technology move the value at once. The player's own updates come with
    // the signals blocked (setPosition).
    connect(m_position, &QSlider::sliderReleased, this, seek);
    connect(m_position, &QSlider::valueChanged, this, [this, seek] {
        // While the handle is held, every value change is skipped, and the single seek comes from
        // sliderReleased.
        if (!m_position->isSliderDown())
            seek();
    });
    ChangeLanguage();
    // The bar stays hidden until its owner shows it.
    hide();
}

void PlayerBar::resizeEvent(QResizeEvent *)
{
    const int w = width();
    // The slider fills everything below the top 20 pixels.
    m_position->setGeometry(0, 20, w, height() - 20);
    m_hide->move(w - 52, 5);
    m_pause->move(m_hide->x() - kButtonWidth - 2, 5);
    m_mute->move(m_pause->x() - kButtonWidth - 2, 5);
    // The buttons are placed right to left with 2-pixel gaps. At a width of 400, Hide sits at x
    // 348, Pause at 296 and Mute at 244, which leaves the progress label 234 pixels. The label's
    // width cannot go below 0 on a very narrow bar.
    m_progress->setGeometry(5, 5, qMax(0, m_mute->x() - 10), 15);
}

void PlayerBar::setProgressText(const QString &text)
{
    m_progress->setText(text);
}

QString PlayerBar::progressText() const
{
    return m_progress->text();
}

void PlayerBar::setPosition(double seconds, double length)
{
    m_position->setProperty("length", length);
    // The length is stored even when the method returns early, so a drag that ends later seeks
    // against the latest length.
    if (m_position->isSliderDown() || length <= 0)
        return;
    // Blocking the slider's signals keeps this update from echoing back as a seekRequested.
    const QSignalBlocker quiet(m_position);
    // For example, 30 s of 120 s sets the slider to step 250. Positions past the end are held at
    // step 1000.
    m_position->setValue(int(kSliderSteps * qBound(0.0, seconds / length, 1.0)));
}

void PlayerBar::setSeekable(bool seekable)
{
    m_position->setEnabled(seekable);
}

bool PlayerBar::seekable() const
{
    return m_position->isEnabled();
}

void PlayerBar::setPauseCaption(bool playing)
{
    // The state is remembered so that ChangeLanguage can redraw the caption in a new language
    // without being told the state again.
    m_playing = playing;
    m_pause->setText(GetLang(playing ? QStringLiteral("Pause") : QStringLiteral("Play")));
}

void PlayerBar::setMuteCaption(bool muted)
{
    m_muted = muted;
    m_mute->setText(GetLang(muted ? QStringLiteral("Unmute") : QStringLiteral("Mute")));
}

void PlayerBar::ChangeLanguage()
{
    setPauseCaption(m_playing);
    setMuteCaption(m_muted);
    // Hide's caption does not depend on any state, so it is translated directly.
    m_hide->setText(GetLang(QStringLiteral("Hide")));
    m_position->setAccessibleName(GetLang(QStringLiteral("Position")));
}
