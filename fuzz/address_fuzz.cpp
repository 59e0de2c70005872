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

    // The parse functions answer as the checkers, and their parts read back.
    using parse_fn = int (*)(const char *, probo_address *, probo_explanation *);
    const struct {
        int answer;
        parse_fn parse;
        int (*twin)(const char *, probo_explanation *);
    } parses[] = {{v4, probo_parse_ipv4, probo_explain_ipv4},
                  {v4_with, probo_parse_ipv4_with_cidr, probo_explain_ipv4_with_cidr},
                  {v4_allow, probo_parse_ipv4_allow_cidr, probo_explain_ipv4_allow_cidr},
                  {v6, probo_parse_ipv6, probo_explain_ipv6},
                  {v6_with, probo_parse_ipv6_with_cidr, probo_explain_ipv6_with_cidr},
                  {v6_allow, probo_parse_ipv6_allow_cidr, probo_explain_ipv6_allow_cidr}};
    for (const auto &p : parses) {
        probo_address a;
        if (parsed(p.answer, why_of(p.twin, t), n, a, [&](probo_address *parts, probo_explanation *why) { return p.parse(t, parts, why); })) {
            FUZZ_ASSERT(a.span.offset == 0 && a.span.length == n);
            check_address(a, n);
        }
    }

    if (input.find_first_of("/%") == std::string::npos) {
        unsigned char buffer[16];
        FUZZ_ASSERT(v4 == (inet_pton(AF_INET, t, buffer) == 1));
        FUZZ_ASSERT(v6 == (inet_pton(AF_INET6, t, buffer) == 1));
        probo_address a;
        if (probo_parse_ipv4(t, &a, nullptr) == 1 || probo_parse_ipv6(t, &a, nullptr) == 1) {
            FUZZ_ASSERT(inet_pton(a.family == PROBO_ADDRESS_IPV4 ? AF_INET : AF_INET6, t, buffer) == 1);
            FUZZ_ASSERT(memcmp(buffer, a.bytes, a.family == PROBO_ADDRESS_IPV4 ? 4 : 16) == 0);
        }
    }
    FUZZ_ASSERT(text.unchanged());
    return 0;
}
