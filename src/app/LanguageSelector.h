#pragma once

#include <QDialog>

class Catalogue;
class QComboBox;

// The language selector: a pick-only list of the interface languages.
// OK makes the chosen one the interface language and reports it through
// languageChanged(); the settings file gets it at the next Save Settings.
class LanguageSelector : public QDialog
{
    Q_OBJECT
public:
    explicit LanguageSelector(Catalogue &catalogue, QWidget *parent = nullptr);

    QComboBox *list() const { return m_list; }

Q_SIGNALS:
    void languageChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void okClicked();
    void cancelClicked();

    Catalogue &m_catalogue;
    QComboBox *m_list;
};

using TForm13 = LanguageSelector;
