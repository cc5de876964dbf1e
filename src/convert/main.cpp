/*
 * Converts between trees of notes from other programs and the database file, in whichever
 * direction the two paths and the options call for. main sorts the command line into one Arguments
 * value and hands it to the first entry in a table of directions whose test accepts it. Both
 * directions are given the same two output streams, and the number they return becomes the exit
 * code of the process. A command line that is incomplete, or that no direction accepts, ends in
 * the usage text and code 2.
 */
#include "exportcommand.h"
#include "imported.h"
#include "readers.h"
#include "translations.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QTextStream>

namespace
{

// The usage text tells users these numbers, so a change here has to be made there too.
enum Exit { Done = 0, Unreadable = 1, WrongArguments = 2, NotWritten = 3 };

// Both directions share this set of values and read just the part they need: the import looks at
// neither to, branch nor includeProtected, and the export does not pass on from.
struct Arguments {
    QString input;
    QString output;
    QString from;
    QString to;
    QString branch;
    bool force = false;
    bool includeProtected = false;
};

// The input is read completely before writeDatabase is called, so an input that cannot be read
// leaves an existing output as it was.
int importTree(const Arguments& arguments, QTextStream& out, QTextStream& err)
{
    const convert::ImportFormat* format = convert::importFormatFor(arguments.input, arguments.from);
    // A null format has two causes, told apart by whether --from was given: a name that is not
    // known, or an input whose kind cannot be told. Both count as wrong arguments, since nothing
    // has been read yet.
    if (!format && !arguments.from.isEmpty()) {
        err << QCoreApplication::translate("convert",
                                           "kestrelbook-convert: no format is named %1.\n")
                   .arg(arguments.from);
        return WrongArguments;
    }
    if (!format) {
        err << QCoreApplication::translate(
                   "convert",
                   "kestrelbook-convert: cannot tell the format of %1; name it with --from.\n")
                   .arg(arguments.input);
        return WrongArguments;
    }
    convert::Imported imported = format->read(arguments.input, {});
    if (!imported) {
        err << QCoreApplication::translate(
                   "convert",
                   "kestrelbook-convert: cannot read %1 as %2: %3\nNothing was written.\n")
                   .arg(arguments.input, format->name, imported.text());
        return Unreadable;
    }
    // The counts and lists for the report are taken out now, because imported is moved into
    // writeDatabase below and must not be read after that.
    const int notes = imported.notes();
    const int clones = imported.clones();
    const int pictures = int(imported.pictures.size());
    const QMap<convert::Lost, int> lost = imported.lost;
    const QStringList otherFiles = imported.otherFiles;
    const Outcome written =
        convert::writeDatabase(std::move(imported), arguments.output, arguments.force);
    if (!written) {
        err << QCoreApplication::translate(
                   "convert", "kestrelbook-convert: cannot write %1: %2\nNothing was written.\n")
                   .arg(arguments.output, written.text());
        return NotWritten;
    }
    out << QCoreApplication::translate(
               "convert", "kestrelbook-convert: %1 → %2: %3 notes, %4 clones, %5 pictures.\n")
               .arg(arguments.input, arguments.output)
               .arg(notes)
               .arg(clones)
               .arg(pictures);
    // Losses are reported but do not change the exit code, which stays 0.
    for (auto it = lost.cbegin(); it != lost.cend(); ++it)
        out << QCoreApplication::translate("convert", "Not carried over: %1.\n")
                   .arg(convert::lostText(it.key(), it.value()));
    for (const QString& file : otherFiles)
        out << QCoreApplication::translate("convert", "Left in the folder: %1\n").arg(file);
    return Done;
}

// Each way through the converter: the first whose test holds runs.
struct Direction {
    bool (*applies)(const Arguments&);
    int (*run)(const Arguments&, QTextStream& out, QTextStream& err);
};

int exportTree(const Arguments& arguments, QTextStream& out, QTextStream& err)
{
    // The values fill the parameter by position, so their order has to follow the fields of the
    // type that runExport takes.
    return convert::runExport({arguments.input, arguments.output, arguments.to, arguments.branch,
                               arguments.force, arguments.includeProtected},
                              out, err);
}

bool isDatabase(const QString& path)
{
    // Goes by the name alone and minds the case: "notes.xml" counts as a database, "notes.XML"
    // does not.
    return path.endsWith(QLatin1String(".xml"));
}

// The order matters, since an export may also match the import's test. "a.xml b.md" exports.
// "a.xml b.xml" imports, unless --to is given, which makes it an export. "old.txt b.xml" imports,
// and "old.txt b.md" matches neither and gets the usage text.
const Direction directions[] = {
    {[](const Arguments& a) {
         return isDatabase(a.input) && (!a.to.isEmpty() || !isDatabase(a.output));
     },
     exportTree},
    {[](const Arguments& a) { return a.output.endsWith(QLatin1String(".xml")); }, importTree},
};

QString usage()
{
    QStringList names;
    for (const convert::ImportFormat& format : convert::importFormats())
        names << format.name;
    return QCoreApplication::translate(
               "convert",
               "usage: kestrelbook-convert [--from FORMAT] [--force] INPUT OUTPUT.xml\n"
               "Turns a tree of notes from another program into a new database file with its "
               "picture folder \"img\" beside it.\n"
               "Formats: %1. The format follows from INPUT's extension or a folder unless "
               "--from names it; --force replaces an existing OUTPUT.\n"
               "Exit codes: 0 done, 1 INPUT cannot be read, 2 wrong arguments, 3 OUTPUT could not "
               "be written.\n")
               .arg(names.join(QLatin1String(", "))) +
           QCoreApplication::translate(
               "convert",
               "   or: kestrelbook-convert [--to FORMAT] [--branch ID] [--include-protected] "
               "[--force] DATABASE.xml OUTPUT\n"
               "Writes the tree of a database, or the branch of the note with that id, with the "
               "pictures of the folder \"img\" beside it.\n"
               "Formats: %1. The format follows from OUTPUT's extension unless --to names it; "
               "any other OUTPUT is a Markdown folder, which must not exist or be empty. "
               "Protected notes are written with their title alone; --include-protected asks for "
               "each one's password on the terminal.\n")
               .arg(convert::exportFormatNames());
}

} // namespace

