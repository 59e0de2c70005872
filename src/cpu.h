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

// A chooser's name is the build's own, so that both static archives can be
// linked into one program: PROBO_JOIN(probo_choose_..._road_, PROBO_BUILD),
// given to the ifunc attribute as PROBO_QUOTE of it.
#define PROBO_JOIN2(a, b) a##b
#define PROBO_JOIN(a, b) PROBO_JOIN2(a, b)
#define PROBO_QUOTE2(x) #x
#define PROBO_QUOTE(x) PROBO_QUOTE2(x)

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

// Whether pext gathers the bits of a mask in a few cycles (and popcnt is
// there too): on every processor with BMI2 but AMD's families 15h to 18h
// (Excavator to Zen 2, and Hygon's), which run it as microcode, a step per
// bit of the mask.  The family is the one glibc read (CPUID leaf 1, its
// first register).
static inline __attribute__((always_inline, no_sanitize("address", "thread", "undefined"))) bool
cpu_gathers_bits_fast()
{
    if (!cpu_feature_active(x86_cpu_BMI2) || !cpu_feature_active(x86_cpu_POPCNT))
        return false;
    const unsigned signature = __x86_get_cpuid_feature_leaf(0)->cpuid_array[cpuid_register_index_eax];
    unsigned family = (signature >> 8) & 15;
    if (family == 15)
        family += (signature >> 20) & 255;
    return family < 0x15 || family > 0x18;
}

}  // namespace probo
#endif

#endif  // PROBO_CPU_H
