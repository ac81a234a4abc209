/*
 * Checks how OptionsPage carries MainSettings through load and store, how it checks the remote PIN
 * and buffer, and how it keeps its list selections across a language change. Also covers the
 * parental code prompt and its settings window. The fixture writes a small language file, makes
 * its Catalogue current for each test and clears it in TearDown. Message boxes and dialogs are
 * answered by ModalAnswerer. It polls for the active modal widget and posts the answer into that
 * widget's own event loop, so blocking calls such as askForChannel can be answered from inside the
 * test.
 */
#include "tv/OptionsPage.h"

#include "account/ParentalControl.h"
#include "account/ParentalPrompt.h"
#include "account/ParentalSettingsWindow.h"
#include "app/Catalogue.h"
#include "app/MainSettings.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Answers modal windows from inside their own event loops: `answer` runs
// whenever another window becomes the active modal one. It runs from a posted
// call, not from the timer, so that an answer may open a modal window itself.
class ModalAnswerer
{
public:
    // The timer polls every 5 ms, and each modal widget is answered once, when it first becomes
    // the active one.
    explicit ModalAnswerer(std::function<void(QWidget *)> answer) : m_answer(std::move(answer))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            // Same widget as at the last poll, or still none: already handled.
            if (modal == m_last)
                return;
            // Being a QPointer, m_last reads as null once the widget is deleted rather than
            // dangling.
            m_last = modal;
            // Queued on the modal widget, the answer runs from its event loop after this slot
            // returns, and is dropped if the widget is destroyed first.
            if (modal)
                QMetaObject::invokeMethod(
                    modal, [this, modal] { m_answer(modal); }, Qt::QueuedConnection);
        });
        m_timer.start(5);
    }

private:
    std::function<void(QWidget *)> m_answer;
    QPointer<QWidget> m_last;
    QTimer m_timer;
};

// Closes every information box and remembers its text.
std::function<void(QWidget *)> closeBoxes(QStringList &texts)
{
    // The list is captured by reference and must outlive the answerer; modals that are not message
    // boxes are left alone.
    return [&texts](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            texts << box->text();
            box->accept();
        }
    };
}

void pressEnter(QWidget *widget)
{
    // Sent straight to the widget, so window focus plays no part.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

template<class T>
T *child(QWidget *parent, const char *name)
{
    // When the child is missing, records a failure naming it, and returns the pointer either way.
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class OptionsPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One language section whose keys are English captions, read by the language-change test.
        dir.write(QStringLiteral("kestreltv.lng"),
            "[Romanian]\r\n"
            "high definition=definitie inalta\r\n"
            "low definition=definitie scazuta\r\n"
            "Overlay (for XP - not Aero compatible)=Overlay (pentru XP - incompatibil cu Aero)\r\n"
            "Save Settings=Salveaza setarile\r\n");
        // Made current before each test builds its page.
        Catalogue::setCurrent(&catalogue);
    }
    // Cleared so no later test reaches this fixture's catalogue after it is destroyed.
    void TearDown() override { Catalogue::setCurrent(nullptr); }

    TempDir dir;
    // Initialised after dir, whose path it uses.
    Catalogue catalogue {dir.file(QStringLiteral("kestreltv.lng"))};
};

// Every field the page owns, each away from its default.
MainSettings unusualSettings()
{
    // Every value differs from a default MainSettings, so a field that store skips fails its check
    // instead of matching by chance.
    MainSettings s;
    s.autologin = false;
    s.eplayer = true;
    s.bitrate2 = 2;
    s.region = 3;
    s.minimized = true;
    s.remotepin = QStringLiteral("4821");
    s.remoteactive = true;
    s.xcloses = true;
    s.recordingpath2 = QStringLiteral("/srv/recordings");
    s.yahoostatus2 = true;
    s.keepaspectratio = false;
    s.osd = true;
    s.disablesoundlogo = true;
    s.oneclick = false;
    s.syncdate = false;
    s.disableconwarning = true;
    s.secbuffer = QStringLiteral("12");
    s.renderingmode = 3;
    s.time24h = false;
    return s;
}

} // namespace

