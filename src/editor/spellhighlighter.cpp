/*
 * Marks misspelt words by two routes that share marksOf and a round number kept on each paragraph.
 * After a change QSyntaxHighlighter calls highlightBlock, which checks a short change at once and
 * puts the rest off; step then checks what was put off, from a single-shot timer, in slices of a
 * few milliseconds. The contentsChange handler has to run before QSyntaxHighlighter's own, because
 * highlightBlock reads the range it records.
 */
#include "spellhighlighter.h"

#include "spelling.h"
#include "spellwords.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

namespace
{

// A longer change (a note loaded, a long paste) is checked in steps.
constexpr int changeCheckedAtOnce = 4000;
// Well within a frame, so that typing and scrolling go on between steps.
constexpr qint64 stepMs = 8;

// Sits in the block's single user data slot, which the document owns. The static casts below hold
// only while nothing else sets user data on these blocks. The initial -1 matches no round, as
// those start at 0 and rise.
struct CheckedRound : QTextBlockUserData {
    int round = -1;
};

int roundOf(const QTextBlock& block)
{
    const auto* data = static_cast<const CheckedRound*>(block.userData());
    return data ? data->round : -1;
}

void setRound(QTextBlock block, int round)
{
    auto* data = static_cast<CheckedRound*>(block.userData());
    if (!data) {
        data = new CheckedRound;
        block.setUserData(data);
    }
    data->round = round;
}

// QSyntaxHighlighter's states are not negative (-1 is none): a tilde fence is kept shifted.
int decode(int state)
{
    // A fence of -3 is stored as 1003 and comes back as -3; a fence of 3 is stored unchanged.
    return state >= 1000 ? -(state - 1000) : state;
}

int encode(int fence)
{
    return fence < 0 ? 1000 - fence : fence;
}

bool isMark(const QTextLayout::FormatRange& range)
{
    return range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline;
}

// Code in a rendered note: a code block, or a monospace run inside a paragraph.
bool isCodeBlock(const QTextBlock& block)
{
    const QTextBlockFormat format = block.blockFormat();
    return format.hasProperty(QTextFormat::BlockCodeFence) ||
           format.hasProperty(QTextFormat::BlockCodeLanguage) || format.nonBreakableLines();
}

bool isCodeRun(const QTextCharFormat& format)
{
    return format.fontFixedPitch() || format.fontStyleHint() == QFont::Monospace ||
           format.fontStyleHint() == QFont::TypeWriter ||
           format.fontFamilies().toStringList().contains("monospace", Qt::CaseInsensitive);
}

} // namespace

SpellHighlighter::SpellHighlighter(QTextEdit* textEdit, Spelling* checker)
    : QSyntaxHighlighter(static_cast<QObject*>(nullptr)), edit(textEdit), spelling(checker)
{
    // Given as the parent at once, the editor would have QSyntaxHighlighter take its document
    // before the change of the text can be watched here.
    setParent(textEdit);
    misspelt.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    misspelt.setUnderlineColor(Qt::red);
    stepTimer = new QTimer(this);
    stepTimer->setSingleShot(true);
    connect(stepTimer, &QTimer::timeout, this, &SpellHighlighter::step);

    QTextDocument* text = edit->document();
    // Connected before QSyntaxHighlighter's own, so that the change is known when it
    // highlights.
    connect(text, &QTextDocument::contentsChange, this, [this](int from, int, int added) {
        changedFrom = from;
        changedTo = from + added;
        // Only added characters count: a paste of 4000 is checked at once, one of 4001 in steps,
        // and a pure deletion counts as 0.
        checkChangeNow = added <= changeCheckedAtOnce;
    });
    nextUnchecked = QTextCursor(text);
    setDocument(text);
    // QSyntaxHighlighter would highlight a text already there later, as a change of the
    // document that the editor would take for an edit; done now, quietly, it is not.
    if (!text->isEmpty()) {
        const QSignalBlocker quiet(text);
        checkChangeNow = false;
        rehighlight();
    }
    wasChecking = checking();
    edit->installEventFilter(this);
    if (spelling)
        connect(spelling, &Spelling::changed, this, &SpellHighlighter::recheck);
}

