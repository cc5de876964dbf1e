#include "toolicons.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QWidget>

#include <cmath>

// All coordinates are in pixels of the image at ratio 1. Straight 2 px strokes are centred on
// whole pixel coordinates so that they cover exactly two pixel rows and stay sharp at 1:1.

namespace
{

// Marks on coloured badges, white on any palette.
const QColor kWhite(0xff, 0xff, 0xff);
const QColor kTree(0x1e, 0x88, 0xe5);    // note and tree edits
const QColor kTask(0x43, 0xa0, 0x47);    // tasks
const QColor kDelete(0xe5, 0x39, 0x35);  // removing things
const QColor kHistory(0x7e, 0x57, 0xc2); // undo, redo, revert
const QColor kStorage(0x00, 0x89, 0x7b); // save and sync
const QColor kLink(0xef, 0x6c, 0x00);    // clones

constexpr double kPi = 3.14159265358979323846;

QPen line(const QColor& c, qreal width = 2.0)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPen sharpLine(const QColor& c, qreal width = 2.0)
{
    return QPen(c, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

// Clears the area under a shape so an overlapping badge stands apart from what lies below it
// on any toolbar background.
void knockOut(QPainter& p, const QPainterPath& shape)
{
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(shape);
    p.restore();
}

QPainterPath circle(QPointF c, qreal r)
{
    QPainterPath path;
    path.addEllipse(c, r, r);
    return path;
}

// A filled triangle whose base centre is at `base`, pointing along `angle` (degrees, screen
// coordinates: 0 is right, 90 is down).
void arrowHead(QPainter& p, QPointF base, qreal angle, qreal length, qreal halfWidth,
               const QColor& c)
{
    const qreal a = angle * kPi / 180.0;
    const QPointF d(std::cos(a), std::sin(a));
    const QPointF n(-d.y(), d.x());
    QPolygonF tri;
    tri << base + d * length << base + n * halfWidth << base - n * halfWidth;
    p.save();
    // A thin pen of the same colour rounds off the needle-sharp corners a bit.
    p.setPen(QPen(c, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(c);
    p.drawPolygon(tri);
    p.restore();
}

// Point on a circle; angle in degrees, counter-clockwise from 3 o'clock as Qt arcs count.
QPointF onCircle(QPointF c, qreal r, qreal angle)
{
    const qreal a = angle * kPi / 180.0;
    return c + QPointF(r * std::cos(a), -r * std::sin(a));
}

// Screen direction (degrees, 0 right, 90 down) of travel along a circle at `angle` when moving
// counter-clockwise (ccw true) or clockwise.
qreal tangent(qreal angle, bool ccw)
{
    return ccw ? -angle - 90.0 : -angle + 90.0;
}

// Arc of a circle with an arrow head at its end.
void circularArrow(QPainter& p, QPointF c, qreal r, qreal start, qreal sweep, const QColor& col,
                   qreal width, qreal headLength, qreal headHalfWidth)
{
    QPainterPath arc;
    arc.arcMoveTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), start);
    arc.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), start, sweep);
    p.setPen(line(col, width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    const qreal end = start + sweep;
    arrowHead(p, onCircle(c, r, end), tangent(end, sweep > 0), headLength, headHalfWidth, col);
}

// A sheet of paper with its top right corner folded over.
void sheet(QPainter& p, const toolicons::Colours& ink, const QRectF& r, qreal fold,
           int textLines = 0)
{
    QPolygonF outline;
    outline << r.topLeft() << QPointF(r.right() - fold, r.top())
            << QPointF(r.right(), r.top() + fold) << r.bottomRight() << r.bottomLeft();
    p.setPen(line(ink.outline));
    p.setBrush(ink.paper);
    p.drawPolygon(outline);
    QPolygonF ear;
    ear << QPointF(r.right() - fold, r.top()) << QPointF(r.right() - fold, r.top() + fold)
        << QPointF(r.right(), r.top() + fold);
    p.drawPolyline(ear);
    QColor text = ink.outline;
    text.setAlphaF(0.55);
    p.setPen(sharpLine(text, 2.0));
    for (int i = 0; i < textLines; ++i) {
        const qreal y = r.top() + fold + 4 + i * 5;
        const qreal right = r.right() - 4 - (i % 2) * 3;
        p.drawLine(QPointF(r.left() + 4, y), QPointF(right, y));
    }
}

// A round badge with a white "+", cut out of what it overlaps.
void plusBadge(QPainter& p, QPointF c, qreal r, const QColor& col)
{
    knockOut(p, circle(c, r + 1.5));
    p.setPen(Qt::NoPen);
    p.setBrush(col);
    p.drawEllipse(c, r, r);
    const qreal arm = r - 3;
    p.setPen(sharpLine(kWhite, 2.0));
    p.drawLine(QPointF(c.x() - arm + 1, c.y()), QPointF(c.x() + arm - 1, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - arm + 1), QPointF(c.x(), c.y() + arm - 1));
}

// A check box with its tick.
void checkBox(QPainter& p, const toolicons::Colours& ink, const QRectF& r, qreal tickWidth)
{
    p.setPen(line(ink.outline));
    p.setBrush(ink.paper);
    p.drawRoundedRect(r, 3, 3);
    const qreal w = r.width();
    const qreal h = r.height();
    QPolygonF tick;
    tick << QPointF(r.left() + w * 0.24, r.top() + h * 0.52)
         << QPointF(r.left() + w * 0.43, r.top() + h * 0.71)
         << QPointF(r.left() + w * 0.78, r.top() + h * 0.30);
    p.setPen(line(kTask, tickWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(tick);
}

// A horizontal chain link: two open rings joined by a bar. `r` is the outer stroke centre box.
void chainLink(QPainter& p, const QRectF& r, const QColor& col)
{
    const qreal h = r.height() / 2;
    const qreal cy = r.center().y();
    const qreal gap = 2;
    QPainterPath left;
    left.moveTo(r.center().x() - gap, r.top());
    left.lineTo(r.left() + h, r.top());
    left.arcTo(QRectF(r.left(), r.top(), 2 * h, 2 * h), 90, 180);
    left.lineTo(r.center().x() - gap, r.bottom());
    QPainterPath right;
    right.moveTo(r.center().x() + gap, r.top());
    right.lineTo(r.right() - h, r.top());
    right.arcTo(QRectF(r.right() - 2 * h, r.top(), 2 * h, 2 * h), 90, -180);
    right.lineTo(r.center().x() + gap, r.bottom());
    p.setPen(line(col));
    p.setBrush(Qt::NoBrush);
    p.drawPath(left);
    p.drawPath(right);
    p.drawLine(QPointF(r.left() + h, cy), QPointF(r.right() - h, cy));
}

QPainterPath chainLinkArea(const QRectF& r)
{
    QPainterPath path;
    const QRectF out = r.adjusted(-2.5, -2.5, 2.5, 2.5);
    path.addRoundedRect(out, out.height() / 2, out.height() / 2);
    return path;
}

// ---- the icons ----

// A hook-shaped arrow whose head points left: the curve bends back towards where it came from.
void drawUndo(QPainter& p, const toolicons::Colours&)
{
    QPainterPath path;
    path.moveTo(10, 12);
    path.lineTo(19, 12);
    path.arcTo(QRectF(12, 12, 14, 14), 90, -180);
    path.lineTo(13, 26);
    p.setPen(line(kHistory, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    arrowHead(p, QPointF(10.5, 12), 180, 7, 5.5, kHistory);
}

void drawRedo(QPainter& p, const toolicons::Colours& ink)
{
    p.translate(32, 0);
    p.scale(-1, 1);
    drawUndo(p, ink);
}

// A floppy disk: body with a cut corner, metal shutter at the top and a label below.
void drawSave(QPainter& p, const toolicons::Colours& ink)
{
    QPolygonF body;
    body << QPointF(4, 4) << QPointF(23, 4) << QPointF(28, 9) << QPointF(28, 28) << QPointF(4, 28);
    p.setPen(line(ink.outline));
    p.setBrush(kStorage);
    p.drawPolygon(body);
    // Shutter with its window.
    p.setPen(Qt::NoPen);
    p.setBrush(ink.paper);
    p.drawRect(QRectF(9, 5, 12, 7));
    p.setBrush(ink.outline);
    p.drawRect(QRectF(16, 6, 3, 5));
    // Label.
    p.setPen(line(ink.outline));
    p.setBrush(ink.paper);
    p.drawRect(QRectF(8, 17, 16, 11));
    p.setPen(sharpLine(kStorage, 2.0));
    p.drawLine(QPointF(11, 21), QPointF(21, 21));
    p.drawLine(QPointF(11, 25), QPointF(21, 25));
}

void drawNote(QPainter& p, const toolicons::Colours& ink)
{
    sheet(p, ink, QRectF(5, 3, 18, 26), 6, 3);
    plusBadge(p, QPointF(23, 23), 7, kTree);
}

// A small parent sheet, a tree branch going down and right, and the new child as a badge.
void drawSubNote(QPainter& p, const toolicons::Colours& ink)
{
    sheet(p, ink, QRectF(4, 3, 14, 16), 5, 1);
    QPainterPath branch;
    branch.moveTo(9, 19);
    branch.lineTo(9, 24);
    branch.lineTo(14, 24);
    p.setPen(sharpLine(ink.outline));
    p.setBrush(Qt::NoBrush);
    p.drawPath(branch);
    plusBadge(p, QPointF(23, 23), 7, kTree);
}

void drawTask(QPainter& p, const toolicons::Colours& ink)
{
    checkBox(p, ink, QRectF(5, 5, 22, 22), 3.0);
}

// A checked box with a second one hanging below it, one level deeper.
void drawSubTask(QPainter& p, const toolicons::Colours& ink)
{
    checkBox(p, ink, QRectF(3, 3, 12, 12), 2.0);
    QPainterPath branch;
    branch.moveTo(9, 15);
    branch.lineTo(9, 23);
    branch.lineTo(16, 23);
    p.setPen(sharpLine(ink.outline));
    p.setBrush(Qt::NoBrush);
    p.drawPath(branch);
    checkBox(p, ink, QRectF(17, 17, 12, 12), 2.0);
}

// A bold arrow pointing right in a 30 px image; the other three are rotations of it.
void boldArrow(QPainter& p, qreal rotation)
{
    p.translate(15, 15);
    p.rotate(rotation);
    p.translate(-15, -15);
    QPolygonF shape;
    shape << QPointF(4, 12) << QPointF(15, 12) << QPointF(15, 6) << QPointF(25.5, 15)
          << QPointF(15, 24) << QPointF(15, 18) << QPointF(4, 18);
    p.setPen(QPen(kTree, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kTree);
    p.drawPolygon(shape);
}

void drawRight(QPainter& p, const toolicons::Colours&)
{
    boldArrow(p, 0);
}
void drawDown(QPainter& p, const toolicons::Colours&)
{
    boldArrow(p, 90);
}
void drawLeft(QPainter& p, const toolicons::Colours&)
{
    boldArrow(p, 180);
}
void drawUp(QPainter& p, const toolicons::Colours&)
{
    boldArrow(p, 270);
}

// A cloud with two arrows chasing each other round inside it.
void drawCloudSync(QPainter& p, const toolicons::Colours& ink)
{
    QPainterPath cloud = circle(QPointF(17, 12), 8);
    cloud = cloud.united(circle(QPointF(8.5, 19), 5.5));
    cloud = cloud.united(circle(QPointF(23.5, 19), 5.5));
    QPainterPath base;
    base.addRect(QRectF(8.5, 15, 15, 9.5));
    cloud = cloud.united(base);
    p.setPen(line(ink.outline));
    p.setBrush(kStorage);
    p.drawPath(cloud.simplified());

    const QPointF c(16.5, 17.5);
    const qreal r = 5.5;
    circularArrow(p, c, r, 160, -115, kWhite, 2.0, 3.5, 3.0);
    circularArrow(p, c, r, 340, -115, kWhite, 2.0, 3.5, 3.0);
}

// A note and the link that is taken from it.
void drawCloneSource(QPainter& p, const toolicons::Colours& ink)
{
    sheet(p, ink, QRectF(5, 3, 17, 21), 6, 2);
    const QRectF link(9, 20, 20, 8);
    knockOut(p, chainLinkArea(link));
    chainLink(p, link, kLink);
}

// A clipboard with a link to put into the tree.
void drawCloneDestination(QPainter& p, const toolicons::Colours& ink)
{
    p.setPen(line(ink.outline));
    p.setBrush(ink.paper);
    p.drawRoundedRect(QRectF(5, 5, 18, 23), 2.5, 2.5);
    p.setBrush(ink.outline);
    p.drawRoundedRect(QRectF(10, 3, 8, 4), 1.5, 1.5);
    const QRectF link(9, 20, 20, 8);
    knockOut(p, chainLinkArea(link));
    chainLink(p, link, kLink);
}

// Four arrows leaving a centre: the item may go anywhere in the tree.
void drawMove(QPainter& p, const toolicons::Colours& ink)
{
    p.setPen(sharpLine(ink.outline));
    p.drawLine(QPointF(16, 8), QPointF(16, 24));
    p.drawLine(QPointF(8, 16), QPointF(24, 16));
    // The half-pixel offsets put the heads' outer edges, widened by their pen, on pixel edges.
    arrowHead(p, QPointF(16, 9.5), 270, 6, 4.5, kTree);
    arrowHead(p, QPointF(16, 22.5), 90, 6, 4.5, kTree);
    arrowHead(p, QPointF(9.5, 16), 180, 6, 4.5, kTree);
    arrowHead(p, QPointF(22.5, 16), 0, 6, 4.5, kTree);
}

// A waste bin with a lid and ribs.
void drawDelete(QPainter& p, const toolicons::Colours& ink)
{
    QPolygonF body;
    body << QPointF(8, 11) << QPointF(24, 11) << QPointF(22.5, 28) << QPointF(9.5, 28);
    QColor tint = kDelete;
    tint.setAlphaF(0.12);
    p.setPen(line(ink.outline));
    p.setBrush(tint);
    p.drawPolygon(body);
    p.setPen(sharpLine(ink.outline, 1.0));
    p.drawLine(QPointF(13.5, 15), QPointF(13.5, 24));
    p.drawLine(QPointF(18.5, 15), QPointF(18.5, 24));
    p.setPen(line(kDelete));
    p.setBrush(Qt::NoBrush);
    QPainterPath handle;
    handle.moveTo(12, 7);
    handle.lineTo(12, 4);
    handle.lineTo(20, 4);
    handle.lineTo(20, 7);
    p.drawPath(handle);
    p.setPen(sharpLine(kDelete));
    p.drawLine(QPointF(5, 7), QPointF(27, 7));
}

// A circle almost closed, turning back against the clock.
void drawReload(QPainter& p, const toolicons::Colours&)
{
    circularArrow(p, QPointF(16, 17), 10, 110, 290, kHistory, 2.0, 6, 5);
}

void drawMultiply(QPainter& p, const toolicons::Colours& ink)
{
    p.setPen(line(ink.outline, 3.0));
    p.drawLine(QPointF(8.5, 8.5), QPointF(23.5, 23.5));
    p.drawLine(QPointF(23.5, 8.5), QPointF(8.5, 23.5));
}

struct Icon {
    const char* file;
    int size;
    void (*draw)(QPainter&, const toolicons::Colours&);
};

const Icon kIcons[] = {
    {"icons8-undo-32", 32, drawUndo},
    {"icons8-redo-32", 32, drawRedo},
    {"icons8-save-32", 32, drawSave},
    {"icons8-note-32", 32, drawNote},
    {"icons8-subnote-32", 32, drawSubNote},
    {"icons8-v-32", 32, drawTask},
    {"icons8-vv-32", 32, drawSubTask},
    {"icons8-left-30", 30, drawLeft},
    {"icons8-right-30", 30, drawRight},
    {"icons8-up-30", 30, drawUp},
    {"icons8-down-30", 30, drawDown},
    {"icons8-cloud-sync-32", 32, drawCloudSync},
    {"icons8-clone-src-32", 32, drawCloneSource},
    {"icons8-clone-dst-32", 32, drawCloneDestination},
    {"icons8-move-32", 32, drawMove},
    {"icons8-del-32", 32, drawDelete},
    {"icons8-reload-32", 32, drawReload},
    {"icons8-multiply-32", 32, drawMultiply},
};

const char* const kNameProperty = "toolIcon";

const Icon* find(QString file)
{
    if (file.endsWith(QLatin1String(".png")))
        file.chop(4);
    for (const Icon& icon : kIcons)
        if (file == QLatin1String(icon.file))
            return &icon;
    return nullptr;
}

QIcon iconFor(const QString& file, const QPalette& palette)
{
    const toolicons::Colours colours = toolicons::fromPalette(palette);
    QIcon icon;
    // Sharp on screens of twice the density too.
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage image = toolicons::draw(file, colours, ratio);
        if (image.isNull())
            return QIcon(QPixmap(":/icons/" + file));
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

class PaletteFollower : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange ||
            event->type() == QEvent::ApplicationPaletteChange) {
            auto* window = static_cast<QWidget*>(watched);
            for (QAction* action : window->findChildren<QAction*>()) {
                const QString file = action->property(kNameProperty).toString();
                if (!file.isEmpty())
                    action->setIcon(iconFor(file, window->palette()));
            }
        }
        return false;
    }
};

} // namespace

namespace toolicons
{

Colours fromPalette(const QPalette& palette)
{
    return {palette.color(QPalette::Active, QPalette::WindowText),
            palette.color(QPalette::Active, QPalette::Base)};
}

Colours fileColours()
{
    return {QColor(0x37, 0x47, 0x4f), QColor(0xff, 0xff, 0xff)};
}

QImage draw(const QString& file, const Colours& colours, qreal devicePixelRatio)
{
    const Icon* icon = find(file);
    if (!icon)
        return {};
    const int side = qRound(icon->size * devicePixelRatio);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(devicePixelRatio, devicePixelRatio);
        icon->draw(p, colours);
    }
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

QStringList files()
{
    QStringList names;
    for (const Icon& icon : kIcons)
        names << QString::fromLatin1(icon.file) + ".png";
    return names;
}

void setIcon(QAction* action, const QString& file, const QPalette& palette)
{
    action->setProperty(kNameProperty, file);
    action->setIcon(iconFor(file, palette));
}

void followPalette(QWidget* window)
{
    window->installEventFilter(new PaletteFollower(window));
}

} // namespace toolicons