TEST_F(OptionsPageTest, GivesBackEverySettingItWasLoadedWith)
{
    const MainSettings in = unusualSettings();
    OptionsPage page;
    page.load(in);

    MainSettings out;
    out.parentalcontrolpas = QStringLiteral("untouched"); // not the page's
    // Also outside the page: store must leave it as set.
    out.minwidth = true;
    page.store(out);
    EXPECT_EQ(out.autologin, in.autologin);
    EXPECT_EQ(out.eplayer, in.eplayer);
    EXPECT_EQ(out.bitrate2, in.bitrate2);
    EXPECT_EQ(out.region, in.region); // kept while the provider list is still empty
    // With no providers loaded, no provider name is written.
    EXPECT_FALSE(out.provider.has_value());
    EXPECT_EQ(out.minimized, in.minimized);
    EXPECT_EQ(out.remotepin, in.remotepin);
    EXPECT_EQ(out.remoteactive, in.remoteactive);
    EXPECT_EQ(out.xcloses, in.xcloses);
    EXPECT_EQ(out.recordingpath2, in.recordingpath2);
    EXPECT_EQ(out.yahoostatus2, in.yahoostatus2);
    EXPECT_EQ(out.keepaspectratio, in.keepaspectratio);
    EXPECT_EQ(out.osd, in.osd);
    EXPECT_EQ(out.disablesoundlogo, in.disablesoundlogo);
    EXPECT_EQ(out.oneclick, in.oneclick);
    EXPECT_EQ(out.syncdate, in.syncdate);
    EXPECT_EQ(out.disableconwarning, in.disableconwarning);
    EXPECT_EQ(out.secbuffer, in.secbuffer);
    EXPECT_EQ(out.renderingmode, in.renderingmode);
    EXPECT_EQ(out.time24h, in.time24h);
    EXPECT_EQ(out.parentalcontrolpas, QStringLiteral("untouched"));
    EXPECT_TRUE(out.minwidth);

    // The live accessors read the same controls.
    EXPECT_EQ(page.bandwidthIndex(), 2);
    // The buffer text "12" reads back as the integer 12.
    EXPECT_EQ(page.bufferSeconds(), 12);
    EXPECT_FALSE(page.oneClick());
    EXPECT_TRUE(page.externalPlayer());
}

