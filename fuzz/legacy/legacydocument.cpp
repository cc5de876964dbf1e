#include "legacydocument.h"

#include "filewriter.h"

#include <QIODevice>

#include <cstring>
#include <memory>

#if defined(__GLIBC__)
#include <cstdio>
#define KBK_STREAMED_PARSE 1
#endif

using namespace tinyxml2;

namespace
{

// tinyxml2 stops without an error at a stray end tag on the top level and takes several
// top-level elements, so a damaged file could read as a smaller tree that a save would then
// keep. An element put after the bytes shows whether the parse got to their end: it is the
// last node exactly when everything before it was read.
constexpr char endMark[] = "kbk-end-of-file";
constexpr char markElement[] = "<kbk-end-of-file/>";
constexpr qint64 markSize = qint64(sizeof markElement) - 1;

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

// What tinyxml2 is given to parse: the bytes of a file or of memory, with or without the end
// mark after them.
class Source
{
public:
    explicit Source(const QByteArray& bytes) : memory(&bytes), bodySize(bytes.size()) {}
    explicit Source(QIODevice& file) : file(&file), start(file.pos()), bodySize(file.size() - start)
    {
    }

    bool withMark = true;
    // Why the file could not be read; empty while it could.
    QString readError;
    // The first line that starts with a merge conflict marker, counted from 1; 0 while none.
    qint64 markerLine = 0;

    qint64 size() const { return bodySize + (withMark ? markSize : 0); }

    // Up to n bytes from the position on; -1 when the file cannot be read.
    qint64 read(char* to, qint64 n)
    {
        qint64 done = 0;
        if (position < bodySize) {
            const qint64 wanted = qMin(n, bodySize - position);
            const qint64 got = readBody(to, wanted);
            if (got < 0)
                return -1;
            done = got;
            lookForMarkers(to, got);
            // A file that shrank meanwhile ends here, short of the length announced.
            if (got < wanted) {
                position += got;
                return done;
            }
        }
        const qint64 markAt = position + done - bodySize;
        if (withMark && markAt >= 0 && markAt < markSize) {
            const qint64 piece = qMin(n - done, markSize - markAt);
            std::memcpy(to + done, markElement + markAt, size_t(piece));
            done += piece;
        }
        position += done;
        return done;
    }

    bool seek(qint64 to)
    {
        if (to < 0)
            return false;
        position = to;
        return true;
    }

    qint64 pos() const { return position; }

    // Whether the body ended inside a line that is a marker alone.
    void finishMarkerSearch()
    {
        if (markerLine == 0 && scanned == bodySize && markerProgress == markerLength)
            markerLine = line;
    }

    // The whole, for a parse from memory.
    bool readAll(QByteArray& bytes)
    {
        bytes.resize(qsizetype(size()));
        position = 0;
        const qint64 got = read(bytes.data(), size());
        if (got < 0)
            return false;
        bytes.resize(qsizetype(got));
        return true;
    }

private:
    // A merge by lines marks a conflict with lines that start with seven '<' or '>', followed
    // by a space and a label or by the line's end. The writer escapes both characters, so no
    // file of its own holds such a line, but a text attribute with raw line breaks can: the
    // file is then well-formed XML with both sides' lines in a note. The bytes are looked at
    // once, as they first pass.
    static constexpr int markerLength = 7;

    void lookForMarkers(const char* bytes, qint64 n)
    {
        // The library reads the start twice (a first character, then the whole).
        const qint64 skip = scanned - position;
        if (skip < 0 || skip >= n || markerLine != 0)
            return;
        scanned += n - skip;
        const char* p = bytes + skip;
        const char* const end = bytes + n;
        while (p < end) {
            if (markerProgress < 0) {
                const void* lineEnd = std::memchr(p, '\n', size_t(end - p));
                if (!lineEnd)
                    return;
                p = static_cast<const char*>(lineEnd) + 1;
                ++line;
                markerProgress = 0;
                continue;
            }
            const char c = *p;
            if (markerProgress == 0 && (c == '<' || c == '>')) {
                markerChar = c;
                markerProgress = 1;
                ++p;
            } else if (markerProgress > 0 && markerProgress < markerLength && c == markerChar) {
                ++markerProgress;
                ++p;
            } else if (markerProgress == markerLength && (c == ' ' || c == '\r' || c == '\n')) {
                markerLine = line;
                return;
            } else {
                // The rest of the line is passed over, from this character on.
                markerProgress = -1;
            }
        }
    }

