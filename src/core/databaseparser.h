#pragma once

#include <QByteArray>
#include <QString>

#include <tinyxml2.h>

#include <cstring>
#include <vector>

// The parser of the database file: one pass over the file's bytes, in place, that hands each
// element to a handler as it is read, with no tree of the document between. It takes and
// refuses exactly what the program always took and refused, with the same numbers
// (tinyxml2::XMLError, which the user is shown), so that a file read before reads the same:
// names, attributes and the odd forms of markup it always let through, and a nesting of at
// most 99 elements.
//
// A document is accepted when it holds exactly one element on the top level, read to the
// file's last byte, with nothing else on that level but white space, comments, declarations
// and other markup that holds no content. Everything else is refused: with the number of the
// first fault, or with XML_ERROR_PARSING where the markup itself was sound.
namespace databasexml
{

// An attribute as it stands between its quotes; decode() turns the value into its text.
struct Attribute {
    const char* name;
    qsizetype nameSize;
    char* value;
    char* valueEnd;

    bool is(const char* wanted, qsizetype size) const
    {
        return nameSize == size && std::memcmp(name, wanted, size_t(size)) == 0;
    }
};

// Turns the raw value into its text in place (line ends made line feeds, the five named
// entities and character references replaced), ended by a NUL, and gives the length of what
// stands before the first NUL, which is what the value holds ("&#0;" ends it). The closing
// quote, which the parse has passed, becomes that NUL. A value is decoded at most once.
qsizetype decode(char* value, char* valueEnd);

inline QString decodedString(const Attribute& a)
{
    return QString::fromUtf8(a.value, decode(a.value, a.valueEnd));
}

struct Parsed {
    tinyxml2::XMLError error = tinyxml2::XML_SUCCESS;
    // Only with no error: the document holds one element on the top level and was read to its
    // last byte.
    bool whole = false;

