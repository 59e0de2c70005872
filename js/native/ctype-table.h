/* SPDX-License-Identifier: MIT */
/*
 * The byte tables that the checkers read, for a C library without them.
 *
 * The checkers take their letter, digit and space classes from the class
 * table behind isalnum() and its siblings (glibc's __ctype_b_loc()), and
 * lower-case letters from the table behind tolower() (__ctype_tolower_loc()),
 * so a scanning loop costs a load per byte.  The WebAssembly build links
 * musl, which has no such tables; this header, included before every source
 * of that build, declares them with glibc's names, and ctype-table.cpp fills
 * them from musl's own functions in the C locale, the only locale of the
 * WebAssembly build.
 */
#ifndef PROBO_JS_CTYPE_TABLE_H
#define PROBO_JS_CTYPE_TABLE_H

#include <ctype.h>
#include <stdint.h>

#ifdef __GLIBC__
#error "ctype-table.h is for C libraries without glibc's class table"
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The classes the checkers test, one bit each. */
enum {
    _ISalnum = 1 << 0,
    _ISalpha = 1 << 1,
    _ISdigit = 1 << 2,
    _ISlower = 1 << 3,
    _ISxdigit = 1 << 4,
    _ISspace = 1 << 5,
    _IScntrl = 1 << 6
};

/* Each the address of a pointer to 256 entries, one for each unsigned byte:
 * its classes, and its lower-case form. */
const unsigned short **__ctype_b_loc(void);
const int32_t **__ctype_tolower_loc(void);

#ifdef __cplusplus
}
#endif

#endif /* PROBO_JS_CTYPE_TABLE_H */
