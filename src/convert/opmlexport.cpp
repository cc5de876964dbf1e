/*
 * Writes a tree, or the branch chosen in the options, as an OPML document. The outline of notes is
 * worked out first, then a recursive writer streams one nested element per place of a note into a
 * byte array, and only a finished document replaces the file at the path. A cancelled export
 * therefore leaves an existing file as it was.
 */
#include "opmlexport.h"

#include "filewriter.h"
#include "htmlexport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QXmlStreamWriter>

namespace convert
{

namespace
{

// XML 1.0 has no place for most control characters.
QString xmlText(QString text)
{
    // Tab, line feed and carriage return stay, while others below 0x20, such as 0x0b, are dropped,
    // as a parser would reject the document for them.
    text.removeIf([](QChar c) {
        return (c.unicode() < 0x20 && c != '\t' && c != '\n' && c != '\r') ||
               c.unicode() == 0xfffe || c.unicode() == 0xffff;
    });
    return text;
}

class OutlineWriter
{
public:
    OutlineWriter(const Outline& outline, const ExportOptions& options, QXmlStreamWriter& xml)
        : outline(outline), options(options), xml(xml),
          steps(options.progress, int(outline.order.size()))
    {
    }

    ExportResult result;

    // A clone is written in full at every place, as OPML has no links; the tree's bound on
    // its items holds this within reach.
    bool write(int note)
    {
        const merge::Note& values = outline.tree->notes[note];
        const ShownText shown = shownText(values, options.password);
        xml.writeStartElement("outline");
        xml.writeAttribute("text", xmlText(values.name));
        // The first line is left out, since the title already stands in the text attribute:
        // "A\nb\nc" gives "b\nc", and a text of one line gives no _note at all.
        const QString rest = shown.text.section('\n', 1);
        if (!rest.isEmpty())
            xml.writeAttribute("_note", xmlText(rest));
        // A clone comes through here once per place, but counts as one note in the result and as
        // one step of progress.
        if (!counted.contains(note)) {
            counted.insert(note);
            ++result.notes;
            if (shown.closed)
                ++result.closed;
            if (!steps.next()) {
                result.cancelled = true;
                // Returns with elements still open, so the XML is unusable after this and the
                // caller must discard it.
                return false;
            }
        }
        for (int child : outline.tree->children[note])
            if (!write(child))
                return false;
        xml.writeEndElement();
        return true;
    }

private:
    const Outline& outline;
    const ExportOptions& options;
    QXmlStreamWriter& xml;
    Steps steps;
    QSet<int> counted;
};

} // namespace

ExportResult exportOpml(const merge::Tree& tree, const QString& path, const ExportOptions& options)
{
    const Outcome may = mayWriteFile(path, options.force);
    if (!may)
        return ExportResult::failed(may);
    const OutlineResult outline = outlineOf(tree, options.branch);
    if (!outline)
        return ExportResult::failed(outline);
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("opml");
    xml.writeAttribute("version", "2.0");
    xml.writeStartElement("head");
    xml.writeTextElement("title", xmlText(tree.notes[0].name));
    xml.writeEndElement();
    xml.writeStartElement("body");
    OutlineWriter writer(outline.outline, options, xml);
    for (int note : outline.outline.top)
        if (!writer.write(note))
            return cancelledExport();
    // Closes the body and opml elements, which are still open here.
    xml.writeEndDocument();
    const filewriter::Result written = filewriter::replaceFile(path, bytes);
    if (!written)
        return ExportResult::failed(
            Outcome::failure(QCoreApplication::translate("convert", "Cannot write %1.")
                                 .arg(QDir::toNativeSeparators(path)),
                             written.reason));
    return writer.result;
}

} // namespace convert
