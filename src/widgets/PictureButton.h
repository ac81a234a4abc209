#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A small button of the control strip drawn as a picture: a brighter one
// while the mouse is over it, and one pixel to the right while it is held
// down, like a key being pressed.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    enum Kind { Play, Pause, Comment, Guide, Sound, Muted };

    explicit PictureButton(Kind kind, QWidget *parent = nullptr);

    void setKind(Kind kind);
    Kind kind() const { return m_kind; }
    // The name assistive technology reads: what a press does, in the current language.
    void ChangeLanguage();
    QSize sizeHint() const override { return { 17, 16 }; }

    // The picture of `kind`, in its hover colours when `hover` is set.
    static QPixmap picture(Kind kind, bool hover);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Kind m_kind;
    bool m_hover = false;
};
