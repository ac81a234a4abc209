/*
 * The dialog shows the Phonebook's names in a list and the selected contact's details in four
 * boxes. Every edit (New, Save, Delete, import) goes through Phonebook, and the list is then
 * rebuilt from its names. Selecting a row by click, keyboard or search fills the boxes from the
 * stored details, so any unsaved edits in the boxes last only until the next selection. The "Use"
 * buttons pop up menus whose actions either emit numberChosen and close the dialog, or emit
 * invitationRequested with the stored details. Closing stores the current row in Phonebook, and
 * showWindow rereads the files and restores that row, clamped to the list.
 */
#include "PhonebookWindow.h"

#include "Phonebook.h"
#include "VCardReader.h"
#include "app/Catalogue.h"
#include "widgets/InfoBox.h"

#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Address books of many thousand contacts stay far below this; a bigger file is no address book.
constexpr qint64 kMaxVCardFileSize = 32 * 1024 * 1024;

// Maps a reader problem to a translated message. Stray ends and bad lines append the line number,
// so a problemLine of 12 reads "... Error in line: 12". None gives an empty string, but importFile
// only calls this when there is a problem.
QString problemText(const VCardReader::Result &result)
{
    switch (result.problem) {
    case VCardReader::Problem::NoCards:
        return GetLang(QStringLiteral("The file holds no contacts (vCard)."));
    case VCardReader::Problem::UnendedCard:
        return GetLang(QStringLiteral("The file ends inside a contact: it may be cut short."));
    case VCardReader::Problem::StrayEnd:
    case VCardReader::Problem::BadLine:
        return GetLang(QStringLiteral("The file is not a valid vCard file. Error in line:")) + u' '
            + QString::number(result.problemLine);
    case VCardReader::Problem::None:
        break;
    }
    return {};
}
} // namespace

