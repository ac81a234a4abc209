#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class SubscriptionCentre;

// Zelcom Subscription Centre: the operator's subscribers choose exactly as
// many channels as their package allows. The rules and the requests live in
// SubscriptionCentre; a successful choice refreshes the session.
class SubscriptionCentreWindow : public QDialog {
    Q_OBJECT
public:
    // `makeCentre` gives the centre for the session of the moment.
    explicit SubscriptionCentreWindow(
        std::function<std::unique_ptr<SubscriptionCentre>()> makeCentre, QWidget *parent = nullptr);
    ~SubscriptionCentreWindow() override;

    void ChangeLanguage();

Q_SIGNALS:
    // The server took the choice: the session starts again with the new channels.
    void channelsChosen();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void moveRight();
    void moveLeft();
    void submit();
    void showLists();

    std::function<std::unique_ptr<SubscriptionCentre>()> m_makeCentre;
    std::unique_ptr<SubscriptionCentre> m_centre;
    QLabel *m_availableLabel;
    QListWidget *m_available;
    QGroupBox *m_chosenGroup;
    QListWidget *m_chosen;
    QPushButton *m_add;
    QPushButton *m_remove;
    QLabel *m_note;
    QPushButton *m_submit;
    QPushButton *m_cancel;
};

using TForm47 = SubscriptionCentreWindow;
