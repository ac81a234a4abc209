/*
 * Lets the user pick year, month, content and platform and then builds a report through
 * ExcelReport or opens a map page. A report runs on a worker thread while a nested event loop
 * keeps the window painting; m_busy makes a second request during that wait return at once. The
 * platform combo shows translated names, but every address and filter uses the English name from
 * kPlatforms at the same index. ChangeLanguage refills labels and the platform list from the
 * English texts kept alongside them.
 */
#include "ExcelReportWindow.h"

#include "app/Catalogue.h"
#include "widgets/InfoBox.h"

#include <QComboBox>
#include <QDate>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QThread>
#include <QVBoxLayout>

namespace {
// The English platform names; their order must match the platform combo's entries, which
// ChangeLanguage builds from this list.
const QStringList kPlatforms { QStringLiteral("All"), QStringLiteral("Android"),
    QStringLiteral("Windows Phone"), QStringLiteral("Mobile HLS streams"),
    QStringLiteral("Mobile RTSP streams"), QStringLiteral("Desktop Browser"),
    QStringLiteral("Windows Desktop Application") };
constexpr int kFirstYear = 2011;
constexpr int kLastYear = 2015;
// Exclusive upper bound of the random number sent to "Last 10000": 0 to 9998.
constexpr int kLastLocationsBound = 9999;
} // namespace

ExcelReportWindow::ExcelReportWindow(Parts parts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint),
      m(std::move(parts)),
      m_web(new QPushButton(this)),
      m_mobile(new QPushButton(this)),
      m_aggregated(new QPushButton(this)),
      m_map(new QPushButton(this)),
      m_last(new QPushButton(this)),
      m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("TForm43"));
    auto *form = new QFormLayout;
    // Relies on addChoice appending its label last, so m_labels.last() is the label of the box
    // just made.
    auto add = [&](const QString &english, const QString &name) {
        QComboBox *box = addChoice(english, name);
        form->addRow(m_labels.last().first, box);
        return box;
    };
    m_year = add(QStringLiteral("Year"), QStringLiteral("year"));
    m_month = add(QStringLiteral("Month"), QStringLiteral("month"));
    m_content = add(QStringLiteral("Content"), QStringLiteral("content"));
    m_platform = add(QStringLiteral("Platform"), QStringLiteral("platform"));
    for (int year = kFirstYear; year <= kLastYear; ++year)
        m_year->addItem(QString::number(year));
    for (int month = 1; month <= 12; ++month)
        m_month->addItem(QString::number(month));
    // January is 1 and index 0, so the current month minus one selects it.
    m_month->setCurrentIndex(QDate::currentDate().month() - 1);
    m_month->setMaxVisibleItems(12); // the whole year at once, without scrolling
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setTextFormat(Qt::PlainText);

    connect(m_web, &QPushButton::clicked, this, [this] { make(ExcelReport::Kind::Web); });
    connect(m_mobile, &QPushButton::clicked, this, [this] { make(ExcelReport::Kind::Mobile); });
    connect(m_aggregated, &QPushButton::clicked, this, [this] { make(ExcelReport::Kind::Aggregated); });
    // The map takes the English platform name, not the translated text in the combo.
    connect(m_map, &QPushButton::clicked, this, [this] {
        if (m.openUrl)
            m.openUrl(ExcelReport::mapPage(m.halcyonBase, kPlatforms.value(m_platform->currentIndex()),
                m_month->currentText(), m_year->currentText()));
    });
    connect(m_last, &QPushButton::clicked, this, [this] {
        if (m.openUrl)
            m.openUrl(ExcelReport::lastLocations(
                m.baseAddress(), int(QRandomGenerator::global()->bounded(kLastLocationsBound))));
    });

    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : { m_web, m_mobile, m_aggregated, m_map, m_last })
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
    ChangeLanguage();
}

// Stores the label with its English text so ChangeLanguage can translate it again; the buddy lets
// the label's shortcut focus the box.
QComboBox *ExcelReportWindow::addChoice(const QString &english, const QString &objectName)
{
    auto *label = new QLabel(this);
    auto *box = new QComboBox(this);
    box->setObjectName(objectName);
    label->setBuddy(box);
    m_labels.append({ label, english });
    return box;
}

void ExcelReportWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Excel Reporting Facility")));
    for (const auto &[label, english] : m_labels)
        label->setText(GetLang(english));
    // Clearing the combo loses the selection, so the index is saved and restored; on the first
    // call from the constructor the box is empty and -1 becomes 0, "All".
    const int platform = m_platform->currentIndex();
    m_platform->clear();
    for (const QString &name : kPlatforms)
        m_platform->addItem(GetLang(name));
    m_platform->setCurrentIndex(platform < 0 ? 0 : platform);
    m_web->setText(GetLang(QStringLiteral("Web")));
    m_mobile->setText(GetLang(QStringLiteral("Mobile")));
    m_aggregated->setText(GetLang(QStringLiteral("Aggregated")));
    m_map->setText(GetLang(QStringLiteral("Map")));
    m_last->setText(GetLang(QStringLiteral("Last 10000")));
}

// The translated "All" always comes first; make reads index 0 as no content choice, so entries
// must not be inserted before it.
void ExcelReportWindow::setContents(const QStringList &entries)
{
    m_content->clear();
    m_content->addItem(GetLang(QStringLiteral("All")));
    m_content->addItems(entries);
}

QString ExcelReportWindow::status() const
{
    return m_status->text();
}

void ExcelReportWindow::make(ExcelReport::Kind kind)
{
    // The nested event loop below still delivers timers and queued calls, so a second make could
    // start during the wait; this flag turns it away.
    if (m_busy)
        return;
    m_busy = true;
    m_status->setText(GetLang(QStringLiteral("Generating report... Please wait!")));
    ExcelReport::Selection selection;
    selection.year = m_year->currentText();
    selection.month = m_month->currentText();
    // The first entry is "All".
    selection.content = m_content->currentIndex() > 0 ? m_content->currentText() : QString();
    // The English name by index, with "All" when nothing is selected.
    selection.platform = kPlatforms.value(m_platform->currentIndex(), kPlatforms.first());
    // The summary uses the texts as shown, translated, because it is printed on the workbook's
    // first sheet.
    selection.summary = { { GetLang(QStringLiteral("Year")), m_year->currentText() },
        { GetLang(QStringLiteral("Month")), m_month->currentText() },
        { GetLang(QStringLiteral("Content")), m_content->currentText() },
        { GetLang(QStringLiteral("Platform")), m_platform->currentText() } };
    const QString base = m.baseAddress();
    // The download and the workbook take a while: the window keeps painting.
    ExcelReport::Result result;
    QEventLoop wait;
    // The lambda captures result, selection and base by reference; they stay alive because this
    // function does not return until the thread has finished.
    QThread *worker = QThread::create([&] { result = m.report.make(kind, base, selection); });
    connect(worker, &QThread::finished, &wait, &QEventLoop::quit);
    worker->start();
    // User input is held back while the loop runs, so no button reacts, but painting and the
    // status text keep updating.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    // finished may arrive just before the thread fully stops; waiting makes the delete below
    // valid.
    worker->wait();
    delete worker;
    m_busy = false;
    switch (result.outcome) {
    case ExcelReport::Outcome::Written:
        // The status label is plain text, so a path is shown as written.
        m_status->setText(GetLang(QStringLiteral("Report ready:")) + u' ' + result.path);
        if (m.openUrl)
            m.openUrl(QUrl::fromLocalFile(result.path));
        return;
    case ExcelReport::Outcome::DownloadFailed:
        m_status->clear();
        InfoBox(this, QStringLiteral("Communication problem... please try again..."));
        return;
    case ExcelReport::Outcome::ArchiveRefused:
        m_status->clear();
        InfoBox(this, QStringLiteral("The server sent statistics that cannot be read..."));
        return;
    case ExcelReport::Outcome::WriteFailed:
        m_status->clear();
        InfoBox(this, QStringLiteral("The report could not be written..."));
        return;
    }
}
