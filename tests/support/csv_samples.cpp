#include "samples.h"

QStringList WriteCsvSamples(const QString&, bool)
{
    return {};
}
