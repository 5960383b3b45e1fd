/*
 * Asks Linux to map the whole pages of a buffer for writing ahead of time, and does nothing on
 * other systems.
 */
#include "memory_hints.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

void PrefaultForWriting(void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    // Only whole pages inside the range are advised: with 4096-byte pages, data at 5000 and 10000
    // bytes gives first 8192 and last 12288, which is one page.
    const std::uintptr_t first = (std::uintptr_t(data) + page - 1) / page * page;
    const std::uintptr_t last = (std::uintptr_t(data) + bytes) / page * page;
    if (first < last)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}
