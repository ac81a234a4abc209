/*
 * Builds the page's list and buttons and forwards clicks as signals. Watch and Comment carry the
 * selected line's text, and an activated item carries its own. Nothing selected gives an empty
 * string, which GoLiveDirectory's isBroadcaster rejects. Texts come from ChangeLanguage, called
 * here and again when the language changes.
 */
#include "GoLivePage.h"

#include "app/Catalogue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

GoLivePage::GoLivePage(QWidget *parent)
    : QWidget(parent),
      m_listLabel(new QLabel),
      m_list(new QListWidget),
      m_refresh(new QPushButton),
      m_watch(new QPushButton),
      m_goLive(new QPushButton),
      m_comment(new QPushButton)
{
    setObjectName(QStringLiteral("goLivePage"));
    m_list->setObjectName(QStringLiteral("liveList"));
    // With single selection, selectedLine's first item is the only one.
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listLabel->setBuddy(m_list);
    m_refresh->setObjectName(QStringLiteral("refreshLive"));
    m_watch->setObjectName(QStringLiteral("watchLive"));
    m_goLive->setObjectName(QStringLiteral("openGoLive"));
    m_comment->setObjectName(QStringLiteral("commentLive"));
    // "Comment" is a link-styled control: flat, underlined, in link colour.
    m_comment->setFlat(true);
    m_comment->setCursor(Qt::PointingHandCursor);
    m_comment->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); text-decoration: underline; }"));

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_refresh);
    buttons->addWidget(m_watch);
    buttons->addWidget(m_goLive);
    buttons->addWidget(m_comment);
    buttons->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addWidget(m_listLabel);
    left->addWidget(m_list, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(m_refresh, &QPushButton::clicked, this, &GoLivePage::refreshClicked);
    connect(m_goLive, &QPushButton::clicked, this, &GoLivePage::goLiveClicked);
    connect(m_watch, &QPushButton::clicked, this, [this] { Q_EMIT watchClicked(selectedLine()); });
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { Q_EMIT watchClicked(item->text()); });
    connect(m_comment, &QPushButton::clicked, this, [this] { Q_EMIT commentClicked(selectedLine()); });
    ChangeLanguage();
}

void GoLivePage::ChangeLanguage()
{
    m_listLabel->setText(GetLang(QStringLiteral("Live broadcasts")));
    // The accessible name copies the label, so it must follow the label's setText.
    m_list->setAccessibleName(m_listLabel->text());
    m_refresh->setText(GetLang(QStringLiteral("Refresh")));
    m_watch->setText(GetLang(QStringLiteral("Watch")));
    m_goLive->setText(GetLang(QStringLiteral("Go Live")));
    m_comment->setText(GetLang(QStringLiteral("Comment")));
}

void GoLivePage::setLines(const QStringList &lines)
{
    // Each refresh replaces the whole list.
    m_list->clear();
    // User names from the server: plain items, no markup is read from them.
    m_list->addItems(lines);
}

QString GoLivePage::selectedLine() const
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void GoLivePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Deferred to the event loop, so shown's handlers run after the show event has completed.
    QTimer::singleShot(0, this, &GoLivePage::shown);
}
