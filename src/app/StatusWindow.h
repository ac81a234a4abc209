#pragma once

#include <QWidget>

class QLabel;

// The status window: a small borderless black window with one line of white
// bold text ("connecting...", "communication error..."), centred on the
// login window and kept on top while it shows.
class StatusWindow : public QWidget
{
    Q_OBJECT
public:
    explicit StatusWindow(QWidget *centreOn);

    // Shows the translated text.
    void showText(const QString &englishText);
    // Shows the translated text for `milliseconds` (a responsive pause), then hides.
    void showFor(const QString &englishText, int milliseconds);
    QString text() const;

private:
    QWidget *m_centreOn;
    QLabel *m_label;
};

using TForm4 = StatusWindow;
