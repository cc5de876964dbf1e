#pragma once

#include "exportcommon.h"

#include <QHash>
#include <QString>

#include <functional>

// The tree as one HTML page: a contents list, then every note as a section whose heading level
// follows its depth, its text rendered, its pictures inside the page.
namespace convert
{

struct PageForm {
    // The src of a picture's img element for a file of the image folder, or empty to show its
    // description in its place.
    std::function<QString(const QString& path)> pictureSource;
    // For print: each note's page, shown in the contents; the headings carry anchors that
    // QTextDocument knows.
    const QHash<int, int>* pages = nullptr;
};

struct Page : ExportResult {
    QString html;
};

// The page's anchor of a note in full.
QString noteAnchor(int note);

Page htmlPage(const merge::Tree& tree, const ExportOptions& options, const PageForm& form);

// The page with every picture as a data: URI, written through the checked writer; an existing
// file is replaced only with options.force.
ExportResult exportHtml(const merge::Tree& tree, const QString& path, const ExportOptions& options);

// Whether the file may be written: absent, or there to be replaced.
Outcome mayWriteFile(const QString& path, bool force);

} // namespace convert
