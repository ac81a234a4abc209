#pragma once

#include <QDialog>

#include <functional>

class QPlainTextEdit;
class QPushButton;

// "Mobile Streams": the text of "stam" from the network chosen in the
// servers monitor, read-only, and "Refresh".
class MobileStreamsWindow : public QDialog {
    Q_OBJECT
public:
    // Asks the server; false on a failure.
    using Fetch = std::function<bool(const QString &baseAddress, QString *text)>;

    explicit MobileStreamsWindow(Fetch fetch, QWidget *parent = nullptr);

    // Shows the window for the network's server and fills it.
    void open(const QString &baseAddress);
    void Refresh();
    void ChangeLanguage();
    QString text() const;

private:
    Fetch m_fetch;
    QString m_baseAddress;
    QPlainTextEdit *m_text;
    QPushButton *m_refresh;
};

using TForm42 = MobileStreamsWindow;
