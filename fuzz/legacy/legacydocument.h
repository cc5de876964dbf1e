#pragma once

#include <QByteArray>
#include <QString>

#include <tinyxml2.h>

class QIODevice;

// Parses the bytes of a database file as the reader takes them: entities processed, white
// space kept, and exactly one element on the top level with nothing after it but white
// space, comments, declarations and other markup that holds no content. A document that
// tinyxml2 would read only in part is refused with XML_ERROR_PARSING.
//
// So is a document in which a line starts with a merge conflict marker ("<<<<<<< " or
// ">>>>>>> ", or either alone on its line), inside an attribute value too: only a merge by
// lines makes one, and the XML can still be well-formed. Its line, counted from 1, goes to
// markerLine when one is given.
tinyxml2::XMLError parseDatabase(tinyxml2::XMLDocument& doc, const QByteArray& bytes,
                                 qint64* markerLine = nullptr);

// The same for the whole of a file opened for reading, read straight into tinyxml2's buffer,
// so that a large file stands in memory once rather than twice. A file that cannot be read to
// its end gives XML_ERROR_FILE_READ_ERROR, and the reason in readError when one is given.
tinyxml2::XMLError parseDatabase(tinyxml2::XMLDocument& doc, QIODevice& file,
                                 QString* readError = nullptr, qint64* markerLine = nullptr);
