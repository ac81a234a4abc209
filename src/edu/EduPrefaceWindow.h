#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Preface / Rules": the entry's period and its rules, with one "OK".
class EduPrefaceWindow : public QDialog {
    Q_OBJECT
public:
    explicit EduPrefaceWindow(QWidget *parent = nullptr);
    void setContents(const QString &startLine, const QString &endLine, const QString &text);

private:
    QLabel *m_start;
    QLabel *m_end;
    QLabel *m_textLabel;
    QPlainTextEdit *m_text;
    QPushButton *m_ok;
};
