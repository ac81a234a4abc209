/*
 * A modal pick dialog around one combo box. The constructor fills it through addNetwork, which
 * keeps entries unique and sorted case-insensitively, and preselects velmar. OK accepts only while
 * an entry is selected, and callers read the choice through selectedNetwork.
 */
#include "NetworkSelector.h"

#include "widgets/InfoBox.h"

#include "PickDialogLayout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

NetworkSelector::NetworkSelector(QWidget *parent) : QDialog(parent), m_list(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Kestrel Network"));
    setModal(true);
    // The names arrive unsorted and addNetwork places each one, giving Sindor_EDU, Tessel, Velmar,
    // Velmar_EDU, Zelcom.
    for (const char *name : {"Tessel", "Sindor_EDU", "Zelcom", "Velmar", "Velmar_EDU"})
        addNetwork(QString::fromLatin1(name));
    selectNetwork(QStringLiteral("velmar"));
    m_list->setAccessibleName(windowTitle()); // the list has no caption but the window's

    layOutPickDialog(this, m_list, &NetworkSelector::okClicked, &QDialog::reject, 300);
}

void NetworkSelector::addNetwork(const QString &name)
{
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->itemText(i).compare(name, Qt::CaseInsensitive) == 0)
            return;
    }
    // Kept sorted, as the list always is.
    int at = 0;
    // The insertion point is the first entry not less than the name. "Velmar_EDU" goes after
    // "Velmar" because the shorter prefix compares lower.
    while (at < m_list->count() && m_list->itemText(at).compare(name, Qt::CaseInsensitive) < 0)
        ++at;
    m_list->insertItem(at, name);
}

void NetworkSelector::selectNetwork(const QString &network)
{
    int found = -1;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->itemText(i).toLower() == network.toLower())
            found = i;
    }
    // When nothing matches, found stays -1 and the combo box ends up with no selection.
    m_list->setCurrentIndex(found);
}

QString NetworkSelector::selectedNetwork() const
{
    return m_list->currentIndex() < 0 ? QString() : m_list->currentText();
}

void NetworkSelector::okClicked()
{
    // This guard is reached when selectNetwork found no match.
    if (m_list->currentIndex() < 0) {
        InfoBox(this, QStringLiteral("Please select a Kestrel network where you have an existing account or "
                                     "where you want to create a new one..."));
        return;
    }
    accept();
}
