#pragma once

#include "EduRequest.h"

#include <QString>

#include <memory>

struct SessionState;
class AuthoringController;
class AuthoringWindow;
class CommandChannel;
class PageEditorWindow;
class QWidget;
class QuestionEditorWindow;

// The authoring windows ("New", "Question", "Slide") and their controller,
// made once and wired together; the Tests window's "Add" and "Modify" come
// here.
class AuthoringWindows {
public:
    AuthoringWindows(
        SessionState &session, CommandChannel &channel, const QString &dataFolder, QWidget *parent);
    ~AuthoringWindows();

    void newEntry(EduKind mode);
    void modifyEntry(EduKind mode, const EduRequest::Entry &entry);
    void ChangeLanguage();

    AuthoringWindow *window() const { return m_window.get(); }
    AuthoringController *controller() const { return m_controller.get(); }

private:
    std::unique_ptr<AuthoringWindow> m_window; // TForm32
    std::unique_ptr<AuthoringController> m_controller;
    std::unique_ptr<QuestionEditorWindow> m_questions; // TForm33
    std::unique_ptr<PageEditorWindow> m_pages; // TForm39
};
