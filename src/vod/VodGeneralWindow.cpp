/*
 * A modal dialog with two sorted lists: catalogue titles, filled by setTitles, and the chosen
 * entries, loaded from the selection file when the dialog is built. ">" adds the selected titles
 * through VodSelection::add, "<" deletes the selected entries, and "Clear" empties the chosen
 * list. "Generate" builds the report address from the month and the non-empty choice, hands it to
 * openReport and accepts the dialog. done saves the chosen list on every way of closing, so the
 * choice comes back the next time.
 */
#include "VodGeneralWindow.h"

#include "VodSelection.h"
#include "app/Catalogue.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

VodGeneralWindow::VodGeneralWindow(Parts parts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint),
      m(std::move(parts)),
      m_titles(new QListWidget(this)),
      m_chosen(new QListWidget(this)),
      m_titlesLabel(new QLabel(this)),
      m_chosenLabel(new QLabel(this)),
      m_add(new QPushButton(QStringLiteral(">"), this)),
      m_remove(new QPushButton(QStringLiteral("<"), this)),
      m_clear(new QPushButton(this)),
      m_monthLabel(new QLabel(this)),
      m_month(new QDateEdit(QDate::currentDate(), this)),
      m_generate(new QPushButton(this))
{
    setObjectName(QStringLiteral("TForm26"));
    setModal(true);
    m_titles->setObjectName(QStringLiteral("vodTitles"));
    m_chosen->setObjectName(QStringLiteral("vodChosen"));
    m_add->setObjectName(QStringLiteral("add"));
    m_remove->setObjectName(QStringLiteral("remove"));
    m_clear->setObjectName(QStringLiteral("clear"));
    m_month->setObjectName(QStringLiteral("reportMonth"));
    m_generate->setObjectName(QStringLiteral("generate"));
    // Both lists stay sorted, and several items can be selected at once with Shift or Ctrl.
    for (QListWidget *list : { m_titles, m_chosen }) {
        list->setSortingEnabled(true);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    m_titlesLabel->setBuddy(m_titles);
    m_chosenLabel->setBuddy(m_chosen);
    m_monthLabel->setBuddy(m_month);
    m_month->setCalendarPopup(true);
    m_month->setDisplayFormat(QStringLiteral("MM.yyyy")); // the report is of a month
    // The saved entries are sorted like any others, because sorting is already on when they are
    // added.
    m_chosen->addItems(VodSelection::load(m.selectionFile));

    connect(m_add, &QPushButton::clicked, this, &VodGeneralWindow::addClicked);
    connect(m_remove, &QPushButton::clicked, this, &VodGeneralWindow::removeClicked);
    // "Clear" empties the chosen list directly; the emptied list is what done saves.
    connect(m_clear, &QPushButton::clicked, m_chosen, &QListWidget::clear);
    connect(m_generate, &QPushButton::clicked, this, &VodGeneralWindow::generateClicked);

    auto *middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(m_add);
    middle->addWidget(m_remove);
    middle->addWidget(m_clear);
    middle->addStretch(1);
    auto *grid = new QGridLayout;
    grid->addWidget(m_titlesLabel, 0, 0);
    grid->addWidget(m_chosenLabel, 0, 2);
    grid->addWidget(m_titles, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_chosen, 1, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_monthLabel);
    bottom->addWidget(m_month);
    bottom->addStretch(1);
    bottom->addWidget(m_generate);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(bottom);
    resize(640, 400);
    ChangeLanguage();
}

void VodGeneralWindow::setTitles(const QStringList &titles)
{
    m_titles->clear();
    m_titles->addItems(titles);
}

QStringList VodGeneralWindow::chosen() const
{
    QStringList entries;
    // Entries come out in the list's sorted order, not the order in which they were added.
    for (int i = 0; i < m_chosen->count(); ++i)
        entries.append(m_chosen->item(i)->text());
    return entries;
}

void VodGeneralWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("VOD General Information")));
    m_titlesLabel->setText(GetLang(QStringLiteral("Titles")));
    m_chosenLabel->setText(GetLang(QStringLiteral("Chosen titles")));
    // A list takes no name from its label on every platform: it gets the label's text.
    m_titles->setAccessibleName(m_titlesLabel->text());
    m_chosen->setAccessibleName(m_chosenLabel->text());
    m_add->setAccessibleName(GetLang(QStringLiteral("Add")));
    m_remove->setAccessibleName(GetLang(QStringLiteral("Remove")));
    m_clear->setText(GetLang(QStringLiteral("Clear")));
    m_monthLabel->setText(GetLang(QStringLiteral("Month")));
    m_generate->setText(GetLang(QStringLiteral("Generate")));
}

void VodGeneralWindow::addClicked()
{
    QStringList selected;
    for (const QListWidgetItem *item : m_titles->selectedItems())
        selected.append(item->text());
    const QStringList now = chosen();
    // Only the tail of the result, past the current entries, is added, so this relies on add
    // returning the current list unchanged at its front. With now ["A", "B"] and after ["A", "B",
    // "C"], only "C" is added.
    const QStringList after = VodSelection::add(now, selected);
    m_chosen->addItems(after.mid(now.size()));
}

void VodGeneralWindow::removeClicked()
{
    // Deleting a QListWidgetItem removes it from its list.
    qDeleteAll(m_chosen->selectedItems());
}

void VodGeneralWindow::generateClicked()
{
    const QStringList entries = chosen();
    // With nothing chosen, "Generate" does nothing and the window stays open.
    if (entries.isEmpty())
        return;
    // If either callback is empty, no report is opened, but the window is still accepted.
    if (m.reportAddress && m.openReport)
        m.openReport(m.reportAddress(m_month->date(), entries));
    accept();
}

void VodGeneralWindow::done(int result)
{
    // The choice is kept for the next time, however the window closes.
    VodSelection::save(m.selectionFile, chosen());
    // The choice is saved before the base class closes the dialog, for accept, reject and the
    // close button alike.
    QDialog::done(result);
}
