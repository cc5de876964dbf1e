/*
 * Reads a CherryTree XML document into a tree of notes and turns its rich text into Markdown.
 * readCherryTreeXml parses the file and lets XmlReading walk the nodes depth first; each node with
 * text of its own becomes a note in the Builder, and setNodeText then writes its body, merging
 * pictures, tables and code into the text by their offsets. Nodes that only name a master are
 * collected during the walk and linked after it, when the masters have their notes. Details that
 * are not carried over, such as colours and tags, are noted in the Imported result that the steps
 * share.
 */
#include "cherrytree.h"

#include "inputlimits.h"
#include "readers.h"
#include "task.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <tinyxml2.h>

#include <algorithm>
#include <limits>

namespace convert
{

namespace cherry
{

namespace
{

// A missing attribute comes back as an empty string, the same as an empty one, so callers need a
// single test.
QString attribute(const tinyxml2::XMLElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? QString::fromUtf8(value) : QString();
}

// GetText returns null for an element without text, which becomes an empty string here.
QString elementText(const tinyxml2::XMLElement* element)
{
    const char* text = element->GetText();
    return text ? QString::fromUtf8(text) : QString();
}

// Characters that would change a Markdown text's meaning.
bool special(QChar c)
{
    switch (c.unicode()) {
    case '\\':
    case '*':
    case '_':
    case '`':
    case '[':
    case ']':
    case '~':
    case '<':
        return true;
    default:
        return false;
    }
}

// Puts a backslash before each special character, so that a*b becomes a\*b and shows as typed.
QString escaped(const QString& text)
{
    // Most text has none of them and is shared, not copied.
    if (std::none_of(text.cbegin(), text.cend(), special))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (special(c))
            out += '\\';
        out += c;
    }
    return out;
}

// A heading of 0 means none, 1 to 6 give its level; an empty url means no link.
struct Style {
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool monospace = false;
    int heading = 0;
    QString url;
};

// Reads the formatting of one run of text, and notes in the result the formatting that Style has
// no field for.
Style styleOf(const tinyxml2::XMLElement* run, Imported& imported)
{
    Style style;
    style.bold = attribute(run, "weight") == QLatin1String("heavy");
    style.italic = attribute(run, "style") == QLatin1String("italic");
    style.strike = attribute(run, "strikethrough") == QLatin1String("true");
    style.monospace = attribute(run, "family") == QLatin1String("monospace");
    const QString scale = attribute(run, "scale");
    // Only h1 to h6 count: "h3" gives 3, while any other scale leaves the heading at 0.
    if (scale.size() == 2 && scale[0] == 'h' && scale[1] >= '1' && scale[1] <= '6')
        style.heading = scale[1].digitValue();
    const QString link = attribute(run, "link");
    // Each prefix is five characters long, so mid(5) leaves the target. File and folder targets
    // are base64 and are decoded first. Any other kind of link leaves the url empty, and its text
    // is written without a link.
    if (link.startsWith(QLatin1String("webs ")))
        style.url = link.mid(5);
    else if (link.startsWith(QLatin1String("file ")) || link.startsWith(QLatin1String("fold ")))
        style.url = QStringLiteral("file://") +
                    QString::fromUtf8(QByteArray::fromBase64(link.mid(5).toLatin1()));
    if (!attribute(run, "foreground").isEmpty() || !attribute(run, "background").isEmpty())
        imported.lose(Lost::Colours);
    if (!attribute(run, "underline").isEmpty())
        imported.lose(Lost::Underlines);
    const QString justification = attribute(run, "justification");
    if (!justification.isEmpty() && justification != QLatin1String("left"))
        imported.lose(Lost::Alignment);
    return style;
}

// Writes Markdown line by line, so that no emphasis spans a line break.
class MarkdownWriter
{
public:
    // Appends a run of text, which may start or end in the middle of a line. Marked text goes out
    // line by line through piece, with newLine between the lines.
    void styled(const QString& text, const Style& style)
    {
        if (text.isEmpty())
            return;
        // Plain text needs no marks around its lines.
        if (!style.bold && !style.italic && !style.strike && !style.monospace &&
            style.heading == 0 && style.url.isEmpty()) {
            QString plain = escaped(text);
            if (plain.contains('\n'))
                plain.replace('\n', QLatin1String("  \n"));
            out += plain;
            // The text is not empty here, so its last character alone decides whether the next
            // output starts a line.
            atLineStart = text.endsWith('\n');
            return;
        }
        // Text that ends in a line break gives an empty last piece; piece writes nothing for it,
        // so the writer stays at the start of a line.
        const QStringList lines = text.split('\n');
        for (int k = 0; k < lines.size(); ++k) {
            if (k > 0)
                newLine();
            piece(lines[k], style);
        }
    }
    // A picture, on a line of its own.
    void line(const QString& text)
    {
        if (!atLineStart)
            newLine();
        out += text;
        atLineStart = false;
        newLine();
    }
    // A table or a code block, set apart from the paragraphs around it by blank lines.
    void block(const QString& text)
    {
        if (!atLineStart)
            newLine();
        // At the very start of the body there is nothing to be set apart from, so no blank line is
        // written.
        if (!out.isEmpty())
            out += '\n';
        out += text;
        // Table and code text already end their last line, so this break makes the blank line
        // after the block.
        out += '\n';
        atLineStart = true;
    }
    // Moves the text out, so this is the last call on a writer.
    QString take() { return std::move(out); }

private:
    // CherryTree's line breaks are hard ones: two blanks at a line's end keep them so.
    void newLine()
    {
        // A line that is still empty gets no blanks, as there is no text whose break they would
        // keep.
        out += atLineStart ? QLatin1String("\n") : QLatin1String("  \n");
        atLineStart = true;
    }
    // Writes a part of one line, without a line break in it. With bold set, " ab " becomes "
    // **ab** ".
    void piece(const QString& line, const Style& style)
    {
        if (line.isEmpty())
            return;
        // Markdown knows a heading only at the start of a line; a heading run that begins further
        // on is written as ordinary text.
        if (style.heading > 0 && atLineStart)
            out += QString(style.heading, '#') + ' ';
        atLineStart = false;
        // Emphasis marks must touch the text: blanks stay outside them.
        qsizetype first = 0;
        while (first < line.size() && line[first].isSpace())
            ++first;
        // A line of blanks alone gets no emphasis. Leaving here also means that the loop below
        // finds a character to stop at before it reaches the start of the line.
        if (first == line.size()) {
            out += line;
            return;
        }
        qsizetype last = line.size();
        while (line[last - 1].isSpace())
            --last;
        const QString core = line.mid(first, last - first);
        QString open;
        if (style.bold)
            open += QLatin1String("**");
        if (style.italic)
            open += '*';
        if (style.strike)
            open += QLatin1String("~~");
        // Marks close in the reverse order of opening: bold and strike open as **~~ and close as
        // ~~**.
        QString close = open;
        std::reverse(close.begin(), close.end());
        // Backslashes do not escape inside a code span, so its text is left as it is, but a
        // backtick would end the span and becomes an apostrophe.
        QString inner =
            style.monospace ? '`' + QString(core).replace('`', '\'') + '`' : escaped(core);
        // A blank would end the address early, so it is written as %20. The link goes inside the
        // emphasis marks.
        if (!style.url.isEmpty())
            inner =
                '[' + inner + "](" + QString(style.url).replace(' ', QLatin1String("%20")) + ')';
        out += line.left(first) + open + inner + close + line.mid(last);
    }

