/*
 * Builds the modal list dialog: three filter combo boxes filled from fixed English lists, the
 * entry list, and seven buttons whose clicks are re-emitted as signals. openList records the kind,
 * clears the list, re-labels the window, sets which controls show, and then blocks in exec until
 * the window closes. While exec runs, showEvent queues the shown signal, so the controller fills
 * the list once the window has painted. The EduListView methods read and set the filters, replace
 * the lines, report the selected row and show messages.
 */
#include "EduListWindow.h"

#include "app/Catalogue.h"
#include "widgets/InfoBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The filter items are sent to the server as they stand ("Geograhpy" included).
const char *const kSubjects[] = { "ALL", "Biology", "Chemistry", "Computer Science", "English", "French",
    "Geograhpy", "Math", "Music", "Physical Education", "Physics", "Romanian", "OTHER" };
const char *const kClasses[] = { "ALL", "1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th",
    "11th", "12th", "OTHER" };
const char *const kCosts[] = { "ALL", "FREE", "COST" };

// The array size is deduced, so every item of each list is added in order, and the displayed text
// is exactly what filters() later returns.
template<size_t N> void fill(QComboBox *box, const char *const (&items)[N])
{
    for (const char *item : items)
        box->addItem(QString::fromLatin1(item));
}

// A text missing from the box falls back to index 0, which is "ALL" in each list; for example,
// setting the cost to an unknown value selects "ALL".
void select(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    box->setCurrentIndex(index < 0 ? 0 : index);
}
} // namespace

