#pragma once

#include "ExcelReport.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

// The Excel Reporting Facility: year, month, content and platform; "Web",
// "Mobile" and "Aggregated" make a workbook from the server's statistics
// (ExcelReport, off the window's thread) and open it in the desktop's
// spreadsheet program; "Map" and "Last 10000" open map pages.
class ExcelReportWindow : public QDialog {
    Q_OBJECT
public:
    struct Parts {
        ExcelReport &report;
        std::function<QString()> baseAddress;
        QString halcyonBase; // the halcyon service's web host
        std::function<void(const QUrl &address)> openUrl; // files and pages alike
    };

    explicit ExcelReportWindow(Parts parts, QWidget *parent = nullptr);

    void setContents(const QStringList &entries);
    void make(ExcelReport::Kind kind);
    void ChangeLanguage();
    QString status() const;

private:
    QComboBox *addChoice(const QString &english, const QString &objectName);

    Parts m;
    QComboBox *m_year;
    QComboBox *m_month;
    QComboBox *m_content;
    QComboBox *m_platform;
    QList<QPair<QLabel *, QString>> m_labels;
    QPushButton *m_web;
    QPushButton *m_mobile;
    QPushButton *m_aggregated;
    QPushButton *m_map;
    QPushButton *m_last;
    QLabel *m_status;
    bool m_busy = false;
};

using TForm43 = ExcelReportWindow;