bool SpellHighlighter::checking() const
{
    // Both pointers are QPointers, so a destroyed editor or checker simply turns checking off.
    return spelling && spelling->isChecking() && edit && edit->isEnabled() && !edit->isReadOnly();
}

bool SpellHighlighter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ReadOnlyChange) {
        // Only a change of the outcome matters: disabling an editor that is already read-only
        // starts no new pass.
        if (checking() != wasChecking)
            recheck();
    }
    return QSyntaxHighlighter::eventFilter(watched, event);
}

void SpellHighlighter::recheck()
{
    wasChecking = checking();
    // Makes each paragraph's record stale without visiting it. If checking has just ended, the
    // pass that follows finds no marks and so removes the old ones.
    ++round;
    scheduleFrom(0);
}

void SpellHighlighter::scheduleFrom(int position)
{
    // During a pass the place only moves back, since a later position will be reached anyway;
    // after a finished pass it is simply replaced. The last place a cursor can take is
    // characterCount() - 1, which is 0 in an empty document.
    if (stepsDone || position < nextUnchecked.position())
        nextUnchecked.setPosition(qMin(position, document()->characterCount() - 1));
    stepsDone = false;
    if (!stepTimer->isActive())
        stepTimer->start(0);
}

bool SpellHighlighter::upToDate(const QTextBlock& block) const
{
    return roundOf(block) == round;
}

bool SpellHighlighter::isUpToDate() const
{
    return stepsDone;
}

void SpellHighlighter::checkAll()
{
    while (!stepsDone)
        step();
    // A step that ran out of time has started the timer again, though nothing is left for it now.
    stepTimer->stop();
}

void SpellHighlighter::checkBlock(const QTextBlock& block, Dirty& dirty)
{
    if (upToDate(block))
        return;
    setRound(block, round);
    QList<QTextLayout::FormatRange> marks;
    // The fence state was stored by highlightBlock, so earlier paragraphs need not be read again.
    // The first paragraph has no previous one, whose state of -1 becomes 0, outside any fence.
    if (checking())
        marks = marksOf(block, block.text(), decode(qMax(block.previous().userState(), 0)));
    QTextLayout* layout = block.layout();
    // Equal marks leave the span untouched, which spares the paragraph a new layout.
    if (marks == layout->formats())
        return;
    layout->setFormats(marks);
    const int end = block.position() + block.length();
    // The span grows to cover both ends: 10 to 20 joined with 40 to 55 gives 10 to 55, including
    // what lies between.
    dirty.from = dirty.from < 0 ? block.position() : qMin(dirty.from, block.position());
    dirty.to = qMax(dirty.to, end);
}

void SpellHighlighter::layOutAgain(Dirty& dirty)
{
    if (dirty.from < 0)
        return;
    document()->markContentsDirty(dirty.from, dirty.to - dirty.from);
    dirty = {};
}

void SpellHighlighter::step()
{
    QElapsedTimer clock;
    clock.start();
    QTextDocument* text = document();
    if (!text) {
        stepsDone = true;
        return;
    }
    // The paragraphs on screen and those the steps go through lie apart: each run is laid
    // out again by itself, so that nothing between them is.
    Dirty shown;
    Dirty scanned;
    const auto pause = [&] {
        layOutAgain(shown);
        layOutAgain(scanned);
        stepTimer->start(0);
    };
    if (edit) {
        const QRect area = edit->viewport()->rect();
        QTextBlock block = edit->cursorForPosition(area.topLeft()).block();
        const QTextBlock last = edit->cursorForPosition(area.bottomRight()).block();
        // When a pause cuts this loop short, nextUnchecked stays where it was. The next step
        // begins again at the top of the screen, where paragraphs already checked cost only a
        // comparison of rounds.
        for (; block.isValid() && block.blockNumber() <= last.blockNumber(); block = block.next()) {
            if (clock.elapsed() >= stepMs) {
                pause();
                return;
            }
            checkBlock(block, shown);
        }
    }
    for (QTextBlock block = text->findBlock(nextUnchecked.position()); block.isValid();
         block = block.next()) {
        if (clock.elapsed() >= stepMs) {
            // The cursor stands at the first paragraph not yet checked by this loop and shifts
            // with edits made before the next step.
            nextUnchecked.setPosition(block.position());
            pause();
            return;
        }
        checkBlock(block, scanned);
    }
    layOutAgain(shown);
    layOutAgain(scanned);
    // Everything before nextUnchecked was up to date when the loop above began, so reaching the
    // end completes the whole text.
    stepsDone = true;
}

