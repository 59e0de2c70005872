/* SPDX-License-Identifier: MIT */
/* A program built against the installed library. */
#include <stdio.h>

#include <probo.h>

#if PROBO_VERSION_MAJOR != 1
#error "unexpected major version"
#endif

int main(void)
{
    if (probo_fqdn("example.org") != 1 || probo_ipv6("::1") != 1 || probo_proxy("http://h") != 0) {
        fputs("unexpected answers\n", stderr);
        return 1;
    }
    printf("libprobo %d.%d.%d works\n", PROBO_VERSION_MAJOR, PROBO_VERSION_MINOR, PROBO_VERSION_PATCH);
    return 0;
}
