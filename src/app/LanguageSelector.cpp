#include "LanguageSelector.h"

#include "Catalogue.h"

#include <QApplication>
#include "PickDialogLayout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

LanguageSelector::LanguageSelector(Catalogue &catalogue, QWidget *parent)
    : QDialog(parent), m_catalogue(catalogue), m_list(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Language Selector"));
    setModal(true);
    m_list->addItems(Catalogue::languages());
    // Until a language is chosen no entry is selected: the box says what it wants.
    m_list->setPlaceholderText(QStringLiteral("Choose a language..."));
    m_list->setAccessibleName(windowTitle()); // the list has no caption but the window's
    layOutPickDialog(this, m_list, &LanguageSelector::okClicked, &LanguageSelector::cancelClicked, 280);
}

void LanguageSelector::showEvent(QShowEvent *event)
{
    // No entry is selected while no language has been chosen yet.
    m_list->setCurrentIndex(m_list->findText(m_catalogue.language()));
    if (QWidget *window = QApplication::activeWindow(); window && window != this)
        move(window->frameGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void LanguageSelector::okClicked()
{
    if (m_list->currentIndex() < 0) {
        QMessageBox::information(this, windowTitle(), QStringLiteral("Please select a language..."));
        return;
    }
    m_catalogue.setLanguage(m_list->currentText());
    Q_EMIT languageChanged();
    accept();
}

void LanguageSelector::cancelClicked()
{
    if (m_list->currentIndex() < 0) {
        QMessageBox::information(this, windowTitle(), QStringLiteral("Please select a language..."));
        return;
    }
    reject();
}
