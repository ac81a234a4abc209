/*
 * Builds the page window on the page side of EduTakeWindow: a read-only title and text, a price
 * row, and "<< Back" and "Next >>" beside the comment button. The price row holds a read-only
 * price, a pieces spin box, a total label and "Buy". The buttons and the spin box only re-emit
 * signals; the caller acts on them, writes back through showPage and setTotal, and reads the count
 * through pieces. showPage records whether the page belongs to the catalogue, which both shows the
 * price row and picks the title label's text.
 */
#include "EduSlideWindow.h"

#include "app/Catalogue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

EduSlideWindow::EduSlideWindow(PlayerFactory makePlayer, QWidget *parent)
    : EduTakeWindow(std::move(makePlayer), 558, 1121, parent),
      m_titleLabel(new QLabel),
      m_title(new QLineEdit),
      m_bodyLabel(new QLabel),
      m_body(new QPlainTextEdit),
      m_priceRow(new QWidget),
      m_creditsLabel(new QLabel),
      m_credits(new QLineEdit),
      m_piecesLabel(new QLabel),
      m_pieces(new QSpinBox),
      m_total(new QLabel),
      m_buy(new QPushButton),
      m_back(new QPushButton),
      m_next(new QPushButton)
{
    setObjectName(QStringLiteral("eduPageWindow"));
    m_title->setObjectName(QStringLiteral("eduPageTitle"));
    m_title->setReadOnly(true);
    m_titleLabel->setBuddy(m_title);
    m_body->setObjectName(QStringLiteral("eduPageBody"));
    m_body->setReadOnly(true);
    m_bodyLabel->setBuddy(m_body);
    m_credits->setObjectName(QStringLiteral("eduPrice"));
    m_credits->setReadOnly(true);
    m_creditsLabel->setBuddy(m_credits);
    m_pieces->setObjectName(QStringLiteral("eduPieces"));
    // At least one piece and at most 500 can be bought.
    m_pieces->setRange(1, 500);
    m_piecesLabel->setBuddy(m_pieces);
    m_total->setObjectName(QStringLiteral("eduTotal"));
    m_buy->setObjectName(QStringLiteral("eduBuy"));
    m_back->setObjectName(QStringLiteral("eduBack"));
    m_next->setObjectName(QStringLiteral("eduPageNext"));
    // In a dialog, a focused push button is pressed by Enter by default; turning that off keeps
    // Enter from buying or turning the page by accident.
    for (QPushButton *b : { m_buy, m_back, m_next })
        b->setAutoDefault(false);

    auto *price = new QHBoxLayout(m_priceRow);
    // No margins, so the row lines up with the fields above it.
    price->setContentsMargins(0, 0, 0, 0);
    price->addWidget(m_creditsLabel);
    price->addWidget(m_credits);
    price->addWidget(m_piecesLabel);
    price->addWidget(m_pieces);
    price->addWidget(m_total, 1);
    price->addWidget(m_buy);
    auto *layout = new QVBoxLayout(mainSide());
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_title);
    layout->addWidget(m_bodyLabel);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_priceRow);
    auto *row = new QHBoxLayout;
    row->addWidget(commentButton());
    row->addStretch(1);
    row->addWidget(m_back);
    row->addWidget(m_next);
    layout->addLayout(row);
    mainSide()->setFixedWidth(522);

    connect(m_next, &QPushButton::clicked, this, &EduSlideWindow::nextClicked);
    connect(m_back, &QPushButton::clicked, this, &EduSlideWindow::backClicked);
    connect(m_buy, &QPushButton::clicked, this, &EduSlideWindow::buyClicked);
    // The new value is dropped here; the caller reads the count back through pieces().
    connect(m_pieces, &QSpinBox::valueChanged, this, &EduSlideWindow::piecesChanged);
    ChangeLanguage();
}

void EduSlideWindow::ChangeLanguage()
{
    EduTakeWindow::ChangeLanguage();
    m_titleLabel->setText(GetLang(m_catalogue ? QStringLiteral("Item") : QStringLiteral("Title")));
    m_bodyLabel->setText(GetLang(QStringLiteral("Text")));
    m_creditsLabel->setText(GetLang(QStringLiteral("credits")));
    m_piecesLabel->setText(GetLang(QStringLiteral("Pieces")));
    m_buy->setText(GetLang(QStringLiteral("Buy")));
    m_back->setText(QStringLiteral("<< ") + GetLang(QStringLiteral("Back")));
    m_next->setText(GetLang(QStringLiteral("Next")) + QStringLiteral(" >>"));
}

void EduSlideWindow::showPage(const QString &title, const QString &body, bool catalogue, const QString &price)
{
    m_catalogue = catalogue;
    // This runs after m_catalogue is set because the title label depends on it: "Item" for
    // catalogue pages, "Title" otherwise.
    ChangeLanguage();
    m_title->setText(title);
    m_body->setPlainText(body);
    m_priceRow->setVisible(catalogue);
    m_credits->setText(price);
}

QString EduSlideWindow::pieces() const
{
    // This returns the spin box's text, which has no prefix or suffix here, so it holds just the
    // digits.
    return m_pieces->text();
}

void EduSlideWindow::setTotal(const QString &total)
{
    m_total->setText(GetLang(QStringLiteral("Total")) + QStringLiteral(": ") + total);
}
