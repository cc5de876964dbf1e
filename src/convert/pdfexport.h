#pragma once

#include "exportcommon.h"

class QPageSize;

// The tree as a PDF: the page of the HTML export laid out by Qt's rich text, with page numbers
// and a contents list that names each note's page.
namespace convert
{

// A4, or Letter where the locale's country prints on it.
QPageSize paperOfLocale();

// Needs a QGuiApplication, for the fonts.
ExportResult exportPdf(const merge::Tree& tree, const QString& path, const ExportOptions& options);

} // namespace convert
