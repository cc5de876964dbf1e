#include "filewriter.h"
#include "memoryhints.h"
#include "taskmodel.h"
#include "treesnapshot.h"
#include "writerplan.h"

#include <QDebug>

namespace
{

// Prints the plan of a snapshot as tinyxml2's printer prints such a document: four spaces of
// indentation a level, attributes in double quotes, only & < > " and ' escaped, a value cut at
// a zero character as a C string would be.
class XmlPrinter
{
public:
    explicit XmlPrinter(const TreeSnapshot& tree) : tree(tree), plan(planItems(tree)) {}

    // The expected size saves the buffer from growing, and copying, on the way.
    QByteArray print(qsizetype expectedSize)
    {
        out.reserve(expectedSize + 4096);
        // A large tree's bytes fill tens of megabytes of new memory.
        mapForWriting(out.data(), size_t(out.capacity()));
        element(0, 0);
        return std::move(out);
    }

private:
    const NoteValues& noteOf(const PlannedItem& e) const
    {
        return tree.notes[size_t(tree.items[size_t(e.item)].note)];
    }

    void element(int index, int depth)
    {
        const PlannedItem& e = plan[size_t(index)];
        out.append(depth * 4, ' ');
        if (e.link) {
            out.append("<link with=\"");
            value(noteOf(e).id);
            out.append("\"/>\n");
            return;
        }
        out.append("<task");
        if (e.item < 0) {
            attribute("name", tree.notes[0].name);
        } else {
            const NoteValues& note = noteOf(e);
            if (note.time != 0)
                attribute("time", QString::number(note.time, 'g', 2));
            attribute("name", note.name);
            if (!note.view.isEmpty())
                attribute("view", note.view);
            attribute("id", note.id);
            attribute("flags", QString::number(note.flags, 16));
            if (note.cost != 0)
                attribute("cost", QString::number(note.cost));
            if (!note.text.isEmpty())
                attribute("text", note.text);
        }
        if (e.firstChild < 0) {
            out.append("/>\n");
            return;
        }
        out.append(">\n");
        for (int c = e.firstChild; c >= 0; c = plan[size_t(c)].next)
            element(c, depth + 1);
        out.append(depth * 4, ' ');
        out.append("</task>\n");
    }

    void attribute(const char* name, const QString& text)
    {
        out.append(' ');
        out.append(name);
        out.append("=\"");
        value(text);
        out.append('"');
    }

    // The UTF-8 of the text, escaped, straight into the output.
    void value(const QString& text)
    {
        const qsizetype length = text.size();
        const qsizetype at = out.size();
        // At most six bytes a unit ("&quot;"); three for any other unit.
        out.resize(at + 6 * length);
        char* p = out.data() + at;
        // constData rather than utf16, which gives a string that does not own its data a copy
        // of its own: the snapshot is only read while another thread prints it.
        const auto* u = reinterpret_cast<const char16_t*>(text.constData());
        for (qsizetype i = 0; i < length; ++i) {
            const char16_t c = u[i];
            if (c < 0x80) {
                if (c == 0) {
                    out.resize(p - out.constData());
                    return;
                }
                if (const char* escaped = entity(c))
                    p = put(p, escaped);
                else
                    *p++ = char(c);
            } else if (c < 0x800) {
                *p++ = char(0xc0 | (c >> 6));
                *p++ = char(0x80 | (c & 0x3f));
            } else if (!QChar::isSurrogate(c)) {
                *p++ = char(0xe0 | (c >> 12));
                *p++ = char(0x80 | ((c >> 6) & 0x3f));
                *p++ = char(0x80 | (c & 0x3f));
            } else {
                // Pairs and lone halves as Qt encodes them.
                out.resize(p - out.constData());
                valueAfter(text.toUtf8(), QStringView(text).left(i).toUtf8().size());
                return;
            }
        }
        out.resize(p - out.constData());
    }

    // The rest of a value from a UTF-8 byte position on, escaped.
    void valueAfter(const QByteArray& utf8, qsizetype from)
    {
        for (qsizetype i = from; i < utf8.size(); ++i) {
            const char c = utf8.at(i);
            if (c == 0)
                return;
            if (const char* escaped = entity(uchar(c)))
                out.append(escaped);
            else
                out.append(c);
        }
    }

    // The entity that stands for the character in a value; null for one that stands for
    // itself.
    static const char* entity(char16_t c)
    {
        switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        case '\'':
            return "&apos;";
        default:
            return nullptr;
        }
    }

    static char* put(char* p, const char* entity)
    {
        while (*entity)
            *p++ = *entity++;
        return p;
    }

    const TreeSnapshot& tree;
    const std::vector<PlannedItem> plan;
    QByteArray out;
};

} // namespace

QByteArray TreeSnapshot::print(qsizetype expectedSize) const
{
    return XmlPrinter(*this).print(expectedSize);
}

QByteArray TaskModel::toXml() const
{
    QByteArray bytes = snapshotOf(rootTask).print(printedSize);
    printedSize = bytes.size();
    return bytes;
}

Outcome TaskModel::writeXml(const QString& path)
{
    return filewriter::replaceFile(path, filewriter::textFileBytes(toXml()));
}
