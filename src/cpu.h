// SPDX-License-Identifier: MIT
// What the processor offers, as glibc has found it (x86_64): for the
// resolvers that choose a road when the library is loaded.
#ifndef PROBO_CPU_H
#define PROBO_CPU_H

#if defined(__x86_64__)
// glibc's header is C, and names bool as C does; clang's C++ does not know
// that name.
#if defined(__clang__)
#define _Bool bool
#endif
#include <sys/platform/x86.h>
#undef _Bool

namespace probo {

// Whether glibc counts the feature `index` (x86_cpu_*) as usable: the work
// of the header's x86_cpu_active, done here because a resolver runs before
// a sanitizer's runtime is ready, uninstrumented.
static inline __attribute__((always_inline, no_sanitize("address", "thread", "undefined"))) bool
cpu_feature_active(unsigned index)
{
    constexpr unsigned per_leaf = 8 * sizeof(unsigned) * 4;  // bits of a leaf's four registers
    const cpuid_feature *leaf = __x86_get_cpuid_feature_leaf(index / per_leaf);
    const unsigned bit = index % per_leaf;
    return (leaf->active_array[bit / 32] >> (bit % 32)) & 1;
}

}  // namespace probo
#endif

#endif  // PROBO_CPU_H