TEST_F(OptionsPageTest, TheBufferBoxTakesTheIntegerOfTheSetting)
{
    // Stored text and the text saved back. Non-numbers and empty text give 5, spaces are trimmed,
    // 50 becomes 20 and 1 becomes 2.
    const struct {
        const char *stored;
        const char *saved;
    } cases[] = {{"abc", "5"}, {"", "5"}, {" 7 ", "7"}, {"50", "20"}, {"1", "2"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        MainSettings in;
        in.secbuffer = QString::fromLatin1(c.stored);
        OptionsPage page;
        page.load(in);
        MainSettings out;
        page.store(out);
        EXPECT_EQ(out.secbuffer, QString::fromLatin1(c.saved));
    }
}

TEST_F(OptionsPageTest, TheRemoteStaysOffWithoutAFourDigitPin)
{
    MainSettings in;
    in.remoteactive = true; // as an older file may hold it, with no PIN
    OptionsPage page;
    page.load(in);
    auto *active = child<QCheckBox>(&page, "remoteActive");
    auto *pin = child<QLineEdit>(&page, "remotePin");
    // A checked remote with no 4-digit PIN loads unchecked and stores false.
    EXPECT_FALSE(active->isChecked());
    MainSettings out;
    page.store(out);
    EXPECT_FALSE(out.remoteactive);

    QStringList boxes;
    // Boxes raised by the clicks below are closed and their texts kept.
    ModalAnswerer answerer(closeBoxes(boxes));
    int changes = 0;
    bool lastChange = false;
    QObject::connect(&page, &OptionsPage::remoteActiveChanged, [&](bool on) {
        ++changes;
        lastChange = on;
    });

    // With three digits the click is refused with a message: the box stays unchecked and no change
    // is emitted.
    pin->setText(QStringLiteral("482"));
    active->click();
    EXPECT_EQ(boxes, QStringList {QStringLiteral("The PIN is a 4 digit number...")});
    EXPECT_FALSE(active->isChecked());
    EXPECT_EQ(changes, 0);

    pin->setText(QStringLiteral("4821"));
    // With four digits the click turns the remote on and emits once, with true.
    active->click();
    EXPECT_TRUE(page.remoteActive());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(lastChange);

    // Emptying the PIN by hand switches the remote off.
    pin->selectAll();
    // Deleting the whole PIN unchecks the box and emits a second change, with false.
    pin->del();
    EXPECT_FALSE(active->isChecked());
    EXPECT_FALSE(page.remoteActive());
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(lastChange);
}

TEST_F(OptionsPageTest, ChangeLanguageKeepsTheListSelections)
{
    MainSettings in;
    in.bitrate2 = 2;
    in.renderingmode = 3;
    OptionsPage page;
    page.load(in);
    // Providers are set after load; selecting ignores case, so "beta net" finds "Beta Net".
    page.setProviders({QStringLiteral("Beta Net"), QStringLiteral("@Random"), QStringLiteral("alpha")});
    ASSERT_TRUE(page.selectProvider(QStringLiteral("beta net")));

    catalogue.setLanguage(QStringLiteral("Romanian"));
    // The captions are rebuilt from the Romanian section, while the indexes chosen before stay as
    // they were.
    page.ChangeLanguage();
    auto *bandwidth = child<QComboBox>(&page, "bandwidth");
    auto *rendering = child<QComboBox>(&page, "rendering");
    EXPECT_EQ(bandwidth->currentIndex(), 2);
    EXPECT_EQ(bandwidth->currentText(), QStringLiteral("definitie scazuta"));
    EXPECT_EQ(bandwidth->itemText(0), QStringLiteral("definitie inalta"));
    EXPECT_EQ(bandwidth->count(), 3);
    EXPECT_EQ(rendering->currentIndex(), 3);
    EXPECT_EQ(rendering->currentText(), QStringLiteral("Overlay (pentru XP - incompatibil cu Aero)"));
    EXPECT_EQ(rendering->count(), 4);
    // The provider is reported in its original spelling.
    EXPECT_EQ(page.selectedProvider(), QStringLiteral("Beta Net"));
    EXPECT_EQ(page.saveSettingsButton()->text(), QStringLiteral("Salveaza setarile"));

    // A bandwidth list with nothing selected comes back at its first entry.
    bandwidth->setCurrentIndex(-1);
    page.ChangeLanguage();
    // The index reads 0, not -1.
    EXPECT_EQ(page.bandwidthIndex(), 0);
}

TEST_F(OptionsPageTest, ProvidersAreSortedWithRandomFirstAndSavedByName)
{
    OptionsPage page;
    page.setProviders({ QStringLiteral("zeta"), QStringLiteral("2K Net"), QStringLiteral("@Random"),
        QStringLiteral("Beta"), QStringLiteral("alpha") });
    auto *list = child<QComboBox>(&page, "provider");
    QStringList order;
    for (int i = 0; i < list->count(); ++i)
        order << list->itemText(i);
    // @Random first, then the rest without regard to case: the digit-led name, then alpha, Beta,
    // zeta.
    EXPECT_EQ(order,
        (QStringList { QStringLiteral("@Random"), QStringLiteral("2K Net"), QStringLiteral("alpha"),
            QStringLiteral("Beta"), QStringLiteral("zeta") }));
    // Nothing selected yet gives an empty name.
    EXPECT_EQ(page.selectedProvider(), QString());

    EXPECT_TRUE(page.selectProvider(QStringLiteral("BETA")));
    EXPECT_FALSE(page.selectProvider(QStringLiteral("gone"))); // the selection stays
    MainSettings out;
    page.store(out);
    // Storing a selected provider writes region 3 alongside the provider's name as listed.
    EXPECT_EQ(out.region, 3);
    EXPECT_EQ(out.provider, QStringLiteral("Beta"));
}

TEST_F(OptionsPageTest, TheRenderingChoiceSetsKeepAspectRatio)
{
    OptionsPage page;
    MainSettings in;
    in.renderingmode = 0;
    in.keepaspectratio = false;
    page.load(in);
    auto *rendering = child<QComboBox>(&page, "rendering");
    int chosen = -1;
    QObject::connect(&page, &OptionsPage::renderingModeChosen, [&](int mode) { chosen = mode; });

    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier); // as the user picks EVR
    QApplication::sendEvent(rendering, &down);
    // Moving from mode 0 to 1 emits 1 and turns keep-aspect-ratio on; moving back emits 0 and
    // turns it off.
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(page.keepAspectRatio());

    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(rendering, &up);
    EXPECT_EQ(chosen, 0);
    EXPECT_FALSE(page.keepAspectRatio());
}

TEST_F(OptionsPageTest, AWrongCodeKeepsThePromptOpenAndTheRightOneLetsTheChannelThrough)
{
    ParentalControl control;
    ParentalSettingsWindow settings(control);
    ParentalPrompt prompt(control, settings);
    QStringList boxes;
    ModalAnswerer answerer(closeBoxes(boxes));

    // A channel reason is set before the prompt is shown.
    control.setReason(ParentalControl::Reason::Channel);
    prompt.show();
    // 0000 is wrong here and 1234 is right: ParentalControl starts with code 1234, as the last
    // test also reads back.
    prompt.codeBox()->setText(QStringLiteral("0000"));
    pressEnter(prompt.codeBox());
    EXPECT_EQ(boxes, QStringList {QStringLiteral("Access code is not valid...")});
    // A wrong code shows one message and leaves the prompt open and the channel not accepted.
    EXPECT_TRUE(prompt.isVisible());
    EXPECT_FALSE(control.accepted());

    prompt.codeBox()->setText(QStringLiteral("1234"));
    pressEnter(prompt.codeBox());
    // The right code raises no further box.
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_TRUE(control.accepted());

    // Shown again, the box is empty; Cancel denies and forgets the reason.
    prompt.show();
    EXPECT_TRUE(prompt.codeBox()->text().isEmpty());
    prompt.cancelButton()->click();
    EXPECT_FALSE(control.accepted());
    EXPECT_EQ(control.reason(), ParentalControl::Reason::None);
}

