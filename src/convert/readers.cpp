/*
 * Holds the table of import formats and picks one by name or by path. The table is built once and
 * lives as long as the program, so the pointers handed out stay valid.
 */
#include "readers.h"

#include <QFileInfo>

namespace convert
{

const QList<ImportFormat>& importFormats()
{
    static const QList<ImportFormat> formats{
        {QStringLiteral("ctd"),
         {QStringLiteral("ctd"), QStringLiteral("ctz"), QStringLiteral("ctx")},
         readCherryTreeXml},
        {QStringLiteral("ctb"), {QStringLiteral("ctb")}, readCherryTreeDatabase},
        {QStringLiteral("trln"), {QStringLiteral("trln")}, readTreeLine},
        {QStringLiteral("opml"), {QStringLiteral("opml")}, readOpml},
        {QStringLiteral("markdown"), {}, readMarkdownFolder},
    };
    return formats;
}

const ImportFormat* importFormatFor(const QString& path, const QString& name)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    for (const ImportFormat& format : importFormats()) {
        // A given name decides alone, whatever the path is. Without one, a folder takes the format
        // that has no suffixes, even if the folder is called "a.opml", and a file "b.CTZ" finds
        // "ctd" by its lowered suffix.
        const bool matches = name.isEmpty() ? (info.isDir() ? format.suffixes.isEmpty()
                                                            : format.suffixes.contains(suffix))
                                            : format.name == name.toLower();
        if (matches)
            return &format;
    }
    return nullptr;
}

} // namespace convert
