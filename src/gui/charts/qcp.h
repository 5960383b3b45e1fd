#pragma once

// qcustomplot.h spells the Qt keywords (signals, foreach) that the build switches off with
// QT_NO_KEYWORDS; they are defined for the length of the include only.
#ifndef signals
#define signals Q_SIGNALS
#define GRIDSCOPE_QCP_SIGNALS
#endif
#ifndef foreach
#define foreach Q_FOREACH
#define GRIDSCOPE_QCP_FOREACH
#endif

#include <qcustomplot.h>

#ifdef GRIDSCOPE_QCP_SIGNALS
#undef signals
#undef GRIDSCOPE_QCP_SIGNALS
#endif
#ifdef GRIDSCOPE_QCP_FOREACH
#undef foreach
#undef GRIDSCOPE_QCP_FOREACH
#endif
