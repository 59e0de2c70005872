/* SPDX-License-Identifier: MIT */
/* Compiled as C99 with -Wall -Wextra -Werror -pedantic: the public header
 * must stand alone in C. */
#include <probo.h>

int header_check_c(void);

int header_check_c(void)
{
    static const char *const units[] = {"", "k", 0};
    bool path = probo_uri_path_abempty("/");
    return probo_fqdn("a") + probo_int_with_suffix("1k", "0", "9", units) + (path ? 1 : 0) +
           probo_uri_authority("h", false);
}
