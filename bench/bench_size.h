#pragma once

#include <QtGlobal>

// The benchmarks' input sizes. The test suite sets GRIDSCOPE_BENCH_SMOKE and runs every program
// once on tiny inputs, so that none of them rots unbuilt or unrun; the figures of such a run
// mean nothing.
inline bool BenchSmoke()
{
    return qEnvironmentVariableIsSet("GRIDSCOPE_BENCH_SMOKE");
}

inline int BenchSize(int full, int smoke)
{
    return BenchSmoke() ? smoke : full;
}
