/*
 * Runs one export from the command line: it picks the output format, reads the database into a
 * tree, checks the branch and calls the writer from the format table. Wrong arguments are found
 * before the writer is called, so each kind of failure keeps its own exit code. Errors and
 * password questions use err, the closing summary uses out.
 */
#include "exportcommand.h"

#include "htmlexport.h"
#include "markdownexport.h"
#include "opmlexport.h"
#include "pdfexport.h"
#include "terminalpassword.h"
#include "treefile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace convert
{

namespace
{

QString tr(const char* text)
{
    return QCoreApplication::translate("convert", text);
}

using Writer = ExportResult (*)(const merge::Tree&, const QString&, const ExportOptions&);

struct Format {
    const char* name;
    const char* suffixes; // blank-separated
    Writer write;
};

// The order matters: the first entry is also the fallback for an output name whose extension is
// not listed. A new format needs only a row here, and both the lookup and the list of names
// follow.
const Format formats[] = {
    {"md", "", exportMarkdownFolder},
    {"html", "html htm", exportHtml},
    {"pdf", "pdf", exportPdf},
    {"opml", "opml", exportOpml},
};

// A format given by name decides alone, whatever the output's extension, and an unknown name gives
// nullptr. Without a name the lower-cased extension is looked up: "book.HTM" finds html, while
// "book" and "book.old" both end at the Markdown folder.
const Format* formatFor(const ExportCommand& command)
{
    const QString suffix = QFileInfo(command.output).suffix().toLower();
    for (const Format& format : formats) {
        if (command.format.isEmpty()
                ? QString::fromLatin1(format.suffixes).split(' ').contains(suffix)
                : command.format.toLower() == QLatin1String(format.name))
            return &format;
    }
    // A name without a known extension is a folder.
    return command.format.isEmpty() ? &formats[0] : nullptr;
}

} // namespace

QString exportFormatNames()
{
    QStringList names;
    for (const Format& format : formats)
        names << QString::fromLatin1(format.name);
    return names.join(QLatin1String(", "));
}

int runExport(const ExportCommand& command, QTextStream& out, QTextStream& err)
{
    const Format* format = formatFor(command);
    if (!format) {
        err << tr("kestrelbook-convert: no format is named %1; --to takes %2.\n")
                   .arg(command.format, exportFormatNames());
        return 2;
    }
    merge::Tree tree;
    if (const Outcome read = merge::readTree(command.database, tree); !read) {
        err << tr("kestrelbook-convert: cannot read %1: %2\nNothing was written.\n")
                   .arg(command.database, read.reason);
        return 1;
    }
    ExportOptions options;
    // Made from the absolute path, so a database given as a bare file name still gets a full image
    // folder path.
    options.imageFolder = QFileInfo(command.database).absolutePath() + QStringLiteral("/img");
    options.branch = command.branch;
    options.force = command.force;
    if (command.includeProtected) {
        // Set only on request; without it shownText never asks. The lambda refers to err, so
        // options must not outlive this call. The flush brings out pending messages before the
        // question appears.
        options.password = [&](const merge::Note& note) {
            err.flush();
            return askPasswordOnTerminal(
                tr("Password of the protected note \"%1\" (Enter alone leaves it closed): ")
                    .arg(note.name));
        };
    }
    // The writers look up the branch as well, but an unknown id found there would end in code 3
    // instead of 2.
    if (!options.branch.isEmpty() && !outlineOf(tree, options.branch)) {
        err << tr("kestrelbook-convert: %1\n").arg(outlineOf(tree, options.branch).text());
        return 2;
    }
    const ExportResult result = format->write(tree, command.output, options);
    if (!result) {
        err << tr("kestrelbook-convert: cannot write %1: %2\nNothing was written.\n")
                   .arg(command.output, result.text());
        return 3;
    }
    out << tr("kestrelbook-convert: %1 → %2: %3 notes, %4 clones, %5 pictures.\n")
               .arg(command.database, command.output)
               .arg(result.notes)
               .arg(result.clones)
               .arg(result.pictures);
    if (result.closed > 0)
        out << tr("Protected notes written with their title alone: %1.\n").arg(result.closed);
    return 0;
}

} // namespace convert
