/* SPDX-License-Identifier: MIT */
/* A program built against the installed explaining library alone: it asks
 * why a text is rejected. */
#include <stdio.h>
#include <string.h>

#include <probo-explain.h>

int main(void)
{
    struct probo_explanation why = {0, PROBO_REASON_NONE};

    if (probo_explain_ipv4("10.0.0.256", &why) != 0 || why.offset != 9 ||
        why.reason != PROBO_REASON_OCTET_TOO_LARGE ||
        strcmp(probo_reason_name(why.reason), "octet-too-large") != 0 ||
        strcmp(probo_reason_message(why.reason), "an IPv4 number is greater than 255") != 0) {
        fputs("unexpected explanation\n", stderr);
        return 1;
    }
    if (probo_explain_proxy("http://h:3128", &why) != 1 || why.reason != PROBO_REASON_NONE ||
        probo_explain_fqdn("a..b", NULL) != 0) {
        fputs("unexpected answers\n", stderr);
        return 1;
    }
    printf("libprobo-explain works: %s\n", probo_reason_message(PROBO_REASON_OCTET_TOO_LARGE));
    return 0;
}
