/*
 * Implements the authoring dialog behind AuthoringView. The controller-facing methods fill the
 * name, list, preface, credits and dates, and read them back through form(). Add, Modify, Remove,
 * Publish and list drags leave the window as signals, with Modify and Remove carrying the current
 * row. openAuthoring sets the mode, applies its captions and visibility, and blocks in exec()
 * until closeAuthoring or Close ends the dialog. Editing an item goes to the question or page
 * editor given through setEditors.
 */
#include "AuthoringWindow.h"

#include "PageEditorWindow.h"
#include "QuestionEditorWindow.h"
#include "app/Catalogue.h"
#include "widgets/InfoBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

AuthoringWindow::AuthoringWindow(QWidget *parent)
    : QDialog(parent),
      m_nameLabel(new QLabel),
      m_name(new QLineEdit),
      m_subjectLabel(new QLabel),
      m_subject(new QComboBox),
      m_classLabel(new QLabel),
      m_class(new QComboBox),
      m_startLabel(new QLabel),
      m_start(new QDateEdit),
      m_endLabel(new QLabel),
      m_end(new QDateEdit),
      m_itemsLabel(new QLabel),
      m_items(new QListWidget),
      m_add(new QPushButton),
      m_modify(new QPushButton),
      m_remove(new QPushButton),
      m_points(new QLabel(QStringLiteral("0 p"))),
      m_prefaceLabel(new QLabel),
      m_preface(new QPlainTextEdit),
      m_creditsLabel(new QLabel),
      m_credits(new QSpinBox),
      m_publish(new QPushButton),
      m_close(new QPushButton)
{
    // The object names give tests and lookups fixed handles on the dialog and its main fields.
    setObjectName(QStringLiteral("authoringWindow"));
    setModal(true);
    m_name->setObjectName(QStringLiteral("entryName"));
    m_subject->setObjectName(QStringLiteral("subject"));
    m_class->setObjectName(QStringLiteral("class"));
    m_items->setObjectName(QStringLiteral("items"));
    m_preface->setObjectName(QStringLiteral("preface"));
    m_credits->setObjectName(QStringLiteral("credits"));
    m_subject->addItems(subjects());
    m_class->addItems(classes());
    // Nothing chosen until the author chooses: "Publish" asks for both.
    m_subject->setCurrentIndex(-1);
    m_class->setCurrentIndex(-1);
    for (QDateEdit *date : { m_start, m_end }) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    // A new window starts with a period from today to the same day twelve months later.
    const QDate today = QDate::currentDate();
    m_start->setDate(today);
    m_end->setDate(today.addMonths(12));
    // The spin box limits credits to 0 to 500.
    m_credits->setRange(0, 500);
    // Tab moves focus on instead of being typed into the preface.
    m_preface->setTabChangesFocus(true);
    // Items are reordered by dragging one over another.
    m_items->setDragDropMode(QAbstractItemView::InternalMove);
    m_items->setDefaultDropAction(Qt::MoveAction);
    m_nameLabel->setBuddy(m_name);
    m_subjectLabel->setBuddy(m_subject);
    m_classLabel->setBuddy(m_class);
    m_startLabel->setBuddy(m_start);
    m_endLabel->setBuddy(m_end);
    m_itemsLabel->setBuddy(m_items);
    m_prefaceLabel->setBuddy(m_preface);
    m_creditsLabel->setBuddy(m_credits);
    m_points->setTextFormat(Qt::PlainText);

    auto *form = new QGridLayout;
    int row = 0;
    // The five label and field pairs fill rows 0 to 4, labels in column 0 and fields in column 1.
    for (auto [label, field] :
        { std::pair<QLabel *, QWidget *> { m_nameLabel, m_name }, { m_subjectLabel, m_subject },
            { m_classLabel, m_class }, { m_startLabel, m_start }, { m_endLabel, m_end } }) {
        form->addWidget(label, row, 0);
        form->addWidget(field, row++, 1);
    }
    auto *itemButtons = new QHBoxLayout;
    itemButtons->addWidget(m_add);
    itemButtons->addWidget(m_modify);
    itemButtons->addWidget(m_remove);
    itemButtons->addStretch(1);
    itemButtons->addWidget(m_points);
    auto *credits = new QHBoxLayout;
    credits->addWidget(m_creditsLabel);
    credits->addWidget(m_credits);
    credits->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_publish);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_itemsLabel);
    layout->addWidget(m_items, 1);
    layout->addLayout(itemButtons);
    layout->addWidget(m_prefaceLabel);
    layout->addWidget(m_preface);
    layout->addLayout(credits);
    layout->addLayout(buttons);
    resize(520, 620);

    connect(m_add, &QPushButton::clicked, this, &AuthoringWindow::addClicked);
    connect(m_modify, &QPushButton::clicked, this, [this] { Q_EMIT modifyClicked(m_items->currentRow()); });
    connect(m_remove, &QPushButton::clicked, this, [this] { Q_EMIT removeClicked(m_items->currentRow()); });
    connect(m_publish, &QPushButton::clicked, this, &AuthoringWindow::publishClicked);
    // Close rejects the dialog, which ends the exec() in openAuthoring.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_items->model(), &QAbstractItemModel::rowsMoved, this,
        [this](const QModelIndex &, int start, int, const QModelIndex &, int row) {
            // `row` is the destination counted before the moved row is taken out. When dragging
            // down, it is one past the final place: dragging row 0 below row 2 gives row 3, so
            // `to` is 2.
            const int to = row > start ? row - 1 : row;
            // The list is rebuilt from the draft once the drop has ended.
            QTimer::singleShot(0, this, [this, start, to] { Q_EMIT moved(start, to); });
        });
    ChangeLanguage();
}

