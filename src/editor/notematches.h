#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

class QTextEdit;
class QTimer;

// The places in the editor's text where the words looked for stand: marked as extra selections,
// which leave the text and its undo history as they are, and gone through one at a time. The
// words are the search field's, or, while it has one, the text of the find bar.
class NoteMatches : public QObject
{
    Q_OBJECT
public:
    struct Term {
        QString text;
        // A word looked for in titles alone: the note's title is its first line.
        bool firstLineOnly = false;
    };

    explicit NoteMatches(QTextEdit* edit);

    void setSearchTerms(const QList<Term>& terms);
    // An empty text gives the marks back to the search's words.
    void setFindText(const QString& text);
    bool isFinding() const { return !findText.isEmpty(); }

    // How many matches the text holds, and how many of them are marked: each mark costs at
    // every paint, so a note with very many shows only the first of them.
    int count() const { return total; }
    int marked() const { return int(marks.size()); }
    static constexpr int mostMarks = 2000;

    // Selects a match and scrolls to it: the first or last one, or the next one after the
    // cursor or the previous one before it. False, with the cursor left where it was, when
    // there is none.
    bool selectFirst();
    bool selectLast();
    bool selectNext();
    bool selectPrevious();
    // Selects the first match that starts at the position or after it.
    bool selectFrom(int position);
    // Every match, in the order of the text, made when asked for.
    QList<QTextCursor> all() const;

private:
    QList<Term> terms() const;
    // The match nearest to the position in the direction given, starting after it (before it),
    // or a null cursor.
    QTextCursor nearest(int position, bool forward) const;
    bool select(const QTextCursor& match);
    void refresh();

    QTextEdit* edit;
    QList<Term> searchTerms;
    QString findText;
    QList<QTextCursor> marks;
    int total = 0;
    QTextCharFormat markFormat;
    QTimer* changed = nullptr;
};
