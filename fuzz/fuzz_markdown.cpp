// Feeds arbitrary Markdown through the editor's path to a stored text: the document reads it,
// writes its own Markdown, and the store transform turns that into the note's text. Nothing may
// crash, and the stored text never ends in a line feed.

#include "itemview.h"
#include "quiet.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    silenceQtMessages();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

namespace
{

void checkStored(const QString& markdown)
{
    const QString stored = storedMarkdown(markdown);
    if (stored.endsWith('\n') || stored.size() > 2 * markdown.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The document's own parser is slow on long texts; notes typed in the editor are short.
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    checkStored(text);
    QTextDocument document;
    document.setMarkdown(text);
    checkStored(document.toMarkdown(QTextDocument::MarkdownDialectGitHub));
    return 0;
}