QStringList AuthoringWindow::subjects()
{
    return { QStringLiteral("Biology"), QStringLiteral("Chemistry"), QStringLiteral("Computer Science"),
        QStringLiteral("English"), QStringLiteral("French"), QStringLiteral("Geograhpy"),
        QStringLiteral("Math"), QStringLiteral("Music"), QStringLiteral("Physical Education"),
        QStringLiteral("Physics"), QStringLiteral("Romanian"), QStringLiteral("OTHER") };
}

QStringList AuthoringWindow::classes()
{
    // The list runs "1st", "2nd", "3rd", "4th" to "12th", then "OTHER": 13 choices.
    QStringList list { QStringLiteral("1st"), QStringLiteral("2nd"), QStringLiteral("3rd") };
    for (int i = 4; i <= 12; ++i)
        list.append(QString::number(i) + QStringLiteral("th"));
    list.append(QStringLiteral("OTHER"));
    return list;
}

void AuthoringWindow::setEditors(QuestionEditorWindow *questions, PageEditorWindow *pages)
{
    m_questionEditor = questions;
    m_pageEditor = pages;
}

void AuthoringWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("New")));
    m_nameLabel->setText(GetLang(QStringLiteral("Name")));
    m_subjectLabel->setText(GetLang(QStringLiteral("Subject")));
    m_classLabel->setText(GetLang(QStringLiteral("Class")));
    m_startLabel->setText(GetLang(QStringLiteral("Start Date")));
    m_endLabel->setText(GetLang(QStringLiteral("End Date")));
    // The list caption is "Catalogs" for catalogues, "Slides" for courses and "Questions" for the
    // other modes.
    const bool pages = m_mode == EduKind::Course || m_mode == EduKind::Catalogue;
    m_itemsLabel->setText(GetLang(m_mode == EduKind::Catalogue
            ? QStringLiteral("Catalogs")
            : (pages ? QStringLiteral("Slides") : QStringLiteral("Questions"))));
    m_items->setAccessibleName(m_itemsLabel->text());
    m_add->setText(GetLang(QStringLiteral("Add")));
    m_modify->setText(GetLang(QStringLiteral("Modify")));
    m_remove->setText(GetLang(QStringLiteral("Remove")));
    m_prefaceLabel->setText(GetLang(QStringLiteral("Preface / Rules")));
    m_preface->setAccessibleName(GetLang(QStringLiteral("Preface / Rules")));
    m_creditsLabel->setText(GetLang(QStringLiteral("credits")));
    m_publish->setText(GetLang(QStringLiteral("Publish")));
    m_close->setText(GetLang(QStringLiteral("Close")));
}

