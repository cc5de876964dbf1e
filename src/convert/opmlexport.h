#pragma once

#include "exportcommon.h"

// The tree as an OPML outline: each note an outline element with its title as text and the
// rest of its text as _note, a clone at every place it stands.
namespace convert
{

ExportResult exportOpml(const merge::Tree& tree, const QString& path, const ExportOptions& options);

} // namespace convert
