#include "itemview.h"

#include "filewriter.h"
#include "imagefolders.h"
#include "prompt.h"
#include "settings.h"
#include "task.h"

#include <QBuffer>
#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QTextBrowser>

namespace
{

// Writes the whole file or leaves it absent: the note refers to the image only once every
// byte is on disk, so a full disk cannot leave a reference to a broken picture.
bool writeWholeFile(const QString& path, const QByteArray& bytes)
{
    const filewriter::Result result = filewriter::replaceFile(path, bytes);
    if (!result && result.renamed)
        QFile::remove(path); // in place but unconfirmed; the name was free before
    if (!result)
        qWarning() << "could not write" << path << result.reason;
    return result.ok;
}

QByteArray pngBytes(const QPixmap& pixmap)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !pixmap.save(&buffer, "PNG", -1))
        return {};
    return bytes;
}

} // namespace

void ItemView::onInsertImage()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    insertPicture(clipboard->pixmap(QClipboard::Clipboard), clipboard->text(QClipboard::Clipboard));
}

void ItemView::insertPicture(const QPixmap& pixmap, const QString& clipText)
{
    Task* item = currentTask();
    if (!item || pixmap.isNull())
        return;

    const QString folder = folderName(item->data->name);
    const QString shownFolder = settings.img_dir + "/" + folder;
    // A title such as ".." or "a/b" names no folder of its own inside the image folder.
    const QString folderPath = imageFolderPath(folder);
    if (folderPath.isEmpty()) {
        prompt::critical(tr("Error! "), tr("Cannot create dir %1").arg(shownFolder));
        return;
    }
    if (QFileInfo(folderPath).isDir()) {
        // The references of a protected note are in its sealed text.
        if (!openStoredText(item->data).contains("![image]")) {
            prompt::critical(tr("Error"),
                             tr("Невозможно вставить изображение\nДиректория изображений %1 \n "
                                "уже существует для другой заметки с таким же именем.\n"
                                "Переименуйте заголовок любой из двух заметок")
                                 .arg(shownFolder));
            return;
        }
    } else if (!QDir().mkdir(folderPath)) {
        prompt::critical(tr("Error! "), tr("Cannot create dir %1").arg(shownFolder));
        return;
    }

    QString target;
    QString path;
    for (int n = 0;; ++n) {
        target = folder + "/img" + QString::number(n) + ".png";
        path = settings.img_dir + "/" + target;
        if (!QFile::exists(path) && !QFileInfo(path).isSymLink())
            break;
    }
    const QByteArray bytes = pngBytes(pixmap);
    if (bytes.isEmpty() || !writeWholeFile(path, bytes)) {
        prompt::critical(tr("Error ! "), tr("Error writing image %1").arg(path));
        return;
    }

    textEdit->insertPlainText(clipText);
    textEdit->insertPlainText("\n![image](" + target + ")\n");
    onSaveEditor(item);
}
