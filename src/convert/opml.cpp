/*
 * Reads an OPML outline into an imported tree. The XML is parsed whole, the body under its root is
 * found, and a recursive walk adds one note per outline element, each parent before its children,
 * through a Builder bound to the Imported that is returned. A walk that stops early returns false
 * to unwind the recursion, and leaves the cause in the Imported for the caller.
 */
#include "inputlimits.h"
#include "readers.h"

#include <QCoreApplication>

#include <tinyxml2.h>

namespace convert
{

namespace
{

QString attribute(const tinyxml2::XMLElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? QString::fromUtf8(value) : QString();
}

struct OpmlReading {
    explicit OpmlReading(Imported& imported, const Progress& progress)
        : imported(imported), builder(imported), progress(progress)
    {
    }

    Imported& imported;
    Builder builder;
    const Progress& progress;
    qint64 done = 0;

    bool outlines(const tinyxml2::XMLElement* element, int parent, int depth)
    {
        for (auto* o = element->FirstChildElement("outline"); o;
             o = o->NextSiblingElement("outline")) {
            // Outlines directly in the body have depth 1, so maxTreeDepth levels are accepted and
            // the first outline below them ends the import. This also bounds the recursion.
            if (depth > maxTreeDepth) {
                imported.ok = false;
                imported.reason = QCoreApplication::translate(
                                      "convert", "The tree is more than %1 levels deep (line %2).")
                                      .arg(maxTreeDepth)
                                      .arg(o->GetLineNum());
                return false;
            }
            // Outlines are counted only when there is a callback, which is asked at the 256th, the
            // 512th and so on, before that outline is added.
            if (progress && ++done % 256 == 0 && !progress(done, -1)) {
                imported.ok = false;
                imported.reason =
                    QCoreApplication::translate("convert", "The import was cancelled.");
                return false;
            }
            const int note = builder.add(parent, attribute(o, "text"));
            builder.setBody(note, attribute(o, "_note"));
            if (!outlines(o, note, depth + 1))
                return false;
        }
        return true;
    }
};

} // namespace

Imported readOpml(const QString& path, const Progress& progress)
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    const Outcome parsed = parseXmlFile(path, doc);
    if (!parsed)
        return failure(parsed.reason);
    const tinyxml2::XMLElement* top = doc.RootElement();
    const tinyxml2::XMLElement* body =
        top && qstrcmp(top->Name(), "opml") == 0 ? top->FirstChildElement("body") : nullptr;
    if (!body)
        return failure(QCoreApplication::translate("convert",
                                                   "%1 is not an OPML document: its root "
                                                   "element is not \"opml\" with a \"body\".")
                           .arg(path));
    Imported imported;
    OpmlReading reading(imported, progress);
    // The returned bool can be dropped here, as a walk that fails has already set ok and reason in
    // imported.
    reading.outlines(body, 0, 1);
    return imported;
}

} // namespace convert
