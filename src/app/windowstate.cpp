/*
 * Keeps a window's layout in an INI file, with one group for each workspace. Storing and restoring
 * derive the group from the same workspace path and use the same key names, so a change to either
 * has to be made on both sides. A window without a splitter stores nothing, while restoring calls
 * the stored splitter's state back into it, so the splitter must be built first.
 */
#include "windowstate.h"

#include "mainwindow.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>

namespace windowstate
{

QString file()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/window.ini";
}

QString group(const QString& workspace)
{
    // Made absolute before hashing, so that a relative and an absolute spelling of the same folder
    // share one group.
    const QByteArray path = QDir(workspace).absolutePath().toUtf8();
    return "workspace-" +
           QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex());
}

} // namespace windowstate

namespace
{

QList<int> toInts(const QVariantList& values)
{
    QList<int> ints;
    for (const QVariant& value : values)
        ints << value.toInt();
    return ints;
}

// The widths are stored as a list of variants; toInts reads them back, turning text into numbers
// and anything unreadable into 0.
QVariantList toVariants(const QList<int>& ints)
{
    QVariantList values;
    for (const int value : ints)
        values << value;
    return values;
}

} // namespace

void MainWindow::storeWindowState() const
{
    // A window that opened no tree has nothing of its own to keep.
    if (!splitter)
        return;
    QSettings state(windowstate::file(), QSettings::IniFormat);
    state.beginGroup(windowstate::group(workspace));
    state.setValue("path", QDir(workspace).absolutePath());
    state.setValue("geometry", saveGeometry());
    state.setValue("splitter", splitter->saveState());
    state.setValue("columns", toVariants(treeView.columnWidths()));
    state.setValue("title_width_by_hand", treeView.titleWidthByHand());
    state.setValue("expanded", treeView.expandedIds());
    state.endGroup();
    // Written out now, so that the status checked next also covers a failed write.
    state.sync();
    if (state.status() != QSettings::NoError)
        qWarning().noquote() << "could not keep the window's state in" << windowstate::file();
}

void MainWindow::restoreWindowState()
{
    QSettings state(windowstate::file(), QSettings::IniFormat);
    state.beginGroup(windowstate::group(workspace));
    if (state.contains("geometry"))
        restoreGeometry(state.value("geometry").toByteArray());
    if (state.contains("splitter"))
        splitter->restoreState(state.value("splitter").toByteArray());
    // No check for a missing key is needed here: the list then reads as empty and the flag below
    // as false.
    treeView.expandIds(state.value("expanded").toStringList());
    // The widths the user left stand; the first time, the titles are fitted.
    treeView.setTitleWidthByHand(state.value("title_width_by_hand").toBool());
    if (state.contains("columns"))
        treeView.setColumnWidths(toInts(state.value("columns").toList()));
    else
        treeView.fitTitleColumn();
}