// Every widget and menu is a child of the dialog, so Qt deletes them with it. The four actions are
// made in the initialiser list through addAction, which works because the menu members are
// declared, and so built, before the action members. All texts stay empty until ChangeLanguage
// runs at the end.
PhonebookWindow::PhonebookWindow(Phonebook &book, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint),
      m_book(book),
      m_list(new QListWidget(this)),
      m_nameLabel(new QLabel(this)),
      m_name(new QLineEdit(this)),
      m_mobileLabel(new QLabel(this)),
      m_mobile(new QLineEdit(this)),
      m_landlineLabel(new QLabel(this)),
      m_landline(new QLineEdit(this)),
      m_emailLabel(new QLabel(this)),
      m_email(new QLineEdit(this)),
      m_useMobile(new QPushButton(this)),
      m_useLandline(new QPushButton(this)),
      m_useEmail(new QPushButton(this)),
      m_mobileMenu(new QMenu(this)),
      m_landlineMenu(new QMenu(this)),
      m_emailMenu(new QMenu(this)),
      m_callMobile(m_mobileMenu->addAction(QString())),
      m_inviteSms(m_mobileMenu->addAction(QString())),
      m_callLandline(m_landlineMenu->addAction(QString())),
      m_inviteEmail(m_emailMenu->addAction(QString())),
      m_new(new QPushButton(this)),
      m_delete(new QPushButton(this)),
      m_save(new QPushButton(this)),
      m_searchLabel(new QLabel(this)),
      m_search(new QLineEdit(this)),
      m_note(new QLabel(this)),
      m_import(new QPushButton(this)),
      m_close(new QPushButton(this))
{
    setModal(true);
    setObjectName(QStringLiteral("TForm21"));
    m_list->setObjectName(QStringLiteral("contactList"));
    m_list->setMinimumWidth(180);
    m_nameLabel->setBuddy(m_name);
    m_mobileLabel->setBuddy(m_mobile);
    m_landlineLabel->setBuddy(m_landline);
    m_emailLabel->setBuddy(m_email);
    m_searchLabel->setBuddy(m_search);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    for (QLineEdit *box : { m_name, m_mobile, m_landline, m_email })
        box->setMinimumWidth(220);

    // A click loads the contact even when the row does not change, so clicking the selected name
    // again drops unsaved edits in the boxes.
    connect(m_list, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *item) { showContact(m_list->row(item)); });
    // The focus check keeps programmatic row changes, such as the one in eventFilter, from loading
    // the contact a second time; refreshNames blocks these signals in any case.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // Keyboard moves in the list show the contact as a click does.
        if (m_list->hasFocus())
            showContact(row);
    });
    connect(m_useMobile, &QPushButton::clicked, this, [this] { popUp(m_mobileMenu); });
    connect(m_useLandline, &QPushButton::clicked, this, [this] { popUp(m_landlineMenu); });
    connect(m_useEmail, &QPushButton::clicked, this, [this] { popUp(m_emailMenu); });
    connect(m_callMobile, &QAction::triggered, this, [this] { placeCall(true); });
    connect(m_callLandline, &QAction::triggered, this, [this] { placeCall(false); });
    connect(m_inviteSms, &QAction::triggered, this, [this] { invite(true); });
    connect(m_inviteEmail, &QAction::triggered, this, [this] { invite(false); });
    connect(m_new, &QPushButton::clicked, this, &PhonebookWindow::newClicked);
    connect(m_delete, &QPushButton::clicked, this, &PhonebookWindow::deleteClicked);
    connect(m_save, &QPushButton::clicked, this, &PhonebookWindow::saveClicked);
    connect(m_import, &QPushButton::clicked, this, &PhonebookWindow::importClicked);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // Every key press in the search box moves the selection; see eventFilter.
    m_search->installEventFilter(this);

    // Each detail row is label, box and, except for the name, a "Use" button in column 2.
    auto *details = new QGridLayout;
    details->addWidget(m_nameLabel, 0, 0);
    details->addWidget(m_name, 0, 1);
    details->addWidget(m_mobileLabel, 1, 0);
    details->addWidget(m_mobile, 1, 1);
    details->addWidget(m_useMobile, 1, 2);
    details->addWidget(m_landlineLabel, 2, 0);
    details->addWidget(m_landline, 2, 1);
    details->addWidget(m_useLandline, 2, 2);
    details->addWidget(m_emailLabel, 3, 0);
    details->addWidget(m_email, 3, 1);
    details->addWidget(m_useEmail, 3, 2);

    auto *edit = new QHBoxLayout;
    edit->addWidget(m_new);
    edit->addWidget(m_delete);
    edit->addWidget(m_save);
    edit->addStretch();

    auto *search = new QHBoxLayout;
    search->addWidget(m_searchLabel);
    search->addWidget(m_search, 1);

    auto *right = new QVBoxLayout;
    right->addLayout(details);
    right->addLayout(edit);
    right->addLayout(search);
    right->addWidget(m_note);
    right->addStretch();

    auto *top = new QHBoxLayout;
    top->addWidget(m_list);
    top->addLayout(right, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_import);
    bottom->addStretch();
    bottom->addWidget(m_close);

    // Passing this installs the outer layout on the dialog, which then owns the nested layouts.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    // showWindow calls this again, so a language chosen after construction takes effect at the
    // next show.
    ChangeLanguage();
}