    // The number the reader gives: none for a whole document.
    tinyxml2::XMLError verdict() const
    {
        return error != tinyxml2::XML_SUCCESS ? error
               : whole                        ? tinyxml2::XML_SUCCESS
                                              : tinyxml2::XML_ERROR_PARSING;
    }
};

namespace detail
{

inline bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

inline bool isNameStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z') || u == ':' || u == '_';
}

inline bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

inline char* skipSpace(char* p)
{
    while (isSpace(*p))
        ++p;
    return p;
}

inline bool startsWith(const char* p, const char* prefix)
{
    return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

// An element still open: where its name stands, for its end tag.
struct Open {
    const char* name;
    qsizetype nameSize;
};

} // namespace detail

// Parses the bytes from begin to end, where *end is NUL; a NUL before it ends the document
// there, which is then not whole. The handler is told
//   void element(const char* name, qsizetype nameSize, std::vector<Attribute>& attributes,
//                bool closed, int level)
// for each start tag as it is read (level 0 on the top), and
//   void endElement()
// for each end tag of an element that was not closed in its start tag. Nothing is undone when
// the document is refused: the handler drops what it made.
template <class Handler> Parsed parse(char* begin, char* end, Handler& handler)
{
    using namespace tinyxml2;
    using namespace detail;
    // The parser's nesting limit: the document is the first level, each open element another.
    constexpr qsizetype maxLevels = 100;

    Parsed parsed;
    auto fail = [&parsed](XMLError error) {
        parsed.error = error;
        return parsed;
    };
    std::vector<Open> open;
    std::vector<Attribute> attributes;
    // What the top level holds: its first and latest nodes (declarations stand only before
    // anything else), its elements, and any text.
    bool topNodes = false, firstDeclaration = false, lastDeclaration = false, topText = false;
    int topElements = 0;
    auto topNode = [&](bool declaration) {
        if (!topNodes)
            firstDeclaration = declaration;
        topNodes = true;
        lastDeclaration = declaration;
    };

    char* p = skipSpace(begin);
    if (static_cast<unsigned char>(p[0]) == 0xef && static_cast<unsigned char>(p[1]) == 0xbb &&
        static_cast<unsigned char>(p[2]) == 0xbf)
        p += 3;
    if (!*p)
        return fail(XML_ERROR_EMPTY_DOCUMENT);

    for (;;) {
        char* const start = p;
        p = skipSpace(p);
        if (!*p) {
            // An element still open at the end was never closed.
            if (!open.empty())
                return fail(XML_ERROR_PARSING);
            parsed.whole = p == end && topElements == 1 && !topText;
            return parsed;
        }
        if (p[0] == '<' && p[1] == '?') {
            char* const close = std::strstr(p + 2, "?>");
            if (!close)
                return fail(XML_ERROR_PARSING_DECLARATION);
            p = close + 2;
            if (!open.empty() || (topNodes && !(firstDeclaration && lastDeclaration)))
                return fail(XML_ERROR_PARSING_DECLARATION);
            topNode(true);
            continue;
        }
        if (startsWith(p, "<!--")) {
            char* const close = std::strstr(p + 4, "-->");
            if (!close)
                return fail(XML_ERROR_PARSING_COMMENT);
            p = close + 3;
            if (open.empty())
                topNode(false);
            continue;
        }
        if (startsWith(p, "<![CDATA[")) {
            char* const close = std::strstr(p + 9, "]]>");
            if (!close)
                return fail(XML_ERROR_PARSING_CDATA);
            p = close + 3;
            if (open.empty()) {
                topNode(false);
                topText = true;
            }
            continue;
        }
        if (p[0] == '<' && p[1] == '!') {
            char* const close = std::strchr(p + 2, '>');
            if (!close)
                return fail(XML_ERROR_PARSING_UNKNOWN);
            p = close + 1;
            if (open.empty())
                topNode(false);
            continue;
        }
        if (*p != '<') {
            // Text, with the white space before it, runs to the next markup.
            char* const close = std::strchr(start, '<');
            if (!close)
                return fail(XML_ERROR_PARSING_TEXT);
            if (!close[1])
                return fail(XML_ERROR_PARSING);
            p = close;
            if (open.empty()) {
                topNode(false);
                topText = true;
            }
            continue;
        }

        // A tag: white space may stand before its name, and an end tag may hold attributes.
        p = skipSpace(p + 1);
        const bool endTag = *p == '/';
        if (endTag)
            ++p;
        if (!isNameStart(*p))
            return fail(XML_ERROR_PARSING);
        const char* const name = p;
        while (isNameChar(*++p)) {
        }
        const qsizetype nameSize = p - name;
        attributes.clear();
        bool closed = false;
        for (;;) {
            p = skipSpace(p);
            if (!*p)
                return fail(XML_ERROR_PARSING_ELEMENT);
            if (isNameStart(*p)) {
                const char* const attributeName = p;
                while (isNameChar(*++p)) {
                }
                const qsizetype attributeNameSize = p - attributeName;
                if (!*p)
                    return fail(XML_ERROR_PARSING_ATTRIBUTE);
                p = skipSpace(p);
                if (*p != '=')
                    return fail(XML_ERROR_PARSING_ATTRIBUTE);
                p = skipSpace(p + 1);
                if (*p != '"' && *p != '\'')
                    return fail(XML_ERROR_PARSING_ATTRIBUTE);
                char* const value = p + 1;
                char* const valueEnd = std::strchr(value, *p);
                if (!valueEnd)
                    return fail(XML_ERROR_PARSING_ATTRIBUTE);
                p = valueEnd + 1;
                for (const Attribute& a : attributes)
                    if (a.is(attributeName, attributeNameSize))
                        return fail(XML_ERROR_PARSING_ATTRIBUTE);
                attributes.push_back({attributeName, attributeNameSize, value, valueEnd});
            } else if (*p == '>') {
                ++p;
                break;
            } else if (p[0] == '/' && p[1] == '>') {
                p += 2;
                closed = true;
                break;
            } else {
                return fail(XML_ERROR_PARSING_ELEMENT);
            }
        }

        // An end tag closed in itself ("</a/>") stands for an empty element.
        if (endTag && !closed) {
            // One on the top level ends the document there.
            if (open.empty())
                return parsed;
            const detail::Open& inner = open.back();
            if (inner.nameSize != nameSize || std::memcmp(inner.name, name, size_t(nameSize)) != 0)
                return fail(XML_ERROR_MISMATCHED_ELEMENT);
            open.pop_back();
            handler.endElement();
            if (open.empty()) {
                topNode(false);
                ++topElements;
            }
            continue;
        }
        const int level = int(open.size());
        if (closed) {
            handler.element(name, nameSize, attributes, true, level);
            if (open.empty()) {
                topNode(false);
                ++topElements;
            }
            continue;
        }
        // A start tag at the very end has no content to hold its end tag.
        if (!*p)
            return fail(XML_ERROR_MISMATCHED_ELEMENT);
        if (qsizetype(open.size()) + 2 >= maxLevels)
            return fail(XML_ELEMENT_DEPTH_EXCEEDED);
        open.push_back({name, nameSize});
        handler.element(name, nameSize, attributes, false, level);
    }
}

// Whether the bytes make a database the reader accepts: XML_SUCCESS, or the number of the
// fault. A line that starts with a merge conflict marker ("<<<<<<< " or ">>>>>>> ", or either
// alone on its line), inside an attribute value too, refuses the document with
// XML_ERROR_PARSING and its line, counted from 1, in markerLine when one is given: only a merge
// by lines makes one, and the XML can still be well-formed.
tinyxml2::XMLError checkDatabase(const QByteArray& bytes, qint64* markerLine = nullptr);

// The line of the first merge conflict marker in the bytes, counted from 1; 0 when none.
qint64 conflictMarkerLine(const char* bytes, qint64 size);

} // namespace databasexml
