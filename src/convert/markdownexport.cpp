#include "markdownexport.h"

#include "filewriter.h"
#include "imagefolders.h"
#include "inputlimits.h"
#include "safefilenames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

namespace convert
{

namespace
{

QString tr(const char* text)
{
    return QCoreApplication::translate("convert", text);
}

const QString formatName = QStringLiteral("kestrelbook-folder");
constexpr int formatVersion = 1;

QString firstLine(const QString& text)
{
    return text.section('\n', 0, 0);
}

// A file name as a link in Markdown: the characters that would end or break the link escaped.
QString linkTo(const QString& fileName)
{
    return QString::fromUtf8(QUrl::toPercentEncoding(fileName, "!$&'*+,;=@~-._"));
}

Outcome writeNewFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Outcome::failure(file.errorString());
    if (const filewriter::Result written = filewriter::writeAll(file, bytes); !written)
        return written;
    if (!file.flush())
        return Outcome::failure(file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        return Outcome::failure(file.errorString());
    return Outcome::success();
}

class FolderWriter
{
public:
    FolderWriter(const Outline& outline, const ExportOptions& options, const QString& staging)
        : outline(outline), options(options), staging(staging),
          steps(options.progress, int(outline.order.size()))
    {
    }

    ExportResult result;

    bool writeAll()
    {
        FolderNames names({folderMetadataName()});
        for (int note : outline.top) {
            if (outline.home[note] != 0)
                ++result.clones;
            else if (!writeNote(note, QString(), names))
                return false;
        }
        QJsonObject metadata;
        metadata["format"] = formatName;
        metadata["version"] = formatVersion;
        metadata["root"] = outline.tree->notes[0].name;
        metadata["top"] = idsOf(outline.top);
        QJsonArray notes;
        for (int note : outline.order)
            notes.append(records.value(note));
        metadata["notes"] = notes;
        return writeFile(folderMetadataName(), QJsonDocument(metadata).toJson());
    }

private:
    const Outline& outline;
    const ExportOptions& options;
    QString staging;
    Steps steps;
    QHash<int, QJsonObject> records;

    QJsonArray idsOf(const QList<int>& notes) const
    {
        QJsonArray ids;
        for (int note : notes)
            ids.append(outline.tree->notes[note].id);
        return ids;
    }

    bool fail(const QString& path, const QString& reason)
    {
        result.ok = false;
        result.reason = QCoreApplication::translate("convert", "Cannot write %1.")
                            .arg(QDir::toNativeSeparators(path));
        result.systemError = reason;
        return false;
    }

    bool writeFile(const QString& relative, const QByteArray& bytes)
    {
        const Outcome written = writeNewFile(staging + '/' + relative, bytes);
        return written || fail(relative, written.reason);
    }

    bool copyFile(const QString& from, const QString& relative)
    {
        const filewriter::Contents read = filewriter::readWhole(from);
        if (!read)
            return fail(relative, read.reason);
        return writeFile(relative, read.bytes);
    }

