#pragma once

#include <cstddef>

// Maps the pages of [data, data + bytes) for writing in one call instead of one page fault per
// page at the first write: a series of millions of samples is written much sooner. Best effort;
// nothing happens where the system lacks the call.
void PrefaultForWriting(void* data, std::size_t bytes);
