/*
 * Turns what is read from another program's file into one note tree, and puts that tree on disk as
 * a database with its pictures beside it. Input passes a check of kind and size before it is
 * loaded as bytes or XML. A Builder then fills an Imported: it hands out the ids and picture file
 * names, while picture bytes wait in memory and losses are counted by kind. writeDatabase comes
 * last, placing the pictures first and the tree after them. Both steps share a list of the paths
 * they made, which lets a failure undo them.
 */
#include "imported.h"

#include "filewriter.h"
#include "idtable.h"
#include "imagefolders.h"
#include "inputlimits.h"
#include "task.h"
#include "treefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <tinyxml2.h>

namespace convert
{

QString lostText(Lost kind, int count)
{
    // QT_TRANSLATE_NOOP only marks the strings for the translation tools; the lookup happens in
    // the translate call at the end. A new Lost kind needs its own case here, or text stays null.
    const char* text = nullptr;
    switch (kind) {
    case Lost::Colours:
        text = QT_TRANSLATE_NOOP("convert", "%1 coloured passages kept without their colour");
        break;
    case Lost::Underlines:
        text = QT_TRANSLATE_NOOP("convert", "%1 underlined passages kept without the line");
        break;
    case Lost::Alignment:
        text = QT_TRANSLATE_NOOP("convert", "%1 aligned passages kept at the left");
        break;
    case Lost::Anchors:
        text = QT_TRANSLATE_NOOP("convert", "%1 anchors left out");
        break;
    case Lost::AttachedFiles:
        text = QT_TRANSLATE_NOOP("convert", "%1 attached files left out");
        break;
    case Lost::Tags:
        text = QT_TRANSLATE_NOOP("convert", "%1 notes' tags left out");
        break;
    case Lost::OtherFiles:
        text = QT_TRANSLATE_NOOP("convert", "%1 other files left in the folder");
        break;
    case Lost::BrokenPictures:
        text = QT_TRANSLATE_NOOP("convert", "%1 pictures that could not be found or read");
        break;
    case Lost::LinksToAncestors:
        text = QT_TRANSLATE_NOOP("convert", "%1 places that would hold a note below itself");
        break;
    }
    return QCoreApplication::translate("convert", text).arg(count);
}

// Counts places, not notes: a note that isLink reports below two further parents adds 2.
int Imported::clones() const
{
    int count = 0;
    for (int p = 0; p < tree.size(); ++p)
        for (int c : tree.children[p])
            count += tree.isLink(p, c) ? 1 : 0;
    return count;
}

// The text keeps a "#" that the name loses: "C# tips" gives the text "C# tips" and the name "C
// tips". Since the id comes from the name, titles that differ only in "#" meet in the same id and
// are told apart below.
int Builder::add(int parent, const QString& title)
{
    // The title is one line.
    QString line = title;
    line.replace('\r', ' ').replace('\n', ' ');
    // A note without a title would have no id to be found by.
    if (line.trimmed().isEmpty())
        line = QStringLiteral("Untitled");
    merge::Note note;
    // Another program's notes are notes, not tasks, as a new note is.
    note.flags = TaskData::CountedFlag;
    note.text = line;
    note.name = line.contains('#') ? QString(line).remove('#') : line;
    QString id = idForTitle(note.name);
    // Each clash adds one more mark, so three notes of the same name end in nothing, "!" and "!!".
    // The set belongs to this Builder, so ids are unique only if one Builder makes the whole
    // import.
    while (ids.contains(id))
        id += '!';
    ids.insert(id);
    note.id = id;
    return into.tree.add(std::move(note), parent);
}

// Title "T" and body "b" become "T", an empty line and "b" for the view "md", and two adjoining
// lines otherwise. A second call would take the whole earlier text for the title.
void Builder::setBody(int note, const QString& body, const QString& view)
{
    merge::Note& n = into.tree.notes[note];
    // Until now the text is the title alone.
    const QString title = n.text;
    // A Markdown paragraph joins its lines: the title stays a line of its own.
    n.text = body.isEmpty() ? title : title + (view == QLatin1String("md") ? "\n\n" : "\n") + body;
    n.view = view;
}

// Replaces the text without touching the name or the id, which still come from the title given to
// add.
void Builder::setText(int note, QString text, const QString& view)
{
    merge::Note& n = into.tree.notes[note];
    n.text = std::move(text);
    n.view = view;
}

// The walk starts at the parent itself and climbs by home until the root, 0. With note 3 at home
// below note 2, link(3, 2) looks at 3, then 2, and counts a loss instead of adding the place.
void Builder::link(int parent, int note)
{
    // A note below itself would make the tree endless.
    for (int up = parent; up > 0; up = into.tree.home[up])
        if (up == note) {
            into.lose(Lost::LinksToAncestors);
            return;
        }
    into.tree.children[parent].append(note);
}

QString Builder::picture(int note, QByteArray bytes, const QString& suffix)
{
    const QString folder = folderName(into.tree.notes[note].name);
    // The counter goes by folder, not by note: two notes whose names give the same folder get img0
    // and img1 there instead of both claiming img0.
    int& n = picturesInFolder[folder];
    const QString file = QStringLiteral("img%1.%2").arg(n++).arg(suffix);
    into.pictures.append({folder, file, std::move(bytes)});
    return pictureReference(folder, file);
}

void Builder::setFlag(int note, quint8 flag, bool on)
{
    quint8& flags = into.tree.notes[note].flags;
    // The operators work on int, hence the casts back. Clearing 4 from 5 leaves 1, and the other
    // flags stay as they were.
    flags = on ? quint8(flags | flag) : quint8(flags & ~flag);
}

Imported failure(const QString& reason)
{
    Imported imported;
    imported.ok = false;
    imported.reason = reason;
    return imported;
}

namespace
{

// Larger files are not taken: a note tree of text and pictures that size is not one.
constexpr qint64 maxInputBytes = qint64(1) << 30;

// A regular file within the bound: a pipe or a device could keep a reader waiting for ever.
Outcome usableInput(const QString& path)
{
    const QString notRegular = notRegularFileReason(path);
    if (!notRegular.isEmpty())
        return Outcome::failure(
            QCoreApplication::translate("convert", "%1 %2.").arg(path, notRegular));
    // A file of exactly the bound still passes. The shift turns bytes into MiB for the message:
    // 2^30 becomes 1024.
    if (QFileInfo(path).size() > maxInputBytes)
        return Outcome::failure(QCoreApplication::translate("convert", "%1 is larger than %2 MiB.")
                                    .arg(path)
                                    .arg(maxInputBytes >> 20));
    return Outcome::success();
}

} // namespace

// An unusable file leaves bytes untouched; a failed read still overwrites them with whatever
// readWhole returned.
Outcome readInputFile(const QString& path, QByteArray* bytes)
{
    const Outcome usable = usableInput(path);
    if (!usable)
        return usable;
    filewriter::Contents read = filewriter::readWhole(path);
    *bytes = std::move(read.bytes);
    return read;
}

Outcome parseXmlFile(const QString& path, tinyxml2::XMLDocument& doc)
{
    const Outcome usable = usableInput(path);
    if (!usable)
        return usable;
    // Read by tinyxml2 straight into its own buffer: a large file stands in memory once.
    if (doc.LoadFile(QFile::encodeName(path).constData()) != tinyxml2::XML_SUCCESS)
        return Outcome::failure(
            QCoreApplication::translate("convert", "%1 is not well-formed XML: %2 (line %3).")
                .arg(path, QString::fromUtf8(doc.ErrorName()))
                .arg(doc.ErrorLineNum()));
    return Outcome::success();
}

QString pictureReference(const QString& folder, const QString& file)
{
    // Both values go in with one arg call, so a "%2" inside a folder name is not taken for a
    // placeholder.
    return QStringLiteral("![image](%1/%2)").arg(folder, file);
}

namespace
{

// exists() follows a symbolic link and is false when its target is missing; the second test makes
// such a link count as taken too.
bool occupied(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

Outcome placePictures(Imported& imported, const QString& imageFolder, QStringList* written)
{
    // Renamed pictures, by their folder and old name, for the references.
    QHash<QString, QString> renamed;
    QSet<QString> taken;
    for (Picture& picture : imported.pictures) {
        const QString folderPath = imageFolder + '/' + picture.folder;
        const QFileInfo folderInfo(folderPath);
        // A title such as ".." names no folder of its own below the image folder.
        const bool usable = isPlainFileName(picture.folder) && !folderInfo.isSymLink() &&
                            (folderInfo.isDir() || !folderInfo.exists());
        // mkdir makes a single level, so the image folder itself must exist before this call.
        if (!usable || (!folderInfo.exists() && !QDir().mkdir(folderPath)))
            return Outcome::failure(
                QCoreApplication::translate("convert", "Cannot make the picture folder %1.")
                    .arg(folderPath));
        // folderInfo keeps its answer from before the mkdir, so this is true just for a folder
        // made here. It is listed ahead of its files, as removePlaced needs.
        if (!folderInfo.exists())
            written->append(folderPath);
        QString file = picture.file;
        const QString stem = QFileInfo(file).completeBaseName();
        const QString suffix = QFileInfo(file).suffix();
        // With img0.png occupied the next tries are img0-0.png and img0-1.png.
        for (int n = 0;
             occupied(folderPath + '/' + file) || taken.contains(folderPath + '/' + file); ++n)
            file = QStringLiteral("%1-%2.%3").arg(stem).arg(n).arg(suffix);
        const QString path = folderPath + '/' + file;
        taken.insert(path);
        const filewriter::Result result = filewriter::replaceFile(path, picture.bytes);
        // A file that was renamed into place is listed even if the result is a failure, so that
        // the caller can remove it.
        if (result.renamed || result.ok)
            written->append(path);
        if (!result)
            return Outcome::failure(
                QCoreApplication::translate("convert", "Cannot write the picture %1: %2")
                    .arg(path, result.reason));
        if (file != picture.file) {
            renamed.insert(pictureReference(picture.folder, picture.file),
                           pictureReference(picture.folder, file));
            picture.file = file;
        }
    }
    if (!renamed.isEmpty())
        for (merge::Note& note : imported.tree.notes)
            for (auto it = renamed.cbegin(); it != renamed.cend(); ++it)
                note.text.replace(it.key() + ')', it.value() + ')');
    return Outcome::success();
}

// Goes backwards so that files leave before their folder. QFile::remove fails on a folder, which
// then goes to rmdir, and that takes only an empty one: a folder holding anything else stays.
void removePlaced(const QStringList& written)
{
    for (auto it = written.crbegin(); it != written.crend(); ++it)
        if (!QFile::remove(*it))
            QDir().rmdir(*it);
}

Outcome writeDatabase(Imported imported, const QString& output, bool replace)
{
    const QFileInfo info(output);
    if (!replace && occupied(output))
        return Outcome::failure(
            QCoreApplication::translate("convert", "%1 exists already; --force replaces it.")
                .arg(output));
    QStringList written;
    // A new workspace has its image folder, pictures or not.
    const QString imageFolder = info.absoluteDir().filePath(QStringLiteral("img"));
    // Only a folder made here enters the list, so a failure does not remove one that was there
    // before.
    if (!QFileInfo(imageFolder).isDir()) {
        if (!QDir().mkdir(imageFolder))
            return Outcome::failure(
                QCoreApplication::translate("convert", "Cannot make the picture folder %1.")
                    .arg(imageFolder));
        written.append(imageFolder);
    }
    const Outcome placed = placePictures(imported, imageFolder, &written);
    if (!placed) {
        removePlaced(written);
        return placed;
    }
    // The output is written last, so a picture that fails leaves an existing database as it was.
    // The tree is moved away here and must not be read afterwards.
    const merge::Written database = merge::writeTree(std::move(imported.tree), output);
    if (!database.ok) {
        removePlaced(written);
        return Outcome::failure(database.reason);
    }
    return Outcome::success();
}

} // namespace convert
