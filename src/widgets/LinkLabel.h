#pragma once

#include <QLabel>

// A label holding one link that the keyboard reaches as well as the mouse:
// Tab gives it the focus and Enter or Space opens it, as a click does
// (linkActivated). Its text is rich text with that one link.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
