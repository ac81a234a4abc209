/*
 * Builds the Phone page widget, which holds no call state of its own. The constructor creates
 * every child, pairs labels with their boxes, builds the twelve-key pad from kKeypad and re-emits
 * the children's clicks, slider moves and toggles as the page's own signals. It then lays
 * everything out and sets the translated texts through ChangeLanguage. The other methods each read
 * or write one widget, so the code driving the phone holds the state and pushes texts in through
 * the setters.
 */
#include "PhonePage.h"

#include "app/Catalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {
// Three columns, top to bottom.
const char kKeypad[3][5] = { "147*", "2580", "369#" };
// Both volume sliders run from 0 to this value and start at it, so a new page shows full volume.
constexpr int kMaxVolumePosition = 10;

// The box can be read, selected and copied but not typed into; its text changes only through the
// page's setters. The object name lets it be found by name.
QLineEdit *readOnlyBox(const char *name)
{
    auto *box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    return box;
}
} // namespace

// Every child is created without a parent. Each one becomes owned by the page because it is placed
// in a layout or group that ends up under the page, so a widget added later must also be put into
// a layout here.
PhonePage::PhonePage(QWidget *parent)
    : QWidget(parent),
      m_numberLabel(new QLabel),
      m_number(new QLineEdit),
      m_dial(new QPushButton),
      m_hangUp(new QPushButton),
      m_history(new QPushButton),
      m_check(new QPushButton),
      m_phonebook(new QPushButton),
      m_statusLabel(new QLabel),
      m_status(readOnlyBox("status")),
      m_priceGroup(new QGroupBox),
      m_destinationLabel(new QLabel),
      m_destination(readOnlyBox("destination")),
      m_rateLabel(new QLabel),
      m_rate(readOnlyBox("rate")),
      m_creditsLabel(new QLabel),
      m_credits(readOnlyBox("credits")),
      m_clockLabel(new QLabel),
      m_clock(readOnlyBox("clock")),
      m_deviceGroup(new QGroupBox),
      m_speakerLabel(new QLabel),
      m_speaker(new QComboBox),
      m_microphoneLabel(new QLabel),
      m_microphone(new QComboBox),
      m_volumeGroup(new QGroupBox),
      m_speakerVolumeLabel(new QLabel),
      m_speakerVolume(new QSlider(Qt::Horizontal)),
      m_speakerMute(new QCheckBox),
      m_microphoneVolumeLabel(new QLabel),
      m_microphoneVolume(new QSlider(Qt::Horizontal)),
      m_microphoneMute(new QCheckBox)
{
    setObjectName(QStringLiteral("phonePage"));
    m_number->setObjectName(QStringLiteral("phoneNumber"));
    // Matches what clockText(0, 0) produces, so the clock reads the same before the first call as
    // after a reset.
    m_clock->setText(QStringLiteral("00:00"));
    // Where a label's text carries an ampersand mnemonic, its shortcut moves focus to the paired
    // widget.
    const std::pair<QLabel *, QWidget *> buddies[] = {
        { m_numberLabel, m_number },
        { m_statusLabel, m_status },
        { m_destinationLabel, m_destination },
        { m_rateLabel, m_rate },
        { m_creditsLabel, m_credits },
        { m_clockLabel, m_clock },
        { m_speakerLabel, m_speaker },
        { m_microphoneLabel, m_microphone },
        { m_speakerVolumeLabel, m_speakerVolume },
        { m_microphoneVolumeLabel, m_microphoneVolume },
    };
    for (const auto &[label, box] : buddies)
        label->setBuddy(box);
    // The range and start value are set before the valueChanged connections below, so building the
    // page emits no speakerVolumeMoved or microphoneVolumeMoved.
    for (QSlider *slider : { m_speakerVolume, m_microphoneVolume }) {
        slider->setRange(0, kMaxVolumePosition);
        slider->setValue(kMaxVolumePosition);
    }

    auto *keypad = new QGridLayout;
    // Column is the outer loop because kKeypad holds columns. For example, column 1, row 3 reads
    // '0' and lands in grid cell (3, 1). m_keys therefore fills column by column: 1 4 7 * 2 5 8 0
    // 3 6 9 #.
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 4; ++row) {
            const QChar key = QLatin1Char(kKeypad[column][row]);
            auto *button = new QPushButton(QString(key));
            button->setObjectName(QStringLiteral("key") + key);
            button->setFixedSize(34, 20);
            // The lambda captures the character by value, so each button reports its own key. The
            // object name becomes "key" plus the character, e.g. "key#".
            connect(button, &QPushButton::clicked, this, [this, key] { Q_EMIT keyClicked(key); });
            keypad->addWidget(button, row, column);
            m_keys.append(button);
        }
    }

    // Enter in the number box goes through the Dial button's click, so it reaches dialClicked by
    // the same path. It does nothing while Dial is disabled, because QAbstractButton::click
    // ignores disabled buttons.
    connect(m_number, &QLineEdit::returnPressed, m_dial, &QPushButton::click);
    // These connections are signal to signal: the page only relays, and listeners connect to the
    // page rather than to its private children.
    connect(m_dial, &QPushButton::clicked, this, &PhonePage::dialClicked);
    connect(m_hangUp, &QPushButton::clicked, this, &PhonePage::hangUpClicked);
    connect(m_history, &QPushButton::clicked, this, &PhonePage::historyClicked);
    connect(m_check, &QPushButton::clicked, this, &PhonePage::checkClicked);
    connect(m_phonebook, &QPushButton::clicked, this, &PhonePage::phonebookClicked);
    // valueChanged fires on every change of value, including changes made by setVolumePositions,
    // not only on drags by the user.
    connect(m_speakerVolume, &QSlider::valueChanged, this, &PhonePage::speakerVolumeMoved);
    connect(m_microphoneVolume, &QSlider::valueChanged, this, &PhonePage::microphoneVolumeMoved);
    connect(m_speakerMute, &QCheckBox::toggled, this, &PhonePage::speakerMuteToggled);
    connect(m_microphoneMute, &QCheckBox::toggled, this, &PhonePage::microphoneMuteToggled);

    // The page sits in the short panel under the video: every row counts.
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(m_numberLabel);
    // Stretch 1 gives the number box all spare width in the row.
    numberRow->addWidget(m_number, 1);
    numberRow->addWidget(m_check);
    auto *callButtons = new QVBoxLayout;
    callButtons->setSpacing(2);
    // The 20-pixel height matches the keypad buttons, so the button column and the pad line up row
    // for row.
    for (QPushButton *button : { m_dial, m_hangUp, m_history, m_phonebook }) {
        button->setFixedHeight(20);
        callButtons->addWidget(button);
    }
    keypad->setSpacing(2);

    // The price of the number and the balance, in one frameless group.
    m_priceGroup->setFlat(true);
    // Together with setFlat, this strips the group's frame and spacing so it takes no more room
    // than a bare grid.
    m_priceGroup->setStyleSheet(QStringLiteral("QGroupBox { border: 0; margin: 0; padding: 0; }"));
    auto *price = new QGridLayout(m_priceGroup);
    price->setContentsMargins(0, 0, 0, 0);
    price->setVerticalSpacing(2);
    price->addWidget(m_destinationLabel, 0, 0);
    // The destination spans columns 1 to 3, over both the rate and the credits boxes, because a
    // country and operator text is longer than a number.
    price->addWidget(m_destination, 0, 1, 1, 3);
    price->addWidget(m_rateLabel, 1, 0);
    price->addWidget(m_rate, 1, 1);
    price->addWidget(m_creditsLabel, 1, 2);
    price->addWidget(m_credits, 1, 3);
    auto *state = new QGridLayout;
    state->setVerticalSpacing(2);
    state->addWidget(m_statusLabel, 0, 0);
    state->addWidget(m_status, 0, 1);
    state->addWidget(m_clockLabel, 0, 2);
    state->addWidget(m_clock, 0, 3);
    // The status box gets three parts of the spare width and the clock one.
    state->setColumnStretch(1, 3);
    state->setColumnStretch(3, 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(2);
    right->addLayout(state);
    right->addWidget(m_priceGroup);
    // The stretch keeps the state and price rows at the top when the panel is taller than they
    // need.
    right->addStretch();

    auto *devices = new QGridLayout(m_deviceGroup);
    devices->addWidget(m_speakerLabel, 0, 0);
    devices->addWidget(m_speaker, 0, 1);
    devices->addWidget(m_microphoneLabel, 1, 0);
    devices->addWidget(m_microphone, 1, 1);
    auto *volumes = new QGridLayout(m_volumeGroup);
    volumes->addWidget(m_speakerVolumeLabel, 0, 0);
    volumes->addWidget(m_speakerVolume, 0, 1);
    volumes->addWidget(m_speakerMute, 0, 2);
    volumes->addWidget(m_microphoneVolumeLabel, 1, 0);
    volumes->addWidget(m_microphoneVolume, 1, 1);
    volumes->addWidget(m_microphoneMute, 1, 2);
    // Never shown: the devices and volumes are the phone's, set by code.
    m_deviceGroup->hide();
    m_volumeGroup->hide();

    auto *body = new QHBoxLayout;
    body->addLayout(keypad);
    body->addLayout(callButtons);
    // Only the right-hand column grows with the window; the keypad and call buttons keep their
    // size.
    body->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 2);
    layout->setSpacing(3);
    layout->addLayout(numberRow);
    layout->addLayout(body);
    layout->addWidget(m_deviceGroup);
    layout->addWidget(m_volumeGroup);
    layout->addStretch();

    // Called last, after m_keys is filled, so the keys get their accessible names on the first
    // pass.
    ChangeLanguage();
}

