#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Names of files and folders made from note titles, safe on Linux, Windows and macOS: no
// separator or character that one of them refuses, no control character, no trailing dot or
// blank, no name the Windows shell keeps for a device, and a bounded length.

namespace convert
{

// The title as the stem of a file name (without an extension). Never empty.
QString safeFileStem(const QString& title);

// The names given out in one folder, unique as the most lenient of those systems compares
// them: case and the form of accented letters do not tell two names apart.
class FolderNames
{
public:
    explicit FolderNames(const QStringList& taken = {});

    // A stem for a note, so that both stem + extension and the stem alone (a folder for its
    // children) are free: "Title", else "Title (2)", "Title (3)" and so on.
    QString takeStem(const QString& title, const QString& extension);
    // A file name with its extension kept: "img0.png", else "img0 (2).png" and so on.
    QString takeFileName(const QString& name);

private:
    bool isFree(const QString& name) const;
    void take(const QString& name);

    QSet<QString> names;
};

} // namespace convert
