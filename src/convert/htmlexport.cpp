/*
 * Writes a tree or a branch as one XHTML-compatible page: a table of contents, then nested
 * sections, one per place of a note. PageWriter walks the outline and takes each note's text from
 * shownText; Markdown and HTML notes are loaded into a QTextDocument, which RichText turns back
 * into a small set of elements. The PageForm decides how pictures are referred to and whether the
 * contents show page numbers. exportHtml embeds the pictures in the page and writes the file only
 * after the whole page is built.
 */
#include "htmlexport.h"

#include "filewriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

namespace convert
{

namespace
{

QString tr(const char* text)
{
    return QCoreApplication::translate("convert", text);
}

// Names the characters appendEscaped has to stop at: the four that need an entity and the control
// characters it drops. A carriage return is among the dropped ones, so "a\r\nb" comes out as
// "a\nb".
bool needsEscape(QChar c)
{
    const char16_t u = c.unicode();
    return u == '<' || u == '>' || u == '&' || u == '"' || (u < 0x20 && u != '\t' && u != '\n') ||
           u == 0xfffe || u == 0xffff;
}

// Appends the text escaped for text and attributes, without the characters that XML does not
// allow; line breaks as <br/> when asked.
void appendEscaped(QString& out, QStringView text, bool lineBreaks = false)
{
    // Characters that need no change are copied in runs; "from" is the start of the run not yet
    // copied. For "a<b" the loop stops at 1, appends "a" and the entity and sets from to 2, and
    // the "b" follows after the loop.
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool lineBreak = lineBreaks && c == '\n';
        if (!lineBreak && !needsEscape(c))
            continue;
        out += text.mid(from, i - from);
        from = i + 1;
        switch (c.unicode()) {
        case '\n':
            out += QLatin1String("<br/>");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            break; // not allowed in XML
        }
    }
    out += text.mid(from);
}

QString escaped(const QString& text)
{
    QString result;
    appendEscaped(result, text);
    return result;
}

// Accepts links within the page and four schemes. A relative path such as "notes/a.html" has no
// scheme and is refused like any other scheme. The caller then writes the link's text without the
// link.
bool isSafeLink(const QString& href)
{
    if (href.startsWith('#'))
        return true;
    const QString scheme = QUrl(href).scheme().toLower();
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "ftp";
}

// A note's text rendered by Qt's rich text and written back as XHTML-compatible HTML: only
// the elements a note can show, each closed, nothing of the note's own HTML passed through.
class RichText
{
public:
    // Keeps references to the form and the image folder, so it must not outlive them. The output
    // gathers in a member, so one object serves one document.
    RichText(const PageForm& form, const QString& imageFolder, int headingBase)
        : form(form), imageFolder(imageFolder), headingBase(headingBase)
    {
    }

    QString write(const QTextDocument& document)
    {
        writeFrame(document.rootFrame());
        endBlocks();
        return out;
    }

private:
    const PageForm& form;
    const QString& imageFolder;
    int headingBase;
    QString out;
    // The lists open at the moment, outermost first. Each has an unclosed <li>, so a deeper list
    // is nested inside the item it belongs to.
    struct OpenList {
        const QTextList* list;
        int indent;
        QString tag;
    };
    QList<OpenList> lists;
    // True while a <pre><code> is open, which can span several blocks.
    bool inCode = false;

    void endBlocks()
    {
        closeLists(0);
        endCode();
    }
    // Closes the innermost lists until "keep" are left, each together with its open item; 0 closes
    // them all.
    void closeLists(int keep)
    {
        while (lists.size() > keep)
            out += "</li></" + lists.takeLast().tag + ">\n";
    }
    void endCode()
    {
        if (inCode)
            out += "</code></pre>\n";
        inCode = false;
    }