// Can be called again whenever the language changes. Each call replaces every visible text and
// accessible name, so nothing is appended twice.
void PhonePage::ChangeLanguage()
{
    m_numberLabel->setText(GetLang(QStringLiteral("Phone Number")));
    m_dial->setText(GetLang(QStringLiteral("Dial")));
    m_hangUp->setText(GetLang(QStringLiteral("Hang Up")));
    m_history->setText(GetLang(QStringLiteral("History")));
    m_check->setText(GetLang(QStringLiteral("Check NO")));
    m_phonebook->setText(GetLang(QStringLiteral("Phonebook")));
    m_statusLabel->setText(GetLang(QStringLiteral("Status")));
    m_destinationLabel->setText(GetLang(QStringLiteral("Country - Operator")));
    m_rateLabel->setText(GetLang(QStringLiteral("Credits / Min")));
    m_creditsLabel->setText(GetLang(QStringLiteral("Your Credits")));
    m_clockLabel->setText(GetLang(QStringLiteral("Timer")));
    m_speakerLabel->setText(GetLang(QStringLiteral("Speaker")));
    m_microphoneLabel->setText(GetLang(QStringLiteral("Microphone")));
    m_speakerVolumeLabel->setText(GetLang(QStringLiteral("Speaker Volume")));
    m_microphoneVolumeLabel->setText(GetLang(QStringLiteral("Mic Volume")));
    m_speakerMute->setText(GetLang(QStringLiteral("Mute")));
    m_microphoneMute->setText(GetLang(QStringLiteral("Mute")));
    // A lone digit or sign says nothing to a screen reader.
    for (QPushButton *button : std::as_const(m_keys))
        button->setAccessibleName(GetLang(QStringLiteral("Key")) + u' ' + button->text());
}

