#pragma once

#include "imported.h"

#include <QList>
#include <QString>
#include <QStringList>

// One reader per outside format, each turning a file or a folder into an imported tree.
namespace convert
{

Imported readCherryTreeXml(const QString& path, const Progress& progress = {});
Imported readCherryTreeDatabase(const QString& path, const Progress& progress = {});
Imported readTreeLine(const QString& path, const Progress& progress = {});
Imported readMarkdownFolder(const QString& path, const Progress& progress = {});
Imported readOpml(const QString& path, const Progress& progress = {});

struct ImportFormat {
    QString name;         // as --from names it
    QStringList suffixes; // of the files it reads, lower case; none for a folder
    Imported (*read)(const QString& path, const Progress& progress);
};

const QList<ImportFormat>& importFormats();
// The format named, or without a name the one that the path's suffix or a folder asks for;
// null when there is none.
const ImportFormat* importFormatFor(const QString& path, const QString& name = QString());

} // namespace convert
