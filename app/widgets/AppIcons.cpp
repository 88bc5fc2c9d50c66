/*
 * Draws the program's toolbar, window, lamp and mark pictures with QPainter at run time.
 * ToolbarPixmap picks colours from PaletteFor by state, paints a rounded background only when that
 * palette's back colour is opaque, then scales the painter so DrawGlyph can draw every glyph on a
 * 32 x 32 grid at any pixel size. ToolbarIcon bundles the Normal, Hot and Disabled pictures at 16
 * and 32 pixels into one QIcon, and WindowKindIcon reuses those toolbar glyphs for window kinds.
 * Lamp pictures are kept in a static cache keyed by lit state and size, so each pair is painted
 * only once.
 */
#include "app/widgets/AppIcons.h"

#include <QHash>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QPainter>
#include <QPainterPath>

namespace tavo {

namespace {

// Colours for one picture state: ink for outlines, fill for bodies, accent for highlights, back
// for the tile behind the glyph.
struct XPalette {
    QColor ink;
    QColor fill;
    QColor accent;
    QColor back;
};

XPalette PaletteFor(ImageState state)
{
    // Only Hot has an opaque back, so only hot pictures get a background tile in ToolbarPixmap.
    switch (state) {
    case ImageState::Hot:
        return {QColor(10, 60, 140), QColor(255, 255, 255), QColor(240, 120, 0), QColor(255, 236, 170)};
    case ImageState::Disabled:
        return {QColor(150, 150, 150), QColor(232, 232, 232), QColor(175, 175, 175), Qt::transparent};
    case ImageState::Normal:
    // Any value outside the listed states falls back to the Normal colours.
    default:
        return {QColor(30, 60, 110), QColor(245, 248, 252), QColor(210, 90, 20), Qt::transparent};
    }
}

// All glyphs are drawn on a 32 x 32 grid and scaled.
void DrawGlyph(QPainter& p, ToolbarImage image, const XPalette& c)
{
    // Each glyph starts from this two-pixel ink pen and the fill brush; cases that switch to the
    // accent pen or brush change it only for their own later strokes.
    QPen pen(c.ink, 2);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(c.fill);
    switch (image) {
    case ToolbarImage::Connect: {
        p.drawRoundedRect(QRectF(3, 11, 11, 10), 2, 2);
        p.drawRoundedRect(QRectF(18, 11, 11, 10), 2, 2);
        p.setPen(QPen(c.accent, 2));
        p.drawLine(QPointF(14, 14), QPointF(18, 14));
        p.drawLine(QPointF(14, 18), QPointF(18, 18));
        // Restores the ink pen after the accent strokes so the two end leads match the outlines.
        p.setPen(pen);
        p.drawLine(QPointF(1, 16), QPointF(3, 16));
        p.drawLine(QPointF(29, 16), QPointF(31, 16));
        break;
    }
    case ToolbarImage::BoardList: {
        p.drawRect(QRectF(3, 3, 12, 7));
        p.drawLine(QPointF(7, 10), QPointF(7, 26));
        p.drawLine(QPointF(7, 18), QPointF(13, 18));
        p.drawLine(QPointF(7, 26), QPointF(13, 26));
        p.setBrush(c.accent);
        p.drawRect(QRectF(13, 15, 15, 6));
        p.drawRect(QRectF(13, 23, 15, 6));
        break;
    }
    case ToolbarImage::ParamList: {
        p.drawRect(QRectF(3, 4, 26, 24));
        for (int y : {10, 16, 22})
            p.drawLine(QPointF(3, y), QPointF(29, y));
        p.drawLine(QPointF(12, 4), QPointF(12, 28));
        p.setPen(QPen(c.accent, 2));
        p.drawLine(QPointF(15, 13), QPointF(25, 13));
        p.drawLine(QPointF(15, 19), QPointF(22, 19));
        break;
    }
    case ToolbarImage::AxisParam: {
        p.setBrush(c.fill);
        // Eight teeth at 45 degree steps; save and restore around each keep the rotations from
        // adding up. A tooth spans 8 to 14 units from the centre, so the radius 9 disc drawn next
        // covers its inner end.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(16, 16);
            p.rotate(45.0 * i);
            p.drawRect(QRectF(-2.5, -14, 5, 6));
            p.restore();
        }
        p.drawEllipse(QPointF(16, 16), 9, 9);
        p.setBrush(c.accent);
        p.drawEllipse(QPointF(16, 16), 3.5, 3.5);
        break;
    }
    case ToolbarImage::IOMonitor: {
        p.drawRoundedRect(QRectF(2, 6, 28, 20), 3, 3);
        // The disabled palette's ink is this grey, so a disabled picture keeps the left lamp grey;
        // every other state paints it green.
        p.setBrush(c.ink == QColor(150, 150, 150) ? c.ink : QColor(40, 190, 60));
        p.drawEllipse(QPointF(9, 16), 4, 4);
        p.setBrush(c.accent);
        p.drawEllipse(QPointF(23, 16), 4, 4);
        p.setBrush(c.fill);
        p.drawEllipse(QPointF(16, 16), 3, 3);
        break;
    }
    case ToolbarImage::IOSetting: {
        // Lines fall at x = 8, 16 and 24; the eight-wide knobs below start at 4, 12 and 20, so
        // each knob is centred on its line.
        for (int x : {6, 14, 22}) {
            p.drawLine(QPointF(x + 2, 3), QPointF(x + 2, 29));
        }
        p.setBrush(c.accent);
        p.drawRect(QRectF(4, 8, 8, 5));
        p.drawRect(QRectF(12, 18, 8, 5));
        p.drawRect(QRectF(20, 11, 8, 5));
        break;
    }
    case ToolbarImage::Motion: {
        p.drawEllipse(QPointF(10, 16), 8, 8);
        p.drawLine(QPointF(10, 16), QPointF(15, 11));
        QPainterPath arrow;
        arrow.moveTo(19, 11);
        arrow.lineTo(25, 11);
        arrow.lineTo(25, 7);
        arrow.lineTo(31, 16);
        arrow.lineTo(25, 25);
        arrow.lineTo(25, 21);
        arrow.lineTo(19, 21);
        arrow.closeSubpath();
        p.setBrush(c.accent);
        p.drawPath(arrow);
        break;
    }
    case ToolbarImage::PosTable: {
        p.drawRect(QRectF(3, 3, 20, 26));
        for (int y : {9, 15, 21})
            p.drawLine(QPointF(3, y), QPointF(23, y));
        p.setBrush(c.accent);
        QPainterPath marker;
        marker.moveTo(31, 12);
        marker.lineTo(24, 7);
        marker.lineTo(24, 17);
        marker.closeSubpath();
        p.drawPath(marker);
        break;
    }
    case ToolbarImage::CommandBar: {
        p.drawRect(QRectF(3, 5, 26, 22));
        // The top band is filled with the ink colour, unlike the fill-coloured body.
        p.setBrush(c.ink);
        p.drawRect(QRectF(3, 5, 26, 4));
        p.setPen(QPen(c.accent, 2));
        for (int y : {13, 18, 23})
            p.drawLine(QPointF(6, y), QPointF(y == 23 ? 16 : 25, y));
        break;
    }
    }
}

} // namespace