// The base class runs first. shown is emitted on every show event, not only the first, so a
// receiver that must act once has to track that itself.
void PhonePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Q_EMIT shown();
}

// Looks up a button by its text with a linear scan over the twelve keys; any character not on the
// pad gives nullptr.
QPushButton *PhonePage::key(QChar key) const
{
    for (QPushButton *button : m_keys) {
        if (button->text() == QString(key))
            return button;
    }
    return nullptr;
}

QString PhonePage::number() const
{
    return m_number->text();
}

void PhonePage::setNumber(const QString &number)
{
    m_number->setText(number);
}

void PhonePage::setStatus(const QString &text)
{
    m_status->setText(text);
}

QString PhonePage::status() const
{
    return m_status->text();
}

void PhonePage::setDestination(const QString &text)
{
    m_destination->setText(text);
    // setText leaves the cursor at the end, so a text wider than the box would show only its tail.
    // Moving the cursor back to 0 shows its start.
    m_destination->setCursorPosition(0);
}

QString PhonePage::destination() const
{
    return m_destination->text();
}

void PhonePage::setRate(const QString &text)
{
    m_rate->setText(text);
    // Same reason as for the destination: a long rate shows from its first character.
    m_rate->setCursorPosition(0);
}

QString PhonePage::rate() const
{
    return m_rate->text();
}

void PhonePage::setCredits(const QString &text)
{
    m_credits->setText(text);
}

QString PhonePage::credits() const
{
    return m_credits->text();
}

void PhonePage::setClock(const QString &text)
{
    m_clock->setText(text);
}

QString PhonePage::clock() const
{
    return m_clock->text();
}

// Each list is rebuilt from scratch. An index of -1 leaves that list with no selection, which the
// index readers report as 0.
void PhonePage::setDevices(
    const QStringList &microphones, int microphone, const QStringList &speakers, int speaker)
{
    m_microphone->clear();
    m_microphone->addItems(microphones);
    m_microphone->setCurrentIndex(microphone);
    m_speaker->clear();
    m_speaker->addItems(speakers);
    m_speaker->setCurrentIndex(speaker);
}

int PhonePage::microphoneIndex() const
{
    // currentIndex is -1 for an empty list or no selection; qMax turns that into 0, the default
    // device's index.
    return qMax(0, m_microphone->currentIndex());
}

int PhonePage::speakerIndex() const
{
    return qMax(0, m_speaker->currentIndex());
}

QString PhonePage::microphoneName() const
{
    return m_microphone->currentText();
}

QString PhonePage::speakerName() const
{
    return m_speaker->currentText();
}

// QSlider clamps each value to 0..kMaxVolumePosition, so 15 lands at 10. A change of value also
// emits the matching *VolumeMoved signal through the connections in the constructor.
void PhonePage::setVolumePositions(int speaker, int microphone)
{
    m_speakerVolume->setValue(speaker);
    m_microphoneVolume->setValue(microphone);
}
