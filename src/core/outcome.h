#pragma once

#include <QString>

#include <utility>

// What a step that can fail tells its caller: success, or a failure with a reason the user can
// read (already translated) and, where the system gave one, the system's own error text. A step
// that also hands back a value or a detail returns a struct derived from this one. Report stays
// for an operation that collects several messages for the user.
struct Outcome {
    bool ok = true;
    QString reason;
    QString systemError;

    static Outcome success() { return {}; }
    static Outcome failure(QString reason, QString systemError = {})
    {
        Outcome outcome;
        outcome.ok = false;
        outcome.reason = std::move(reason);
        outcome.systemError = std::move(systemError);
        return outcome;
    }

    explicit operator bool() const { return ok; }
    // The reason with the system's error after it, for a box or a log line.
    QString text() const
    {
        return systemError.isEmpty() ? reason : QStringLiteral("%1 (%2)").arg(reason, systemError);
    }
};
