/*
 * Keeps the depth in one plain counter, without locking; each raise needs one lower.
 */
#include "busy.h"

#include <QDebug>

namespace busy
{

namespace
{
int currentDepth = 0;
}

int depth()
{
    return currentDepth;
}

void raise()
{
    ++currentDepth;
}

void lower()
{
    // An unmatched lower is logged and leaves the depth at zero.
    if (currentDepth == 0) {
        qWarning() << "busy::lower without busy::raise";
        return;
    }
    --currentDepth;
}

} // namespace busy
