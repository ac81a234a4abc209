/*
 * Shows a fixed privacy notice in a read-only text box with one OK button. The notice exists as
 * two built-in texts, and ChangeLanguage picks one by the current catalogue's language name, while
 * the title, accessible name and button text pass through GetLang. ChangeLanguage runs at
 * construction and on every showing, so the window follows a language change made while it was
 * hidden.
 */
#include "PrivacyPolicyWindow.h"

#include "app/Catalogue.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// One whole string per language is shown by setPlainText, so there is no markup. Section titles
// sit on their own lines, and blank lines separate the sections.
const char kEnglish[] = "Collecting Information\n"
                        "Kestrel TV asks for the personal data of the registration form only to keep your "
                        "account and to know its "
                        "audience. The optional fields may stay \"not specified\". Your data is never sold "
                        "or given to third parties.\n\n"
                        "Information security\n"
                        "Your account data is kept on the servers of Kestrel TV, which only the staff of "
                        "Kestrel Rezudaz can reach. "
                        "Your password is never shown to anyone.\n\n"
                        "Contact\n"
                        "For any question about your data write to the support address on the Support page; "
                        "you may ask for your "
                        "account and its data to be deleted at any time.\n\n"
                        "Note\n"
                        "This notice may change; the version shown here is the one in force.";
const char kRomanian[] = "Colectarea informatiilor\n"
                         "Kestrel TV cere datele personale din formularul de inregistrare doar pentru a va "
                         "pastra contul si pentru a-si "
                         "cunoaste publicul. Campurile optionale pot ramane \"not specified\". Datele "
                         "dumneavoastra nu sunt vandute si "
                         "nu sunt date tertilor.\n\n"
                         "Securitatea informatiilor\n"
                         "Datele contului sunt pastrate pe serverele Kestrel TV, la care are acces doar "
                         "personalul Kestrel Rezudaz. "
                         "Parola dumneavoastra nu este aratata nimanui.\n\n"
                         "Contact\n"
                         "Pentru orice intrebare despre datele dumneavoastra scrieti la adresa de pe pagina "
                         "Support; puteti cere oricand "
                         "stergerea contului si a datelor sale.\n\n"
                         "Nota\n"
                         "Aceasta informare se poate schimba; versiunea aratata aici este cea in vigoare.";
} // namespace

// There is no fixed-size hint and no size constraint below, so the user can resize this window
// around the text.
PrivacyPolicyWindow::PrivacyPolicyWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint),
      m_text(new QPlainTextEdit(this)),
      m_ok(new QPushButton(this))
{
    setObjectName(QStringLiteral("PrivacyPolicyWindow"));
    setModal(true);
    // Read-only keeps the text selectable but not editable.
    m_text->setReadOnly(true);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    // This is only the starting size in pixels; the layout has no size constraint, so the user may
    // change it.
    resize(480, 420);
    ChangeLanguage();
}

void PrivacyPolicyWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Privacy Policy")));
    m_text->setAccessibleName(GetLang(QStringLiteral("Privacy Policy")));
    // A missing catalogue, or any language name other than exactly "Romanian", gives the English
    // text.
    const bool romanian = Catalogue::current() && Catalogue::current()->language() == u"Romanian";
    // The built-in texts are decoded as Latin-1; they are written without accented letters.
    m_text->setPlainText(QString::fromLatin1(romanian ? kRomanian : kEnglish));
    m_ok->setText(GetLang(QStringLiteral("OK")));
}

void PrivacyPolicyWindow::showEvent(QShowEvent *event)
{
    // The texts are renewed before the base class shows the window, so its first frame already
    // uses the current language.
    ChangeLanguage();
    QDialog::showEvent(event);
}
