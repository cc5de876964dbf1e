#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// Finds a text in others as QString::contains does without regard to case, with each of the
// texts looked through once: the haystack's units are folded through a table and only the
// places where the needle's rarest unit stands are compared further.
class CaseFoldedMatcher
{
public:
    explicit CaseFoldedMatcher(const QString& needle);
    bool foundIn(QStringView haystack) const;
    qsizetype length() const { return needle.size(); }

private:
    QString needle;
    std::u16string folded;
    // The position in the needle of the unit looked for first: the rarest one.
    size_t anchor = 0;
    // The units that fold to that one, when they are few enough to look for side by side;
    // empty otherwise.
    std::vector<char16_t> firstUnits;
    // Surrogates fold as pairs, which the table does not do; such needles take Qt's path.
    bool plain = true;
};
