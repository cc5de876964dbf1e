/*
 * Makes a PDF by laying out the HTML export's page with QTextDocument and painting it page by
 * page. The contents list needs page numbers that are known only after a layout, so the page is
 * laid out twice: the first pass yields each note's page, the second prints those numbers. Both
 * passes share one PdfBook, which keeps the page measures and the names given to pictures. The PDF
 * is collected in memory and replaces the file at the path only once it is complete.
 */
#include "pdfexport.h"

#include "filewriter.h"
#include "htmlexport.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <memory>

namespace convert
{

namespace
{

QString tr(const char* text)
{
    return QCoreApplication::translate("convert", text);
}

struct Laid {
    ExportResult result;
    // Each note's page, counted from 1.
    QHash<int, int> pages;
};

class PdfBook
{
public:
    // The measures are read from the writer once, so its page size, margins and resolution must be
    // set before. The footer takes a third of an inch, 100 pixels at 300 dpi, and the text gets
    // the height above it.
    PdfBook(const merge::Tree& tree, QPdfWriter& writer) : tree(tree), writer(writer)
    {
        const QRect body = writer.pageLayout().paintRectPixels(writer.resolution());
        footer = writer.resolution() / 3;
        pageSize = QSizeF(body.width(), body.height() - footer);
    }

    // Lays the page out; the contents' page numbers come from the layout before.
    Page layOut(QTextDocument& document, const ExportOptions& options, const QHash<int, int>& pages)
    {
        PageForm form;
        form.pages = &pages;
        // Gives each picture path a short name, "picture:0" for the first, and the same name
        // whenever the path comes again, in the second layout too. The loop below registers the
        // images under these names, so it has to run after htmlPage has filled the table.
        form.pictureSource = [&](const QString& path) {
            const QString name = "picture:" + QString::number(pictureNames.size());
            const QString& known = pictureNames.value(path);
            if (!known.isEmpty())
                return known;
            pictureNames.insert(path, name);
            return name;
        };
        Page page = htmlPage(tree, options, form);
        if (!page)
            return page;
        // pageSize is in the writer's pixels, so the fonts must be measured for the writer as
        // well; with the screen's resolution the text would come out at the wrong scale.
        document.documentLayout()->setPaintDevice(&writer);
        document.setPageSize(pageSize);
        for (auto it = pictureNames.cbegin(); it != pictureNames.cend(); ++it) {
            QImage picture(it.key());
            // Wider than the page, it would be cut off.
            if (picture.width() > pageSize.width())
                picture = picture.scaledToWidth(int(pageSize.width()), Qt::SmoothTransformation);
            document.addResource(QTextDocument::ImageResource, QUrl(it.value()), picture);
        }
        document.setHtml(page.html);
        return page;
    }

    QHash<int, int> pagesOfNotes(QTextDocument& document) const
    {
        QHash<int, int> pages;
        // An anchor's name is taken to be a fixed prefix and the note's number, so the anchor of
        // note 0 without its last character is the prefix.
        const QString prefix = noteAnchor(0).chopped(1);
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                for (const QString& name : it.fragment().charFormat().anchorNames()) {
                    if (!name.startsWith(prefix))
                        continue;
                    const qreal top = document.documentLayout()->blockBoundingRect(block).top();
                    // Block positions run on through the whole document without starting again at
                    // a page. With pages 3000 pixels high, a block at 2999 is on page 1 and one at
                    // 3000 on page 2.
                    pages.insert(name.mid(prefix.size()).toInt(), int(top / pageSize.height()) + 1);
                }
            }
        }
        return pages;
    }

    bool print(QTextDocument& document, QPainter& painter)
    {
        const int count = document.pageCount();
        QFont small = document.defaultFont();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        for (int page = 0; page < count; ++page) {
            // The painter already stands on a first page when it begins, so a new one is started
            // only from the second on.
            if (page > 0 && !writer.newPage())
                return false;
            painter.save();
            // Moves the page's slice of the document up to the top of the paper. The restore below
            // undoes this, so that the footer is placed in the paper's own coordinates.
            painter.translate(0, -page * pageSize.height());
            document.drawContents(&painter, QRectF(QPointF(0, page * pageSize.height()), pageSize));
            painter.restore();
            painter.setFont(small);
            painter.drawText(QRectF(0, pageSize.height(), pageSize.width(), footer),
                             Qt::AlignCenter, QString::number(page + 1));
        }
        return true;
    }

private:
    const merge::Tree& tree;
    QPdfWriter& writer;
    QSizeF pageSize;
    int footer = 0;
    QHash<QString, QString> pictureNames;
};

} // namespace

QPageSize paperOfLocale()
{
    // This is the application's default locale, which is the system's unless the program has set
    // another.
    switch (QLocale().territory()) {
    case QLocale::UnitedStates:
    case QLocale::Canada:
    case QLocale::Mexico:
    case QLocale::Philippines:
    case QLocale::Chile:
    case QLocale::Colombia:
    case QLocale::Venezuela:
    case QLocale::PuertoRico:
        return QPageSize(QPageSize::Letter);
    default:
        return QPageSize(QPageSize::A4);
    }
}

ExportResult exportPdf(const merge::Tree& tree, const QString& path, const ExportOptions& options)
{
    const Outcome may = mayWriteFile(path, options.force);
    if (!may)
        return ExportResult::failed(may);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(paperOfLocale());
    writer.setPageMargins(QMarginsF(20, 20, 20, 15), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Kestrelbook"));
    writer.setTitle(tree.notes[0].name);
    PdfBook book(tree, writer);

    // The page is laid out twice, so each password is asked once.
    ExportOptions once = options;
    if (options.password) {
        auto given = std::make_shared<QHash<QString, QString>>();
        // Answers are kept by note id, an empty one too, so a note left locked is not asked about
        // again. The shared pointer lets copies of the callback use the same answers.
        once.password = [given, ask = options.password](const merge::Note& note) {
            auto it = given->constFind(note.id);
            if (it == given->cend())
                it = given->insert(note.id, ask(note));
            return *it;
        };
    }
    // First with the contents' page numbers unknown, then with those of that layout: the
    // contents keep their lines, so the notes keep their pages.
    QTextDocument first;
    Page page = book.layOut(first, once, {});
    if (!page)
        return page;
    const QHash<int, int> pages = book.pagesOfNotes(first);
    // The first layout has already reported its progress; without this the steps would be reported
    // a second time.
    once.progress = nullptr;
    QTextDocument document;
    book.layOut(document, once, pages);
    // Declared after the buffer and the writer, so it is destroyed before them when printing fails
    // and the function returns early.
    QPainter painter;
    if (!painter.begin(&writer) || !book.print(document, painter))
        return ExportResult::failed(
            Outcome::failure(tr("Cannot write %1.").arg(QDir::toNativeSeparators(path))));
    // Ending the painter writes the closing parts of the PDF, so the buffer is complete only after
    // this.
    painter.end();
    buffer.close();
    const filewriter::Result written = filewriter::replaceFile(path, buffer.data());
    if (!written)
        return ExportResult::failed(Outcome::failure(
            tr("Cannot write %1.").arg(QDir::toNativeSeparators(path)), written.reason));
    return page;
}

} // namespace convert