int main(int argc, char* argv[])
{
    // The exports lay out text with Qt's fonts, which a window system's plugin provides; the
    // converter shows no window, so it needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is constructed, so the variable has to be set
    // before this line.
    QGuiApplication app(argc, argv);
    loadTranslations(QLocale());
    QTextStream out(stdout);
    QTextStream err(stderr);
    Arguments arguments;
    QStringList positional;
    const QStringList all = app.arguments().mid(1);
    bool usageAsked = false;
    // An option with a value needs one more word after it. As the last word, "--from" fails that
    // test and falls through to the branch for unknown options. That branch adds three empty
    // entries, so the count can no longer be two and the usage error follows whatever else was
    // given.
    for (int k = 0; k < all.size(); ++k) {
        const QString& a = all[k];
        if (a == QLatin1String("--from") && k + 1 < all.size())
            arguments.from = all[++k];
        else if (a == QLatin1String("--to") && k + 1 < all.size())
            arguments.to = all[++k];
        else if (a == QLatin1String("--branch") && k + 1 < all.size())
            arguments.branch = all[++k];
        else if (a == QLatin1String("--include-protected"))
            arguments.includeProtected = true;
        else if (a == QLatin1String("--force"))
            arguments.force = true;
        else if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            usageAsked = true;
        else if (a.startsWith(QLatin1String("--")))
            positional << QString() << QString() << QString(); // an unknown option
        else
            positional << a;
    }
    // Help that was asked for goes to the standard output with code 0, even when the rest of the
    // line is wrong. The same text after a mistake goes to the error stream with code 2.
    if (usageAsked) {
        out << usage();
        return Done;
    }
    if (positional.size() == 2) {
        arguments.input = positional[0];
        arguments.output = positional[1];
        for (const Direction& direction : directions)
            if (direction.applies(arguments))
                return direction.run(arguments, out, err);
    }
    err << usage();
    return WrongArguments;
}
