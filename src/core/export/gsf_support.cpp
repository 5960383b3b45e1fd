/*
 * Initialises libgsf exactly once per process, even under concurrent first calls.
 */
#include "gsf_support.h"

#include <gsf/gsf-utils.h>
#include <mutex>

void EnsureGsfReady()
{
    static std::once_flag ready;
    std::call_once(ready, [] { gsf_init(); });
}
