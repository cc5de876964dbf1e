#pragma once

#include <QColor>
#include <QImage>
#include <QStringList>

class QAction;
class QIcon;
class QPalette;
class QWidget;

// The tool bar's icons, drawn as vector shapes in the colours of the palette they are shown
// on, so that their outlines stay visible on a dark one as on a light one. resources/icons/
// drawicons draws the same shapes into the PNG files under ":/icons/".
namespace toolicons
{

struct Colours {
    QColor outline;
    QColor paper;
};

// The palette's window text for outlines, its base for the paper of sheets and boxes.
Colours fromPalette(const QPalette& palette);
// The colours of the image files: slate on white.
Colours fileColours();

// The icon that the image file of this name (with or without ".png") holds, at its size times
// the ratio; a null image for a name that is not drawn here.
QImage draw(const QString& file, const Colours& colours, qreal devicePixelRatio = 1.0);
// The names of the files drawn here.
QStringList files();

// Gives the action the named icon drawn for the palette, and remembers the name, so that
// followPalette can draw it again.
void setIcon(QAction* action, const QString& file, const QPalette& palette);
// Draws the named icons of the window's actions again whenever its palette changes.
void followPalette(QWidget* window);

} // namespace toolicons
