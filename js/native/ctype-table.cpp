// SPDX-License-Identifier: MIT
// The tables of ctype-table.h, filled in once when the module starts, from
// the C library's own classification and case functions in the C locale.
#include "ctype-table.h"

namespace {

unsigned short classes[256];
int32_t lower_case[256];
const unsigned short *class_table = classes;
const int32_t *lower_table = lower_case;

struct fill_table {
    fill_table()
    {
        for (int c = 0; c < 256; ++c) {
            unsigned mask = 0;
            mask |= isalnum(c) ? _ISalnum : 0;
            mask |= isalpha(c) ? _ISalpha : 0;
            mask |= isdigit(c) ? _ISdigit : 0;
            mask |= islower(c) ? _ISlower : 0;
            mask |= isxdigit(c) ? _ISxdigit : 0;
            mask |= isspace(c) ? _ISspace : 0;
            mask |= iscntrl(c) ? _IScntrl : 0;
            classes[c] = static_cast<unsigned short>(mask);
            lower_case[c] = tolower(c);
        }
    }
} const filled;

}  // namespace

extern "C" const unsigned short **__ctype_b_loc(void) { return &class_table; }

extern "C" const int32_t **__ctype_tolower_loc(void) { return &lower_table; }