// Sets every visible text and accessible name through GetLang; it only sets texts, so it can run
// any number of times.
void PhonebookWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Phonebook")));
    m_list->setAccessibleName(GetLang(QStringLiteral("Contacts")));
    m_nameLabel->setText(GetLang(QStringLiteral("Name")));
    m_mobileLabel->setText(GetLang(QStringLiteral("Mobile Phone")));
    m_landlineLabel->setText(GetLang(QStringLiteral("Landline")));
    m_emailLabel->setText(GetLang(QStringLiteral("E-Mail")));
    for (QPushButton *use : { m_useMobile, m_useLandline, m_useEmail })
        use->setText(GetLang(QStringLiteral("Use")));
    // Three buttons read "Use": the name says which box each one uses.
    m_useMobile->setAccessibleName(
        GetLang(QStringLiteral("Use")) + u' ' + GetLang(QStringLiteral("Mobile Phone")));
    m_useLandline->setAccessibleName(
        GetLang(QStringLiteral("Use")) + u' ' + GetLang(QStringLiteral("Landline")));
    m_useEmail->setAccessibleName(GetLang(QStringLiteral("Use")) + u' ' + GetLang(QStringLiteral("E-Mail")));
    m_callMobile->setText(GetLang(QStringLiteral("Place Call")));
    m_callLandline->setText(GetLang(QStringLiteral("Place Call")));
    m_inviteSms->setText(GetLang(QStringLiteral("Invite via SMS")));
    m_inviteEmail->setText(GetLang(QStringLiteral("Invite via E-Mail")));
    m_new->setText(GetLang(QStringLiteral("New")));
    m_delete->setText(GetLang(QStringLiteral("Delete")));
    m_save->setText(GetLang(QStringLiteral("Save")));
    m_searchLabel->setText(GetLang(QStringLiteral("Search")));
    m_note->setText(GetLang(QStringLiteral("*make sure you added the country code and the preceeding 00")));
    m_import->setText(GetLang(QStringLiteral("Import...")));
    m_import->setToolTip(GetLang(QStringLiteral("Import contacts from a vCard file")));
    m_close->setText(GetLang(QStringLiteral("Close")));
}

// The boxes and the search text are cleared, and then the files are reread before the list is
// rebuilt. The remembered row is clamped: remembered 7 with 5 names selects row 4, and an empty
// book selects nothing (-1) and leaves the boxes empty.
void PhonebookWindow::showWindow()
{
    ChangeLanguage();
    clearBoxes();
    m_search->clear();
    m_book.load();
    const int remembered = m_book.rememberedIndex();
    refreshNames(m_book.names().isEmpty() ? -1 : qBound(0, remembered, int(m_book.names().size()) - 1));
    // refreshNames blocks the list's signals, so the selected contact has to be shown explicitly
    // here.
    if (m_list->currentRow() >= 0)
        showContact(m_list->currentRow());
    show();
    raise();
    activateWindow();
}

// Runs for accept (after placeCall) and for reject (Close, Escape, closing the window), so every
// way out stores the row; no selection (-1) is stored as 0.
void PhonebookWindow::done(int result)
{
    // The names are on disk already; only the selection is kept for the next show.
    m_book.setRememberedIndex(qMax(0, m_list->currentRow()));
    QDialog::done(result);
}

// The signal blocker keeps clear() and setCurrentRow from firing currentRowChanged while the list
// is rebuilt. Passing -1 leaves no row current. The boxes are not touched; callers fill or clear
// them.
void PhonebookWindow::refreshNames(int select)
{
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    // QListWidget items are plain text: an imported name never turns into markup.
    m_list->addItems(m_book.names());
    m_list->setCurrentRow(select);
}

// Rows out of range, including -1 from an empty list, are ignored. The details are looked up by
// name in Phonebook, not taken from the list item.
void PhonebookWindow::showContact(int row)
{
    if (row < 0 || row >= m_book.names().size())
        return;
    const QString name = m_book.names().at(row);
    const Phonebook::Details details = m_book.details(name);
    m_name->setText(name);
    m_mobile->setText(details.mobile);
    m_landline->setText(details.landline);
    m_email->setText(details.email);
}

void PhonebookWindow::clearBoxes()
{
    for (QLineEdit *box : { m_name, m_mobile, m_landline, m_email })
        box->clear();
}

