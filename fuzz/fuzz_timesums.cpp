// Feeds arbitrary note texts to both readers of time marks: any text gives a number of seconds,
// never a crash, and a text without marks counts nothing.

#include "quiet.h"
#include "timesums.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QDateTime now(QDate(2024, 3, 1), QTime(12, 0));
    const int total = elapsedTotal(text, now);
    const int last = lastPeriod(text);
    if (!text.contains('[') && (total != 0 || last != 0))
        std::abort();
    return 0;
}
