/*
 * Returns the version string compiled in as GRIDSCOPE_VERSION.
 */
#include "version.h"

QString GridScopeVersion()
{
    return QStringLiteral(GRIDSCOPE_VERSION);
}