void SpellHighlighter::highlightBlock(const QString& text)
{
    const QTextBlock block = currentBlock();
    const int inside = decode(qMax(previousBlockState(), 0));
    // Stored even while checking is off, because checkBlock reads it later. A changed state also
    // makes QSyntaxHighlighter go on to the next paragraph, which carries a newly opened fence
    // down the text.
    setCurrentBlockState(encode(spellwords::fenceAfter(text, inside)));

    if (!checking()) {
        setRound(block, round);
        return;
    }
    const int start = block.position();
    const int end = start + block.length() - 1;
    // Both ends count as touched. In a paragraph at 10 with length 6, end is 15: a deletion at 12
    // gives the range 12 to 12 and touches it, while a paragraph starting at 16 stays unchanged.
    const bool changed = changedFrom <= end && start <= changedTo;
    if (changed && checkChangeNow) {
        setRound(block, round);
        for (const QTextLayout::FormatRange& mark : marksOf(block, text, inside))
            setFormat(mark.start, mark.length, mark.format);
        return;
    }
    // Left for the steps. An unchanged paragraph that QSyntaxHighlighter goes through only
    // because the one before changed keeps its marks until then.
    if (!changed) {
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (isMark(range))
                setFormat(range.start, range.length, range.format);
        }
    }
    // Without this, a paragraph already checked in the current round would be skipped by
    // checkBlock.
    setRound(block, -1);
    scheduleFrom(start);
}

void SpellHighlighter::setRendered(bool rendered)
{
    // Starts no check by itself; the new value counts from the next call of marksOf.
    renderedText = rendered;
}

QList<QTextLayout::FormatRange> SpellHighlighter::marksOf(const QTextBlock& block,
                                                          const QString& text, int inside)
{
    QList<QTextLayout::FormatRange> marks;
    // The first test covers lines inside a fence and the one that closes it, the second the line
    // that opens one.
    if (inside != 0 || spellwords::fenceAfter(text, 0) != 0)
        return marks;
    QList<spellwords::Span> code;
    if (renderedText) {
        if (isCodeBlock(block))
            return marks;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && isCodeRun(fragment.charFormat()))
                code.append({fragment.position() - block.position(), fragment.length()});
        }
    }
    for (const spellwords::Span& word : spellwords::wordsToCheck(text)) {
        const bool inCode = std::any_of(code.begin(), code.end(), [&](const spellwords::Span& c) {
            // Any overlap counts: a word at 4 with length 5 meets a run at 8, but not one that
            // starts at 9.
            return word.start < c.start + c.length && c.start < word.start + word.length;
        });
        if (!inCode && spelling->isMisspelt(text.mid(word.start, word.length)))
            marks.append({word.start, word.length, misspelt});
    }
    return marks;
}

QTextCursor SpellHighlighter::markedWordAt(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return {};
    const int column = position - block.position();
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        // Both ends are included, so a cursor right behind the last letter still finds the word:
        // start 4 and length 5 hold columns 4 to 9.
        if (isMark(range) && range.start <= column && column <= range.start + range.length) {
            QTextCursor word(document());
            word.setPosition(block.position() + range.start);
            word.setPosition(block.position() + range.start + range.length,
                             QTextCursor::KeepAnchor);
            return word;
        }
    }
    return {};
}
