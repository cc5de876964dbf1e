#pragma once

#include <QByteArray>

// The database that the save loop rewrites: a large tree in the writer's own form, whose
// note "version" holds "v" + the number of the save, so that any complete file is exactly
// saveLoopDatabase(n) for one n.
inline QByteArray saveLoopDatabase(int version)
{
    const QByteArray v = "v" + QByteArray::number(version);
    QByteArray out = "<task name=\"root\">\n";
    out += "    <task name=\"" + v + "\" id=\"version\" flags=\"5\" text=\"" + v + "\"/>\n";
    const QByteArray filler = " a line of text long enough to make the file large";
    for (int group = 0; group < 100; ++group) {
        const QByteArray title = "Group " + QByteArray::number(group);
        out += "    <task name=\"" + title + "\" id=\"g" + QByteArray::number(group) +
               "\" flags=\"5\" text=\"" + title + "\">\n";
        for (int note = 0; note < 40; ++note) {
            const QByteArray text =
                "Note " + QByteArray::number(group) + "." + QByteArray::number(note) + filler;
            out += "        <task name=\"" + text + "\" id=\"n" + QByteArray::number(group) + "_" +
                   QByteArray::number(note) + "\" flags=\"5\" text=\"" + text + "\"/>\n";
        }
        out += "    </task>\n";
    }
    out += "</task>\n";
    return out;
}
