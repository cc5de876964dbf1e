#pragma once

#include "task.h"

#include <QStringList>

// Records what the tree tells a model: "+P#0:1-1" inserted, "-P#0:0-0" removed,
// "P#0:2>Q#0:0" moved. Tests that do not look at it pass unheard().
struct ListenerLog : TreeListener {
    QStringList events;
    int open = 0; // begin calls without their end

    static QString place(const Task* parent, int first, int last)
    {
        return (parent->id().isEmpty() ? QString("root") : parent->id()) + ":" +
               QString::number(first) + "-" + QString::number(last);
    }
    void beginInsert(Task* parent, int first, int last) override
    {
        events << "+" + place(parent, first, last);
        ++open;
    }
    void endInsert() override { --open; }
    void beginRemove(Task* parent, int first, int last) override
    {
        events << "-" + place(parent, first, last);
        ++open;
    }
    void endRemove() override { --open; }
    bool beginMove(Task* from, int row, Task* to, int destinationRow) override
    {
        events << place(from, row, row) + ">" + place(to, destinationRow, destinationRow);
        ++open;
        return true;
    }
    void endMove() override { --open; }
};

inline ListenerLog& unheard()
{
    static ListenerLog log;
    log.events.clear();
    return log;
}
