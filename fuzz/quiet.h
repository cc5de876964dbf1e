#pragma once

#include <QtGlobal>

// The readers log what they read; at thousands of inputs a second that output only slows the
// run and hides the fuzzer's own report.
inline void silenceQtMessages()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}
