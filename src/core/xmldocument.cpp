#include "xmldocument.h"

#include <utility>

using namespace tinyxml2;

namespace
{

// tinyxml2 stops without an error at a stray end tag on the top level and takes several
// top-level elements, so a damaged file could read as a smaller tree that a save would then
// keep. An element put after the bytes shows whether the parse got to their end: it is the
// last node exactly when everything before it was read.
constexpr char endMark[] = "kbk-end-of-file";

bool isWholeWithMark(const XMLDocument& doc)
{
    int elements = 0;
    for (const XMLNode* node = doc.FirstChild(); node; node = node->NextSibling()) {
        if (node->ToElement()) {
            ++elements;
        } else if (node->ToText()) {
            // tinyxml2 skips white space before markup, so a text node on the top level always
            // holds something else. Its value cannot tell: a character reference such as "&#;"
            // or "&#0;" ends it early, and what follows would pass for nothing.
            return false;
        }
        // Comments, declarations and other "<!...>" markup hold no content.
    }
    const XMLElement* last = doc.LastChild() ? doc.LastChild()->ToElement() : nullptr;
    return elements == 2 && last && qstrcmp(last->Name(), endMark) == 0 && !last->FirstChild() &&
           !last->FirstAttribute();
}

} // namespace

XMLError parseDatabase(XMLDocument& doc, QByteArray bytes)
{
    const qsizetype size = bytes.size();
    bytes.append('<').append(endMark).append("/>");
    XMLError error = doc.Parse(bytes.constData(), size_t(bytes.size()));
    if (error == XML_SUCCESS && isWholeWithMark(doc)) {
        doc.DeleteNode(doc.LastChild());
        return XML_SUCCESS;
    }
    // The user is shown tinyxml2's own number for the file as it is.
    bytes.truncate(size);
    error = doc.Parse(bytes.constData(), size_t(bytes.size()));
    doc.Clear();
    return error != XML_SUCCESS ? error : XML_ERROR_PARSING;
}
