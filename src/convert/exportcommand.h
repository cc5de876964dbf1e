#pragma once

#include <QString>

class QTextStream;

namespace convert
{

struct ExportCommand {
    QString database;
    QString output;
    QString format; // empty: by the output's extension
    QString branch;
    bool force = false;
    bool includeProtected = false;
};

// The formats an export writes, as --to names them.
QString exportFormatNames();

// Writes the database's tree, with the pictures of its image folder "img" beside it, in the
// format asked for. The exit code of kestrelbook-convert: 0 done, 1 the database cannot be
// read, 2 wrong arguments, 3 the output could not be written.
int runExport(const ExportCommand& command, QTextStream& out, QTextStream& err);

} // namespace convert
