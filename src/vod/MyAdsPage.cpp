/*
 * Builds a page that lists the user's ads, with Refresh, Add New and View buttons and a column of
 * details for the chosen ad. The page holds no logic of its own. Buttons and selection become
 * signals, and the View and selection signals carry the selected line's text. The owner fills the
 * list with setAdLines and the details with setDetails. The details are kept in m_details, so
 * ChangeLanguage can redraw their captions in a new language without asking the server again.
 */
#include "MyAdsPage.h"

#include "app/Catalogue.h"
#include "widgets/InfoBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

MyAdsPage::MyAdsPage(QWidget *parent)
    : QWidget(parent),
      m_listLabel(new QLabel),
      m_list(new QListWidget),
      m_refresh(new QPushButton),
      m_addNew(new QPushButton),
      m_view(new QPushButton),
      m_validUntil(new QLabel),
      m_message(new QLabel),
      m_link(new QLabel),
      m_views(new QLabel)
{
    setObjectName(QStringLiteral("myAdsPage"));
    m_list->setObjectName(QStringLiteral("adList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listLabel->setBuddy(m_list);
    // The details come from the server: shown as the letters they are.
    for (QLabel *label : { m_validUntil, m_message, m_link, m_views }) {
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    m_refresh->setObjectName(QStringLiteral("refreshAds"));
    m_addNew->setObjectName(QStringLiteral("addNewAd"));
    m_view->setObjectName(QStringLiteral("viewAd"));

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_refresh);
    buttons->addWidget(m_addNew);
    buttons->addWidget(m_view);
    buttons->addStretch(1);
    auto *details = new QVBoxLayout;
    details->addWidget(m_validUntil);
    details->addWidget(m_message);
    details->addWidget(m_link);
    details->addWidget(m_views);
    details->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addWidget(m_listLabel);
    left->addWidget(m_list, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 2);
    layout->addLayout(buttons);
    layout->addLayout(details, 3);

    connect(m_refresh, &QPushButton::clicked, this, &MyAdsPage::refreshClicked);
    connect(m_addNew, &QPushButton::clicked, this, &MyAdsPage::addNewClicked);
    // Nothing is emitted without a selection, because an empty string stands for no selection.
    connect(m_view, &QPushButton::clicked, this, [this] {
        if (!selectedLine().isEmpty())
            Q_EMIT viewClicked(selectedLine());
    });
    // Only a non-empty selection is passed on, so deselecting emits nothing.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        if (!selectedLine().isEmpty())
            Q_EMIT adSelected(selectedLine());
    });
    ChangeLanguage();
}

void MyAdsPage::ChangeLanguage()
{
    m_listLabel->setText(GetLang(QStringLiteral("My Ads")));
    m_list->setAccessibleName(m_listLabel->text());
    m_refresh->setText(GetLang(QStringLiteral("Refresh")));
    m_addNew->setText(GetLang(QStringLiteral("Add New")));
    m_view->setText(GetLang(QStringLiteral("View")));
    // Redraws the detail labels so that their captions follow the new language too.
    showDetails();
}

QString MyAdsPage::selectedLine() const
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

// Replacing the lines drops the selection. m_details is left as it is, so the previous ad's
// details stay shown until setDetails is called.
void MyAdsPage::setAdLines(const QStringList &lines)
{
    m_list->clear();
    m_list->addItems(lines);
}

void MyAdsPage::setDetails(const AdRequest::Details &details)
{
    m_details = details;
    showDetails();
}

void MyAdsPage::showDetails()
{
    // Each label reads as the translated caption, a colon and the server's value, for example
    // "Views: 12".
    const auto caption = [](const char *english, const QString &value) {
        return GetLang(QString::fromLatin1(english)) + QStringLiteral(": ") + value;
    };
    m_validUntil->setText(caption("Valid until", m_details.validUntil));
    m_message->setText(caption("Message", m_details.message));
    m_link->setText(caption("Link or email", m_details.link));
    m_views->setText(caption("Views", m_details.views));
}

void MyAdsPage::showPageInformation(const QString &englishText)
{
    InfoBox(this, englishText);
}

void MyAdsPage::showEvent(QShowEvent *event)
{
    // The base handler runs first. shown is queued rather than emitted directly, so it reaches
    // listeners on a later pass of the event loop.
    QWidget::showEvent(event);
    // After the page has painted: the list request waits for the server.
    QTimer::singleShot(0, this, &MyAdsPage::shown);
}
