#pragma once

#include <QString>

// The program's version, from the CMake project version.
QString GridScopeVersion();
