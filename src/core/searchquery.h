#pragma once

#include "textmatch.h"

#include <QList>
#include <QString>

#include <vector>

class TaskData;

// What the text typed into the search field asks for. Blanks separate words, each of which
// must stand somewhere in the note's title or text, in any order; "a phrase" in quotes must
// stand as written (an unclosed quote runs to the end); a "-" before a word or phrase asks
// that it stand nowhere; a word holding "#" is looked for, without the "#", in the title alone.
// Letters match without regard to case. A word, phrase or exclusion left empty ("-", "#", "")
// asks for nothing, and a text that asks for nothing matches every note.
class SearchQuery
{
public:
    enum class Where { TitleOrText, Title };
    struct Term {
        QString text;
        Where where = Where::TitleOrText;
        bool excluded = false;
    };

    explicit SearchQuery(const QString& typed = QString());

    const QList<Term>& terms() const { return parsed; }
    // The words and phrases that must stand in a note: what a note found shows as its matches.
    QList<Term> wanted() const;
    // Whether any term looks at texts: a query of titles alone need not read them.
    bool readsTexts() const { return texts; }

    bool matches(const TaskData* note) const { return holdsWanted(note) && !holdsUnwanted(note); }
    // The two halves of matches(): every wanted term stands in the note; an excluded one does.
    bool holdsWanted(const TaskData* note) const;
    bool holdsUnwanted(const TaskData* note) const;

    // Whether every note that holds this query's wanted terms held those of the other query,
    // and whether every note that matches this query matched the other: each term of the other
    // is implied by one of this query's.
    bool wantedNarrow(const SearchQuery& other) const;
    bool narrows(const SearchQuery& other) const;

private:
    struct Compiled {
        CaseFoldedMatcher matcher;
        bool titleOnly;
    };
    static bool implies(const Term& term, const Term& other);
    static bool holds(const TaskData* note, const Compiled& term);

    QList<Term> parsed;
    // The wanted terms, longest first (the longer the rarer, so a miss ends the look soonest),
    // and the excluded ones.
    std::vector<Compiled> wantedTerms;
    std::vector<Compiled> unwantedTerms;
    bool texts = false;
};
