/*
 * Paints the login logos into a black pixmap of the requested size. The operator and partner logos
 * are a single centred wordmark and return early. Every other logo first gets its seasonal
 * decoration, then the shared wing and wordmark drawn on top, with the text in the lower three
 * quarters and a third of the pixmap's height tall.
 */
#include "LogoArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace LogoArt {

namespace {

void wordmark(QPainter &p, const QRect &area, const QString &text, const QColor &colour, int pixelSize)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setBold(true);
    font.setPixelSize(pixelSize);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(area, Qt::AlignCenter, text);
}

// A stylised wing over the wordmark: the kestrel.
void wing(QPainter &p, const QPointF &at, const QColor &colour)
{
    QPainterPath path(at);
    path.cubicTo(at + QPointF(20, -26), at + QPointF(52, -30), at + QPointF(74, -12));
    path.cubicTo(at + QPointF(50, -18), at + QPointF(28, -12), at + QPointF(10, 4));
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}

void dots(QPainter &p, const QRect &area, const QColor &colour, int count, int seed)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The seed is spread by a multiplication, then a linear congruential step picks each
    // coordinate, so a given seed always places the same dots and the picture never changes
    // between draws.
    quint32 x = quint32(seed) * 2654435761u;
    for (int i = 0; i < count; ++i) {
        x = x * 1103515245u + 12345u;
        // The modulo keeps every centre inside area; area must have a non-zero width and height.
        const int px = area.left() + int(x % quint32(area.width()));
        x = x * 1103515245u + 12345u;
        const int py = area.top() + int(x % quint32(area.height()));
        p.drawEllipse(QPoint(px, py), 2, 2);
    }
}

} // namespace

QPixmap draw(LoginLogic::Logo logo, const QSize &size)
{
    using LoginLogic::Logo;
    QPixmap pixmap(size);
    pixmap.fill(Qt::black);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect area = pixmap.rect();
    // Example at 372 by 110: the text area starts 27 pixels down and the wordmark is 36 pixels
    // tall.
    const QRect text = area.adjusted(0, area.height() / 4, 0, 0);
    const int pixels = size.height() / 3;

    switch (logo) {
    case Logo::Operator:
        wordmark(p, area, QStringLiteral("Zelcom Smart TV"), QColor(0x2e, 0xc4, 0x5f), pixels);
        return pixmap;
    case Logo::Partner:
        wordmark(p, area, QStringLiteral("Dorvo ITV"), QColor(0xff, 0x9a, 0x1f), pixels);
        return pixmap;
    case Logo::December1: {
        // The national colours as a ribbon under the wordmark.
        const int w = area.width() / 3;
        // At width 372: w is 124, so the band starts at x 62, is 248 wide and 6 tall, 14 pixels
        // above the bottom, and is split into three stripes 82 pixels wide.
        const QRect band(area.left() + w / 2, area.bottom() - 14, 2 * w, 6);
        p.fillRect(QRect(band.left(), band.top(), band.width() / 3, band.height()), QColor(0x00, 0x2b, 0x7f));
        p.fillRect(QRect(band.left() + band.width() / 3, band.top(), band.width() / 3, band.height()),
                   QColor(0xfc, 0xd1, 0x16));
        p.fillRect(QRect(band.left() + 2 * band.width() / 3, band.top(), band.width() / 3, band.height()),
                   QColor(0xce, 0x11, 0x26));
        break;
    }
    case Logo::December22:
        dots(p, area, QColor(0xcf, 0xe8, 0xff), 40, 22); // snow
        break;
    case Logo::Christmas:
        dots(p, area, QColor(0xff, 0x4a, 0x4a), 18, 25);
        dots(p, area, QColor(0x3c, 0xd0, 0x70), 18, 26);
        break;
    case Logo::NewYear:
        dots(p, area, QColor(0xff, 0xd7, 0x00), 45, 31); // sparkles
        break;
    case Logo::Default:
    case Logo::Unchanged:
        break;
    }
    // Anchored 36 pixels left of centre, a third of the way down plus 4, so the wing's 74-pixel
    // span sits about centred over the wordmark.
    wing(p, QPointF(area.center().x() - 36, area.top() + area.height() / 3 + 4), QColor(0x4d, 0x8d, 0xff));
    wordmark(p, text, QStringLiteral("Kestrel TV"), Qt::white, pixels);
    return pixmap;
}

} // namespace LogoArt
