#include "searchquery.h"

#include "task.h"

#include <algorithm>

namespace
{

bool holdsSurrogates(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); });
}

} // namespace

SearchQuery::SearchQuery(const QString& typed)
{
    const qsizetype n = typed.size();
    qsizetype i = 0;
    while (i < n) {
        if (typed.at(i).isSpace()) {
            ++i;
            continue;
        }
        Term term;
        if (typed.at(i) == '-') {
            term.excluded = true;
            ++i;
        }
        // A term runs to the next blank outside quotes; a "#" outside them is no letter of it.
        while (i < n && !typed.at(i).isSpace()) {
            if (typed.at(i) == '"') {
                const qsizetype close = typed.indexOf('"', i + 1);
                const qsizetype end = close < 0 ? n : close;
                term.text += QStringView(typed).mid(i + 1, end - i - 1);
                i = close < 0 ? n : close + 1;
            } else {
                if (typed.at(i) == '#')
                    term.where = Where::Title;
                else
                    term.text += typed.at(i);
                ++i;
            }
        }
        if (term.text.isEmpty())
            continue;
        parsed.append(term);
        texts |= term.where == Where::TitleOrText;
        (term.excluded ? unwantedTerms : wantedTerms)
            .push_back({CaseFoldedMatcher(term.text), term.where == Where::Title});
    }
    std::stable_sort(wantedTerms.begin(), wantedTerms.end(),
                     [](const Compiled& a, const Compiled& b) {
                         return a.matcher.length() > b.matcher.length();
                     });
}

QList<SearchQuery::Term> SearchQuery::wanted() const
{
    QList<Term> terms;
    for (const Term& term : parsed)
        if (!term.excluded)
            terms.append(term);
    return terms;
}

bool SearchQuery::holds(const TaskData* note, const Compiled& term)
{
    return term.matcher.foundIn(note->name) ||
           (!term.titleOnly && term.matcher.foundIn(note->text));
}

bool SearchQuery::holdsWanted(const TaskData* note) const
{
    return std::all_of(wantedTerms.cbegin(), wantedTerms.cend(),
                       [note](const Compiled& term) { return holds(note, term); });
}

bool SearchQuery::holdsUnwanted(const TaskData* note) const
{
    return std::any_of(unwantedTerms.cbegin(), unwantedTerms.cend(),
                       [note](const Compiled& term) { return holds(note, term); });
}

// A wanted term is implied by a wanted one that holds its text and looks in no more places; an
// excluded one by an excluded one whose text it holds and that looks in no fewer.
bool SearchQuery::implies(const Term& term, const Term& other)
{
    if (term.excluded != other.excluded)
        return false;
    // Surrogate pairs fold as pairs, which a text cut inside one does not: such terms are
    // taken only as they are.
    if (holdsSurrogates(term.text) || holdsSurrogates(other.text))
        return term.text == other.text && term.where == other.where;
    if (!term.excluded)
        return (other.where == Where::TitleOrText || term.where == Where::Title) &&
               term.text.contains(other.text, Qt::CaseInsensitive);
    return (other.where == Where::Title || term.where == Where::TitleOrText) &&
           other.text.contains(term.text, Qt::CaseInsensitive);
}

bool SearchQuery::wantedNarrow(const SearchQuery& other) const
{
    return std::all_of(other.parsed.cbegin(), other.parsed.cend(), [this](const Term& theirs) {
        return theirs.excluded ||
               std::any_of(parsed.cbegin(), parsed.cend(),
                           [&theirs](const Term& ours) { return implies(ours, theirs); });
    });
}

bool SearchQuery::narrows(const SearchQuery& other) const
{
    return std::all_of(other.parsed.cbegin(), other.parsed.cend(), [this](const Term& theirs) {
        return std::any_of(parsed.cbegin(), parsed.cend(),
                           [&theirs](const Term& ours) { return implies(ours, theirs); });
    });
}
