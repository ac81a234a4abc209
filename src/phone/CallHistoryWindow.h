#pragma once

#include <QDialog>

class CallHistory;
class QListWidget;
class QPushButton;

// Call History: the lines of the dialled calls. "Use Number" hands the
// number of the selected line to the dialler and closes the window;
// "Clear History" empties the list and its file after a question.
class CallHistoryWindow : public QDialog {
    Q_OBJECT
public:
    explicit CallHistoryWindow(CallHistory &history, QWidget *parent = nullptr);

    void ChangeLanguage();
    // Shows the window modally over its parent with the list as it stands.
    void showWindow();

    QListWidget *list() const { return m_list; }
    QPushButton *useNumberButton() const { return m_useNumber; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *closeButton() const { return m_close; }

Q_SIGNALS:
    // The dialler's number box takes this number.
    void numberChosen(const QString &number);

private:
    void refresh();
    void useNumberClicked();
    void clearClicked();

    CallHistory &m_history;
    QListWidget *m_list;
    QPushButton *m_useNumber;
    QPushButton *m_clear;
    QPushButton *m_close;
};

using TForm20 = CallHistoryWindow;