    void writeFrame(QTextFrame* frame)
    {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                // A table or inner frame cannot continue a list or code block, so those are closed
                // first.
                endBlocks();
                if (auto* table = qobject_cast<QTextTable*>(child))
                    writeTable(table);
                else
                    writeFrame(child);
            } else {
                writeBlock(it.currentBlock());
            }
        }
    }

    void writeTable(QTextTable* table)
    {
        out += "<table>\n";
        for (int row = 0; row < table->rows(); ++row) {
            out += "<tr>";
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                // For a position under a spanning cell, cellAt returns that cell with its own
                // first row and column. A cell spanning columns 0 and 1 is therefore written at
                // column 0 and skipped at column 1.
                if (cell.row() != row || cell.column() != column)
                    continue; // covered by a spanning cell
                const QString tag = row == 0 && table->format().headerRowCount() > 0 ? "th" : "td";
                out += '<' + tag;
                if (cell.rowSpan() > 1)
                    out += QStringLiteral(" rowspan=\"%1\"").arg(cell.rowSpan());
                if (cell.columnSpan() > 1)
                    out += QStringLiteral(" colspan=\"%1\"").arg(cell.columnSpan());
                out += '>';
                bool first = true;
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    const QTextBlock block = it.currentBlock();
                    // The iterator also stops at frames nested in the cell, which have no valid
                    // block. Several blocks in a cell become lines parted by <br/>, with inline
                    // formatting only.
                    if (!block.isValid())
                        continue;
                    if (!first)
                        out += "<br/>";
                    first = false;
                    writeInline(block);
                }
                out += "</" + tag + '>';
            }
            out += "</tr>\n";
        }
        out += "</table>\n";
    }

    void writeBlock(const QTextBlock& block)
    {
        const QTextBlockFormat format = block.blockFormat();
        // The document holds a code block as one text block per line. The first opens the element,
        // and each following one adds only a line break, so the lines end up in a single <pre>.
        if (format.nonBreakableLines() || format.hasProperty(QTextFormat::BlockCodeFence)) {
            closeLists(0);
            if (inCode)
                out += '\n';
            else
                out += "<pre><code>";
            inCode = true;
            out += escaped(block.text().replace(QChar::LineSeparator, '\n'));
            return;
        }
        endCode();
        if (QTextList* list = block.textList()) {
            const int indent = list->format().indent();
            // Leaves deeper lists, and another list at the same indent. For items A and B at
            // indents 1 and 2 and then C in A's list, B's list is closed here, and C then finds
            // its own list on top and starts a new item in it.
            while (!lists.isEmpty() &&
                   (lists.last().indent > indent ||
                    (lists.last().indent == indent && lists.last().list != list)))
                closeLists(int(lists.size()) - 1);
            if (!lists.isEmpty() && lists.last().list == list) {
                out += "</li>\n<li>";
            } else {
                const QTextListFormat::Style style = list->format().style();
                const bool ordered = style == QTextListFormat::ListDecimal ||
                                     style == QTextListFormat::ListLowerAlpha ||
                                     style == QTextListFormat::ListUpperAlpha ||
                                     style == QTextListFormat::ListLowerRoman ||
                                     style == QTextListFormat::ListUpperRoman;
                // The enclosing item stays open, so the new list lands inside it.
                lists.append({list, indent, ordered ? "ol" : "ul"});
                out += '<' + lists.last().tag + "><li>";
            }
            const QTextBlockFormat::MarkerType marker = format.marker();
            // Task items are shown with a ballot box character in front of the text, so the page
            // needs no form elements.
            if (marker == QTextBlockFormat::MarkerType::Checked)
                out += QStringLiteral("\u2611 ");
            else if (marker == QTextBlockFormat::MarkerType::Unchecked)
                out += QStringLiteral("\u2610 ");
            writeInline(block);
            return;
        }
        closeLists(0);
        if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
            out += "<hr/>\n";
            return;
        }
        // A paragraph that holds only a picture is not empty here: its text contains the object
        // replacement character.
        if (block.text().isEmpty())
            return;
        QString tag = QStringLiteral("p");
        // Headings in a note rank below the note's own title. At depth 2 the title is h2 and a
        // first-level heading becomes h3; depth 5 with level 3 gives 8, cut to h6.
        if (format.headingLevel() > 0)
            tag = QStringLiteral("h%1").arg(qMin(6, headingBase + format.headingLevel()));
        const bool quote = format.intProperty(QTextFormat::BlockQuoteLevel) > 0;
        if (quote)
            out += "<blockquote>";
        out += '<' + tag + '>';
        writeInline(block);
        out += "</" + tag + '>';
        if (quote)
            out += "</blockquote>";
        out += '\n';
    }

    void writeInline(const QTextBlock& block)
    {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                writePicture(format.toImageFormat());
                continue;
            }
            // Escaping comes first; the replacements below insert markup that would otherwise be
            // escaped itself. The no-break space is written as a number because XML does not
            // predefine the name &nbsp;.
            QString text = escaped(fragment.text().remove(QChar::ObjectReplacementCharacter));
            text.replace(QChar::LineSeparator, QLatin1String("<br/>"));
            text.replace(QChar::Nbsp, QLatin1String("&#160;"));
            QString open, close;
            // Opening tags are appended and closing ones prepended, so they nest: bold italic text
            // gives <strong><em>text</em></strong>.
            auto wrap = [&](const QString& tag) {
                open += '<' + tag + '>';
                close.prepend("</" + tag + '>');
            };
            const QString href = format.anchorHref();
            if (format.isAnchor() && !href.isEmpty() && isSafeLink(href)) {
                open += "<a href=\"" + escaped(href) + "\">";
                close.prepend("</a>");
            }
            if (format.fontWeight() >= QFont::DemiBold)
                wrap("strong");
            if (format.fontItalic())
                wrap("em");
            if (format.fontStrikeOut())
                wrap("s");
            if (format.fontFixedPitch() ||
                format.fontFamilies().toStringList().contains("monospace"))
                wrap("code");
            out += open + text + close;
        }
    }

    void writePicture(const QTextImageFormat& picture)
    {
        const QString name = picture.name();
        // The name is put back into reference form so that it passes the same checks as references
        // in Markdown text. Without a match, a source function or a source, the alt text or else
        // the name is written instead.
        const QList<PictureReference> found = pictureReferences("![](" + name + ')', imageFolder);
        const QString source =
            found.isEmpty() || !form.pictureSource ? QString() : form.pictureSource(found[0].path);
        const QString alt = picture.property(QTextFormat::ImageAltText).toString();
        if (source.isEmpty()) {
            out += escaped(alt.isEmpty() ? name : alt);
            return;
        }
        out += "<img src=\"" + escaped(source) + "\" alt=\"" + escaped(alt) + "\"/>";
    }
};

