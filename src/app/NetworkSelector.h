#pragma once

#include <QDialog>

class QComboBox;

// The network selector: a sorted, pick-only list of the networks a user may
// choose. The application reacts to accepted() by switching networks.
class NetworkSelector : public QDialog
{
    Q_OBJECT
public:
    explicit NetworkSelector(QWidget *parent = nullptr);

    // Selects the entry whose lower-cased text equals `network` (none when no entry does).
    void selectNetwork(const QString &network);
    QString selectedNetwork() const; // the entry's text, empty when none is selected
    // Adds an entry unless one equals it in lower case (the administrators' network).
    void addNetwork(const QString &name);
    QComboBox *list() const { return m_list; }

private:
    void okClicked();

    QComboBox *m_list;
};

using TForm14 = NetworkSelector;
