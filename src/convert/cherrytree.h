#pragma once

#include "imported.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tinyxml2
{
class XMLElement;
}

// What the two CherryTree forms (XML and SQLite) share: a node's text as runs of styled text
// with pictures, tables and code boxes standing between them at character offsets.
namespace convert::cherry
{

struct Object {
    enum Kind { Picture, Anchor, AttachedFile, Table, Code };
    qint64 offset = 0; // in characters of the node's text, counting the objects before it
    Kind kind = Picture;
    QByteArray png;
    QList<QStringList> rows; // the header row last, as CherryTree writes it
    QString code;
    QString syntax;
    bool aligned = false; // centred, right or filled
};

// The rows of a table element: its "row" elements' "cell" texts.
QList<QStringList> tableRows(const tinyxml2::XMLElement* table);

// The note's body from the "rich_text" children of the element and the objects: Markdown for
// a rich text node, the plain text for any other. Tells the builder the note's view.
void setNodeText(Builder& builder, Imported& imported, int note, const tinyxml2::XMLElement* texts,
                 QList<Object> objects, bool rich, const QString& syntax);

// Is the program's sentence for an encrypted CherryTree file, when the path names one.
QString encryptedFileReason(const QString& path);

} // namespace convert::cherry
