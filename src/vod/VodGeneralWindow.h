#pragma once

#include <QDialog>

#include <functional>

class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;

// "VOD General Information": catalogue titles on the left, the chosen ones on
// the right (kept in "vodselection.txt"), a month and "Generate", which hands
// the VOD report's address to the browser panel.
class VodGeneralWindow : public QDialog {
    Q_OBJECT
public:
    struct Parts {
        QString selectionFile; // data folder + "vodselection.txt"
        std::function<QString(const QDate &month, const QStringList &entries)> reportAddress;
        std::function<void(const QString &address)> openReport; // the main window's browser panel
    };
    explicit VodGeneralWindow(Parts parts, QWidget *parent = nullptr);

    // The catalogue titles, "category - title" (the channel list build fills them).
    void setTitles(const QStringList &titles);
    QStringList chosen() const;

    void ChangeLanguage();

protected:
    void done(int result) override;

private:
    void addClicked();
    void removeClicked();
    void generateClicked();

    Parts m;
    QListWidget *m_titles;
    QListWidget *m_chosen;
    QLabel *m_titlesLabel;
    QLabel *m_chosenLabel;
    QPushButton *m_add;
    QPushButton *m_remove;
    QPushButton *m_clear;
    QLabel *m_monthLabel;
    QDateEdit *m_month;
    QPushButton *m_generate;
};

using TForm26 = VodGeneralWindow;
