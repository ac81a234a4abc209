/*
 * Builds the Re-Run page's combo boxes, buttons and status labels once, fills the weekday and hour
 * boxes itself and forwards index changes and clicks as the page's own signals. Quality and part
 * boxes are filled from outside through setQualities and setParts. The weekday and quality boxes
 * keep English text as item data, so ChangeLanguage can retranslate the shown texts without losing
 * the choice.
 */
#include "RerunPage.h"

#include "RerunRequest.h"
#include "app/Catalogue.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTime>
#include <QVBoxLayout>

RerunPage::RerunPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rerunPage"));
    // Every combo box made here is a child of the page with an object name and no items.
    auto box = [this](const char *name) {
        auto *b = new QComboBox(this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    m_channelLabel = new QLabel(this);
    m_picker = box("rerunPicker");
    m_picker->setMinimumWidth(180);
    m_weekdayLabel = new QLabel(this);
    m_weekday = box("rerunWeekday");
    m_timeLabel = new QLabel(this);
    m_time = box("rerunTime");
    m_qualityLabel = new QLabel(this);
    m_quality = box("rerunQuality");
    m_partLabel = new QLabel(this);
    m_day = new QLabel(this);
    m_day->setObjectName(QStringLiteral("rerunDay"));
    m_part = box("rerunPart");
    m_recStart = new QPushButton(this);
    m_recStart->setObjectName(QStringLiteral("rerunRecStart"));
    m_recStop = new QPushButton(this);
    m_recStop->setObjectName(QStringLiteral("rerunRecStop"));
    m_view = new QPushButton(this);
    m_view->setObjectName(QStringLiteral("rerunView"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("rerunStatus"));
    m_status->setTextFormat(Qt::PlainText); // refusals and channel names from the server
    m_status->setFrameShape(QFrame::StyledPanel);
    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("rerunProgress"));
    m_progress->setFrameShape(QFrame::StyledPanel);
    m_progress->hide();
    // The lists are named after their labels for assistive technology.
    m_channelLabel->setBuddy(m_picker);
    m_weekdayLabel->setBuddy(m_weekday);
    m_timeLabel->setBuddy(m_time);
    m_qualityLabel->setBuddy(m_quality);
    m_partLabel->setBuddy(m_part);

    // Each weekday item carries its English name as data and blank text until ChangeLanguage
    // writes the translation.
    for (const QString &day : RerunRequest::kWeekdays)
        m_weekday->addItem(QString(), day);
    // No weekday starts selected; the connections are made only after this, so filling and
    // clearing here reach no outside slot.
    m_weekday->setCurrentIndex(-1);
    ChangeTimeFormat(false);
    // ChangeTimeFormat just selected the current hour because the box was empty; this clears it
    // again so the page opens with no slot chosen.
    m_time->setCurrentIndex(-1);

    connect(m_picker, &QComboBox::currentIndexChanged, this, &RerunPage::channelChanged);
    connect(m_weekday, &QComboBox::currentIndexChanged, this, &RerunPage::slotChanged);
    connect(m_time, &QComboBox::currentIndexChanged, this, &RerunPage::slotChanged);
    connect(m_quality, &QComboBox::currentIndexChanged, this, &RerunPage::qualityChanged);
    connect(m_view, &QPushButton::clicked, this, &RerunPage::viewClicked);
    connect(m_recStart, &QPushButton::clicked, this, &RerunPage::recStartClicked);
    connect(m_recStop, &QPushButton::clicked, this, &RerunPage::recStopClicked);

    auto *grid = new QGridLayout;
    grid->addWidget(m_channelLabel, 0, 0);
    grid->addWidget(m_picker, 1, 0);
    grid->addWidget(m_weekdayLabel, 0, 1);
    grid->addWidget(m_weekday, 1, 1);
    grid->addWidget(m_timeLabel, 0, 2);
    grid->addWidget(m_time, 1, 2);
    grid->addWidget(m_qualityLabel, 2, 0);
    grid->addWidget(m_quality, 3, 0);
    auto *partHead = new QHBoxLayout;
    partHead->addWidget(m_partLabel);
    partHead->addWidget(m_day);
    partHead->addStretch();
    grid->addLayout(partHead, 2, 1);
    grid->addWidget(m_part, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_recStart);
    buttons->addWidget(m_recStop);
    buttons->addWidget(m_view);
    grid->addLayout(buttons, 3, 2);
    grid->setColumnStretch(3, 1);
    grid->setVerticalSpacing(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->addLayout(grid);
    layout->addStretch();
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_progress);
    layout->addLayout(statusRow);
    ChangeLanguage();
}

void RerunPage::ChangeTimeFormat(bool twentyFourHour)
{
    m_twentyFourHour = twentyFourHour;
    // The index is kept rather than the text, since the 12- and 24-hour lists hold the same 24
    // slots in the same order.
    const int selected = m_time->currentIndex();
    const QSignalBlocker quiet(m_time); // the slot itself does not change
    m_time->clear();
    m_time->addItems(RerunRequest::rerunHourTexts(twentyFourHour));
    // Hour 14 selects index 14, "2:00 PM - 3:00 PM" in the 12-hour list.
    m_time->setCurrentIndex(selected >= 0 ? selected : QTime::currentTime().hour());
}

void RerunPage::setQualities(const QStringList &english)
{
    // Not blocked: clearing, adding the first item and resetting to -1 can each emit
    // qualityChanged, ending with no quality selected.
    m_quality->clear();
    for (const QString &q : english)
        m_quality->addItem(GetLang(q), q);
    m_quality->setCurrentIndex(-1);
}

QString RerunPage::selectedQuality() const
{
    // The item data, not the shown text, is returned, so the value stays English in every
    // language.
    return m_quality->currentIndex() < 0 ? QString() : m_quality->currentData().toString();
}

void RerunPage::setParts(int count)
{
    // Blocked, unlike the quality box: refilling the parts emits no index change.
    const QSignalBlocker quiet(m_part);
    m_part->clear();
    for (int i = 1; i <= count; ++i)
        m_part->addItem(GetLang(QStringLiteral("part")) + u' ' + QString::number(i));
    // Count 3 selects "part 3" at index 2; count 0 gives index -1, no selection.
    m_part->setCurrentIndex(count - 1);
}

void RerunPage::clearParts()
{
    m_part->clear();
}

void RerunPage::setDayLabel(const QString &english)
{
    m_dayWord = english;
    // The English word is kept so ChangeLanguage can redraw it; "Today" shows as its translation
    // in parentheses.
    m_day->setText(english.isEmpty() ? QString() : u'(' + GetLang(english) + u')');
}

QString RerunPage::dayLabel() const
{
    return m_day->text();
}

void RerunPage::setStatus(const QString &text)
{
    m_status->setText(text);
}

QString RerunPage::status() const
{
    return m_status->text();
}

void RerunPage::ChangeLanguage()
{
    m_channelLabel->setText(GetLang(QStringLiteral("Select Channel")));
    m_weekdayLabel->setText(GetLang(QStringLiteral("Select Weekday")));
    m_timeLabel->setText(GetLang(QStringLiteral("Select Time")));
    m_qualityLabel->setText(GetLang(QStringLiteral("Select Quality")));
    m_partLabel->setText(GetLang(QStringLiteral("Select Part")));
    m_progress->setAccessibleName(GetLang(QStringLiteral("Recording progress")));
    for (int i = 0; i < m_weekday->count(); ++i)
        m_weekday->setItemText(i, GetLang(m_weekday->itemData(i).toString()));
    for (int i = 0; i < m_quality->count(); ++i)
        m_quality->setItemText(i, GetLang(m_quality->itemData(i).toString()));
    // Redraws the day label from the kept English word in the new language.
    setDayLabel(m_dayWord);
    m_recStart->setText(GetLang(QStringLiteral("Rec Start")));
    m_recStop->setText(GetLang(QStringLiteral("Rec Stop")));
    m_view->setText(GetLang(QStringLiteral("View")));
}

void RerunPage::setProgress(const QString &text)
{
    m_progress->setText(text);
    m_progress->setVisible(!text.isEmpty());
}

QString RerunPage::progress() const
{
    // isHidden reflects only the explicit hide, so the text still counts while the page itself is
    // out of view.
    return m_progress->isHidden() ? QString() : m_progress->text();
}
