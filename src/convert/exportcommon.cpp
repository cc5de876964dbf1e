/*
 * Holds the steps that the export formats have in common. outlineOf decides which notes are
 * written and where each stands in full, shownText decides what of a protected note is shown, and
 * the picture functions turn references into existing files below the image folder. Note index 0
 * stands for the root of the tree, and -1 in the home lists means that a note is not exported.
 */
#include "exportcommon.h"

#include "task.h"
#include "textcodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace convert
{

namespace
{

QString tr(const char* text)
{
    return QCoreApplication::translate("convert", text);
}

// The file of a target relative to the image folder, when it is a plain file inside it.
QString fileInside(const QString& imageFolder, const QString& target)
{
    if (imageFolder.isEmpty() || target.isEmpty() || QDir::isAbsolutePath(target) ||
        target.contains(':') || target.contains('\\'))
        return {};
    const QStringList parts = target.split('/');
    for (const QString& part : parts)
        if (part.isEmpty() || part == "." || part == "..")
            return {};
    const QString path = imageFolder + '/' + target;
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() ? path : QString();
}

} // namespace

// Works in three passes: collect the notes reachable from the top, choose a home for each, then
// list them in order by following home links only.
OutlineResult outlineOf(const merge::Tree& tree, const QString& branch)
{
    OutlineResult result;
    Outline& outline = result.outline;
    outline.tree = &tree;
    outline.home = QList<int>(tree.size(), -1);
    if (branch.isEmpty()) {
        outline.top = tree.children[0];
    } else {
        // Cuts off an item part: "abc#2" looks for the note "abc". The first note with the id
        // wins, and the search starts at 1 because 0 is the root.
        const QString id = branch.section('#', 0, 0);
        for (int note = 1; note < tree.size() && outline.top.isEmpty(); ++note)
            if (tree.notes[note].id == id)
                outline.top = {note};
        if (outline.top.isEmpty())
            return {Outcome::failure(tr("No note has the id %1.").arg(id)), {}};
    }
    // Which notes the export holds; a note whose home lies outside a branch stands in full at
    // its first place inside it.
    QList<bool> inside(tree.size(), false);
    // Pushed in reverse, here and below, so that taking from the end visits children in their own
    // order.
    QList<int> stack(outline.top.rbegin(), outline.top.rend());
    QList<int> firstParent(tree.size(), -1);
    // A top note counts as placed from the start, so meeting it again deeper down does not give it
    // another parent.
    for (int note : outline.top)
        firstParent[note] = 0;
    while (!stack.isEmpty()) {
        const int note = stack.takeLast();
        // A note with several parents is pushed once for each; its children are looked at only the
        // first time.
        if (inside[note])
            continue;
        inside[note] = true;
        const QList<int>& children = tree.children[note];
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (firstParent[*it] < 0)
                firstParent[*it] = note;
            stack.append(*it);
        }
    }
    // Example for a branch: note 9 has its home under 4, outside the branch, and is a clone under
    // 6 inside it. It gets home 6 and is written there in full.
    for (int note = 1; note < tree.size(); ++note) {
        if (!inside[note])
            continue;
        const int home = tree.home[note];
        if (branch.isEmpty())
            outline.home[note] = home;
        else if (outline.top.contains(note))
            outline.home[note] = 0;
        else
            outline.home[note] = home > 0 && inside[home] ? home : firstParent[note];
    }
    // The notes in full, depth first.
    stack.clear();
    // In a whole tree a top entry can be a clone whose home lies deeper; it is left out here and
    // reached through that home.
    for (auto it = outline.top.rbegin(); it != outline.top.rend(); ++it)
        if (outline.home[*it] == 0)
            stack.append(*it);
    while (!stack.isEmpty()) {
        const int note = stack.takeLast();
        outline.order.append(note);
        const QList<int>& children = tree.children[note];
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (outline.home[*it] == note)
                stack.append(*it);
    }
    return result;
}

ShownText shownText(const merge::Note& note, const PasswordQuestion& password)
{
    ShownText shown;
    // A protected note with an empty text has nothing to open, so it is shown as it is and no
    // password is asked.
    shown.sealed = (note.flags & TaskData::PassFlag) && !note.text.isEmpty();
    if (!shown.sealed) {
        shown.text = note.text;
        return shown;
    }
    if (password) {
        const QString given = password(note);
        if (!given.isEmpty()) {
            const OpenedText opened = openText(note.text, given);
            if (opened.status == OpenStatus::Opened) {
                shown.text = opened.text;
                return shown;
            }
        }
    }
    // No password function, an empty answer and a password that does not open the text all end
    // here. The title comes first, as in the texts of other notes.
    shown.closed = true;
    shown.text = note.name + "\n\n" + tr("This note is protected.");
    return shown;
}

QList<PictureReference> pictureReferences(const QString& text, const QString& imageFolder)
{
    // The alt text ends at the first "]" and the target holds neither blanks nor ")". In "See
    // ![map](a/b.png)" the target starts at 11 and is 7 long.
    static const QRegularExpression reference(QStringLiteral(R"(!\[([^\]\n]*)\]\(([^)\s]+)\))"));
    QList<PictureReference> found;
    if (!text.contains(QLatin1String("![")))
        return found;
    auto matches = reference.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        PictureReference picture;
        picture.target = match.captured(2);
        picture.path = fileInside(imageFolder, picture.target);
        // References without a usable file are left out, so the size of the result counts pictures
        // that exist.
        if (picture.path.isEmpty())
            continue;
        picture.alt = match.captured(1);
        picture.targetStart = match.capturedStart(2);
        picture.targetLength = match.capturedLength(2);
        found.append(picture);
    }
    return found;
}

QList<PictureReference> picturesOfClosedNote(const merge::Note& note, const QString& imageFolder)
{
    QList<PictureReference> found;
    const QString folder = folderName(note.name);
    // The folder name comes from the title, so one that would lead elsewhere, such as "..", gives
    // no pictures.
    if (imageFolder.isEmpty() || folder.isEmpty() || folder.contains('/') || folder == "." ||
        folder == "..")
        return found;
    const QFileInfo folderInfo(imageFolder + '/' + folder);
    if (!folderInfo.isDir() || folderInfo.isSymLink())
        return found;
    const QStringList files = QDir(folderInfo.filePath()).entryList(QDir::Files, QDir::Name);
    for (const QString& file : files) {
        // There is no text to point into, so the target position stays 0 and the alt text empty.
        PictureReference picture;
        picture.target = folder + '/' + file;
        picture.path = fileInside(imageFolder, picture.target);
        if (!picture.path.isEmpty())
            found.append(picture);
    }
    return found;
}

ExportResult cancelledExport()
{
    ExportResult result;
    result.ok = false;
    result.cancelled = true;
    result.reason = tr("The export was cancelled.");
    return result;
}

} // namespace convert
