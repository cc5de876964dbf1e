#pragma once

#include "mergetree.h"
#include "outcome.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace tinyxml2
{
class XMLDocument;
}

// A tree brought in from another program's file, in the one form that every reader makes and
// that the converter and the window's import both write.
namespace convert
{

// A picture to be written below the image folder: img_dir + "/" + folder + "/" + file. The
// note's text names it as "![image](" + folder + "/" + file + ")".
struct Picture {
    QString folder;
    QString file;
    QByteArray bytes;
};

// What a reader could not carry over into our notes, counted by kind for the report.
enum class Lost {
    Colours,
    Underlines,
    Alignment,
    Anchors,
    AttachedFiles,
    Tags,
    OtherFiles,
    BrokenPictures,
    LinksToAncestors,
};

// One line of the report per kind: "3 anchors left out".
QString lostText(Lost kind, int count);

struct Imported : Outcome {
    // Note 0 is the root, which the import does not keep: its children are the imported tree.
    merge::Tree tree = merge::Tree::empty();
    QList<Picture> pictures;
    QMap<Lost, int> lost;
    // Files of a folder that became no note and no picture, relative to the folder.
    QStringList otherFiles;

    void lose(Lost kind, int count = 1)
    {
        if (count > 0)
            lost[kind] += count;
    }
    int notes() const { return tree.size() - 1; }
    // Places where a note stands a second time.
    int clones() const;
};

// Told now and then how far a reader has come; a reader stops with a failure when it says no.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Makes the notes of an import as the program makes them: the title the text's first line,
// the name that line without "#", the id made from the name and unique in the import, the
// pictures in the image folder that the title names.
class Builder
{
public:
    explicit Builder(Imported& into) : into(into) {}

    // A new note in full at the end of the parent's children, its text the title alone.
    int add(int parent, const QString& title);
    // The note's text, once after add: the title line, then the body.
    void setBody(int note, const QString& body, const QString& view = QString());
    // The whole text, whose first line is the title the note was added with.
    void setText(int note, QString text, const QString& view = QString());
    // The note stands a second time below the parent, unless the parent is the note or below
    // it: that place is counted as lost.
    void link(int parent, int note);
    // The picture in the note's image folder under a free name; returns the text that shows it.
    QString picture(int note, QByteArray bytes, const QString& suffix = QStringLiteral("png"));
    void setFlag(int note, quint8 flag, bool on);

private:
    Imported& into;
    QSet<QString> ids;
    QHash<QString, int> picturesInFolder;
};

// The failure of a reader: the reason, with the line or the node where there is one.
Imported failure(const QString& reason);

// The whole file, when it is a regular file within the readers' bound of size.
Outcome readInputFile(const QString& path, QByteArray* bytes);
// The XML document of the file, or the parser's reason with the line.
Outcome parseXmlFile(const QString& path, tinyxml2::XMLDocument& doc);

// The link form that shows a picture in a note.
QString pictureReference(const QString& folder, const QString& file);

// Writes the pictures below the image folder, each under a name still free there (the notes'
// references follow a renamed one). The files written so far are listed in written, so that a
// failure later can take them away again.
Outcome placePictures(Imported& imported, const QString& imageFolder, QStringList* written);
// Takes away files and then the folders that placePictures made.
void removePlaced(const QStringList& written);

// Writes a new database file at output with its image folder "img" beside it. Nothing is left
// behind when a step fails; an existing output is replaced only when asked.
Outcome writeDatabase(Imported imported, const QString& output, bool replace);

} // namespace convert
