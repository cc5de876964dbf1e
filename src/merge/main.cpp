/*
 * Passes the command line to runDriver, prints its text to stdout or, on failure, stderr, and
 * returns its exit code.
 */
#include "driver.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const merge::DriverRun run =
        merge::runDriver(app.arguments().mid(1), QDateTime::currentDateTime());
    QTextStream(run.exitCode == merge::Merged ? stdout : stderr) << run.output;
    return run.exitCode;
}
