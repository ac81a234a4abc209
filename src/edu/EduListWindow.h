#pragma once

#include "EduListView.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// The Tests window (its caption follows the EDU mode): the filters "Subject",
// "Class" and "Cost", the entries, and "Download", "Add", "Delete", "Info",
// "Open", "Modify", "Comment". Modal; it forwards every click.
class EduListWindow : public QDialog, public EduListView {
    Q_OBJECT
public:
    explicit EduListWindow(QWidget *parent = nullptr);

    void ChangeLanguage();
    QListWidget *list() const { return m_list; }

    // EduListView
    void openList(EduKind kind, bool deleteVisible) override;
    EduRequest::Filters filters() const override;
    void setFilters(const EduRequest::Filters &filters) override;
    void setLines(const QStringList &lines) override;
    std::optional<Selection> selection() const override;
    void inform(const QString &text) override;

Q_SIGNALS:
    void shown(); // once the window is up: the list is downloaded
    void downloadClicked();
    void addClicked();
    void deleteClicked();
    void infoClicked();
    void openClicked();
    void modifyClicked();
    void commentClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    EduKind m_kind = EduKind::Test;
    QLabel *m_subjectLabel;
    QComboBox *m_subject;
    QLabel *m_classLabel;
    QComboBox *m_class;
    QLabel *m_costLabel;
    QComboBox *m_cost;
    QLabel *m_listLabel;
    QListWidget *m_list;
    QPushButton *m_download;
    QPushButton *m_add;
    QPushButton *m_delete;
    QPushButton *m_info;
    QPushButton *m_open;
    QPushButton *m_modify;
    QPushButton *m_comment;
};

using TForm37 = EduListWindow;
