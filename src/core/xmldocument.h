#pragma once

#include <QByteArray>

#include <tinyxml2.h>

// Parses the bytes of a database file as the reader takes them: entities processed, white
// space kept, and exactly one element on the top level with nothing after it but white
// space, comments, declarations and other markup that holds no content. A document that
// tinyxml2 would read only in part is refused with XML_ERROR_PARSING.
tinyxml2::XMLError parseDatabase(tinyxml2::XMLDocument& doc, QByteArray bytes);