void AuthoringWindow::applyMode()
{
    // Subject, class and credits are shown only for tests, contests and courses, and the points
    // label only for tests.
    const bool filters = m_mode == EduKind::Test || m_mode == EduKind::Contest || m_mode == EduKind::Course;
    for (QWidget *w : std::initializer_list<QWidget *> { m_subjectLabel, m_subject, m_classLabel, m_class })
        w->setVisible(filters);
    m_points->setVisible(m_mode == EduKind::Test);
    m_creditsLabel->setVisible(filters);
    m_credits->setVisible(filters);
}

void AuthoringWindow::openAuthoring(EduKind mode)
{
    m_mode = mode;
    // Captions are reapplied here because they depend on the mode just set.
    ChangeLanguage();
    applyMode();
    // exec() blocks until the dialog is accepted or rejected.
    exec();
}

void AuthoringWindow::closeAuthoring()
{
    accept();
}

AuthoringView::Form AuthoringWindow::form() const
{
    Form f;
    f.name = m_name->text();
    // The server reads the items as they are listed, never translated.
    f.subject = m_subject->currentIndex() < 0 ? QString() : m_subject->currentText();
    f.className = m_class->currentIndex() < 0 ? QString() : m_class->currentText();
    f.preface = m_preface->toPlainText();
    // The spin box's displayed text is returned, not its integer value.
    f.credits = m_credits->text();
    f.start = m_start->date();
    f.end = m_end->date();
    return f;
}

void AuthoringWindow::clearName()
{
    m_name->clear();
}

void AuthoringWindow::setEntry(const Form &form)
{
    m_name->setText(form.name);
    // Subject and class are cleared so the author must choose them again.
    m_subject->setCurrentIndex(-1);
    m_class->setCurrentIndex(-1);
    m_preface->setPlainText(form.preface);
    // Credits text that is not a number becomes 0.
    m_credits->setValue(form.credits.toInt());
    m_start->setDate(form.start);
    m_end->setDate(form.end);
}

void AuthoringWindow::setItems(const QStringList &texts, int selected)
{
    // The list is cleared and rebuilt on each call; a `selected` of -1 or out of range leaves no
    // row current.
    m_items->clear();
    m_items->addItems(texts);
    m_items->setCurrentRow(selected);
}

void AuthoringWindow::setPointsTotal(const QString &text)
{
    m_points->setText(text);
}

void AuthoringWindow::setBusy(bool busy)
{
    // Only the buttons are disabled; the text fields stay editable while busy.
    for (QWidget *w : std::initializer_list<QWidget *> { m_add, m_modify, m_remove, m_publish, m_close })
        w->setEnabled(!busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void AuthoringWindow::showMessage(const QString &text)
{
    PlainMessageBox(this, text);
}

bool AuthoringWindow::askYesNo(const QString &text)
{
    // Only an explicit Yes gives true; No or closing the box gives false.
    return PlainMessageBox(this, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
        == QMessageBox::Yes;
}

void AuthoringWindow::openEditor(EduKind mode, int index)
{
    // Courses and catalogues use the page editor and the other modes the question editor; if
    // setEditors has not supplied the needed editor, nothing opens.
    const bool pages = mode == EduKind::Course || mode == EduKind::Catalogue;
    if (pages && m_pageEditor)
        m_pageEditor->edit(mode, index);
    else if (!pages && m_questionEditor)
        m_questionEditor->edit(mode, index);
}