    // Writes the note and the notes that stand in full below it; dir is relative to the
    // folder and ends with "/" unless it is the top.
    bool writeNote(int note, const QString& dir, FolderNames& names)
    {
        const merge::Note& values = outline.tree->notes[note];
        const QString stem = names.takeStem(values.name, QStringLiteral(".md"));
        const QString file = dir + stem + ".md";
        const ShownText shown = shownText(values, options.password);
        QString text = shown.text;
        QJsonArray pictures;
        const QList<PictureReference> references =
            shown.closed ? picturesOfClosedNote(values, options.imageFolder)
                         : pictureReferences(text, options.imageFolder);
        QHash<QString, QString> copied; // target -> file name beside the note
        for (auto it = references.rbegin(); it != references.rend(); ++it) {
            QString& name = copied[it->target];
            if (name.isEmpty()) {
                name = names.takeFileName(QFileInfo(it->target).fileName());
                if (!copyFile(it->path, dir + name))
                    return false;
                ++result.pictures;
                pictures.prepend(QJsonObject{{"file", dir + name}, {"target", it->target}});
            }
            if (!shown.closed)
                text.replace(it->targetStart, it->targetLength, linkTo(name));
        }
        if (!writeFile(file, text.toUtf8()))
            return false;

        QJsonObject record;
        record["id"] = values.id;
        record["file"] = file;
        if (outline.home[note] != 0)
            record["parent"] = outline.tree->notes[outline.home[note]].id;
        if (firstLine(text) != values.name)
            record["title"] = values.name;
        if (!values.view.isEmpty())
            record["view"] = values.view;
        record["flags"] = int(values.flags);
        if (values.time != 0)
            record["planned"] = values.time;
        if (values.cost != 0)
            record["cost"] = values.cost;
        if (shown.sealed)
            record["sealed"] = values.text;
        if (!pictures.isEmpty())
            record["pictures"] = pictures;
        const QList<int>& children = outline.tree->children[note];
        if (!children.isEmpty())
            record["children"] = idsOf(children);
        records.insert(note, record);
        ++result.notes;
        if (shown.closed)
            ++result.closed;
        if (!steps.next()) {
            result.ok = false;
            result.cancelled = true;
            return false;
        }

        bool anyInFull = false;
        for (int child : children) {
            if (outline.isClone(note, child)) {
                ++result.clones;
                continue;
            }
            if (!anyInFull) {
                anyInFull = true;
                if (!QDir(staging).mkdir(dir + stem))
                    return fail(dir + stem, QCoreApplication::translate(
                                                "convert", "The folder cannot be made."));
            }
        }
        if (!anyInFull)
            return true;
        FolderNames inner;
        for (int child : children)
            if (!outline.isClone(note, child) && !writeNote(child, dir + stem + '/', inner))
                return false;
        return true;
    }
};

// Puts the whole folder written beside it in its place, over an existing one when allowed.
Outcome putInPlace(const QString& staging, const QString& folder)
{
    const QFileInfo info(folder);
    QString old;
    if (info.exists()) {
        old = info.absolutePath() + "/." + info.fileName() + ".kbk-old";
        for (int n = 2; QFileInfo::exists(old); ++n)
            old = info.absolutePath() + "/." + info.fileName() + ".kbk-old" + QString::number(n);
        if (!QDir().rename(folder, old))
            return Outcome::failure(tr("Cannot replace %1.").arg(QDir::toNativeSeparators(folder)));
    }
    if (!QDir().rename(staging, folder)) {
        if (!old.isEmpty())
            QDir().rename(old, folder);
        return Outcome::failure(tr("Cannot write %1.").arg(QDir::toNativeSeparators(folder)));
    }
    if (!old.isEmpty())
        QDir(old).removeRecursively();
    return Outcome::success();
}

} // namespace

QString folderMetadataName()
{
    return QStringLiteral("kestrelbook-folder.json");
}

ExportResult exportMarkdownFolder(const merge::Tree& tree, const QString& folder,
                                  const ExportOptions& options)
{
    const OutlineResult outline = outlineOf(tree, options.branch);
    if (!outline)
        return ExportResult::failed(outline);
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return ExportResult::failed(
            Outcome::failure(tr("%1 is not a folder.").arg(QDir::toNativeSeparators(folder))));
    if (info.isDir() && !options.force &&
        !QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                              QDir::NoDotAndDotDot))
        return ExportResult::failed(Outcome::failure(
            tr("The folder %1 is not empty.").arg(QDir::toNativeSeparators(folder))));
    QTemporaryDir staging(info.absolutePath() + "/." + info.fileName() + ".kbk-export-XXXXXX");
    if (!staging.isValid())
        return ExportResult::failed(Outcome::failure(
            tr("Cannot write %1.").arg(QDir::toNativeSeparators(folder)), staging.errorString()));
    FolderWriter writer(outline.outline, options, staging.path());
    if (!writer.writeAll())
        return writer.result.cancelled ? cancelledExport() : writer.result;
    const Outcome placed = putInPlace(staging.path(), folder);
    if (!placed)
        return ExportResult::failed(placed);
    return writer.result;
}

bool hasFolderMetadata(const QString& folder)
{
    return QFileInfo(folder + '/' + folderMetadataName()).isFile();
}

namespace
{

// A path inside the folder: relative, each part a plain name.
bool isPathInside(const QString& relative)
{
    if (relative.isEmpty() || relative.contains('\\'))
        return false;
    const QStringList parts = relative.split('/');
    for (const QString& part : parts)
        if (!isPlainFileName(part))
            return false;
    return true;
}

bool isRegularFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

} // namespace

