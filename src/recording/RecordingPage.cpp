/*
 * Builds the Recording page's widgets and layouts once in the constructor and turns each button
 * click into one of the page's own signals, so owners connect to the page rather than to its
 * children. Getters and setters read and write the folder field, status, progress and log
 * directly; only chooseFolder does more, running the directory dialog and reporting the choice
 * through folderChanged. ChangeLanguage runs at the end of construction and rewrites every
 * translated text, so it can be called again whenever the language changes.
 */
#include "RecordingPage.h"

#include "app/Catalogue.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

RecordingPage::RecordingPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("recordingPage"));
    // Each button made here gets an object name, the page as parent and a clicked connection
    // straight to the given signal of this page; its text is set later by ChangeLanguage.
    auto button = [this](const char *name, void (RecordingPage::*signal)()) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, signal);
        return b;
    };
    m_pickerLabel = new QLabel(this);
    m_picker = new QComboBox(this);
    m_picker->setObjectName(QStringLiteral("recordingPicker"));
    m_picker->setMinimumWidth(200);
    m_pic = button("pic", &RecordingPage::picClicked);
    m_folderLabel = new QLabel(this);
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("recordingPath"));
    // textEdited fires only when the user types, not on setText, so setFolder never emits
    // folderChanged and chooseFolder emits it itself.
    connect(m_folder, &QLineEdit::textEdited, this, &RecordingPage::folderChanged);
    m_choose = new QPushButton(QStringLiteral("..."), this);
    m_choose->setObjectName(QStringLiteral("chooseRecordingPath"));
    // The button is sized to its three dots plus 24 pixels of padding, so it stays narrow beside
    // the stretching folder field.
    m_choose->setFixedWidth(m_choose->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    connect(m_choose, &QPushButton::clicked, this, &RecordingPage::chooseFolder);
    m_start = button("recordStart", &RecordingPage::startClicked);
    m_stop = button("recordStop", &RecordingPage::stopClicked);
    m_open = button("recordOpen", &RecordingPage::openClicked);
    m_openFolder = button("recordFolder", &RecordingPage::folderClicked);
    m_schedulerLabel = new QLabel(this);
    m_scheduler = new QListWidget(this);
    m_scheduler->setObjectName(QStringLiteral("schedulerList"));
    m_add = button("schedulerAdd", &RecordingPage::addClicked);
    m_edit = button("schedulerEdit", &RecordingPage::editClicked);
    m_remove = button("schedulerRemove", &RecordingPage::removeClicked);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("recordingStatus"));
    m_status->setTextFormat(Qt::PlainText); // refusals and channel names from the server
    m_status->setFrameShape(QFrame::StyledPanel);
    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("recordingProgress"));
    m_progress->setFrameShape(QFrame::StyledPanel);
    m_progress->hide();
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("writerLog"));
    m_log->setReadOnly(true);
    m_log->hide(); // kept for support: its lines are the writer's diagnostics
    // The fields and the list are named after their labels for assistive technology.
    m_pickerLabel->setBuddy(m_picker);
    m_folderLabel->setBuddy(m_folder);
    m_schedulerLabel->setBuddy(m_scheduler);

    // Left half: row 0 the picker and PIC, row 1 the folder field with its button spanning two
    // columns, row 2 the four action buttons across all three columns.
    auto *left = new QGridLayout;
    left->addWidget(m_pickerLabel, 0, 0);
    left->addWidget(m_picker, 0, 1);
    left->addWidget(m_pic, 0, 2);
    left->addWidget(m_folderLabel, 1, 0);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_choose);
    left->addLayout(folderRow, 1, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : { m_start, m_stop, m_open, m_openFolder })
        buttons->addWidget(b);
    buttons->addStretch();
    left->addLayout(buttons, 2, 0, 1, 3);

    auto *right = new QGridLayout;
    right->addWidget(m_schedulerLabel, 0, 0);
    // The list spans rows 1 to 3 so its three buttons stack beside it.
    right->addWidget(m_scheduler, 1, 0, 3, 1);
    right->addWidget(m_add, 1, 1);
    right->addWidget(m_edit, 2, 1);
    right->addWidget(m_remove, 3, 1);

    auto *top = new QHBoxLayout;
    // The left and right halves share the width 3 to 2, and this top row takes all extra height.
    top->addLayout(left, 3);
    top->addLayout(right, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->setSpacing(2);
    layout->addLayout(top, 1);
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_progress);
    layout->addLayout(statusRow);
    layout->addWidget(m_log);
    ChangeLanguage();
}

QString RecordingPage::folder() const
{
    return m_folder->text();
}

void RecordingPage::setFolder(const QString &folder)
{
    // Setting only on a difference leaves the cursor and undo history alone when the same text
    // comes back.
    if (m_folder->text() != folder)
        m_folder->setText(folder);
}

void RecordingPage::setPicVisible(bool visible)
{
    m_pic->setVisible(visible);
}

void RecordingPage::setStatus(const QString &text)
{
    m_status->setText(text);
}

QString RecordingPage::status() const
{
    return m_status->text();
}

void RecordingPage::appendLog(const QString &line)
{
    m_log->appendPlainText(line);
}

void RecordingPage::clearLog()
{
    m_log->clear();
}

QString RecordingPage::logText() const
{
    return m_log->toPlainText();
}

void RecordingPage::chooseFolder()
{
    // The picker lets the user make a new folder; a chosen folder becomes the
    // field's text and reaches the settings with the next Save Settings.
    const QString start = QDir(folder()).exists() ? folder() : QDir::homePath();
    const QString chosen
        = QFileDialog::getExistingDirectory(this, GetLang(QStringLiteral("Choose File Path")), start);
    // A cancelled dialog returns an empty string, which leaves the field untouched and emits
    // nothing.
    if (chosen.isEmpty())
        return;
    m_folder->setText(chosen);
    Q_EMIT folderChanged(chosen);
}

void RecordingPage::ChangeLanguage()
{
    m_pickerLabel->setText(GetLang(QStringLiteral("Select Channel")));
    m_pic->setText(GetLang(QStringLiteral("PIC")));
    m_folderLabel->setText(GetLang(QStringLiteral("Choose File Path")));
    // The "..." button has no readable text, so it gets the same accessible name as the folder
    // label.
    m_choose->setAccessibleName(GetLang(QStringLiteral("Choose File Path")));
    m_start->setText(GetLang(QStringLiteral("Start")));
    m_stop->setText(GetLang(QStringLiteral("Stop")));
    m_open->setText(GetLang(QStringLiteral("Open")));
    m_openFolder->setText(GetLang(QStringLiteral("Folder")));
    m_schedulerLabel->setText(GetLang(QStringLiteral("Scheduler")));
    m_scheduler->setAccessibleName(m_schedulerLabel->text()); // a list takes no name from its label
    m_add->setText(GetLang(QStringLiteral("Add")));
    m_edit->setText(GetLang(QStringLiteral("Edit")));
    m_remove->setText(GetLang(QStringLiteral("Remove")));
    m_progress->setAccessibleName(GetLang(QStringLiteral("Recording progress")));
}

void RecordingPage::setProgress(const QString &text)
{
    m_progress->setText(text);
    m_progress->setVisible(!text.isEmpty());
}

QString RecordingPage::progress() const
{
    // isHidden reflects only the explicit hide, so the text still counts while the page itself is
    // out of view.
    return m_progress->isHidden() ? QString() : m_progress->text();
}
