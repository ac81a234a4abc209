/*
 * Builds the login window: a palette-coloured form with the logo, network links, user and password
 * fields, the two buttons and a footer, and turns clicks into the window's signals. The fields
 * write every text change straight into the shared SessionState. The constructor hides everything
 * except the logo. showEvent makes the window transparent on its first show and emits firstShown
 * on the next turn of the event loop, after which fadeInAndReveal raises the opacity and shows the
 * controls in steps. The locked flag from setNetworkLocked decides, there and in ChangeLanguage,
 * which links show and what the signup button says.
 */
#include "LoginWindow.h"

#include "widgets/LinkLabel.h"

#include "AppInfo.h"
#include "Catalogue.h"
#include "Delay.h"
#include "LogoArt.h"
#include "protocol/SessionState.h"
#include "widgets/StarPasswordStyle.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QIcon>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The window only reports this timeout through startupTimerFired and acts on it no further itself.
constexpr int kStartupTimerMs = 5000;
}

LoginWindow::LoginWindow(SessionState &session, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      m_session(session)
{
    setObjectName(QStringLiteral("LoginWindow"));
    setWindowTitle(AppInfo::kTitle);
    // Colours through the palette: a style sheet would cost the first paint several milliseconds.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, QColor(0xd8, 0xd8, 0xd8));
    colours.setColor(QPalette::Base, QColor(0x1c, 0x1c, 0x1c));
    colours.setColor(QPalette::Text, Qt::white);
    colours.setColor(QPalette::Button, QColor(0x2b, 0x2b, 0x2b));
    colours.setColor(QPalette::ButtonText, Qt::white);
    colours.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x77, 0x77, 0x77));
    colours.setColor(QPalette::Link, QColor(0x6f, 0xa8, 0xff));
    setPalette(colours);
    setAutoFillBackground(true);

    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("logo"));
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setFixedHeight(110);
    // The default logo is drawn at the label's fixed size so a picture is there at the first
    // paint; applyBranding may replace it.
    m_logo->setPixmap(LogoArt::draw(LoginLogic::Logo::Default, QSize(372, 110)));
    m_network = new QLabel(this);
    m_changeNetwork = makeLink(&LoginWindow::changeNetworkClicked);
    m_changeLanguage = makeLink(&LoginWindow::changeLanguageClicked);
    m_userLabel = new QLabel(this);
    m_passwordLabel = new QLabel(this);
    m_user = new QLineEdit(this);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyle(StarPasswordStyle::instance());
    // The fields are named after their labels for assistive technology.
    m_userLabel->setBuddy(m_user);
    m_passwordLabel->setBuddy(m_password);
    m_logon = new QPushButton(this);
    m_signup = new QPushButton(this);
    m_recover = makeLink(&LoginWindow::recoverPasswordClicked);
    m_poweredBy = new QLabel(this);
    m_version = new QLabel(QStringLiteral("v") + AppInfo::kDisplayVersion, this);

    connect(m_logon, &QPushButton::clicked, this, &LoginWindow::logonClicked);
    connect(m_signup, &QPushButton::clicked, this, &LoginWindow::signupClicked);
    // Enter in the user name moves on; Enter in the password presses Logon.
    connect(m_user, &QLineEdit::returnPressed, this, [this] { m_password->setFocus(); });
    // click() emits clicked, so Enter takes the same logonClicked path as the mouse and does
    // nothing while the button is disabled.
    connect(m_password, &QLineEdit::returnPressed, m_logon, &QPushButton::click);
    // Typed, filled from the settings or cleared by a logout: the session follows at once, so
    // every request of the session carries what the fields show.
    connect(m_user, &QLineEdit::textChanged, this, [this](const QString &text) { m_session.user = text; });
    connect(m_password, &QLineEdit::textChanged, this,
        [this](const QString &text) { m_session.password = text; });

    auto *links = new QHBoxLayout;
    links->addWidget(m_network);
    links->addStretch();
    links->addWidget(m_changeNetwork);
    links->addWidget(m_changeLanguage);

    auto *form = new QGridLayout;
    form->addWidget(m_userLabel, 0, 0);
    form->addWidget(m_user, 0, 1);
    form->addWidget(m_passwordLabel, 1, 0);
    form->addWidget(m_password, 1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_signup);
    buttons->addWidget(m_logon);

    auto *footer = new QHBoxLayout;
    footer->addWidget(m_poweredBy);
    footer->addStretch();
    footer->addWidget(m_version);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 12);
    layout->addWidget(m_logo);
    layout->addLayout(links);
    layout->addSpacing(8);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(m_recover, 0, Qt::AlignRight);
    layout->addStretch();
    layout->addLayout(footer);

    // Single shot, counted from construction, whether or not the window has been shown yet.
    m_startupTimer = new QTimer(this);
    m_startupTimer->setSingleShot(true);
    m_startupTimer->setInterval(kStartupTimerMs);
    connect(m_startupTimer, &QTimer::timeout, this, &LoginWindow::startupTimerFired);
    m_startupTimer->start();

    // m_locked is still false here, so the signup button first shows the unlocked caption.
    ChangeLanguage();
    setFixedSize(420, 360);
    // Only the pictures show until the first paint reveals the rest.
    for (QWidget *control : std::initializer_list<QWidget *>{
             m_network, m_changeNetwork, m_changeLanguage, m_userLabel, m_user, m_passwordLabel, m_password,
             m_signup, m_logon, m_recover, m_poweredBy, m_version})
        control->hide();
}

void LoginWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show starts the fade; later show events leave the opacity alone.
    if (!m_shownOnce) {
        m_shownOnce = true;
        setWindowOpacity(0.0);
        // Queued with zero delay, so the receivers of firstShown run after this show event has
        // returned.
        QTimer::singleShot(0, this, &LoginWindow::firstShown);
    }
}

void LoginWindow::fadeInAndReveal()
{
    // 25 steps from 10/255 up to 250/255, with Delay(1) between them, then fully opaque.
    for (int alpha = 10; alpha <= 250; alpha += 10) {
        setWindowOpacity(alpha / 255.0);
        Delay(1);
    }
    setWindowOpacity(1.0);
    const QList<QList<QWidget *>> steps = {
        {m_network}, {m_changeNetwork}, {m_changeLanguage}, {m_userLabel}, {m_user}, {m_passwordLabel},
        {m_password}, {m_signup, m_logon}, {m_recover}, {m_poweredBy}, {m_version},
    };
    // Each step waits 80 ms before showing its controls, so the eleven steps take at least 880 ms;
    // Signup and Logon appear together.
    for (const auto &step : steps) {
        Delay(80);
        for (QWidget *control : step) {
            // A control hidden by a locked network stays hidden even in its turn, so a lock set
            // before the reveal is kept.
            const bool hiddenByNetwork =
                m_locked && (control == m_network || control == m_changeNetwork || control == m_recover);
            control->setVisible(!hiddenByNetwork);
        }
    }
    Delay(80);
    setWindowTitle(GetLang(QStringLiteral("Welcome!")));
    m_user->setFocus();
}

void LoginWindow::applyBranding(const LoginLogic::Branding &branding, const QString &dataFolder)
{
    if (branding.logo != LoginLogic::Logo::Unchanged)
        m_logo->setPixmap(LogoArt::draw(branding.logo, m_logo->size().expandedTo(QSize(372, 110))));
    const QIcon icon(dataFolder + branding.iconFile);
    if (!icon.isNull())
        setWindowIcon(icon);
}

void LoginWindow::setNetworkLocked(bool locked)
{
    m_locked = locked;
    // Before the reveal the user field is still hidden, so locking only records the flag and
    // leaves showing or hiding the links to fadeInAndReveal.
    const bool revealed = !m_user->isHidden();
    m_network->setVisible(revealed && !locked);
    m_changeNetwork->setVisible(revealed && !locked);
    m_recover->setVisible(revealed && !locked);
    // ChangeLanguage rebuilds this caption from the same flag, so the two stay consistent after a
    // language change.
    m_signup->setText(GetLang(locked ? QStringLiteral("Register") : QStringLiteral("Free Signup")));
}

QLabel *LoginWindow::makeLink(void (LoginWindow::*signal)())
{
    auto *label = new LinkLabel(this);
    label->setProperty("link", true);
    // The pointer to member lets one helper serve every link; the lambda emits whichever signal
    // was passed and ignores the link target.
    connect(label, &QLabel::linkActivated, this, [this, signal] { Q_EMIT(this->*signal)(); });
    return label;
}

void LoginWindow::setNetworkText(const QString &text)
{
    m_network->setText(text);
}

void LoginWindow::setCredentialButtonsEnabled(bool enabled)
{
    m_logon->setEnabled(enabled);
    m_signup->setEnabled(enabled);
}

void LoginWindow::ChangeLanguage()
{
    auto setLink = [](QLabel *label, const QString &english) {
        // The translation is HTML-escaped before it goes into the anchor, so characters such as <
        // or & show literally.
        label->setText(QStringLiteral("<a href=\"#\" style=\"color:#6fa8ff\">%1</a>")
                           .arg(GetLang(english).toHtmlEscaped()));
    };
    m_userLabel->setText(GetLang(QStringLiteral("Username")));
    m_passwordLabel->setText(GetLang(QStringLiteral("Password")));
    m_signup->setText(GetLang(m_locked ? QStringLiteral("Register") : QStringLiteral("Free Signup")));
    m_logon->setText(GetLang(QStringLiteral("Logon")));
    setLink(m_recover, QStringLiteral("Recover Password"));
    setLink(m_changeNetwork, QStringLiteral("Change network"));
    setLink(m_changeLanguage, QStringLiteral("Change language"));
    m_poweredBy->setText(GetLang(QStringLiteral("Powered by Kestrel Rezudaz ltd")));
}

void LoginWindow::closeEvent(QCloseEvent *event)
{
    // closing is emitted before the event is accepted, so its receivers run while the window is
    // still open.
    Q_EMIT closing();
    event->accept();
}
