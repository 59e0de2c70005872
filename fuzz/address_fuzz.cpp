// SPDX-License-Identifier: MIT
// IPv4 and IPv6 addresses: the three modes of each family agree with one
// another, and the bare checks agree with glibc's inet_pton on every text
// without a prefix length or a zone index.  Each explaining twin answers as
// its checker and explains within the text.
#include <arpa/inet.h>
#include <stdio.h>

#include <probo.h>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input = as_text(data, size);
    const fuzz_text text(input);
    const char *t = text.c_str();

    const size_t n = input.size();
    const int v4 = explained(answer(probo_ipv4(t)), n, probo_explain_ipv4, t);
    const int v4_with = explained(answer(probo_ipv4_with_cidr(t)), n, probo_explain_ipv4_with_cidr, t);
    const int v4_allow =
        explained(answer(probo_ipv4_allow_cidr(t)), n, probo_explain_ipv4_allow_cidr, t);
    FUZZ_ASSERT(v4_allow == (v4 || v4_with));
    FUZZ_ASSERT(!(v4 && v4_with));

    const int v6 = explained(answer(probo_ipv6(t)), n, probo_explain_ipv6, t);
    const int v6_with = explained(answer(probo_ipv6_with_cidr(t)), n, probo_explain_ipv6_with_cidr, t);
    const int v6_allow =
        explained(answer(probo_ipv6_allow_cidr(t)), n, probo_explain_ipv6_allow_cidr, t);
    FUZZ_ASSERT(v6_allow == (v6 || v6_with));
    FUZZ_ASSERT(!(v6 && v6_with));

    if (input.find_first_of("/%") == std::string::npos) {
        unsigned char buffer[16];
        FUZZ_ASSERT(v4 == (inet_pton(AF_INET, t, buffer) == 1));
        FUZZ_ASSERT(v6 == (inet_pton(AF_INET6, t, buffer) == 1));
    }
    FUZZ_ASSERT(text.unchanged());
    return 0;
}
