#pragma once

#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextLayout>

class QTextEdit;
class QTimer;
class Spelling;

// Underlines the misspelt words of an editor's text with the platform's spelling mark. Marks
// are formats of the layout only: the text, its undo history and its modified state stay as
// they are. A keystroke checks the paragraph it changed; a new text, a new choice of
// dictionaries or a new word of the user's list is checked in short steps from the event loop,
// the paragraphs on screen first, so that neither opening a long note nor typing in it waits.
// Nothing is marked while the editor is disabled (a closed protected note) or read-only (a
// rendered note).
class SpellHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    SpellHighlighter(QTextEdit* edit, Spelling* spelling);

    // Whether the text is rendered Markdown or HTML, where a monospace run is code; in a plain
    // text the whole note may be monospace.
    void setRendered(bool rendered);

    // The marked word that holds the position, selected; a null cursor when none does.
    QTextCursor markedWordAt(int position) const;
    // Whether every paragraph has been checked since the text, the editor or the spelling last
    // changed.
    bool isUpToDate() const;
    // Runs the waiting checks now, all of them.
    void checkAll();

protected:
    void highlightBlock(const QString& text) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool checking() const;
    // Every paragraph is checked again, in the steps.
    void recheck();
    void scheduleFrom(int position);
    // One step: the paragraphs on screen, then on from where the last step stopped, until the
    // step's time is up.
    void step();
    bool upToDate(const QTextBlock& block) const;
    // The span of text whose paragraphs must be laid out again.
    struct Dirty {
        int from = -1;
        int to = -1;
    };
    // Checks a paragraph without QSyntaxHighlighter: each paragraph it marks would have the
    // editor lay out the whole text again, where the steps do it once for all they marked.
    void checkBlock(const QTextBlock& block, Dirty& dirty);
    void layOutAgain(Dirty& dirty);
    // The misspelt words of the paragraph; inside is the fence it lies in.
    QList<QTextLayout::FormatRange> marksOf(const QTextBlock& block, const QString& text,
                                            int inside);

    QPointer<QTextEdit> edit;
    QPointer<Spelling> spelling;
    QTextCharFormat misspelt;
    bool renderedText = false;
    QTimer* stepTimer = nullptr;
    // Raised whenever every paragraph must be checked again; each paragraph records the round
    // it was checked in.
    int round = 0;
    bool wasChecking = false;
    // The part of the text that the change being highlighted touched: checked at once when it
    // is short; the other paragraphs QSyntaxHighlighter goes through wait for the steps.
    int changedFrom = -1;
    int changedTo = -1;
    bool checkChangeNow = false;
    // Where the steps go on; it moves with the text.
    QTextCursor nextUnchecked;
    bool stepsDone = true;
};
