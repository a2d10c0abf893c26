#pragma once

// Marks a hot loop function to be built twice, for AVX2 and for the baseline,
// with the better one picked when the program loads; one build runs
// everywhere. Its loops are vectorised whatever the build's level: at -O2
// the compiler leaves any loop of unknown length scalar.
#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones) && !defined(__clang__)
#define VELMARCH_WIDE_VECTORS \
    __attribute__((target_clones("avx2", "default"), \
                   optimize("tree-vectorize", "vect-cost-model=dynamic")))
#elif __has_attribute(target_clones)
#define VELMARCH_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef VELMARCH_WIDE_VECTORS
#define VELMARCH_WIDE_VECTORS
#endif
