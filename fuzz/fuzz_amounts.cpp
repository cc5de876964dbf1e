// Feeds arbitrary note texts to the sum of bracketed amounts: any text gives a number, never a
// crash, and a text without a bracket sums to nothing.

#include "amounts.h"
#include "quiet.h"

#include <QString>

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
    const float sum = amountSum(text);
    if (!text.contains('[') && sum != 0.0f)
        std::abort();
    return 0;
}