    QString out;
    // True while out is empty or ends in a line break. Headings, blank lines and the form of a
    // line break depend on it, so whatever writes to out must keep it right.
    bool atLineStart = true;
};

QString tableMarkdown(const QList<QStringList>& rows)
{
    if (rows.isEmpty())
        return {};
    // Rows may differ in length; the shorter ones are filled with empty cells up to the widest.
    qsizetype columns = 0;
    for (const QStringList& row : rows)
        columns = qMax(columns, row.size());
    auto line = [&](const QStringList& row) {
        QString text = QStringLiteral("|");
        for (qsizetype c = 0; c < columns; ++c) {
            QString cell = c < row.size() ? row[c] : QString();
            // A bare bar would end the cell and a line break would end the row.
            cell.replace('|', QLatin1String("\\|")).replace('\n', QLatin1String("<br>"));
            text += ' ' + cell + " |";
        }
        return text + '\n';
    };
    // The last row becomes the header, and the others follow in their order: rows a, b, c come out
    // as c, the rule, a, b.
    QString text = line(rows.last());
    text += '|';
    for (qsizetype c = 0; c < columns; ++c)
        text += QLatin1String(" --- |");
    text += '\n';
    for (qsizetype r = 0; r + 1 < rows.size(); ++r)
        text += line(rows[r]);
    return text;
}

QString codeMarkdown(const QString& code, const QString& syntax)
{
    // A fence longer than any run of backticks in the code.
    int longest = 0;
    int run = 0;
    for (const QChar c : code) {
        run = c == '`' ? run + 1 : 0;
        longest = qMax(longest, run);
    }
    // Code without backticks gets a fence of three; code holding a run of three gets four, so that
    // nothing inside can close the block.
    const QString fence(qMax(3, longest + 1), '`');
    // These two values name no programming language, so the fence stays without one.
    const QString language =
        syntax == QLatin1String("plain-text") || syntax == QLatin1String("custom-colors")
            ? QString()
            : syntax;
    // The closing fence needs a line of its own, so a line break is added where the code does not
    // end in one.
    return fence + language + '\n' + code + (code.endsWith('\n') ? "" : "\n") + fence + '\n';
}

} // namespace

QList<QStringList> tableRows(const tinyxml2::XMLElement* table)
{
    QList<QStringList> rows;
    for (auto* row = table->FirstChildElement("row"); row; row = row->NextSiblingElement("row")) {
        QStringList cells;
        for (auto* cell = row->FirstChildElement("cell"); cell;
             cell = cell->NextSiblingElement("cell"))
            cells << elementText(cell);
        rows << cells;
    }
    return rows;
}

// Writes the body of a note. Without rich, the runs are joined unchanged, and any syntax other
// than plain-text sets the monospace flag. With rich, runs and objects are merged into one
// Markdown text.
void setNodeText(Builder& builder, Imported& imported, int note, const tinyxml2::XMLElement* texts,
                 QList<Object> objects, bool rich, const QString& syntax)
{
    if (!rich) {
        QString text;
        for (auto* run = texts->FirstChildElement("rich_text"); run;
             run = run->NextSiblingElement("rich_text"))
            text += elementText(run);
        builder.setBody(note, text);
        if (syntax != QLatin1String("plain-text"))
            builder.setFlag(note, TaskData::MonospaceFlag, true);
        return;
    }
    // Placing relies on rising offsets, and a stable sort keeps objects with equal offsets in
    // document order.
    std::stable_sort(objects.begin(), objects.end(),
                     [](const Object& a, const Object& b) { return a.offset < b.offset; });
    MarkdownWriter writer;
    int next = 0;        // the next object
    qint64 position = 0; // characters of text written, objects not counted
    // An object's offset counts each object before it as one character, while position counts text
    // alone, so the number already placed is subtracted. Offsets 3 and 4 give 3 - 0 and 4 - 1:
    // both objects stand after the third character.
    auto placeObjects = [&](qint64 upTo) {
        for (; next < objects.size() && objects[next].offset - next <= upTo; ++next) {
            Object& object = objects[next];
            if (object.aligned)
                imported.lose(Lost::Alignment);
            switch (object.kind) {
            case Object::Picture:
                // Only data with the PNG signature is stored. It can be moved out, as next never
                // returns to an object.
                if (object.png.startsWith("\x89PNG"))
                    writer.line(builder.picture(note, std::move(object.png)));
                else
                    imported.lose(Lost::BrokenPictures);
                break;
            case Object::Anchor:
                imported.lose(Lost::Anchors);
                break;
            case Object::AttachedFile:
                imported.lose(Lost::AttachedFiles);
                break;
            case Object::Table:
                writer.block(tableMarkdown(object.rows));
                break;
            case Object::Code:
                writer.block(codeMarkdown(object.code, object.syntax));
                break;
            }
        }
    };
    for (auto* run = texts->FirstChildElement("rich_text"); run;
         run = run->NextSiblingElement("rich_text")) {
        const QString text = elementText(run);
        const Style style = styleOf(run, imported);
        // Offsets count characters (code points), not UTF-16 units.
        qsizetype from = 0;
        qsizetype at = 0;
        // Equality is let in so that a run with no text still places the objects due at this
        // position.
        while (at <= text.size()) {
            placeObjects(position);
            if (at == text.size())
                break;
            const bool hasNext = next < objects.size();
            // The next object lies beyond position now, since placeObjects has just taken those up
            // to it. The loop below therefore moves at least one character on, and the outer loop
            // ends.
            const qint64 stop = hasNext ? objects[next].offset - next : -1;
            // Runs up to the next object's place, or to the end.
            while (at < text.size() && (!hasNext || position < stop)) {
                // A surrogate pair is two units of the string but one character of the offset. A
                // high surrogate at the very end counts as one unit, so at stays within the text.
                at += text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
                ++position;
            }
            writer.styled(text.mid(from, at - from), style);
            from = at;
            if (at == text.size()) {
                placeObjects(position);
                break;
            }
        }
    }
    // Objects whose offset lies past the end of the text are placed after it.
    placeObjects(std::numeric_limits<qint64>::max());
    builder.setBody(note, writer.take(), QStringLiteral("md"));
}

// Goes by the file's suffix alone, in upper or lower case. An empty answer means that reading can
// go on.
QString encryptedFileReason(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("ctz") && suffix != QLatin1String("ctx"))
        return {};
    return QCoreApplication::translate("convert",
                                       "%1 is an encrypted CherryTree file. Open it in CherryTree "
                                       "and save it unencrypted (as .ctd or .ctb) first.")
        .arg(QFileInfo(path).fileName());
}

} // namespace cherry

