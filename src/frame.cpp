// SPDX-License-Identifier: MIT
// The library frame: the one place where a checker allocates.
//
// Three checkers cut their input at a separator; they work on a copy made
// here with strdup and released with free, so the caller's string is never
// written and an allocation failure is a plain "not acceptable".
#include <stdlib.h>
#include <string.h>

#include "internal.h"

namespace probo {

text_copy::text_copy(const char *text) : data_(strdup(text)) {}

text_copy::~text_copy() { free(data_); }

}  // namespace probo
