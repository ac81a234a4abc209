/*
 * A rich-text label that Tab can reach and that Enter, keypad Enter or Space opens by emitting
 * linkActivated, as a mouse click does.
 */
#include "LinkLabel.h"

#include <QKeyEvent>

LinkLabel::LinkLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    // QLabel opens a focused link with Enter only; buttons answer Space too.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The signal carries "#" whatever link the text holds; other keys and modified presses
            // go on to QLabel.
            Q_EMIT linkActivated(QStringLiteral("#"));
            event->accept();
            return;
        default:
            break;
        }
    }
    QLabel::keyPressEvent(event);
}
