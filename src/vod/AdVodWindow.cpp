/*
 * Builds the clip approval dialog: a list of pending lines, three fields for the chosen line, a
 * video area and three buttons, each wired to a slot that hands the work to ClipApproval. "Lista"
 * fills the list. Selecting a line fills the fields and plays its preview in a player that the
 * factory makes on first use. Approving a line removes it and clears the fields. The preview is
 * stopped before each new selection, after an approval and when the dialog closes.
 */
#include "AdVodWindow.h"

#include "ClipApproval.h"
#include "app/Catalogue.h"
#include "tv/PlayerView.h"
#include "widgets/InfoBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
constexpr double kPreviewCacheSeconds = 3;
}

// Every widget is parented to the dialog, so Qt deletes them with it; only m_player is held by
// unique_ptr, and it stays empty until the first selection.
AdVodWindow::AdVodWindow(ClipApproval &approval, PlayerFactory makePlayer, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint),
      m_approval(approval),
      m_makePlayer(std::move(makePlayer)),
      m_list(new QListWidget(this)),
      m_userLabel(new QLabel(this)),
      m_user(new QLineEdit(this)),
      m_clipLabel(new QLabel(this)),
      m_clip(new QLineEdit(this)),
      m_sectionLabel(new QLabel(this)),
      m_section(new QLineEdit(this)),
      m_video(new QWidget(this)),
      m_videoLayout(new QVBoxLayout(m_video)),
      m_listButton(new QPushButton(this)),
      m_approve(new QPushButton(this)),
      m_close(new QPushButton(this))
{
    // Fixed object names let each widget be looked up by name with QObject::findChild.
    setObjectName(QStringLiteral("TForm36"));
    m_list->setObjectName(QStringLiteral("pendingClips"));
    m_user->setObjectName(QStringLiteral("uploader"));
    m_clip->setObjectName(QStringLiteral("clipName"));
    m_section->setObjectName(QStringLiteral("clipSection"));
    m_listButton->setObjectName(QStringLiteral("lista"));
    m_approve->setObjectName(QStringLiteral("aproba"));
    m_close->setObjectName(QStringLiteral("inchide"));
    // Only the uploader is read-only; the clip name and section stay editable, and approveClicked
    // sends their edited text.
    m_user->setReadOnly(true);
    // A buddy lets the label's mnemonic move the keyboard focus to its field.
    m_userLabel->setBuddy(m_user);
    m_clipLabel->setBuddy(m_clip);
    m_sectionLabel->setBuddy(m_section);
    m_video->setMinimumSize(320, 240);
    m_video->setStyleSheet(QStringLiteral("background: black"));
    // With no margins, the player widget added later fills the whole black video area.
    m_videoLayout->setContentsMargins(0, 0, 0, 0);

    connect(m_listButton, &QPushButton::clicked, this, &AdVodWindow::listClicked);
    // This signal also fires when clear() in listClicked empties the list; lineSelected then finds
    // no current item and only stops the player.
    connect(m_list, &QListWidget::currentRowChanged, this, &AdVodWindow::lineSelected);
    connect(m_approve, &QPushButton::clicked, this, &AdVodWindow::approveClicked);
    // The button goes through the overridden reject, so the preview stops before the dialog hides.
    connect(m_close, &QPushButton::clicked, this, &AdVodWindow::reject);

    auto *fields = new QFormLayout;
    fields->addRow(m_userLabel, m_user);
    fields->addRow(m_clipLabel, m_clip);
    fields->addRow(m_sectionLabel, m_section);
    auto *right = new QVBoxLayout;
    right->addLayout(fields);
    right->addWidget(m_video, 1);
    auto *top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_listButton);
    buttons->addWidget(m_approve);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(760, 420);
    // Sets all visible texts; until this call the labels and buttons have none.
    ChangeLanguage();
}

AdVodWindow::~AdVodWindow() = default;

// The captions are fixed strings that pass through no catalogue, so calling this again after a
// language change gives the same texts.
void AdVodWindow::ChangeLanguage()
{
    setWindowTitle(QStringLiteral("AdVod"));
    m_listButton->setText(QStringLiteral("Lista"));
    m_approve->setText(QStringLiteral("Aproba Clip"));
    m_close->setText(QStringLiteral("Inchide"));
    m_userLabel->setText(QStringLiteral("Utilizator:"));
    m_clipLabel->setText(QStringLiteral("Nume Clip:"));
    m_sectionLabel->setText(QStringLiteral("Sectiune:"));
    m_list->setAccessibleName(QStringLiteral("Lista"));
    m_video->setAccessibleName(QStringLiteral("Preview"));
}

// A failed request leaves the list as it was; a successful one replaces it whole, even with no
// lines.
void AdVodWindow::listClicked()
{
    QStringList lines;
    if (!m_approval.pending(&lines))
        return;
    m_list->clear();
    m_list->addItems(lines);
}

// Each selection first stops any preview, then splits the line into its three fields and plays it.
// The player is made only while none exists and a factory was given. If the factory returns null,
// it is tried again on the next selection.
void AdVodWindow::lineSelected()
{
    stopPlayer();
    const QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    const ClipRequest::PendingClip clip = m_approval.select(item->text());
    m_user->setText(clip.uploader);
    m_clip->setText(clip.clip);
    m_section->setText(clip.section);
    if (!m_player && m_makePlayer) {
        m_player = m_makePlayer(m_video);
        if (m_player) {
            m_videoLayout->addWidget(m_player->widget());
            // The operator starts and stops the clip with the player's own controls.
            m_player->setOwnControls(true);
        }
    }
    if (m_player)
        m_player->play(m_approval.previewAddress(clip), kPreviewCacheSeconds);
}

// Sends the selected line with the clip and section as they are now edited. Any message in the
// outcome is shown: through InfoBox when it is marked for translation, through PlainMessageBox
// otherwise. Only an approval removes the line and clears the fields.
void AdVodWindow::approveClicked()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    const ClipApproval::Outcome out = m_approval.approve(item->text(), m_clip->text(), m_section->text());
    if (!out.message.isEmpty()) {
        if (out.translate)
            InfoBox(this, out.message);
        else
            PlainMessageBox(this, out.message);
    }
    if (!out.approved)
        return;
    {
        const QSignalBlocker quiet(m_list); // no other line gets selected and played
        // takeItem detaches the item and hands over ownership, so it is deleted here.
        delete m_list->takeItem(m_list->row(item));
        // With no current row, a later "Aproba Clip" click finds no item and does nothing.
        m_list->setCurrentRow(-1);
    }
    stopPlayer();
    m_user->clear();
    m_clip->clear();
    m_section->clear();
}

// Does nothing until the first player has been made.
void AdVodWindow::stopPlayer()
{
    if (m_player)
        m_player->stop();
}

// QDialog routes Escape and the window's close button here as well, so every way of closing stops
// the preview.
void AdVodWindow::reject()
{
    stopPlayer();
    QDialog::reject();
}