void appendPlain(QString& out, QStringView text, QLatin1String cssClass)
{
    out += QLatin1String("<p class=\"") + cssClass + QLatin1String("\">");
    appendEscaped(out, text, true);
    out += QLatin1String("</p>\n");
}
// The class names have to match those PageWriter writes: "plain", "protected" and "clone". For
// plain notes pre-wrap keeps runs of blanks, while the line breaks come from <br/>.
const char* pageStyle = R"(
body { font-family: sans-serif; line-height: 1.45; max-width: 48em; margin: 2em auto; padding: 0 1em; color: #1b1b1b; }
nav ul { list-style: none; padding-left: 1.2em; }
nav > ul { padding-left: 0; }
section { margin-top: 1.5em; }
p.plain { white-space: pre-wrap; }
p.protected, p.clone { font-style: italic; color: #555; }
pre { background: #f4f4f4; padding: 0.5em; overflow-x: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #999; padding: 0.2em 0.5em; }
img { max-width: 100%; }
@media print {
  body { max-width: none; margin: 0; }
  nav { page-break-after: always; }
  h1, h2, h3, h4, h5, h6 { page-break-after: avoid; }
  a { color: inherit; text-decoration: none; }
  pre { white-space: pre-wrap; }
}
)";

// Builds the page for one outline; write() is meant to run once, since text and counts add up in
// page. The outline, options and form are held by reference and have to outlive the writer. The
// step total is the number of notes written in full, so clones do not count as progress.
class PageWriter
{
public:
    PageWriter(const Outline& outline, const ExportOptions& options, const PageForm& form)
        : outline(outline), tree(*outline.tree), options(options), form(form),
          steps(options.progress, int(outline.order.size()))
    {
    }

    Page page;

    // False means cancelled. The page is then cut off with sections left open, and htmlPage throws
    // it away.
    bool write()
    {
        const QString title = tree.notes[options.branch.isEmpty() ? 0 : outline.top[0]].name;
        QString& html = page.html;
        qsizetype expected = 0;
        // Only an estimate for the reservation; a wrong one costs time, not correctness.
        for (int note : outline.order)
            expected += tree.notes[note].text.size() + 200;
        html.reserve(expected);
        // The C locale has no real language tag, so "en" stands in for it.
        html += "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"" +
                escaped(QLocale().language() == QLocale::C ? QStringLiteral("en")
                                                           : QLocale().bcp47Name()) +
                "\">\n<head>\n<meta charset=\"utf-8\"/>\n";
        html += "<title>" + escaped(title) + "</title>\n";
        if (!form.pages)
            html += QStringLiteral("<style>") + pageStyle + "</style>\n";
        html += "</head>\n<body>\n";
        html +=
            "<nav>\n<h1>" + escaped(QCoreApplication::translate("convert", "Contents")) + "</h1>\n";
        if (form.pages)
            writePagedContents();
        else
            writeContents(outline.top, 0, 0);
        html += "</nav>\n";
        for (int note : outline.top)
            if (!writePlace(0, note, 1))
                return false;
        html += "</body>\n</html>\n";
        return true;
    }

private:
    const Outline& outline;
    const merge::Tree& tree;
    const ExportOptions& options;
    const PageForm& form;
    Steps steps;

    QString title(int note) const
    {
        const QString name = tree.notes[note].name.trimmed();
        return name.isEmpty() ? QCoreApplication::translate("convert", "(untitled)") : name;
    }

    // Only the notes in full: a clone's place adds nothing to the contents.
    void writeContents(const QList<int>& notes, int parent, int depth)
    {
        QString& html = page.html;
        html += "<ul>\n";
        for (int note : notes) {
            if (outline.isClone(parent, note))
                continue;
            html += "<li><a href=\"#" + noteAnchor(note) + "\">" + escaped(title(note)) + "</a>";
            // The depth limit bounds the recursion; notes below it are missing from the contents
            // but still get their sections.
            if (depth < 1000 && !tree.children[note].isEmpty())
                writeContents(tree.children[note], note, depth + 1);
            html += "</li>\n";
        }
        html += "</ul>\n";
    }

    // A flat table with one row per note in full, in the order of the sections. A note for which
    // the form knows no page gets 0.
    void writePagedContents()
    {
        QString& html = page.html;
        html += "<table class=\"contents\" width=\"100%\" style=\"page-break-after: always\">\n";
        QList<int> depth(tree.size(), 0);
        for (int note : outline.order) {
            const int home = outline.home[note];
            // The order lists a note after its home, so the home's depth is already known. Depth 3
            // is indented by 3.6em, and from depth 20 on the indent stays at 24em.
            depth[note] = home == 0 ? 0 : depth[home] + 1;
            html +=
                QStringLiteral("<tr><td style=\"padding-left: %1em\"><a href=\"#%2\">%3</a></td>"
                               "<td align=\"right\">%4</td></tr>\n")
                    .arg(qMin(depth[note], 20) * 1.2)
                    .arg(noteAnchor(note), escaped(title(note)))
                    .arg(form.pages->value(note, 0));
        }
        html += "</table>\n";
    }

    // Writes the section of a note and, inside it, the sections of its children. A clone gets a
    // short section with a link and its children are not visited, so each subtree is written once.
    // The heading level stops at 6 while depth goes on counting.
    bool writePlace(int parent, int note, int depth)
    {
        QString& html = page.html;
        const int level = qMin(depth, 6);
        const merge::Note& values = tree.notes[note];
        if (outline.isClone(parent, note)) {
            html += QStringLiteral("<section class=\"clone\">\n<h%1>%2</h%1>\n")
                        .arg(level)
                        .arg(escaped(title(note)));
            html +=
                "<p class=\"clone\">" +
                escaped(QCoreApplication::translate(
                            "convert", "This note is shown in full at another place: %1."))
                    .arg("<a href=\"#" + noteAnchor(note) + "\">" + escaped(title(note)) + "</a>") +
                "</p>\n</section>\n";
            ++page.clones;
            return true;
        }
        const QString heading = QString::number(level);
        html += QLatin1String("<section id=\"") + noteAnchor(note) + QLatin1String("\">\n<h") +
                heading + '>';
        if (form.pages)
            html += "<a name=\"" + noteAnchor(note) + "\"></a>";
        appendEscaped(html, title(note));
        html += QLatin1String("</h") + heading + QLatin1String(">\n");
        writeBody(values, depth);
        ++page.notes;
        // Asked after the note's body is written, so the count covers finished notes.
        if (!steps.next()) {
            page.ok = false;
            page.cancelled = true;
            return false;
        }
        for (int child : tree.children[note])
            if (!writePlace(note, child, depth + 1))
                return false;
        html += "</section>\n";
        return true;
    }

    // Leaves the body out when nothing but blanks follows the title line. The body is a view into
    // shown.text, so shown has to live until the body is written or copied.
    void writeBody(const merge::Note& values, int depth)
    {
        QString& html = page.html;
        const ShownText shown = shownText(values, options.password);
        if (shown.closed) {
            ++page.closed;
            // Uses the sentence alone instead of shown.text, which starts with the title that the
            // heading already shows.
            appendPlain(html, QCoreApplication::translate("convert", "This note is protected."),
                        QLatin1String("protected"));
            return;
        }
        // The first line is the title, shown in the heading already; an HTML note's first
        // line is part of its markup.
        const bool html5 = values.view == QLatin1String("html");
        // "Title\nText" gives lineEnd 5 and the body "Text"; a text without a line break is only a
        // title and gives an empty body.
        const qsizetype lineEnd = shown.text.indexOf('\n');
        const QStringView body = html5         ? QStringView(shown.text)
                                 : lineEnd < 0 ? QStringView()
                                               : QStringView(shown.text).mid(lineEnd + 1);
        if (body.trimmed().isEmpty())
            return;
        // Any view other than "html" and "md" is written as plain text, where a picture reference
        // stays visible as typed and is not counted.
        if (!html5 && values.view != QLatin1String("md")) {
            appendPlain(html, body, QLatin1String("plain"));
            return;
        }
        const QString source = body.toString();
        page.pictures += int(pictureReferences(source, options.imageFolder).size());
        QTextDocument document;
        if (html5)
            document.setHtml(source);
        else
            document.setMarkdown(source);
        html += RichText(form, options.imageFolder, depth).write(document);
    }
};

// Returns the file as a data URI, so the page needs no files beside it. An empty result, for an
// unreadable file or one Qt does not recognise as an image, makes writePicture fall back to text.
QString dataUri(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Qt finds the format from the content, not from the extension. Its name fits the MIME type
    // except for SVG, which is registered as svg+xml.
    QByteArray format = QImageReader::imageFormat(path);
    if (format.isEmpty())
        return {};
    if (format == "svg")
        format = "svg+xml";
    return "data:image/" + QString::fromLatin1(format) + ";base64," +
           QString::fromLatin1(bytes.toBase64());
}

} // namespace

// The one source of the anchor names; the section ids and the links to them must both come from
// here to match.
QString noteAnchor(int note)
{
    return QStringLiteral("note-%1").arg(note);
}

// Looks up the branch and renders the page in memory. An unknown branch or a cancelled run comes
// back as an otherwise empty page that carries the failure.
Page htmlPage(const merge::Tree& tree, const ExportOptions& options, const PageForm& form)
{
    const OutlineResult outline = outlineOf(tree, options.branch);
    if (!outline) {
        Page page;
        static_cast<Outcome&>(page) = outline;
        return page;
    }
    PageWriter writer(outline.outline, options, form);
    if (!writer.write()) {
        Page page;
        static_cast<ExportResult&>(page) = cancelledExport();
        return page;
    }
    return writer.page;
}

// A folder is refused even with force, which covers only existing files.
Outcome mayWriteFile(const QString& path, bool force)
{
    const QFileInfo info(path);
    if (info.isDir())
        return Outcome::failure(tr("%1 is a folder.").arg(QDir::toNativeSeparators(path)));
    if (info.exists() && !force)
        return Outcome::failure(tr("%1 exists already; it is replaced only when asked to.")
                                    .arg(QDir::toNativeSeparators(path)));
    return Outcome::success();
}

ExportResult exportHtml(const merge::Tree& tree, const QString& path, const ExportOptions& options)
{
    // Checked before rendering, so a refused path costs no work and asks for no password.
    const Outcome may = mayWriteFile(path, options.force);
    if (!may)
        return ExportResult::failed(may);
    PageForm form;
    form.pictureSource = dataUri;
    Page page = htmlPage(tree, options, form);
    if (!page)
        return page;
    // Reached only with a complete page, so a cancelled export leaves an existing file as it was.
    const filewriter::Result written = filewriter::replaceFile(path, page.html.toUtf8());
    if (!written)
        return ExportResult::failed(Outcome::failure(
            tr("Cannot write %1.").arg(QDir::toNativeSeparators(path)), written.reason));
    return page;
}

} // namespace convert