TEST_F(OptionsPageTest, AskingForAChannelReportsTheAnswerAndResetsTheFlag)
{
    ParentalControl control;
    ParentalSettingsWindow settings(control);
    ParentalPrompt prompt(control, settings);
    // Two passes: one ends with Cancel, the other with the right code.
    for (const bool rightCode : {false, true}) {
        SCOPED_TRACE(rightCode);
        int shown = 0;
        // A new answerer each pass, so its last-seen widget and the shown counter start fresh.
        ModalAnswerer answerer([&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                box->accept();
            // The error box is accepted above, and only the prompt itself gets the steps below.
            if (modal != &prompt)
                return;
            // First a wrong code; then the right one, or Cancel.
            if (shown++ == 0) {
                prompt.codeBox()->setText(QStringLiteral("9999"));
                prompt.okButton()->click();
            } else if (rightCode) {
                prompt.codeBox()->setText(QStringLiteral("1234"));
                prompt.okButton()->click();
            } else {
                prompt.cancelButton()->click();
            }
        });
        // askForChannel blocks in the prompt's loop and returns whether the right code was
        // entered, with accepted cleared afterwards. shown reaches 2 because the prompt becomes
        // the active modal again once the error box closes.
        EXPECT_EQ(prompt.askForChannel(), rightCode);
        EXPECT_FALSE(control.accepted());
        EXPECT_EQ(shown, 2);
    }
}

TEST_F(OptionsPageTest, TheRightCodeForAccessOpensTheSettingsWhichStoreOnlyOnOk)
{
    ParentalControl control;
    ParentalSettingsWindow settings(control);
    ParentalPrompt prompt(control, settings);
    int accepted = 0;
    QObject::connect(&settings, &ParentalSettingsWindow::settingsAccepted, [&] { ++accepted; });

    // Cancel in the settings window changes nothing.
    ModalAnswerer answerer([&](QWidget *modal) {
        // The right code in the prompt opens the settings window as the next modal.
        if (modal == &prompt) {
            prompt.codeBox()->setText(QStringLiteral("1234"));
            prompt.okButton()->click();
        } else if (modal == &settings) {
            // The settings open on the current values, with the code shown in clear text.
            EXPECT_TRUE(settings.activeBox()->isChecked());
            EXPECT_EQ(settings.codeBox()->text(), QStringLiteral("1234"));
            EXPECT_EQ(settings.codeBox()->echoMode(), QLineEdit::Normal);
            EXPECT_TRUE(settings.xxxChannelsBox()->isChecked());
            EXPECT_FALSE(settings.adultVideoBox()->isChecked());
            settings.activeBox()->setChecked(false);
            settings.codeBox()->setText(QStringLiteral("7777"));
            // Changes made, then Cancel: none of them reach the control.
            settings.cancelButton()->click();
        }
    });
    prompt.askForAccess();
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_TRUE(control.active());
    EXPECT_EQ(control.code(), QStringLiteral("1234"));
    // settingsAccepted does not fire on Cancel.
    EXPECT_EQ(accepted, 0);

    // OK stores all four, and the prompt wants the new code at once.
    settings.show();
    settings.activeBox()->setChecked(false);
    settings.codeBox()->setText(QStringLiteral("7777"));
    settings.xxxChannelsBox()->setChecked(false);
    settings.adultVideoBox()->setChecked(true);
    settings.okButton()->click();
    EXPECT_FALSE(settings.isVisible());
    EXPECT_EQ(accepted, 1);
    EXPECT_FALSE(control.active());
    EXPECT_EQ(control.code(), QStringLiteral("7777"));
    EXPECT_FALSE(control.showXXXChannels());
    EXPECT_TRUE(control.showAdultVideoOnDemand());
    control.setReason(ParentalControl::Reason::Channel);
    // After OK, the old code is refused at once.
    EXPECT_EQ(control.enter(QStringLiteral("1234")), ParentalControl::Outcome::WrongCode);
}