QPixmap ToolbarPixmap(ToolbarImage image, ImageState state, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const XPalette colours = PaletteFor(state);
    // A transparent back skips the tile entirely, leaving the pixmap's cleared background.
    if (colours.back.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(colours.back);
        p.drawRoundedRect(QRectF(0, 0, size, size), size / 8.0, size / 8.0);
    }
    // For size 16 the scale is 0.5, so a grid point (32, 32) lands on pixel (16, 16); the tile
    // corner radius above is 2 pixels at that size.
    p.scale(size / 32.0, size / 32.0);
    DrawGlyph(p, image, colours);
    return pixmap;
}

QIcon ToolbarIcon(ToolbarImage image)
{
    QIcon icon;
    // Each size gets all three modes, so Qt can choose the nearer size for any mode.
    for (int size : {16, 32}) {
        icon.addPixmap(ToolbarPixmap(image, ImageState::Normal, size), QIcon::Normal);
        icon.addPixmap(ToolbarPixmap(image, ImageState::Hot, size), QIcon::Active);
        icon.addPixmap(ToolbarPixmap(image, ImageState::Disabled, size), QIcon::Disabled);
    }
    return icon;
}

QIcon WindowKindIcon(WindowIcon icon)
{
    switch (icon) {
    case WindowIcon::BoardList: return ToolbarIcon(ToolbarImage::BoardList);
    case WindowIcon::Parameter: return ToolbarIcon(ToolbarImage::ParamList);
    case WindowIcon::IO: return ToolbarIcon(ToolbarImage::IOMonitor);
    case WindowIcon::Motion:
    // Any other window kind, including out-of-range values, gets the motion glyph.
    default: return ToolbarIcon(ToolbarImage::Motion);
    }
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Same 32-unit grid as the toolbar glyphs; pixmaps added without a mode count as
        // QIcon::Normal.
        p.scale(size / 32.0, size / 32.0);
        QLinearGradient g(0, 0, 0, 32);
        g.setColorAt(0, QColor(40, 90, 170));
        g.setColorAt(1, QColor(15, 40, 90));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
        p.setPen(QPen(QColor(255, 150, 40), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 9), QPointF(24, 9));
        p.drawLine(QPointF(16, 9), QPointF(16, 25));
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon SlaveStepIcon(bool next)
{
    QIcon icon;
    for (const bool enabled : {true, false}) {
        QPixmap pixmap(24, 24);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // For the previous arrow the x axis is mirrored (x becomes 24 - x), so the tip at (19, 12)
        // moves to (5, 12) and points left.
        if (!next) {
            p.translate(24, 0);
            p.scale(-1, 1);
        }
        p.setPen(QPen(enabled ? QColor(20, 60, 130) : QColor(160, 160, 160), 1));
        p.setBrush(enabled ? QColor(50, 120, 210) : QColor(210, 210, 210));
        const QPointF arrow[] = {{7, 4}, {19, 12}, {7, 20}};
        p.drawPolygon(arrow, 3);
        icon.addPixmap(pixmap, enabled ? QIcon::Normal : QIcon::Disabled);
    }
    return icon;
}

QPixmap ProductPicture(int width, int height)
{
    // Three drives side by side on a line, as a user wires them.
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Heights map to 110 units, and span is the width in those units. For 400 x 110, unit is 1 and
    // span is 400: the base line runs from 10 to 390 and drives start at x = 30, 143.3 and 256.7,
    // the last ending at 316.7.
    const double unit = height / 110.0;
    p.scale(unit, unit);
    const double span = width / unit;
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.drawLine(QPointF(10, 95), QPointF(span - 10, 95));
    for (int i = 0; i < 3; ++i) {
        const double x = 30 + i * (span - 60) / 3.0;
        QLinearGradient g(x, 10, x + 60, 10);
        g.setColorAt(0, QColor(70, 75, 85));
        g.setColorAt(1, QColor(35, 38, 45));
        p.setPen(QPen(QColor(20, 20, 20), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(x, 10, 60, 75), 4, 4);
        p.setBrush(QColor(40, 190, 60));
        p.drawEllipse(QPointF(x + 12, 22), 3, 3);
        p.setBrush(QColor(230, 120, 20));
        p.drawEllipse(QPointF(x + 22, 22), 3, 3);
        p.setBrush(QColor(200, 205, 210));
        p.drawRect(QRectF(x + 8, 35, 44, 14));
        p.setPen(QPen(QColor(90, 90, 90), 2));
        // A short lead from each drive's bottom edge (y 85) down to the shared line at y 95.
        p.drawLine(QPointF(x + 30, 85), QPointF(x + 30, 95));
    }
    return pixmap;
}

QPixmap LampPixmap(bool lit, int size)
{
    // Windows with many lamps redraw often; the two pictures are drawn once.
    static QHash<std::pair<bool, int>, QPixmap> cache;
    const auto key = std::make_pair(lit, size);
    // A cached picture is returned without repainting.
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(1, 1, size - 2, size - 2);
    // The glow centre is moved up and left by a sixth of the size; for size 20 the ring spans 1 to
    // 19, the centre sits near (6.7, 6.7) and the radius is 12.5.
    QRadialGradient glow(ring.center() - QPointF(size / 6.0, size / 6.0), size / 1.6);
    if (lit) {
        glow.setColorAt(0, QColor(200, 255, 190));
        glow.setColorAt(1, QColor(20, 170, 40));
    } else {
        glow.setColorAt(0, QColor(150, 160, 150));
        glow.setColorAt(1, QColor(55, 70, 55));
    }
    p.setPen(QPen(QColor(40, 50, 40), 1));
    p.setBrush(glow);
    p.drawEllipse(ring);
    // Ends painting before the pixmap is stored, so the cached copy holds the finished lamp.
    p.end();
    cache.insert(key, pixmap);
    return pixmap;
}

QPixmap UnsavedMarkPixmap()
{
    QPixmap dot(12, 12);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x8a, 0x4b, 0x00));
    painter.setBrush(QColor(0xf0, 0xa0, 0x20));
    // The 9-pixel circle sits centred in the 12-pixel square.
    painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    return dot;
}

QPixmap AlarmMarkPixmap()
{
    QPixmap mark(12, 12);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x80, 0x00, 0x00));
    painter.setBrush(QColor(0xe0, 0x20, 0x20));
    painter.drawEllipse(QRectF(0.5, 0.5, 11, 11));
    painter.setPen(QPen(Qt::white, 2));
    // A white stroke and a point below it, drawn over a red disc that fills nearly the whole
    // 12-pixel square.
    painter.drawLine(QPointF(6, 2.5), QPointF(6, 7));
    painter.drawPoint(QPointF(6, 9.5));
    return mark;
}

} // namespace tavo
