#pragma once

#include "task.h"

#include <QRegularExpression>
#include <QString>

// The search field's language worked out the plain way, with regular expressions and
// QString::contains, to check the engine's own reading and matching against.
struct ReferenceTerm {
    QString text;
    bool titleOnly = false;
    bool excluded = false;
};

inline QList<ReferenceTerm> referenceTerms(const QString& typed)
{
    // A term: an optional "-", then pieces, each quoted (the quote may stay open to the end) or
    // a run of letters that are neither blanks nor quotes.
    static const QRegularExpression termPattern(R"re((-?)((?:"[^"]*"?|[^\s"]+)*))re");
    static const QRegularExpression piecePattern(R"re("([^"]*)"?|([^\s"]+))re");
    QList<ReferenceTerm> terms;
    for (const QRegularExpressionMatch& term : termPattern.globalMatch(typed)) {
        ReferenceTerm parsed;
        parsed.excluded = !term.captured(1).isEmpty();
        for (const QRegularExpressionMatch& piece : piecePattern.globalMatch(term.captured(2))) {
            if (piece.hasCaptured(2)) {
                parsed.titleOnly |= piece.captured(2).contains('#');
                parsed.text += QString(piece.captured(2)).remove('#');
            } else {
                parsed.text += piece.captured(1);
            }
        }
        if (!parsed.text.isEmpty())
            terms << parsed;
    }
    return terms;
}

inline bool referenceMatches(const TaskData* note, const QString& typed)
{
    for (const ReferenceTerm& term : referenceTerms(typed)) {
        const bool holds = note->name.contains(term.text, Qt::CaseInsensitive) ||
                           (!term.titleOnly && note->text.contains(term.text, Qt::CaseInsensitive));
        if (holds == term.excluded)
            return false;
    }
    return true;
}

// Whether the item is the given one or below it; every item is within no item.
inline bool referenceWithin(const Task* item, const Task* within)
{
    for (const Task* up = item; up; up = up->parent)
        if (up == within)
            return true;
    return !within;
}

// The ids of the items below (and with) the item whose marks differ from those the search
// text calls for, limited to the branch of within when it is given: a note in the branch
// matches, or an item below it is shown.
inline QString referenceWronglyShown(const Task* item, const QString& typed, bool& shown,
                                     const Task* within = nullptr)
{
    QString wrong;
    bool below = false;
    for (const Task* child : item->children) {
        bool childShown = false;
        wrong += referenceWronglyShown(child, typed, childShown, within);
        below |= childShown;
    }
    shown = typed.isEmpty() || below ||
            (referenceWithin(item, within) && referenceMatches(item->data, typed));
    if (item->visible != shown)
        wrong += item->id() + " ";
    return wrong;
}
