// Draws the toolbar icons and the program's icon as vector shapes and writes them as PNG files.
// Usage: drawicons <output-directory>
//
// The toolbar icons' shapes are the program's own (src/app/toolicons.cpp), which draws them at
// run time in the palette's colours; the files hold them in slate on white.

#include "toolicons.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <cstdio>

namespace
{

const QColor kSlate(0x37, 0x47, 0x4f);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kTree(0x1e, 0x88, 0xe5);
const QColor kTask(0x43, 0xa0, 0x47);
const QColor kLink(0xef, 0x6c, 0x00);

QPen line(const QColor& c, qreal width = 2.0)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPen sharpLine(const QColor& c, qreal width = 2.0)
{
    return QPen(c, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

// The program's own icon: a page of a tree of notes, one of them a ticked task, on a rounded
// tile. Drawn on a 64-unit square and scaled, so every size comes from the same shapes; below
// 32 px the thin details are left out so that the small icons stay clear.
void drawAppIcon(QPainter& p, int size)
{
    p.scale(size / 64.0, size / 64.0);
    const bool small = size < 32;
    QLinearGradient tile(0, 0, 0, 64);
    tile.setColorAt(0, kTree.lighter(115));
    tile.setColorAt(1, kTree.darker(125));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    // The page, its top right corner folded over.
    QPolygonF page;
    page << QPointF(14, 9) << QPointF(41, 9) << QPointF(51, 19) << QPointF(51, 56)
         << QPointF(14, 56);
    p.setBrush(kPaper);
    p.drawPolygon(page);
    QPolygonF ear;
    ear << QPointF(41, 9) << QPointF(41, 19) << QPointF(51, 19);
    p.setBrush(QColor(0xbb, 0xde, 0xfb));
    p.drawPolygon(ear);

    // The tree on the page: a parent row, two children hanging off a branch line, the first
    // ticked as a done task.
    const qreal stroke = small ? 4.5 : 3.0;
    p.setPen(sharpLine(kSlate, stroke));
    p.setBrush(Qt::NoBrush);
    QPainterPath branch;
    branch.moveTo(22, 24);
    branch.lineTo(22, 46);
    branch.moveTo(22, 35);
    branch.lineTo(27, 35);
    branch.moveTo(22, 46);
    branch.lineTo(27, 46);
    p.drawPath(branch);
    p.setPen(Qt::NoPen);
    p.setBrush(kSlate);
    p.drawEllipse(QPointF(22, 20), 4, 4);
    if (!small) {
        QColor text = kSlate;
        text.setAlphaF(0.55);
        p.setPen(sharpLine(text, 3.0));
        p.drawLine(QPointF(29, 20), QPointF(38, 20));
        p.drawLine(QPointF(38, 35), QPointF(45, 35));
        p.drawLine(QPointF(38, 46), QPointF(44, 46));
    }
    p.setPen(line(kTask, small ? 5.0 : 4.0));
    p.drawPolyline(QPolygonF() << QPointF(28, 35) << QPointF(31.5, 39) << QPointF(37, 31));
    p.setPen(Qt::NoPen);
    p.setBrush(kLink);
    p.drawEllipse(QPointF(31.5, 46), small ? 4.5 : 3.5, small ? 4.5 : 3.5);
}

const int kAppIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output-directory>\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists()) {
        std::fprintf(stderr, "%s: no such directory\n", argv[1]);
        return 1;
    }
    int failures = 0;
    for (const QString& file : toolicons::files()) {
        const QImage image = toolicons::draw(file, toolicons::fileColours());
        const QString path = dir.filePath(file);
        if (!image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    // The program's icon goes into app/ beside the toolbar icons, one file per size.
    if (!dir.mkpath("app")) {
        std::fprintf(stderr, "cannot make %s/app\n", argv[1]);
        return 1;
    }
    for (const int size : kAppIconSizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            drawAppIcon(p, size);
        }
        const QString path = dir.filePath(QString("app/kestrelbook-%1.png").arg(size));
        if (!image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
