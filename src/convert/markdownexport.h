#pragma once

#include "exportcommon.h"

#include <QList>
#include <QString>

// A Markdown folder that mirrors the tree: a note as "Title.md", a note with children also as
// a folder "Title" beside it, the pictures a note shows next to its file. What a folder cannot
// hold (the order of siblings, the clones, each note's id, view, flags and planned value, a
// protected note's sealed text, where each picture came from) is kept in one file at the top,
// so that reading the folder back gives the same tree.
namespace convert
{

// The name of that file.
QString folderMetadataName();

// Writes the folder: beside its final place first, then renamed into it once whole. The folder
// must not exist or be empty unless options.force is set.
ExportResult exportMarkdownFolder(const merge::Tree& tree, const QString& folder,
                                  const ExportOptions& options);

// A folder written by that export, read back.
struct ExportedFolder : Outcome {
    merge::Tree tree;
    struct Picture {
        QString file;   // inside the folder
        QString target; // the reference the notes use, relative to the image folder
    };
    QList<Picture> pictures;
};

bool hasFolderMetadata(const QString& folder);
// The tree the metadata describes, with the texts from the notes' files, the picture links
// turned back into the references they were. Fails with a reason for a file that does not
// describe this folder.
ExportedFolder readExportedFolder(const QString& folder);
// The same as an import, the pictures' bytes read.
Imported importExportedFolder(const QString& folder);

} // namespace convert
