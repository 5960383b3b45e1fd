#include "samples.h"

QStringList WriteRt4410Samples(const QString&)
{
    return {};
}