namespace
{

// Counts the node itself and those below it, shared places included, as the walk counts those in
// done too.
qint64 countNodes(const tinyxml2::XMLElement* node)
{
    qint64 count = 1;
    for (auto* child = node->FirstChildElement("node"); child;
         child = child->NextSiblingElement("node"))
        count += countNodes(child);
    return count;
}

// The state of one walk. It keeps references to the result and the progress callback, so both must
// outlive it, and its builder fills that same result.
struct XmlReading {
    XmlReading(Imported& imported, const Progress& progress)
        : imported(imported), builder(imported), progress(progress)
    {
    }

    Imported& imported;
    Builder builder;
    const Progress& progress;
    qint64 total = 0;
    qint64 done = 0;
    bool cancelled = false;
    // Shared nodes by CherryTree's id, and the places that name a master.
    QHash<QString, int> noteOfId;
    // Pairs of a parent note and a master's id. A master may come later in the document than a
    // place that names it, so they are resolved after the walk.
    QList<QPair<int, QString>> sharedPlaces;

    // Adds an element and its subtree below parent. False stops the whole walk; either cancelled
    // or imported.ok then tells why. The depth starts at 1 for the top nodes.
    bool node(const tinyxml2::XMLElement* element, int parent, int depth)
    {
        if (depth > maxTreeDepth) {
            imported.ok = false;
            imported.reason =
                QCoreApplication::translate("convert", "The tree is more than %1 levels deep "
                                                       "(line %2).")
                    .arg(maxTreeDepth)
                    .arg(element->GetLineNum());
            return false;
        }
        // Nodes are counted only when there is a callback, which is asked at every 256th node and
        // cancels by returning false.
        if (progress && (++done % 256 == 0) && !progress(done, total)) {
            cancelled = true;
            return false;
        }
        // An empty or "0" master_id marks a node with text of its own. Any other value adds no
        // note here, and true lets the walk go on with the next sibling.
        const QString master = cherry::attribute(element, "master_id");
        if (!master.isEmpty() && master != QLatin1String("0")) {
            sharedPlaces.append({parent, master});
            return true;
        }
        const int note = builder.add(parent, cherry::attribute(element, "name"));
        // If an id occurs twice, the later note replaces the earlier one as the target for links.
        noteOfId.insert(cherry::attribute(element, "unique_id"), note);
        const QString syntax = cherry::attribute(element, "prog_lang");
        QList<cherry::Object> objects;
        for (auto* child = element->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            const char* name = child->Name();
            if (qstrcmp(name, "encoded_png") != 0 && qstrcmp(name, "table") != 0 &&
                qstrcmp(name, "codebox") != 0)
                continue;
            cherry::Object object;
            // A missing offset reads as 0, which puts the object at the start of the text.
            object.offset = child->Int64Attribute("char_offset");
            const QString justification = cherry::attribute(child, "justification");
            object.aligned = !justification.isEmpty() && justification != QLatin1String("left");
            // One element name serves for three things: an anchor attribute is looked for first,
            // then a filename, and only an element with neither is decoded as a picture.
            if (qstrcmp(name, "encoded_png") == 0) {
                if (!cherry::attribute(child, "anchor").isEmpty())
                    object.kind = cherry::Object::Anchor;
                else if (!cherry::attribute(child, "filename").isEmpty())
                    object.kind = cherry::Object::AttachedFile;
                else
                    object.png = QByteArray::fromBase64(child->GetText());
            } else if (qstrcmp(name, "table") == 0) {
                object.kind = cherry::Object::Table;
                object.rows = cherry::tableRows(child);
            } else {
                object.kind = cherry::Object::Code;
                object.code = cherry::elementText(child);
                object.syntax = cherry::attribute(child, "syntax_highlighting");
            }
            objects.append(std::move(object));
        }
        // Only custom-colors nodes are written as Markdown; other values of prog_lang keep their
        // text as it stands.
        cherry::setNodeText(builder, imported, note, element, std::move(objects),
                            syntax == QLatin1String("custom-colors"), syntax);
        if (element->IntAttribute("readonly") != 0)
            builder.setFlag(note, TaskData::ReadOnlyFlag, true);
        if (!cherry::attribute(element, "tags").isEmpty())
            imported.lose(Lost::Tags);
        // Children come after their parent has been added, as they need its number. A false from
        // any of them is passed straight up.
        for (auto* child = element->FirstChildElement("node"); child;
             child = child->NextSiblingElement("node"))
            if (!node(child, note, depth + 1))
                return false;
        return true;
    }
};

} // namespace

