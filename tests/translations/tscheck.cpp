// Names every entry of the given Qt Linguist files that still needs a translation: one marked
// unfinished, or one whose translation (or any of its plural forms) is empty. Exits 1 if any.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <cstdio>

namespace
{

struct Entry {
    QString context;
    QString source;
    bool numerus = false;
    bool unfinished = false;
    bool empty = false;
};

// Returns the number of entries left to translate, or -1 when the file cannot be read.
int check(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return -1;
    }
    const QString name = QFileInfo(path).fileName();
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    int missing = 0;
    int entries = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == u"name") {
                context = xml.readElementText();
            } else if (name == u"message") {
                entry = Entry{context, QString(), xml.attributes().value("numerus") == u"yes"};
            } else if (name == u"source") {
                entry.source = xml.readElementText();
            } else if (name == u"translation") {
                const auto type = xml.attributes().value("type");
                // Texts no longer in the sources do not count; update_translations drops them.
                if (type == u"vanished" || type == u"obsolete") {
                    entry.source = QString();
                    continue;
                }
                entry.unfinished = type == u"unfinished";
                if (!entry.numerus) {
                    entry.empty = xml.readElementText().isEmpty();
                } else {
                    // Plural forms: every one must be there.
                    bool any = false;
                    while (xml.readNextStartElement()) {
                        const QString form = xml.readElementText();
                        entry.empty = entry.empty || form.isEmpty();
                        any = true;
                    }
                    entry.empty = entry.empty || !any;
                }
            }
        } else if (xml.isEndElement() && xml.name() == u"message") {
            if (!entry.source.isNull()) {
                ++entries;
                if (entry.unfinished || entry.empty) {
                    ++missing;
                    std::printf("%s: [%s] \"%s\"%s\n", qPrintable(name), qPrintable(entry.context),
                                qPrintable(entry.source), entry.empty ? " (empty)" : "");
                }
            }
            entry = Entry{};
        }
    }
    if (xml.hasError()) {
        std::fprintf(stderr, "%s: %s at line %lld\n", qPrintable(path),
                     qPrintable(xml.errorString()), xml.lineNumber());
        return -1;
    }
    std::printf("%s: %d entries, %d left to translate\n", qPrintable(name), entries, missing);
    return missing;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    bool complete = argc > 1;
    for (const QString& path : app.arguments().mid(1)) {
        if (check(path) != 0)
            complete = false;
    }
    return complete ? 0 : 1;
}
