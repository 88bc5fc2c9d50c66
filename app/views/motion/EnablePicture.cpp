#include "app/views/motion/EnablePicture.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tavo {

namespace {

// Drawn on a 48 x 48 grid: the motor seen from the side, shaft to the
// left, and a round badge with the power sign, green while energised.
void DrawMotor(QPainter& p, bool step, bool energised)
{
    const QColor body = energised ? (step ? QColor(70, 80, 95) : QColor(40, 85, 160))
                                  : QColor(150, 155, 160);
    QLinearGradient shade(0, 10, 0, 38);
    shade.setColorAt(0, body.lighter(150));
    shade.setColorAt(0.5, body);
    shade.setColorAt(1, body.darker(160));
    p.setPen(QPen(QColor(30, 30, 35), 1));
    // Shaft and flange.
    p.setBrush(QColor(200, 200, 205));
    p.drawRect(QRectF(2, 21, 8, 5));
    p.setBrush(shade);
    p.drawRect(QRectF(9, 12, 5, 24));
    // Body: fins for the STEP motor, a smooth can for the SERVO motor.
    if (step) {
        for (int i = 0; i < 5; ++i)
            p.drawRect(QRectF(14 + i * 5.4, 11, 4.4, 26));
    } else {
        p.drawRoundedRect(QRectF(14, 11, 27, 26), 3, 3);
        p.setPen(QPen(body.lighter(170), 1));
        p.drawLine(QPointF(17, 15), QPointF(38, 15));
    }
    // Encoder cap.
    p.setPen(QPen(QColor(30, 30, 35), 1));
    p.setBrush(QColor(45, 45, 50));
    p.drawRect(QRectF(41, 15, 5, 18));

    // Badge.
    const QPointF centre(36, 36);
    p.setBrush(energised ? QColor(40, 185, 60) : QColor(120, 120, 120));
    p.setPen(QPen(Qt::white, 1.5));
    p.drawEllipse(centre, 9, 9);
    QPen sign(Qt::white, 2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(sign);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(centre.x() - 5, centre.y() - 5, 10, 10), 120 * 16, 300 * 16);
    p.drawLine(centre + QPointF(0, -6), centre + QPointF(0, -1));
    if (!energised) {
        p.setPen(QPen(QColor(220, 40, 30), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(centre + QPointF(-7, 7), centre + QPointF(7, -7));
    }
}

} // namespace

QPixmap EnablePixmap(bool step, bool energised, int size)
{
    static QHash<int, QPixmap> cache;
    const int key = (size << 2) | (step ? 2 : 0) | (energised ? 1 : 0);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 48.0, size / 48.0);
    DrawMotor(p, step, energised);
    p.end();
    cache.insert(key, pixmap);
    return pixmap;
}

} // namespace tavo
