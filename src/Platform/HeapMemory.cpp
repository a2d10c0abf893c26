/*
 * Thin wrappers over two glibc calls, whose results are ignored.
 */
#include "Platform/HeapMemory.h"

#include <malloc.h>

void HeapMemory::keepPoolsFew()
{
    mallopt(M_ARENA_MAX, 2);
}

void HeapMemory::returnFreed()
{
    malloc_trim(0);
}
