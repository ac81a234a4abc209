/*
 * Paints each control-strip button in code as a 17 by 16 pixmap instead of loading an image.
 * paintEvent asks picture for the current kind and hover state on every paint. Enter and leave
 * events flip the hover flag and schedule a repaint, and isDown shifts the picture one pixel
 * right. The accessible name follows the kind, so setKind calls ChangeLanguage itself, and a
 * language change needs another call.
 */
#include "PictureButton.h"

#include "app/Catalogue.h"

#include <QPainter>
#include <QPainterPath>

PictureButton::PictureButton(Kind kind, QWidget *parent) : QAbstractButton(parent), m_kind(kind)
{
    setFixedSize(17, 16);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    ChangeLanguage();
}

void PictureButton::setKind(Kind kind)
{
    m_kind = kind;
    ChangeLanguage();
    update();
}

void PictureButton::ChangeLanguage()
{
    // A picture has no text to read out: the name says what pressing it does.
    static const char *const kNames[] = { "Play", "Pause", "Add Comment", "TV Guide", "Mute", "Unmute" };
    // kNames is indexed by Kind, so it must follow the enum's order. Sound reads "Mute" and Muted
    // reads "Unmute", naming the press rather than the state.
    setAccessibleName(GetLang(QString::fromLatin1(kNames[m_kind])));
}

QPixmap PictureButton::picture(Kind kind, bool hover)
{
    QPixmap pixmap(17, 16);
    pixmap.fill(Qt::black);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = hover ? QColor(0x80, 0xff, 0x80) : QColor(0xc0, 0xc0, 0xc0);
    p.setPen(QPen(ink, 1.2));
    p.setBrush(ink);
    switch (kind) {
    case Play: {
        QPainterPath triangle;
        triangle.moveTo(5, 3);
        triangle.lineTo(13, 8);
        triangle.lineTo(5, 13);
        triangle.closeSubpath();
        p.drawPath(triangle);
        break;
    }
    case Pause:
        p.drawRect(QRectF(4.5, 3.5, 3, 9));
        p.drawRect(QRectF(9.5, 3.5, 3, 9));
        break;
    case Comment: {
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(2.5, 2.5, 12, 8), 2, 2);
        QPainterPath tail;
        tail.moveTo(5, 10.5);
        tail.lineTo(4, 14);
        tail.lineTo(8, 10.5);
        p.drawPath(tail);
        break;
    }
    case Guide:
        for (int y : { 4, 8, 12 })
            p.drawLine(QPointF(3, y), QPointF(14, y));
        break;
    case Sound:
    case Muted: {
        QPainterPath speaker;
        speaker.moveTo(2, 6);
        speaker.lineTo(5, 6);
        speaker.lineTo(9, 3);
        speaker.lineTo(9, 13);
        speaker.lineTo(5, 10);
        speaker.lineTo(2, 10);
        speaker.closeSubpath();
        p.drawPath(speaker);
        p.setBrush(Qt::NoBrush);
        if (kind == Sound) {
            // Angles are in sixteenths of a degree: each arc starts at -60° and sweeps 120°, the
            // right-hand part of its ellipse, giving two waves of different size.
            p.drawArc(QRectF(7, 5, 5, 6), -60 * 16, 120 * 16);
            p.drawArc(QRectF(7, 3, 8, 10), -60 * 16, 120 * 16);
        } else {
            p.setPen(QPen(hover ? QColor(0xff, 0x90, 0x90) : QColor(0xff, 0x50, 0x50), 1.5));
            p.drawLine(QPointF(11, 5), QPointF(15, 11));
            p.drawLine(QPointF(15, 5), QPointF(11, 11));
        }
        break;
    }
    }
    return pixmap;
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // The black fill comes first, so the column left bare by the one-pixel shift while held down
    // is painted too.
    p.drawPixmap(isDown() ? 1 : 0, 0, picture(m_kind, m_hover));
}

void PictureButton::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}
