/*
 * Builds the authoring dialog, its controller and the question and page editors, then routes the
 * dialog's button signals to the controller's slots. The window is made first because the
 * controller takes it as its view, and the editors come after the controller because they edit its
 * draft. Entry requests only forward to the controller, and ChangeLanguage relabels all three
 * windows.
 */
#include "AuthoringWindows.h"

#include "AuthoringController.h"
#include "AuthoringWindow.h"
#include "PageEditorWindow.h"
#include "QuestionEditorWindow.h"
#include "protocol/LazyFtpTransfer.h"

AuthoringWindows::AuthoringWindows(
    SessionState &session, CommandChannel &channel, const QString &dataFolder, QWidget *parent)
    : m_window(std::make_unique<AuthoringWindow>(parent))
{
    // Each FTP client the controller asks for is a LazyFtpTransfer built from the options it
    // passes.
    m_controller = std::make_unique<AuthoringController>(
        AuthoringController::Parts { session, channel, *m_window, dataFolder,
            [](const FtpTransfer::Options &options) { return std::make_unique<LazyFtpTransfer>(options); } });
    // Both editors share the controller's draft and are parented to the authoring window; the
    // declaration order destroys them before that window.
    m_questions = std::make_unique<QuestionEditorWindow>(m_controller->draft(), m_window.get());
    m_pages = std::make_unique<PageEditorWindow>(m_controller->draft(), m_window.get());
    m_window->setEditors(m_questions.get(), m_pages.get());
    AuthoringController *c = m_controller.get();
    QObject::connect(m_window.get(), &AuthoringWindow::addClicked, c, &AuthoringController::addItem);
    QObject::connect(m_window.get(), &AuthoringWindow::modifyClicked, c, &AuthoringController::modifyItem);
    QObject::connect(m_window.get(), &AuthoringWindow::removeClicked, c, &AuthoringController::removeItem);
    QObject::connect(m_window.get(), &AuthoringWindow::moved, c, &AuthoringController::moveItem);
    QObject::connect(m_window.get(), &AuthoringWindow::publishClicked, c, &AuthoringController::publish);
}

// Defined here, where the forward-declared types are complete, so the unique_ptr members can
// delete them.
AuthoringWindows::~AuthoringWindows() = default;

void AuthoringWindows::newEntry(EduKind mode)
{
    m_controller->newEntry(mode);
}

void AuthoringWindows::modifyEntry(EduKind mode, const EduRequest::Entry &entry)
{
    m_controller->modifyEntry(mode, entry);
}

void AuthoringWindows::ChangeLanguage()
{
    m_window->ChangeLanguage();
    m_questions->ChangeLanguage();
    m_pages->ChangeLanguage();
}
