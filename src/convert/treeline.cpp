/*
 * Turns a TreeLine JSON file into notes. readTreeLine checks the file's form, then indexes formats
 * by name and nodes by uid, because nodes refer to both by these keys. Only then does place walk
 * depth first from the top nodes, adding a note for each node and linking to that note when the
 * node turns up again. The first failure is stored in the shared Imported and ends the walk.
 */
#include "inputlimits.h"
#include "readers.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace convert
{

namespace
{

// TreeLine keeps its fields as HTML: line breaks as tags, the rest escaped.
QString plainText(QString html)
{
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Tags go before the entities, so that an escaped "&lt;br&gt;" stays visible text and does not
    // become a line break.
    html.replace(lineBreak, QStringLiteral("\n"));
    // "&amp;" must come last: "&amp;lt;" then ends as "&lt;", where the other order would decode
    // it twice into "<".
    html.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&#39;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return html;
}

struct Format {
    QString titleLine;
    QStringList fields;
};

struct TreeLineReading {
    TreeLineReading(Imported& imported, const Progress& progress)
        : imported(imported), builder(imported), progress(progress)
    {
    }

    // The two references point to the caller's objects, which must outlive the reading.
    Imported& imported;
    Builder builder;
    const Progress& progress;
    QHash<QString, Format> formats;
    QHash<QString, QJsonObject> nodes;
    QHash<QString, int> noteOf;
    qint64 done = 0;

    // Gives false so that a caller can return it directly; each level of place passes it up.
    bool fail(const QString& reason)
    {
        imported.ok = false;
        imported.reason = reason;
        return false;
    }

    // Adds the node and all below it under parent. False means that the reason is already stored
    // and the walk must stop.
    bool place(const QString& uid, int parent, int depth)
    {
        if (depth > maxTreeDepth)
            return fail(QCoreApplication::translate("convert",
                                                    "The tree is more than %1 levels deep "
                                                    "(node %2).")
                            .arg(maxTreeDepth)
                            .arg(uid));
        const auto found = nodes.constFind(uid);
        if (found == nodes.cend())
            return fail(QCoreApplication::translate("convert", "The node %1 is named as a child "
                                                               "but not defined.")
                            .arg(uid));
        // A node with several parents gets one note; further places only link to it, and its
        // children are not walked again.
        if (const auto it = noteOf.constFind(uid); it != noteOf.cend()) {
            builder.link(parent, *it);
            return true;
        }
        // Asks on every 256th new note; linked repeats do not count.
        if (progress && ++done % 256 == 0 && !progress(done, nodes.size()))
            return fail(QCoreApplication::translate("convert", "The import was cancelled."));
        const QJsonObject node = *found;
        const QJsonObject values = node.value(QLatin1String("data")).toObject();
        // An unknown format name gives an empty Format: the title comes out empty and every value
        // that is not empty becomes a body line.
        const Format format = formats.value(node.value(QLatin1String("format")).toString());
        // The title line's fields stand for their values; the other fields follow as lines.
        static const QRegularExpression fieldMark(QStringLiteral("\\{\\*!?([^*]+)\\*\\}"));
        QString title = format.titleLine;
        QSet<QString> inTitle;
        // Matches the format's own line, not the title being changed. With "{*Name*}!" and the
        // value "Plan<br/>B", the title becomes "Plan!", as only the first line is taken.
        QRegularExpressionMatchIterator marks = fieldMark.globalMatch(format.titleLine);
        while (marks.hasNext()) {
            const QString field = marks.next().captured(1);
            inTitle.insert(field);
            title.replace("{*" + field + "*}",
                          plainText(values.value(field).toString()).section('\n', 0, 0));
            title.replace("{*!" + field + "*}", values.value(field).toString());
        }
        QStringList fields = format.fields;
        // Values that the format does not list are still kept, after the listed ones.
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            if (!fields.contains(it.key()))
                fields << it.key();
        QStringList lines;
        for (const QString& field : fields) {
            const QString value = plainText(values.value(field).toString());
            if (!inTitle.contains(field) && !value.isEmpty())
                lines << field + ": " + value;
        }
        const int note = builder.add(parent, title.trimmed());
        builder.setBody(note, lines.join('\n'));
        // Must precede the children: a node that is its own descendant then finds its note and is
        // linked, where the walk would otherwise go down until the depth limit refuses the file.
        noteOf.insert(uid, note);
        for (const QJsonValue child : node.value(QLatin1String("children")).toArray())
            if (!place(child.toString(), note, depth + 1))
                return false;
        return true;
    }
};

} // namespace

Imported readTreeLine(const QString& path, const Progress& progress)
{
    QByteArray bytes;
    const Outcome read = readInputFile(path, &bytes);
    if (!read)
        return failure(read.reason);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return failure(QCoreApplication::translate("convert", "%1 is not well-formed JSON: %2 "
                                                              "(line %3).")
                           .arg(path, error.errorString())
                           .arg(bytes.left(error.offset).count('\n') + 1));
    const QJsonObject top = doc.object();
    const QJsonArray topNodes = top.value(QLatin1String("properties"))
                                    .toObject()
                                    .value(QLatin1String("topnodes"))
                                    .toArray();
    // Missing keys read as empty values, so a file without "properties" is also refused here.
    if (!top.value(QLatin1String("nodes")).isArray() || topNodes.isEmpty())
        return failure(QCoreApplication::translate("convert", "%1 is not a TreeLine file: it has "
                                                              "no \"nodes\" and \"topnodes\".")
                           .arg(path));
    Imported imported;
    TreeLineReading reading(imported, progress);
    for (const QJsonValue value : top.value(QLatin1String("formats")).toArray()) {
        const QJsonObject object = value.toObject();
        Format format;
        format.titleLine = object.value(QLatin1String("titleline")).toString();
        for (const QJsonValue field : object.value(QLatin1String("fields")).toArray())
            format.fields << field.toObject().value(QLatin1String("fieldname")).toString();
        reading.formats.insert(object.value(QLatin1String("formatname")).toString(), format);
    }
    for (const QJsonValue value : top.value(QLatin1String("nodes")).toArray()) {
        const QJsonObject node = value.toObject();
        reading.nodes.insert(node.value(QLatin1String("uid")).toString(), node);
    }
    // Depth counts from 1, so a tree of exactly maxTreeDepth levels passes. After a break,
    // imported already carries the failure.
    for (const QJsonValue uid : topNodes)
        if (!reading.place(uid.toString(), 0, 1))
            break;
    return imported;
}

} // namespace convert