// Returns the whole tree or a failure with its reason. The encryption check comes before parsing,
// so that such a file gets advice rather than a parse error.
Imported readCherryTreeXml(const QString& path, const Progress& progress)
{
    const QString encrypted = cherry::encryptedFileReason(path);
    if (!encrypted.isEmpty())
        return failure(encrypted);
    // Entities are decoded and blanks within text are not collapsed: they belong to the note, and
    // the object offsets count them.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    const Outcome parsed = parseXmlFile(path, doc);
    if (!parsed)
        return failure(parsed.reason);
    const tinyxml2::XMLElement* top = doc.RootElement();
    if (!top || qstrcmp(top->Name(), "cherrytree") != 0)
        return failure(QCoreApplication::translate("convert", "%1 is not a CherryTree document: "
                                                              "its root element is not "
                                                              "\"cherrytree\".")
                           .arg(path));
    Imported imported;
    XmlReading reading(imported, progress);
    // Counting takes a pass of its own over the tree, so it is done only when there is a callback
    // to use the total.
    if (progress) {
        for (auto* n = top->FirstChildElement("node"); n; n = n->NextSiblingElement("node"))
            reading.total += countNodes(n);
    }
    for (auto* n = top->FirstChildElement("node"); n; n = n->NextSiblingElement("node"))
        if (!reading.node(n, 0, 1))
            break;
    // Cancelling leaves imported.ok untouched, so it needs its own test, or a half-read tree would
    // be returned as complete.
    if (reading.cancelled)
        return failure(QCoreApplication::translate("convert", "The import was cancelled."));
    if (!imported.ok)
        return imported;
    for (const auto& [parent, master] : reading.sharedPlaces) {
        // An unknown master gives -1 and its place is skipped without an error. 0 is the parent of
        // the top nodes and is never a link's target.
        const int note = reading.noteOfId.value(master, -1);
        if (note > 0)
            reading.builder.link(parent, note);
    }
    return imported;
}

} // namespace convert
