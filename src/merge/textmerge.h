#pragma once

#include <QString>

#include <optional>

namespace merge
{

// Merges the changes that ours and theirs made to the base text, by lines, as git merges a
// file: changes apart from each other are both taken, the same change made on both counts
// once. Nothing where the changes touch the same or neighbouring lines.
std::optional<QString> mergeLines(const QString& base, const QString& ours, const QString& theirs);

} // namespace merge