ExportedFolder readExportedFolder(const QString& folder)
{
    ExportedFolder result;
    auto refuse = [&](const QString& detail) {
        result.ok = false;
        result.reason =
            tr("%1 does not describe this folder: %2").arg(folderMetadataName(), detail);
        return result;
    };
    filewriter::Contents read;
    if (!isRegularFile(folder + '/' + folderMetadataName()) ||
        !(read = filewriter::readWhole(folder + '/' + folderMetadataName())))
        return refuse(read.reason.isEmpty() ? tr("it cannot be read") : read.reason);
    QJsonParseError error;
    const QJsonObject metadata = QJsonDocument::fromJson(read.bytes, &error).object();
    if (error.error != QJsonParseError::NoError)
        return refuse(error.errorString());
    if (metadata["format"].toString() != formatName || metadata["version"].toInt() != formatVersion)
        return refuse(tr("not a form this program writes"));

    merge::Tree& tree = result.tree;
    tree = merge::Tree::empty();
    tree.notes[0].name = metadata["root"].toString(tree.notes[0].name);
    const QJsonArray records = metadata["notes"].toArray();
    if (records.size() > maxTreeItems)
        return refuse(tr("too many notes"));
    QHash<QString, int> byId;
    QList<int> depth{0};
    QList<QJsonArray> childLists{metadata["top"].toArray()};
    for (const QJsonValue& value : records) {
        const QJsonObject record = value.toObject();
        merge::Note note;
        note.id = record["id"].toString();
        if (note.id.isEmpty() || byId.contains(note.id))
            return refuse(tr("the id \"%1\" is missing or taken twice").arg(note.id));
        const QString parentId = record["parent"].toString();
        const int parent = parentId.isEmpty() ? 0 : byId.value(parentId, -1);
        if (parent < 0)
            return refuse(tr("the note \"%1\" comes before its parent").arg(note.id));
        if (depth[parent] >= maxTreeDepth)
            return refuse(tr("the tree is too deep"));
        const QString file = record["file"].toString();
        filewriter::Contents text;
        if (!isPathInside(file) || !isRegularFile(folder + '/' + file) ||
            !(text = filewriter::readWhole(folder + '/' + file)))
            return refuse(tr("the file of the note \"%1\" cannot be read").arg(note.id));
        note.text = QString::fromUtf8(text.bytes);
        const QString dir = file.contains('/') ? file.section('/', 0, -2) + '/' : QString();
        for (const QJsonValue& entry : record["pictures"].toArray()) {
            const QJsonObject picture = entry.toObject();
            const QString pictureFile = picture["file"].toString();
            const QString target = picture["target"].toString();
            if (!isPathInside(pictureFile) || !isRegularFile(folder + '/' + pictureFile) ||
                target.count('/') != 1 || !isPathInside(target))
                return refuse(tr("a picture of the note \"%1\" is not in place").arg(note.id));
            result.pictures.append({pictureFile, target});
            if (pictureFile.startsWith(dir))
                note.text.replace("](" + linkTo(pictureFile.mid(dir.size())) + ')',
                                  "](" + target + ')');
        }
        note.name = record.contains("title") ? record["title"].toString() : firstLine(note.text);
        if (record.contains("sealed"))
            note.text = record["sealed"].toString();
        note.view = record["view"].toString();
        note.flags = quint8(record["flags"].toInt(TaskData::DefaultFlags));
        note.time = record["planned"].toDouble();
        note.cost = record["cost"].toInt();
        const int added = tree.add(note, parent);
        byId.insert(tree.notes[added].id, added);
        depth.append(depth[parent] + 1);
        childLists.append(record["children"].toArray());
    }
    // The order of each note's children, those in full first as the reader keeps them.
    for (int note = 0; note < tree.size(); ++note) {
        QList<int> inFull, clones;
        QSet<int> seen;
        for (const QJsonValue& id : childLists[note]) {
            const int child = byId.value(id.toString(), -1);
            if (child < 0 || seen.contains(child))
                return refuse(
                    tr("the children of \"%1\" are not as listed").arg(tree.notes[note].id));
            seen.insert(child);
            (tree.home[child] == note ? inFull : clones).append(child);
        }
        if (inFull.size() != tree.children[note].size())
            return refuse(tr("the children of \"%1\" are not as listed").arg(tree.notes[note].id));
        tree.children[note] = inFull + clones;
    }
    return result;
}

Imported importExportedFolder(const QString& folder)
{
    ExportedFolder exported = readExportedFolder(folder);
    if (!exported)
        return failure(exported.text());
    Imported imported;
    imported.tree = std::move(exported.tree);
    QSet<QString> targets;
    for (const ExportedFolder::Picture& picture : exported.pictures) {
        if (targets.contains(picture.target))
            continue;
        targets.insert(picture.target);
        const filewriter::Contents read = filewriter::readWhole(folder + '/' + picture.file);
        if (!read)
            return failure(tr("Cannot read %1: %2").arg(picture.file, read.reason));
        imported.pictures.append(
            {picture.target.section('/', 0, 0), picture.target.section('/', 1), read.bytes});
    }
    return imported;
}

} // namespace convert
