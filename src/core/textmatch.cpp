#include "textmatch.h"

#include <QtAlgorithms>

#include <array>
#include <cstring>
#include <memory>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KBK_MATCH_SSE2 1
#endif

namespace
{

// Qt folds each unit of a UTF-16 text on its own (surrogates apart); the table holds that
// fold for every unit.
const char16_t* foldTable()
{
    static const std::unique_ptr<std::array<char16_t, 0x10000>> table = [] {
        auto t = std::make_unique<std::array<char16_t, 0x10000>>();
        for (char32_t u = 0; u < 0x10000; ++u)
            (*t)[u] = QChar::isSurrogate(u) ? char16_t(u) : char16_t(QChar::toCaseFolded(u));
        return t;
    }();
    return table->data();
}

constexpr size_t maxFirstUnits = 4;

// How seldom a folded unit comes up in the texts of notes, roughly: the rarest unit of the
// needle is the one looked for first, so that fewer places need a closer look.
int rarity(char16_t unit)
{
    static const char commonFirst[] = " etaoinsrhldcumfpgwybvkxjqz";
    if (unit == 0 || unit >= 0x80)
        return 30;
    const char* at = std::strchr(commonFirst, char(unit));
    return at ? int(at - commonFirst) : 20;
}

} // namespace

CaseFoldedMatcher::CaseFoldedMatcher(const QString& needle) : needle(needle)
{
    const char16_t* fold = foldTable();
    folded.reserve(size_t(needle.size()));
    for (const QChar c : needle) {
        if (c.isSurrogate())
            plain = false;
        folded.push_back(fold[c.unicode()]);
    }
    if (!plain || folded.empty())
        return;
    for (size_t k = 1; k < folded.size(); ++k)
        if (rarity(folded[k]) > rarity(folded[anchor]))
            anchor = k;
    for (char32_t u = 0; u < 0x10000 && firstUnits.size() <= maxFirstUnits; ++u)
        if (fold[u] == folded[anchor])
            firstUnits.push_back(char16_t(u));
    if (firstUnits.size() > maxFirstUnits)
        firstUnits.clear();
}

bool CaseFoldedMatcher::foundIn(QStringView haystack) const
{
    if (!plain)
        return haystack.contains(needle, Qt::CaseInsensitive);
    const size_t m = folded.size();
    const size_t n = size_t(haystack.size());
    if (m == 0)
        return true;
    if (n < m)
        return false;
    const char16_t* fold = foldTable();
    const auto* h = reinterpret_cast<const char16_t*>(haystack.utf16());
    const char16_t* f = folded.data();
    const size_t k = anchor;
    const size_t last = n - m + k; // the last place where the anchor unit can stand
    // Whether the needle stands where its anchor unit is at position i.
    auto matchesAt = [&](size_t i) {
        const char16_t* start = h + (i - k);
        for (size_t j = 0; j < m; ++j)
            if (fold[start[j]] != f[j])
                return false;
        return true;
    };
    size_t i = k;
#ifdef KBK_MATCH_SSE2
    if (!firstUnits.empty()) {
        __m128i wanted[maxFirstUnits];
        const size_t count = firstUnits.size();
        for (size_t w = 0; w < count; ++w)
            wanted[w] = _mm_set1_epi16(short(firstUnits[w]));
        for (; i + 8 <= last + 1; i += 8) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
            __m128i hits = _mm_cmpeq_epi16(block, wanted[0]);
            for (size_t w = 1; w < count; ++w)
                hits = _mm_or_si128(hits, _mm_cmpeq_epi16(block, wanted[w]));
            // Two bits per unit.
            unsigned mask = unsigned(_mm_movemask_epi8(hits));
            while (mask) {
                const unsigned bit = qCountTrailingZeroBits(mask);
                if (matchesAt(i + bit / 2))
                    return true;
                mask &= ~(3u << bit);
            }
        }
    }
#endif
    for (; i <= last; ++i)
        if (fold[h[i]] == f[k] && matchesAt(i))
            return true;
    return false;
}
