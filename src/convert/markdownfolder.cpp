/*
 * Turns a plain folder of Markdown and text files into a tree of notes, with sub-folders as
 * branches. The work has two passes: the first walks the folders and collects a flat list of notes
 * in which a parent stands before its children, the second adds them to the tree and takes in the
 * pictures they show. Both passes record the files they used, by path relative to the top folder,
 * so that the remaining ones can be reported as left behind. Failures are stored in the shared
 * import result, and a false return passes them up. A folder that has the export's metadata file
 * goes to that file's reader instead.
 */
#include "inputlimits.h"
#include "markdownexport.h"
#include "readers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace convert
{

namespace
{

// One note of the folder, before the tree is built: a file's text or a sub-folder's branch.
struct FolderNote {
    QString path; // the file or folder, relative to the top folder
    QString file; // the file that holds the text, relative; empty for a branch without one
    QString text; // the whole text, its first line the title
    QString view;
    int parent = -1; // the folder's note in the list; -1 for the top folder
};

// Names in the order people number them: "2" before "10", letters without regard to case.
bool naturalLess(const QString& a, const QString& b)
{
    // i and j move separately, since two equal numbers may have different lengths, as in "01" and
    // "1".
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Leading zeros aside, a longer run of digits is the larger number.
            QStringView x = QStringView(a).mid(i, ei - i);
            QStringView y = QStringView(b).mid(j, ej - j);
            // One digit is kept, so "000" still counts as 0.
            while (x.size() > 1 && x[0] == '0')
                x = x.mid(1);
            while (y.size() > 1 && y[0] == '0')
                y = y.mid(1);
            if (x.size() != y.size())
                return x.size() < y.size();
            if (const int c = x.compare(y); c != 0)
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        const QChar x = a[i].toCaseFolded();
        const QChar y = b[j].toCaseFolded();
        if (x != y)
            return x < y;
        ++i;
        ++j;
    }
    // One name is used up and equals the start of the other, so the one with less left comes
    // first: "Plan" before "Plan 2".
    if (a.size() - i != b.size() - j)
        return a.size() - i < b.size() - j;
    // Names such as "a01" and "a1" or "A" and "a" are equal up to here. The plain comparison still
    // gives them a fixed order, so the sorted result does not depend on how the folder was listed.
    return a < b;
}

bool isNoteFile(const QFileInfo& info)
{
    const QString suffix = info.suffix().toLower();
    return info.isFile() && (suffix == QLatin1String("md") || suffix == QLatin1String("markdown") ||
                             suffix == QLatin1String("txt"));
}

QString viewOf(const QString& file)
{
    // Text files get an empty view, which readText also takes as the sign of plain text.
    return QFileInfo(file).suffix().toLower() == QLatin1String("txt") ? QString()
                                                                      : QStringLiteral("md");
}

// Keeps references to the import result and the progress function, so both have to live until
// build has returned.
struct FolderReading {
    FolderReading(Imported& imported, const QString& top, const Progress& progress)
        : imported(imported), top(QDir(top)), progress(progress)
    {
    }

    Imported& imported;
    const QDir top;
    const Progress& progress;
    QList<FolderNote> notes;
    QStringList files;     // every file met, relative
    QSet<QString> used;    // the files that became texts or pictures
    QStringList ancestors; // the canonical paths of the folders being read

    bool fail(const QString& reason)
    {
        imported.ok = false;
        imported.reason = reason;
        return false;
    }

    // files and used hold paths in this form; a path added in another form would not be found in
    // the other list.
    QString relative(const QString& path) const { return top.relativeFilePath(path); }

    // The text of the file, its first line the title: a file without one is named by its name.
    bool readText(const QString& path, const QString& name, FolderNote& note)
    {
        QByteArray bytes;
        const Outcome read = readInputFile(path, &bytes);
        if (!read)
            return fail(read.reason);
        // The byte order mark is cut off before decoding, otherwise it could end up as the first
        // character of the title.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        QString text = QString::fromUtf8(bytes);
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        note.file = relative(path);
        note.view = viewOf(path);
        // An empty file becomes a note with its name as the text. If just the first line is blank,
        // the name is put above it: "Plan.md" with a blank line and then "Buy milk" starts with
        // "Plan", and a blank line sets the title off from the text.
        if (text.trimmed().isEmpty())
            text = name;
        else if (text.section('\n', 0, 0).trimmed().isEmpty())
            text = name + (note.view.isEmpty() ? "\n" : "\n\n") + text;
        note.text = text;
        used.insert(note.file);
        return true;
    }

    // The folder's own text, if a file inside it or beside it gives one.
    QString branchText(const QDir& folder, const QFileInfoList& beside) const
    {
        const QString name = folder.dirName();
        const QFileInfoList inside = folder.entryInfoList(QDir::Files);
        // The names are tried in turn over the whole folder, so "Trip/Trip.md" wins over
        // "Trip/index.md" in whatever order they are listed. Case is ignored inside the folder.
        for (const QString& wanted : {name, QStringLiteral("index"), QStringLiteral("readme")})
            for (const QFileInfo& info : inside)
                if (isNoteFile(info) &&
                    info.completeBaseName().compare(wanted, Qt::CaseInsensitive) == 0)
                    return info.filePath();
        // Looked at only if nothing inside fits, and here the case has to match. With both
        // "Trip/Trip.md" and "Trip.md", the inner file gives the branch its text and the outer one
        // becomes a note of its own.
        for (const QFileInfo& info : beside)
            if (isNoteFile(info) && info.completeBaseName() == name)
                return info.filePath();
        return {};
    }

    bool folder(const QString& path, int parent, int depth)
    {
        // The top folder is depth 1, so a folder at depth maxTreeDepth is still read.
        if (depth > maxTreeDepth)
            return fail(QCoreApplication::translate("convert", "The folder %1 is more than %2 "
                                                               "levels deep.")
                            .arg(path)
                            .arg(maxTreeDepth));
        const QString canonical = QFileInfo(path).canonicalFilePath();
        // Canonical paths have links resolved, so a link back to a folder still being read is
        // found before the recursion runs in circles. The same folder linked from two separate
        // places is allowed, as it is no longer an ancestor the second time.
        if (ancestors.contains(canonical))
            return fail(QCoreApplication::translate("convert", "The folder %1 links back to a "
                                                               "folder that holds it.")
                            .arg(path));
        ancestors.append(canonical);
        const QDir dir(path);
        // Hidden entries are not asked for, so they become neither notes nor files left behind.
        QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
            return naturalLess(a.fileName(), b.fileName());
        });
        // Sub-folders first take the files that give them their text.
        QHash<QString, QString> textOfFolder;
        for (const QFileInfo& info : entries)
            if (info.isDir()) {
                const QString text = branchText(QDir(info.filePath()), entries);
                if (!text.isEmpty()) {
                    textOfFolder.insert(info.filePath(), text);
                    // Marked before the recursion, so that a file inside the sub-folder is not
                    // read a second time as a child of its own branch.
                    used.insert(relative(text));
                }
            }
        for (const QFileInfo& info : entries) {
            if (notes.size() >= maxTreeItems)
                return fail(QCoreApplication::translate("convert", "The folder holds more than "
                                                                   "%1 notes.")
                                .arg(maxTreeItems));
            // The total is not known while walking, hence the -1. The call comes when the number
            // of notes is a multiple of 64, and a false answer cancels the import.
            if (progress && notes.size() % 64 == 0 && !progress(notes.size(), -1))
                return fail(QCoreApplication::translate("convert", "The import was cancelled."));
            const QString rel = relative(info.filePath());
            if (info.isDir()) {
                FolderNote note;
                note.path = rel;
                note.parent = parent;
                const QString text = textOfFolder.value(info.filePath());
                if (text.isEmpty())
                    note.text = info.fileName();
                else if (!readText(text, info.fileName(), note))
                    return false;
                // Appended before the recursion, because the children store this note's position
                // in the list as their parent.
                notes.append(note);
                if (!folder(info.filePath(), int(notes.size()) - 1, depth + 1))
                    return false;
                // A folder of pictures alone or other files is no branch of notes.
                if (text.isEmpty() && notes.last().path == rel)
                    notes.removeLast();
            } else if (info.isFile()) {
                // Listed before the test below, because build needs the files that are no notes to
                // find what was left behind.
                files << rel;
                if (!isNoteFile(info) || used.contains(rel))
                    continue;
                FolderNote note;
                note.path = rel;
                note.parent = parent;
                if (!readText(info.filePath(), info.completeBaseName(), note))
                    return false;
                notes.append(note);
            }
        }
        ancestors.removeLast();
        return true;
    }

    // The pictures a note's text shows from the folder go into its image folder, and the text
    // names them there.
    bool takePictures(Builder& builder, int note, FolderNote& entry)
    {
        // The first group is the target without angle brackets; it ends at a space, a closing
        // parenthesis or a closing bracket. A title in quotes after it is matched but not
        // captured.
        static const QRegularExpression image(
            QStringLiteral("!\\[[^\\]\\n]*\\]\\(\\s*<?([^)\\s>]+)>?(?:\\s+\"[^\"\\n]*\")?\\s*\\)"));
        // Links count from the folder of the file that holds the text. That differs from the
        // note's own path when a sub-folder takes its text from a file inside it.
        const QString base = entry.file.isEmpty() ? entry.path : QFileInfo(entry.file).path();
        QString out;
        qsizetype from = 0;
        QRegularExpressionMatchIterator it = image.globalMatch(entry.text);
        QHash<QString, QString> shown; // the same picture twice is copied once
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const QString target = QUrl::fromPercentEncoding(match.captured(1).toUtf8());
            // The text is rebuilt in out: the part since the last match first, then what replaces
            // this match. The matches keep pointing into entry.text, which stays unchanged until
            // the end.
            out += QStringView(entry.text).mid(from, match.capturedStart() - from);
            from = match.capturedEnd();
            if (target.contains(QLatin1String("://")) ||
                target.startsWith(QLatin1String("data:"))) {
                out += match.captured();
                continue;
            }
            // From "A/B.md" the target "../pics/x.png" gives "pics/x.png", while "../../x.png"
            // gives "../x.png" and is refused below.
            const QString rel = QDir::cleanPath(base + '/' + target);
            // Empty when the file does not exist, so a missing picture passes the check below and
            // is counted as broken. For an existing one it shows where links really lead.
            const QString canonical = QFileInfo(top.filePath(rel)).canonicalFilePath();
            const int line =
                int(QStringView(entry.text).left(match.capturedStart()).count('\n')) + 1;
            if (QDir::isAbsolutePath(target) || rel == QLatin1String("..") ||
                rel.startsWith(QLatin1String("../")) ||
                (!canonical.isEmpty() && !canonical.startsWith(top.canonicalPath() + '/')))
                return fail(QCoreApplication::translate("convert", "The picture %1 in %2 (line "
                                                                   "%3) lies outside the folder.")
                                .arg(target, entry.file)
                                .arg(line));
            // The table lives for one note, so a picture shown in two notes is handed to the
            // builder once for each.
            if (const auto known = shown.constFind(rel); known != shown.cend()) {
                out += *known;
                continue;
            }
            QByteArray bytes;
            // A picture that cannot be read does not end the import: the loss is counted and the
            // link stays as it was.
            if (canonical.isEmpty() || !readInputFile(top.filePath(rel), &bytes)) {
                imported.lose(Lost::BrokenPictures);
                out += match.captured();
                continue;
            }
            const QString suffix = QFileInfo(rel).suffix().toLower();
            const QString reference =
                builder.picture(note, std::move(bytes), suffix.isEmpty() ? "png" : suffix);
            shown.insert(rel, reference);
            used.insert(rel);
            out += reference;
        }
        out += QStringView(entry.text).mid(from);
        entry.text = out;
        return true;
    }

    bool build()
    {
        Builder builder(imported);
        // Maps a position in notes to the note's number in the tree. A parent stands before its
        // children in the list, so its entry is already filled when a child looks it up; -1 stands
        // for the root, number 0.
        QList<int> noteOf(notes.size());
        for (int k = 0; k < notes.size(); ++k) {
            FolderNote& entry = notes[k];
            const int parent = entry.parent < 0 ? 0 : noteOf[entry.parent];
            noteOf[k] = builder.add(parent, entry.text.section('\n', 0, 0));
            if (!takePictures(builder, noteOf[k], entry))
                return false;
            // Comes after takePictures, which needs the note's number to file the pictures and
            // changes the text.
            builder.setText(noteOf[k], std::move(entry.text), entry.view);
        }
        // Known only now, since a file may become a picture of the very last note.
        for (const QString& file : files)
            if (!used.contains(file))
                imported.otherFiles << file;
        imported.lose(Lost::OtherFiles, int(imported.otherFiles.size()));
        return true;
    }
};

} // namespace

Imported readMarkdownFolder(const QString& path, const Progress& progress)
{
    if (!QFileInfo(path).isDir())
        return failure(QCoreApplication::translate("convert", "%1 is not a folder.").arg(path));
    // A folder that the export wrote holds in its metadata what files cannot tell.
    if (hasFolderMetadata(path))
        return importExportedFolder(path);
    Imported imported;
    FolderReading reading(imported, path, progress);
    // build runs only after a complete walk. Neither result has to be checked further, because
    // fail has already put the reason into imported.
    if (reading.folder(path, -1, 1))
        reading.build();
    return imported;
}

} // namespace convert
