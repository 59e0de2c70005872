// SPDX-License-Identifier: MIT
// Authorities, paths, proxy URLs and no-proxy lists, and the relations
// between them: the two path checks are one check, a proxy URL is a scheme
// in any letter case and an authority with a port, and a no-proxy list is
// accepted exactly when each of its entries is.  Each explaining twin
// answers as its checker and explains within the text.
#include <ctype.h>
#include <stdio.h>

#include <probo.h>

#include "fuzz_support.h"

namespace {

// The longest authority that still fits a proxy URL of 511 bytes with any
// of the four scheme prefixes.
constexpr size_t max_proxy_authority = 511 - 9;
constexpr size_t max_noproxy = 4096;

const char *const schemes[] = {"http://", "https://", "socks4://", "socks5://"};

// A scheme prefix with its letters' case taken from the bits of a seed.
std::string mixed_case(const char *prefix, uint32_t seed)
{
    std::string s(prefix);
    for (size_t i = 0; i < s.size(); ++i)
        if (isalpha(static_cast<unsigned char>(s[i])) && (seed >> (i % 32) & 1))
            s[i] = static_cast<char>(toupper(static_cast<unsigned char>(s[i])));
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input = as_text(data, size);
    const fuzz_text text(input);
    const char *t = text.c_str();

    const size_t n = input.size();
    const int authority =
        explained(answer(probo_uri_authority(t, true)), n, probo_explain_uri_authority, t, true);
    explained(answer(probo_uri_authority(t, false)), n, probo_explain_uri_authority, t, false);
    const int path = answer(probo_uri_path_abempty(t));
    FUZZ_ASSERT(path == answer(probo_path_abempty(t)));
    explained(path, n, probo_explain_uri_path_abempty, t);
    explained(path, n, probo_explain_path_abempty, t);
    explained(answer(probo_authority_and_path(t)), n, probo_explain_authority_and_path, t);
    explained(answer(probo_proxy(t)), n, probo_explain_proxy, t);
    const int list = explained(answer(probo_noproxy(t)), n, probo_explain_noproxy, t);
    FUZZ_ASSERT(text.unchanged());

    if (!input.empty() && input.size() <= max_proxy_authority) {
        uint32_t seed = 0;
        for (size_t i = 0; i < size && i < 4; ++i)
            seed = seed << 8 | data[i];
        for (const char *scheme : schemes) {
            const fuzz_text url(mixed_case(scheme, seed) + input);
            FUZZ_ASSERT(answer(probo_proxy(url.c_str())) == authority);
        }
    }

    if (!input.empty() && input.size() <= max_noproxy) {
        bool every_entry = true;
        size_t start = 0;
        for (;;) {
            const size_t comma = input.find(',', start);
            const std::string entry = input.substr(start, comma - start);
            const fuzz_text e(entry);
            if (entry.empty() || answer(probo_noproxy(e.c_str())) == 0)
                every_entry = false;
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        FUZZ_ASSERT(list == (every_entry ? 1 : 0));
    }
    return 0;
}
