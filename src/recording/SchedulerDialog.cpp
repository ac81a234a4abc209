/*
 * Builds the fixed-size entry form and its buttons. setChannels fills the channel box, load copies
 * an entry into the fields and entry() reads them back. OK checks the channel, the duration and
 * that the minute has not passed, then emits entryAccepted with the editing flag and closes the
 * dialog. ChangeLanguage sets every visible text through GetLang; it runs at the end of
 * construction and can run again later.
 */
#include "SchedulerDialog.h"

#include "app/Catalogue.h"
#include "widgets/InfoBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A click into the field selects the section under it, so typed digits
// replace it and run on into the next ("0627" gives 06:27); without the
// selection they were inserted into the old value and fixed up into
// another time.
class TypedTimeEdit : public QTimeEdit {
public:
    using QTimeEdit::QTimeEdit;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QTimeEdit::focusInEvent(event);
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, this, [this] { setSelectedSection(currentSection()); });
    }
};

} // namespace

SchedulerDialog::SchedulerDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("schedulerDialog"));
    m_dateLabel = new QLabel(this);
    m_date = new QDateEdit(QDate::currentDate(), this);
    m_date->setObjectName(QStringLiteral("schedulerDate"));
    m_date->setCalendarPopup(true);
    m_hourLabel = new QLabel(this);
    // The HH:mm format hides seconds, and entry() takes only the hour and minute of the time.
    m_hour = new TypedTimeEdit(QTime::currentTime(), this);
    m_hour->setObjectName(QStringLiteral("schedulerHour"));
    m_hour->setDisplayFormat(QStringLiteral("HH:mm"));
    m_durationLabel = new QLabel(this);
    // Free text: OK only refuses it when empty, so a non-number is kept as typed.
    m_duration = new QLineEdit(QStringLiteral("30"), this);
    m_duration->setObjectName(QStringLiteral("schedulerDuration"));
    m_channelLabel = new QLabel(this);
    m_channel = new QComboBox(this);
    m_channel->setObjectName(QStringLiteral("schedulerChannel"));
    m_channel->setMinimumWidth(180);
    m_options = new QGroupBox(this);
    m_deleteAfter = new QCheckBox(m_options);
    m_deleteAfter->setObjectName(QStringLiteral("schedulerDeleteAfter"));
    // Checked by default, the same as SchedulerEntry's deleteAfter default.
    m_deleteAfter->setChecked(true);
    m_shutdown = new QCheckBox(m_options);
    m_shutdown->setObjectName(QStringLiteral("schedulerShutdown"));
    auto *optionsLayout = new QVBoxLayout(m_options);
    optionsLayout->addWidget(m_deleteAfter);
    optionsLayout->addWidget(m_shutdown);
    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("schedulerOk"));
    // As the default button, Enter in the form runs okClicked.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(this);
    connect(m_ok, &QPushButton::clicked, this, &SchedulerDialog::okClicked);
    // Cancel closes without emitting and leaves m_editing as it was.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The fields are named after their labels for assistive technology.
    m_dateLabel->setBuddy(m_date);
    m_hourLabel->setBuddy(m_hour);
    m_durationLabel->setBuddy(m_duration);
    m_channelLabel->setBuddy(m_channel);
    auto *form = new QFormLayout;
    form->addRow(m_dateLabel, m_date);
    form->addRow(m_hourLabel, m_hour);
    form->addRow(m_durationLabel, m_duration);
    form->addRow(m_channelLabel, m_channel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_options);
    layout->addLayout(buttons);
    // The dialog takes the size its layout asks for and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Run last, since it sets texts on every widget created above.
    ChangeLanguage();
}

void SchedulerDialog::setChannels(const QStringList &captions, const QString &current)
{
    m_channel->clear();
    m_channel->addItems(captions);
    // An empty name, or one findText cannot match, gives index -1: no channel is selected, and OK
    // asks for one.
    m_channel->setCurrentIndex(current.isEmpty() ? -1 : m_channel->findText(current, Qt::MatchExactly));
}

bool SchedulerDialog::hasChannels() const
{
    return m_channel->count() > 0;
}

void SchedulerDialog::load(const SchedulerEntry &e)
{
    m_date->setDate(QDate(e.year, e.month, e.day));
    m_hour->setTime(QTime(e.hour, e.minute));
    m_duration->setText(e.duration);
    // A channel no longer in the list leaves no selection, so OK refuses the entry until one is
    // picked.
    m_channel->setCurrentIndex(m_channel->findText(e.channel, Qt::MatchExactly));
    m_deleteAfter->setChecked(e.deleteAfter);
    m_shutdown->setChecked(e.shutdown);
}

SchedulerEntry SchedulerDialog::entry() const
{
    SchedulerEntry e;
    const QDate date = m_date->date();
    const QTime time = m_hour->time();
    e.year = date.year();
    e.month = date.month();
    e.day = date.day();
    e.hour = time.hour();
    e.minute = time.minute();
    e.duration = m_duration->text();
    e.channel = m_channel->currentText();
    e.deleteAfter = m_deleteAfter->isChecked();
    e.shutdown = m_shutdown->isChecked();
    return e;
}

void SchedulerDialog::okClicked()
{
    // Checked in order: channel, then duration, then time; the first failure shows its message and
    // keeps the dialog open.
    if (m_channel->currentIndex() < 0) {
        InfoBox(this, QStringLiteral("No channel selected..."));
        return;
    }
    if (m_duration->text().isEmpty()) {
        InfoBox(this, QStringLiteral("Please enter the duration time in minutes..."));
        return;
    }
    // The scheduler starts an entry only in its own minute: one whose minute
    // has passed would be kept and never run, so it is refused with a word.
    const SchedulerEntry chosen = entry();
    const QDateTime start(QDate(chosen.year, chosen.month, chosen.day), QTime(chosen.hour, chosen.minute));
    // A minute counts as passed only once it is over: with now at 10:15:30, 10:15 passes (10:16 is
    // later) but 10:14 is refused (10:15 is not). An invalid start passes this check.
    if (start.isValid() && start.addSecs(60) <= QDateTime::currentDateTime()) {
        InfoBox(this, QStringLiteral("The date and time you chose have already passed..."));
        return;
    }
    // The flag goes out with the signal and is cleared before it, so a handler that calls
    // editing() already sees false.
    const bool wasEditing = m_editing;
    m_editing = false;
    Q_EMIT entryAccepted(chosen, wasEditing);
    accept();
}

void SchedulerDialog::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Scheduler")));
    m_dateLabel->setText(GetLang(QStringLiteral("Date")));
    m_hourLabel->setText(GetLang(QStringLiteral("Hour")));
    m_durationLabel->setText(GetLang(QStringLiteral("Duration (minutes)")));
    m_channelLabel->setText(GetLang(QStringLiteral("Channel")));
    m_options->setTitle(GetLang(QStringLiteral("Options")));
    m_deleteAfter->setText(GetLang(QStringLiteral("Delete entry after execution")));
    m_shutdown->setText(GetLang(QStringLiteral("Shutdown after recording complete")));
    m_ok->setText(GetLang(QStringLiteral("OK")));
    m_cancel->setText(GetLang(QStringLiteral("Cancel")));
}
