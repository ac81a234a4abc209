/*
 * Shows an entry's period and rules in a small dialog: the constructor builds two date labels, a
 * caption label over a read-only text box, and an OK button that accepts the dialog. setContents
 * fills all three afterwards, so a caller constructs, fills, then runs the dialog.
 */
#include "EduPrefaceWindow.h"

#include "app/Catalogue.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

EduPrefaceWindow::EduPrefaceWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint),
      m_start(new QLabel(this)),
      m_end(new QLabel(this)),
      m_textLabel(new QLabel(this)),
      m_text(new QPlainTextEdit(this)),
      m_ok(new QPushButton(this))
{
    setObjectName(QStringLiteral("eduPreface"));
    setWindowTitle(GetLang(QStringLiteral("Preface / Rules")));
    m_start->setObjectName(QStringLiteral("eduStartDate"));
    m_end->setObjectName(QStringLiteral("eduEndDate"));
    // The dates come from the entry's file, written by another user.
    m_start->setTextFormat(Qt::PlainText);
    m_end->setTextFormat(Qt::PlainText);
    m_text->setObjectName(QStringLiteral("eduPrefaceText"));
    m_text->setReadOnly(true);
    m_textLabel->setText(GetLang(QStringLiteral("Preface / Rules")));
    // The buddy lets a mnemonic in the translated caption, if it has one, move the focus to the
    // text box.
    m_textLabel->setBuddy(m_text);
    m_ok->setObjectName(QStringLiteral("eduPrefaceOk"));
    m_ok->setText(GetLang(QStringLiteral("OK")));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_start);
    layout->addWidget(m_end);
    layout->addWidget(m_textLabel);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_ok, 0, Qt::AlignRight);
    resize(460, 360);
}

void EduPrefaceWindow::setContents(const QString &startLine, const QString &endLine, const QString &text)
{
    // The date lines are shown exactly as given; the caller formats them.
    m_start->setText(startLine);
    m_end->setText(endLine);
    m_text->setPlainText(text);
}
