#include "samples.h"

QStringList WriteKls8000Samples(const QString&)
{
    return {};
}
