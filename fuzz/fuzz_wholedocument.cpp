// Checks the database reader's whole-document check against tinyxml2's own view of the file:
// a document it accepts parses by itself, holds one top-level element, and was read to its
// last byte (a comment put after it is the last node tinyxml2 sees); anything put after the
// element but white space and comments is refused.

#include "databaseparser.h"

#include <tinyxml2.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace tinyxml2;

namespace
{

bool accepted(const QByteArray& bytes)
{
    return databasexml::checkDatabase(bytes) == XML_SUCCESS;
}

int topElements(const XMLDocument& doc)
{
    int n = 0;
    for (const XMLElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement())
        ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    XMLDocument plain(true, PRESERVE_WHITESPACE);
    const bool parses = plain.Parse(bytes.constData(), size_t(bytes.size())) == XML_SUCCESS;
    if (!accepted(bytes))
        return 0;

    if (!parses || topElements(plain) != 1)
        std::abort();
    XMLDocument marked(true, PRESERVE_WHITESPACE);
    const QByteArray withComment = bytes + "<!--kbk-last-->";
    if (marked.Parse(withComment.constData(), size_t(withComment.size())) != XML_SUCCESS)
        std::abort();
    const XMLComment* last = marked.LastChild() ? marked.LastChild()->ToComment() : nullptr;
    if (!last || std::strcmp(last->Value(), "kbk-last") != 0)
        std::abort();

    if (accepted(bytes + "<more/>") || accepted(bytes + "</task><task/>") ||
        accepted(bytes + "x") || !accepted(bytes + "\n<!-- note -->\n"))
        std::abort();
    return 0;
}
