/*
 * Finds terms in an editor's text block by block, marks them as extra selections and moves the
 * cursor from match to match. Changed terms refresh the marks at once, a changed document through
 * a zero-interval timer. Moving between matches searches the text afresh instead of reading the
 * marks, so it also reaches matches beyond the marking limit. Because each block is searched
 * alone, no match spans two paragraphs.
 */
#include "notematches.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace
{

struct Span {
    // A position in the whole document: a match at offset 3 of a block that begins at 10 starts at
    // 13.
    int start;
    int length;
};

// The matches of the terms in one block, in the order of the text. Letters match without
// regard to case, as the search does.
QList<Span> spansIn(const QTextBlock& block, const QList<NoteMatches::Term>& terms)
{
    QList<Span> spans;
    const QString text = block.text();
    const bool firstLine = block == block.document()->firstBlock();
    for (const NoteMatches::Term& term : terms) {
        if (term.firstLineOnly && !firstLine)
            continue;
        // Going on one character after the last hit keeps overlapping matches: "aa" in "aaa" is
        // found at 0 and 1.
        for (qsizetype at = text.indexOf(term.text, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(term.text, at + 1, Qt::CaseInsensitive))
            spans.append({block.position() + int(at), int(term.text.size())});
    }
    // The terms were searched one after another, so their matches must be merged into text order;
    // the searches in both directions rely on it. At equal starts the longer match comes first.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        return a.start != b.start ? a.start < b.start : a.length > b.length;
    });
    return spans;
}

QTextCursor cursorOver(QTextDocument* document, const Span& span)
{
    QTextCursor cursor(document);
    cursor.setPosition(span.start);
    // The anchor stays at the start, so the cursor ends up behind the match.
    cursor.setPosition(span.start + span.length, QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

NoteMatches::NoteMatches(QTextEdit* edit) : QObject(edit), edit(edit)
{
    // A colour that stays apart from the selection, which shows the match gone to.
    markFormat.setBackground(QColor(255, 226, 102));
    markFormat.setForeground(QColor(Qt::black));
    // Once the change is over: the document still walks its cursors while it tells of one,
    // and new marks would drop the old ones' cursors under it.
    changed = new QTimer(this);
    changed->setSingleShot(true);
    changed->setInterval(0);
    connect(changed, &QTimer::timeout, this, &NoteMatches::refresh);
    connect(edit->document(), &QTextDocument::contentsChanged, changed,
            qOverload<>(&QTimer::start));
}

void NoteMatches::setSearchTerms(const QList<Term>& terms)
{
    searchTerms = terms;
    refresh();
}

void NoteMatches::setFindText(const QString& text)
{
    findText = text;
    refresh();
}

QList<NoteMatches::Term> NoteMatches::terms() const
{
    // The find text replaces the search terms without clearing them, and it matches in every line.
    if (!findText.isEmpty())
        return {Term{findText, false}};
    return searchTerms;
}

void NoteMatches::refresh()
{
    // This run covers a refresh still waiting on the timer.
    changed->stop();
    marks.clear();
    total = 0;
    const QList<Term> wanted = terms();
    QTextDocument* document = edit->document();
    if (!wanted.isEmpty()) {
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            const QList<Span> spans = spansIn(block, wanted);
            for (const Span& span : spans)
                if (marks.size() < mostMarks)
                    marks.append(cursorOver(document, span));
            total += int(spans.size());
        }
    }
    QList<QTextEdit::ExtraSelection> selections;
    selections.reserve(marks.size());
    for (const QTextCursor& mark : std::as_const(marks))
        selections.append({mark, markFormat});
    edit->setExtraSelections(selections);
}

QTextCursor NoteMatches::nearest(int position, bool forward) const
{
    const QList<Term> wanted = terms();
    if (wanted.isEmpty())
        return {};
    QTextDocument* document = edit->document();
    if (forward) {
        // The first block may hold matches before the position, hence the check of each start.
        for (QTextBlock block = document->findBlock(qMax(position, 0)); block.isValid();
             block = block.next())
            for (const Span& span : spansIn(block, wanted))
                if (span.start >= position)
                    return cursorOver(document, span);
        return {};
    }
    // A match before the position starts at position - 1 at the latest, so the search begins in
    // that character's block. At 0 nothing can precede, and the block stays invalid.
    QTextBlock block = position > 0 ? document->findBlock(position - 1) : QTextBlock();
    // A position past the end, such as INT_MAX from selectLast, falls back to the last block.
    if (!block.isValid() && position > 0)
        block = document->lastBlock();
    for (; block.isValid(); block = block.previous()) {
        const QList<Span> spans = spansIn(block, wanted);
        for (auto span = spans.crbegin(); span != spans.crend(); ++span)
            if (span->start < position)
                return cursorOver(document, *span);
    }
    return {};
}

bool NoteMatches::select(const QTextCursor& match)
{
    if (match.isNull())
        return false;
    edit->setTextCursor(match);
    edit->ensureCursorVisible();
    return true;
}

bool NoteMatches::selectFrom(int position)
{
    return select(nearest(position, true));
}

bool NoteMatches::selectFirst()
{
    return select(nearest(0, true));
}

bool NoteMatches::selectLast()
{
    return select(nearest(INT_MAX, false));
}

// From a match that is selected, the next one starts after its start, so that matches that
// overlap are each gone to.
bool NoteMatches::selectNext()
{
    const QTextCursor cursor = edit->textCursor();
    return select(
        nearest(cursor.hasSelection() ? cursor.selectionStart() + 1 : cursor.position(), true));
}

bool NoteMatches::selectPrevious()
{
    const QTextCursor cursor = edit->textCursor();
    return select(
        nearest(cursor.hasSelection() ? cursor.selectionStart() : cursor.position(), false));
}

QList<QTextCursor> NoteMatches::all() const
{
    QList<QTextCursor> found;
    const QList<Term> wanted = terms();
    if (wanted.isEmpty())
        return found;
    QTextDocument* document = edit->document();
    // Not capped by mostMarks, unlike the marks.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (const Span& span : spansIn(block, wanted))
            found.append(cursorOver(document, span));
    return found;
}
