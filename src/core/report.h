#pragma once

#include <QDebug>
#include <QList>
#include <QString>

// What a core operation has to tell the user, in the order it happened. The core never shows
// a box: it fills a report, and the document shows it once the operation is over.
struct Message {
    enum Kind { Information, Warning, Critical };
    Kind kind = Information;
    QString title;
    QString text;
};

class Report
{
public:
    void warning(const QString& title, const QString& text)
    {
        messages.append({Message::Warning, title, text});
    }
    void critical(const QString& title, const QString& text)
    {
        messages.append({Message::Critical, title, text});
    }

    QList<Message> messages;
};

// The report an operation fills: the caller's, or for a caller that has nobody to tell (a
// benchmark, a fuzzer) one whose messages go to the log when the operation is over.
class ReportOrLog
{
public:
    explicit ReportOrLog(Report* report) : target(report ? *report : unshown) {}
    ~ReportOrLog()
    {
        for (const Message& message : unshown.messages)
            qWarning().noquote() << message.title << "|" << message.text;
    }
    ReportOrLog(const ReportOrLog&) = delete;
    ReportOrLog& operator=(const ReportOrLog&) = delete;

    Report& operator*() { return target; }
    Report* operator->() { return &target; }

private:
    Report unshown;
    Report& target;
};
