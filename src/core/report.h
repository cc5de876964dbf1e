#pragma once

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
    void information(const QString& title, const QString& text)
    {
        messages.append({Message::Information, title, text});
    }
    void warning(const QString& title, const QString& text)
    {
        messages.append({Message::Warning, title, text});
    }
    void critical(const QString& title, const QString& text)
    {
        messages.append({Message::Critical, title, text});
    }
    bool isEmpty() const { return messages.isEmpty(); }

    QList<Message> messages;
};
