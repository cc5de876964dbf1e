#include "databaseparser.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace databasexml
{

namespace
{

// The UTF-8 bytes of a code point, written before `to`; none above 0x1fffff.
int utf8(unsigned long code, char* to)
{
    const int length = code < 0x80       ? 1
                       : code < 0x800    ? 2
                       : code < 0x10000  ? 3
                       : code < 0x200000 ? 4
                                         : 0;
    static const unsigned char firstMark[5] = {0x00, 0x00, 0xc0, 0xe0, 0xf0};
    for (int i = length - 1; i > 0; --i) {
        to[i] = char((code | 0x80) & 0xbf);
        code >>= 6;
    }
    if (length > 0)
        to[0] = char(code | firstMark[length]);
    return length;
}

// A character reference at p ("&#...;" or "&#x...;"): its bytes go to `to` and their count to
// length; gives where the text goes on, or nullptr when the reference is not one, which then
// stands as written. The digits are read back from the semicolon, so a second 'x' or '#' ends
// them; a number too long wraps around, as it always did.
const char* characterReference(const char* p, char* to, int& length)
{
    length = 0;
    if (!p[2])
        return p + 1;
    const bool hex = p[2] == 'x';
    const char* q = p + (hex ? 3 : 2);
    if (!*q)
        return nullptr;
    q = std::strchr(q, ';');
    if (!q)
        return nullptr;
    const char* const after = q + 1;
    unsigned long code = 0;
    unsigned mult = 1;
    for (--q; *q != (hex ? 'x' : '#'); --q) {
        unsigned digit = 0;
        if (*q >= '0' && *q <= '9')
            digit = unsigned(*q - '0');
        else if (hex && *q >= 'a' && *q <= 'f')
            digit = unsigned(*q - 'a' + 10);
        else if (hex && *q >= 'A' && *q <= 'F')
            digit = unsigned(*q - 'A' + 10);
        else
            return nullptr;
        code += unsigned(mult * digit);
        mult *= hex ? 16 : 10;
    }
    length = utf8(code, to);
    return after;
}

struct Entity {
    const char* name;
    int length;
    char value;
};

constexpr Entity entities[] = {
    {"quot", 4, '"'}, {"amp", 3, '&'}, {"apos", 4, '\''}, {"lt", 2, '<'}, {"gt", 2, '>'}};

// Whether any of the eight bytes is '&', CR or LF.
inline bool mayHoldSpecial(quint64 bytes)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    const auto zeroByte = [](quint64 x) { return (x - ones) & ~x & highs; };
    return zeroByte(bytes ^ (ones * '&')) | zeroByte(bytes ^ (ones * '\r')) |
           zeroByte(bytes ^ (ones * '\n'));
}

// The first byte from p on that decoding changes: '&', CR, or LF before CR; end when none.
// *end is readable. Eight bytes are looked at together where none of them can be one.
char* nextSpecial(char* p, char* end)
{
    for (;;) {
        while (end - p >= 8) {
            quint64 bytes = 0;
            std::memcpy(&bytes, p, sizeof bytes);
            if (mayHoldSpecial(bytes))
                break;
            p += 8;
        }
        char* const stop = end - p >= 8 ? p + 8 : end;
        for (; p < stop; ++p)
            if (*p == '&' || *p == '\r' || (*p == '\n' && p[1] == '\r'))
                return p;
        if (p == end)
            return end;
    }
}

// Reads nothing and keeps nothing: the check of a document's form.
struct NoHandler {
    void element(const char*, qsizetype, std::vector<Attribute>&, bool, int) {}
    void endElement() {}
};

} // namespace

qsizetype decode(char* value, char* valueEnd)
{
    *valueEnd = 0;
    // Most values hold nothing to replace, and no NUL: a NUL ends the parse before a quote.
    char* p = nextSpecial(value, valueEnd);
    if (p == valueEnd)
        return valueEnd - value;
    char* q = p;
    while (p < valueEnd) {
        // The plain run up to the next byte to replace moves down as a whole.
        char* const special = nextSpecial(p, valueEnd);
        if (q != p)
            std::memmove(q, p, size_t(special - p));
        q += special - p;
        p = special;
        if (p == valueEnd)
            break;
        if (*p == '\r' || *p == '\n') {
            // CR LF, LF CR, and CR alone make one line feed.
            const char other = *p == '\r' ? '\n' : '\r';
            p += p[1] == other ? 2 : 1;
            *q++ = '\n';
        } else if (p[1] == '#') {
            char bytes[4];
            int length = 0;
            if (const char* after = characterReference(p, bytes, length)) {
                p = const_cast<char*>(after);
                std::memcpy(q, bytes, size_t(length));
                q += length;
            } else {
                *q++ = *p++;
            }
        } else {
            bool found = false;
            for (const Entity& entity : entities) {
                if (std::strncmp(p + 1, entity.name, size_t(entity.length)) == 0 &&
                    p[entity.length + 1] == ';') {
                    *q++ = entity.value;
                    p += entity.length + 2;
                    found = true;
                    break;
                }
            }
            // An unknown entity keeps its text; where the value already shrank, the byte
            // left in the place of its '&' stands for it, as it always did.
            if (!found) {
                ++p;
                ++q;
            }
        }
    }
    *q = 0;
    return qsizetype(std::strlen(value));
}

qint64 conflictMarkerLine(const char* bytes, qint64 size)
{
    // A merge by lines marks a conflict with lines that start with seven '<' or '>', followed
    // by a space and a label or by the line's end. The writer escapes both characters, so no
    // file of its own holds seven in a row, and the search for them is all a clean file costs.
    constexpr size_t markerLength = 7;
    const char* const end = bytes + size;
    const char* first = nullptr;
    for (const char* marker : {"<<<<<<<", ">>>>>>>"}) {
        const std::boyer_moore_horspool_searcher search(marker, marker + markerLength);
        const char* from = bytes;
        while (from < end) {
            const char* const hit = std::search(from, end, search);
            if (hit == end || (first && hit > first))
                break;
            const char* const after = hit + markerLength;
            if ((hit == bytes || hit[-1] == '\n') &&
                (after == end || *after == ' ' || *after == '\r' || *after == '\n')) {
                first = hit;
                break;
            }
            from = hit + 1;
        }
    }
    return first ? 1 + qint64(std::count(bytes, first, '\n')) : 0;
}

tinyxml2::XMLError checkDatabase(const QByteArray& bytes, qint64* markerLine)
{
    if (const qint64 line = conflictMarkerLine(bytes.constData(), bytes.size())) {
        if (markerLine)
            *markerLine = line;
        return tinyxml2::XML_ERROR_PARSING;
    }
    // The check writes nothing, so the shared bytes are read where they stand; a QByteArray
    // ends in a NUL.
    char* const begin = const_cast<char*>(bytes.constData());
    NoHandler none;
    return parse(begin, begin + bytes.size(), none).verdict();
}

} // namespace databasexml
