#pragma once

#include "AuthoringView.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QuestionEditorWindow;
class PageEditorWindow;

// The authoring window ("New"): the entry's name, subject, class and period,
// its questions or pages with "Add", "Modify" and "Remove" (and reordering by
// dragging), the points total, the preface, the price, "Publish" and
// "Close". What the buttons do is AuthoringController's.
class AuthoringWindow : public QDialog, public AuthoringView {
    Q_OBJECT
public:
    explicit AuthoringWindow(QWidget *parent = nullptr);

    void ChangeLanguage();
    void setEditors(QuestionEditorWindow *questions, PageEditorWindow *pages);
    QListWidget *itemList() const { return m_items; }

    // The subject and class lists, as the server knows them.
    static QStringList subjects();
    static QStringList classes();

    // AuthoringView
    void openAuthoring(EduKind mode) override;
    void closeAuthoring() override;
    Form form() const override;
    void clearName() override;
    void setEntry(const Form &form) override;
    void setItems(const QStringList &texts, int selected) override;
    void setPointsTotal(const QString &text) override;
    void setBusy(bool busy) override;
    void showMessage(const QString &text) override;
    bool askYesNo(const QString &text) override;
    void openEditor(EduKind mode, int index) override;

Q_SIGNALS:
    void addClicked();
    void modifyClicked(int index);
    void removeClicked(int index);
    void moved(int from, int to);
    void publishClicked();

private:
    void applyMode();

    EduKind m_mode = EduKind::Test;
    QLabel *m_nameLabel;
    QLineEdit *m_name;
    QLabel *m_subjectLabel;
    QComboBox *m_subject;
    QLabel *m_classLabel;
    QComboBox *m_class;
    QLabel *m_startLabel;
    QDateEdit *m_start;
    QLabel *m_endLabel;
    QDateEdit *m_end;
    QLabel *m_itemsLabel;
    QListWidget *m_items;
    QPushButton *m_add;
    QPushButton *m_modify;
    QPushButton *m_remove;
    QLabel *m_points;
    QLabel *m_prefaceLabel;
    QPlainTextEdit *m_preface;
    QLabel *m_creditsLabel;
    QSpinBox *m_credits;
    QPushButton *m_publish;
    QPushButton *m_close;
    QuestionEditorWindow *m_questionEditor = nullptr;
    PageEditorWindow *m_pageEditor = nullptr;
};

using TForm32 = AuthoringWindow;