EduListWindow::EduListWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint),
      m_subjectLabel(new QLabel(this)),
      m_subject(new QComboBox(this)),
      m_classLabel(new QLabel(this)),
      m_class(new QComboBox(this)),
      m_costLabel(new QLabel(this)),
      m_cost(new QComboBox(this)),
      m_listLabel(new QLabel(this)),
      m_list(new QListWidget(this)),
      m_download(new QPushButton(this)),
      m_add(new QPushButton(this)),
      m_delete(new QPushButton(this)),
      m_info(new QPushButton(this)),
      m_open(new QPushButton(this)),
      m_modify(new QPushButton(this)),
      m_comment(new QPushButton(this))
{
    setObjectName(QStringLiteral("TForm37"));
    setModal(true);
    fill(m_subject, kSubjects);
    fill(m_class, kClasses);
    fill(m_cost, kCosts);
    m_subject->setObjectName(QStringLiteral("eduSubject"));
    m_class->setObjectName(QStringLiteral("eduClass"));
    m_cost->setObjectName(QStringLiteral("eduCost"));
    m_list->setObjectName(QStringLiteral("eduEntries"));
    // Single selection, so selection() reports at most one row.
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Buddies let each label's mnemonic move focus to its control.
    m_subjectLabel->setBuddy(m_subject);
    m_classLabel->setBuddy(m_class);
    m_costLabel->setBuddy(m_cost);
    m_listLabel->setBuddy(m_list);
    const std::pair<QPushButton *, const char *> buttons[] = { { m_download, "eduDownload" },
        { m_add, "eduAdd" }, { m_delete, "eduDelete" }, { m_info, "eduInfo" }, { m_open, "eduOpen" },
        { m_modify, "eduModify" }, { m_comment, "eduComment" } };
    for (const auto &[button, name] : buttons) {
        button->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog become default buttons when focused, so Enter would click one;
        // turning that off keeps Enter from firing a command.
        button->setAutoDefault(false);
    }

    auto *filters = new QGridLayout;
    filters->addWidget(m_subjectLabel, 0, 0);
    filters->addWidget(m_subject, 1, 0);
    filters->addWidget(m_classLabel, 0, 1);
    filters->addWidget(m_class, 1, 1);
    filters->addWidget(m_costLabel, 0, 2);
    filters->addWidget(m_cost, 1, 2);
    auto *side = new QVBoxLayout;
    // The side column order differs from creation order: Download, Open, Info, Comment, Add,
    // Modify, then Delete.
    for (QPushButton *button : { m_download, m_open, m_info, m_comment, m_add, m_modify, m_delete })
        side->addWidget(button);
    side->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addLayout(filters);
    left->addWidget(m_listLabel);
    left->addWidget(m_list, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(side);
    resize(560, 420);

    connect(m_download, &QPushButton::clicked, this, &EduListWindow::downloadClicked);
    connect(m_add, &QPushButton::clicked, this, &EduListWindow::addClicked);
    connect(m_delete, &QPushButton::clicked, this, &EduListWindow::deleteClicked);
    connect(m_info, &QPushButton::clicked, this, &EduListWindow::infoClicked);
    connect(m_open, &QPushButton::clicked, this, &EduListWindow::openClicked);
    connect(m_modify, &QPushButton::clicked, this, &EduListWindow::modifyClicked);
    connect(m_comment, &QPushButton::clicked, this, &EduListWindow::commentClicked);
    // A double-click acts like Open; the item argument is dropped because the signal takes none.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &EduListWindow::openClicked);
    // Runs with m_kind still at its default Test, so the caption reads "Tests" until openList sets
    // the kind.
    ChangeLanguage();
}

void EduListWindow::ChangeLanguage()
{
    // The caption follows m_kind, so openList must set the kind before calling this.
    setWindowTitle(GetLang(EduMode::caption(m_kind)));
    m_subjectLabel->setText(GetLang(QStringLiteral("Subject")));
    m_classLabel->setText(GetLang(QStringLiteral("Class")));
    m_costLabel->setText(GetLang(QStringLiteral("Cost")));
    m_listLabel->setText(GetLang(QStringLiteral("Entries")));
    // Screen readers get the same translated text as the list's label.
    m_list->setAccessibleName(m_listLabel->text());
    m_download->setText(GetLang(QStringLiteral("Download")));
    m_add->setText(GetLang(QStringLiteral("Add")));
    m_delete->setText(GetLang(QStringLiteral("Delete")));
    m_info->setText(GetLang(QStringLiteral("Info")));
    m_open->setText(GetLang(QStringLiteral("Open")));
    m_modify->setText(GetLang(QStringLiteral("Modify")));
    m_comment->setText(GetLang(QStringLiteral("Comment")));
}

void EduListWindow::openList(EduKind kind, bool deleteVisible)
{
    // Setting the kind before ChangeLanguage is what makes the caption match the mode.
    m_kind = kind;
    m_list->clear();
    ChangeLanguage();
    m_delete->setVisible(deleteVisible);
    // Filters show only for tests, contests and courses; polls and catalogues hide all six
    // controls.
    const bool filtered = EduMode::hasFilters(kind);
    for (QWidget *w : std::initializer_list<QWidget *> {
             m_subjectLabel, m_subject, m_classLabel, m_class, m_costLabel, m_cost })
        w->setVisible(filtered);
    // Blocks until the window is closed; clicks are delivered as signals during this call.
    exec();
}

void EduListWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Asked once the window is up, so that it paints while the server answers.
    QTimer::singleShot(0, this, &EduListWindow::shown);
}

EduRequest::Filters EduListWindow::filters() const
{
    // These are the untranslated English item texts, which the server receives as they are.
    return { m_subject->currentText(), m_class->currentText(), m_cost->currentText() };
}

void EduListWindow::setFilters(const EduRequest::Filters &filters)
{
    select(m_subject, filters.subject);
    select(m_class, filters.className);
    select(m_cost, filters.cost);
}

void EduListWindow::setLines(const QStringList &lines)
{
    // Clearing first drops the old lines and any selection before the new lines are added.
    m_list->clear();
    m_list->addItems(lines);
}

std::optional<EduListView::Selection> EduListWindow::selection() const
{
    const int row = m_list->currentRow();
    // A current row can remain after its selection has been removed, so a row only counts while
    // its item is also selected.
    if (row < 0 || !m_list->currentItem() || !m_list->currentItem()->isSelected())
        return std::nullopt;
    return Selection { row, m_list->currentItem()->text() };
}

void EduListWindow::inform(const QString &text)
{
    // The message box is parented to this dialog, so it shows over the list.
    PlainMessageBox(this, text);
}