// Phonebook picks a free name and returns its sorted row. The boxes are cleared rather than
// filled, so the name box stays empty until the user types one, and Save then renames the entry at
// that row.
void PhonebookWindow::newClicked()
{
    const int row = m_book.addNew(GetLang(QStringLiteral("New Contact")));
    clearBoxes();
    refreshNames(row);
}

// Saves the box contents under the list's current row. A new name can move the entry in the sorted
// list: renaming row 0 of three names to one that sorts last gives a newRow of 2, and the list is
// rebuilt with that row selected. Refusals about the name leave the list and the boxes as they
// are, so the user can correct the name. WriteFailed still rebuilds the list from Phonebook's
// names before showing lastError.
void PhonebookWindow::saveClicked()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    int newRow = row;
    const auto refusal = m_book.saveContact(
        row, m_name->text(), { m_mobile->text(), m_landline->text(), m_email->text() }, &newRow);
    switch (refusal) {
    case Phonebook::Refusal::None:
        refreshNames(newRow);
        return;
    case Phonebook::Refusal::NoSelection:
        return;
    case Phonebook::Refusal::EmptyName:
        InfoBox(this, QStringLiteral("Please insert a contact name..."));
        return;
    case Phonebook::Refusal::BadName:
        InfoBox(this,
            QStringLiteral("A contact name cannot hold line breaks, square brackets or the equals sign..."));
        return;
    case Phonebook::Refusal::NameTaken:
        InfoBox(this, QStringLiteral("There is already a contact with this name..."));
        return;
    case Phonebook::Refusal::WriteFailed:
        refreshNames(newRow);
        PlainMessageBox(this,
            GetLang(QStringLiteral("The phonebook could not be written:")) + u' ' + m_book.lastError(),
            QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
}

// Only an explicit Yes deletes. Afterwards the boxes are cleared and the first row (or none) is
// selected, even when writing failed, because the list always mirrors Phonebook's names.
void PhonebookWindow::deleteClicked()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    const auto answer
        = PlainMessageBox(this, GetLang(QStringLiteral("Are you sure you want to delete this contact?")),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
    if (answer != QMessageBox::Yes)
        return;
    const bool written = m_book.remove(row);
    clearBoxes();
    refreshNames(m_book.names().isEmpty() ? -1 : 0);
    if (!written)
        PlainMessageBox(this,
            GetLang(QStringLiteral("The phonebook could not be written:")) + u' ' + m_book.lastError(),
            QMessageBox::Ok, QMessageBox::Warning);
}

// The event is never consumed: the base result is returned, so the key still reaches the box. An
// empty text gives -1 and the selection stays. A match is selected and shown here directly,
// because the list only loads on a row change while it has focus.
bool PhonebookWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The search runs on the text as it was before the key just pressed.
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int row = m_book.search(m_search->text());
        if (row >= 0) {
            m_list->setCurrentRow(row);
            showContact(row);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Takes the number from the box, not from the stored details, so an edited but unsaved number can
// be called. A trimmed empty text does nothing.
void PhonebookWindow::placeCall(bool mobile)
{
    if (m_list->currentRow() < 0)
        return;
    const QString number = (mobile ? m_mobile : m_landline)->text().trimmed();
    if (number.isEmpty())
        return;
    // A number that looks national gets a reminder; the call goes ahead all the same.
    const QChar national = mobile ? u'7' : u'2';
    // For example "0712345678" has 10 characters and starts with '0', so the reminder shows;
    // "0040712345678" has 13 and passes silently.
    if ((number.size() == 10 && number.startsWith(u'0'))
        || (number.size() == 9 && number.startsWith(national))) {
        InfoBox(this,
            mobile ? QStringLiteral("Don't forget to add the country code and the preceeding 00 (example: "
                                    "00407xxxxxxxx)...")
                   : QStringLiteral("Don't forget to add the country code and the preceeding 00 (example: "
                                    "00402xxxxxxxx)..."));
    }
    Q_EMIT numberChosen(number);
    // accept() closes the dialog through done, which stores the selected row.
    accept();
}

// Unlike placeCall, this uses the stored details, so unsaved edits are not sent. Nothing happens
// when the field the kind needs is empty. Both mobile and email go with either kind, and the
// dialog stays open.
void PhonebookWindow::invite(bool bySms)
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    const Phonebook::Details details = m_book.details(m_book.names().at(row));
    if (bySms ? details.mobile.isEmpty() : details.email.isEmpty())
        return;
    Q_EMIT invitationRequested(bySms ? QStringLiteral("sms") : QStringLiteral("email"),
        m_book.names().at(row), details.mobile, details.email);
}

// The menu opens at the mouse cursor, not beside the button, also when the button was pressed from
// the keyboard.
void PhonebookWindow::popUp(QMenu *menu)
{
    menu->popup(QCursor::pos());
}

void PhonebookWindow::importClicked()
{
    const QString path = QFileDialog::getOpenFileName(this,
        GetLang(QStringLiteral("Import contacts from a vCard file")), QString(),
        GetLang(QStringLiteral("vCard files")) + QStringLiteral(" (*.vcf *.vcard *.VCF);;")
            + GetLang(QStringLiteral("All files")) + QStringLiteral(" (*)"));
    // A cancelled dialog returns an empty path, and nothing is imported.
    if (!path.isEmpty())
        importFile(path);
}

// The size is checked before opening; a file that does not exist reports size 0, passes this check
// and then fails in open with errorString. A file with any reader problem imports nothing.
void PhonebookWindow::importFile(const QString &path)
{
    QFile file(path);
    if (QFileInfo(path).size() > kMaxVCardFileSize) {
        InfoBox(this, QStringLiteral("The file is too large for a contacts file."));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        PlainMessageBox(
            this, GetLang(QStringLiteral("The file could not be read:")) + u' ' + file.errorString());
        return;
    }
    const VCardReader::Result result = VCardReader::read(file.readAll());
    if (result.problem != VCardReader::Problem::None) {
        // Nothing was imported: the phonebook is as it was.
        PlainMessageBox(this, problemText(result), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    const Phonebook::ImportResult imported = m_book.importContacts(result.contacts);
    // The selection is kept by name: its text is read while the list still shows the old names and
    // is found again with indexOf, because imported names shift the rows. For example, a selected
    // name at row 1 moves to row 3 when two imported names sort before it. With nothing selected,
    // the first row is chosen.
    const int row = m_list->currentRow();
    const QString selected = row >= 0 && row < m_list->count() ? m_list->item(row)->text() : QString();
    refreshNames(selected.isEmpty() ? (m_book.names().isEmpty() ? -1 : 0) : m_book.indexOf(selected));

    // The report gives the count added, the count skipped as already present, the names refused
    // and any error text Phonebook holds, one item per line.
    QString report = GetLang(QStringLiteral("Contacts imported:")) + u' ' + QString::number(imported.added);
    if (!imported.alreadyThere.isEmpty())
        report += u'\n' + GetLang(QStringLiteral("Already in the phonebook:")) + u' '
            + QString::number(imported.alreadyThere.size());
    if (!imported.refusedNames.isEmpty()) {
        QStringList shown;
        // Each name is taken by value, so replace changes only the copy. Line breaks become spaces
        // so that each name stays on one line of the report.
        for (QString name : imported.refusedNames)
            shown.append(name.replace(u'\n', u' ').replace(u'\r', u' '));
        report += u'\n' + GetLang(QStringLiteral("Names that cannot be stored:")) + u' '
            + shown.join(QStringLiteral(", "));
    }
    if (!m_book.lastError().isEmpty())
        report += u'\n' + GetLang(QStringLiteral("The phonebook could not be written:")) + u' '
            + m_book.lastError();
    // The names came from a file: shown as they are, never as markup.
    PlainMessageBox(this, report);
}