    qint64 readBody(char* to, qint64 n)
    {
        if (memory) {
            std::memcpy(to, memory->constData() + position, size_t(n));
            return n;
        }
        if (file->pos() != start + position && !file->seek(start + position)) {
            readError = file->errorString();
            return -1;
        }
        const filewriter::Got got = filewriter::readFully(*file, to, n);
        if (!got) {
            readError = got.reason;
            return -1;
        }
        return got.count;
    }

    const QByteArray* memory = nullptr;
    QIODevice* file = nullptr;
    qint64 start = 0;
    qint64 bodySize = 0;
    qint64 position = 0;
    // How far the body was looked at for markers, the line reached, and how many characters
    // of a marker the line has begun with (-1: the line starts with none).
    qint64 scanned = 0;
    qint64 line = 1;
    int markerProgress = 0;
    char markerChar = 0;
};

XMLError parseInMemory(XMLDocument& doc, Source& source)
{
    QByteArray bytes;
    if (!source.readAll(bytes))
        return XML_ERROR_FILE_READ_ERROR;
    return doc.Parse(bytes.constData(), size_t(bytes.size()));
}

// tinyxml2 copies whatever it parses into a buffer of its own; through a stream it reads the
// source straight into that buffer, where a parse from memory needs a copy of it first.
XMLError parse(XMLDocument& doc, Source& source)
{
#ifdef KBK_STREAMED_PARSE
    cookie_io_functions_t io{};
    io.read = [](void* cookie, char* to, size_t n) -> ssize_t {
        return ssize_t(static_cast<Source*>(cookie)->read(to, qint64(n)));
    };
    io.seek = [](void* cookie, off64_t* offset, int whence) -> int {
        auto* s = static_cast<Source*>(cookie);
        const qint64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos() : s->size();
        if (!s->seek(base + *offset))
            return -1;
        *offset = s->pos();
        return 0;
    };
    io.close = [](void*) { return 0; };
    if (FILE* stream = fopencookie(&source, "r", io)) {
        // Such a stream passes every read through its own buffer. One the size of a small file,
        // and a quarter of a megabyte for a large one, takes the library's one read of the
        // whole in a few pieces rather than in thousands; left uninitialised, it costs no
        // more memory than the file fills.
        const size_t bufferSize =
            size_t(qBound(qint64(BUFSIZ), source.size() + 1, qint64(1) << 18));
        const std::unique_ptr<char[]> buffer(new char[bufferSize]);
        std::setvbuf(stream, buffer.get(), _IOFBF, bufferSize);
        const XMLError error = doc.LoadFile(stream);
        std::fclose(stream);
        return error;
    }
#endif
    return parseInMemory(doc, source);
}

XMLError parseWhole(XMLDocument& doc, Source source, QString* readError, qint64* markerLine)
{
    XMLError error = parse(doc, source);
    // A marker tells the user more than what tinyxml2 made of the lines around it.
    source.finishMarkerSearch();
    if (source.markerLine > 0 && source.readError.isEmpty()) {
        doc.Clear();
        if (markerLine)
            *markerLine = source.markerLine;
        return XML_ERROR_PARSING;
    }
    if (error == XML_SUCCESS && isWholeWithMark(doc)) {
        doc.DeleteNode(doc.LastChild());
        return XML_SUCCESS;
    }
    // What the disk did not give is no fault of the file's; it is not parsed again.
    if (!source.readError.isEmpty()) {
        doc.Clear();
        if (readError)
            *readError = source.readError;
        return XML_ERROR_FILE_READ_ERROR;
    }
    // The user is shown tinyxml2's own number for the file as it is.
    source.withMark = false;
    error = parse(doc, source);
    doc.Clear();
    return error != XML_SUCCESS ? error : XML_ERROR_PARSING;
}

} // namespace

XMLError parseDatabase(XMLDocument& doc, const QByteArray& bytes, qint64* markerLine)
{
    return parseWhole(doc, Source(bytes), nullptr, markerLine);
}

XMLError parseDatabase(XMLDocument& doc, QIODevice& file, QString* readError, qint64* markerLine)
{
    return parseWhole(doc, Source(file), readError, markerLine);
}
