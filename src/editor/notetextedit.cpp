/*
 * Hands a pasted or dropped picture to the insertPicture callback and leaves other data to
 * QTextBrowser. Both overrides test the same conditions through pictureIn, so what is announced as
 * insertable is also what gets inserted.
 */
#include "notetextedit.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>

QPixmap NoteTextEdit::pictureIn(const QMimeData* source)
{
    if (source->hasImage())
        return QPixmap::fromImage(qvariant_cast<QImage>(source->imageData()));
    // One picture file, dragged from the desktop's file manager; anything else is text.
    const QList<QUrl> urls = source->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    const QString path = urls.first().toLocalFile();
    // imageFormat looks at the file's content, so a picture with a misleading suffix is still
    // recognised, while a folder is turned down before that.
    if (!QFileInfo(path).isFile() || QImageReader::imageFormat(path).isEmpty())
        return {};
    return QPixmap(path);
}

bool NoteTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    if (insertPicture && !isReadOnly() && !pictureIn(source).isNull())
        return true;
    return QTextBrowser::canInsertFromMimeData(source);
}

void NoteTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (insertPicture && !isReadOnly()) {
        if (const QPixmap picture = pictureIn(source); !picture.isNull()) {
            insertPicture(picture);
            return;
        }
    }
    QTextBrowser::insertFromMimeData(source);
}
