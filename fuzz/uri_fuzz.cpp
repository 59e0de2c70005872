// SPDX-License-Identifier: MIT
// Authorities, paths, proxy URLs and no-proxy lists, and the relations
// between them: the two path checks are one check, a proxy URL is a scheme
// in any letter case and an authority with a port, and a no-proxy list is
// accepted exactly when each of its entries is.  Each explaining twin
// answers as its checker and explains within the text.
#include <ctype.h>
#include <stdio.h>
#include <strings.h>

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

// The parse functions answer as the checkers, and their parts lie side by
// side within the text.
void check_parts(const char *t, size_t n, int authority, int optional, int list)
{
    for (const bool port : {true, false}) {
        probo_authority a;
        if (parsed(port ? authority : optional, why_of(probo_explain_uri_authority, t, port), n, a,
                   [&](probo_authority *p, probo_explanation *w) { return probo_parse_uri_authority(t, port, p, w); })) {
            FUZZ_ASSERT(a.present == (n > 0) && (!port || !a.present || a.has_port));
            span_set spans(n);
            check_authority(a, spans, n);
        }
    }
    probo_authority_and_path_parts ap;
    if (parsed(answer(probo_authority_and_path(t)), why_of(probo_explain_authority_and_path, t), n, ap,
               [&](probo_authority_and_path_parts *p, probo_explanation *w) {
                   return probo_parse_authority_and_path(t, p, w);
               })) {
        span_set spans(n);
        check_authority(ap.authority, spans, n);
        spans.add(ap.path);
        FUZZ_ASSERT(ap.path.offset + ap.path.length == n);
    }
    probo_proxy_parts px;
    if (parsed(answer(probo_proxy(t)), why_of(probo_explain_proxy, t), n, px,
               [&](probo_proxy_parts *p, probo_explanation *w) { return probo_parse_proxy(t, p, w); })) {
        FUZZ_ASSERT(px.present == (n > 0));
        if (px.present) {
            span_set spans(n);
            spans.add(px.scheme_span);
            FUZZ_ASSERT(px.scheme >= PROBO_SCHEME_HTTP && px.scheme <= PROBO_SCHEME_SOCKS5);
            FUZZ_ASSERT(px.scheme_span.length == strlen(schemes[px.scheme - 1]) - 3);
            FUZZ_ASSERT(strncasecmp(t, schemes[px.scheme - 1], px.scheme_span.length + 3) == 0);
            check_authority(px.authority, spans, n);
        }
    }
    static probo_noproxy_entry entries[PROBO_NOPROXY_MAX_ENTRIES];
    size_t count = ~static_cast<size_t>(0);
    probo_explanation why;
    FUZZ_ASSERT(probo_parse_noproxy(t, entries, PROBO_NOPROXY_MAX_ENTRIES, &count, &why) == list);
    const probo_explanation twin = why_of(probo_explain_noproxy, t);
    FUZZ_ASSERT(why.reason == twin.reason && why.offset == twin.offset);
    // Asked for no explanation: the same answer, count and first entry.
    probo_noproxy_entry first;
    memset(&first, 0xa5, sizeof first);
    size_t quiet_count = ~static_cast<size_t>(0);
    FUZZ_ASSERT(probo_parse_noproxy(t, &first, 1, &quiet_count, nullptr) == list);
    FUZZ_ASSERT(quiet_count == (list == 1 ? count : ~static_cast<size_t>(0)));
    if (list == 1 && count > 0)
        FUZZ_ASSERT(memcmp(&first, &entries[0], sizeof first) == 0);
    if (list == 1) {
        FUZZ_ASSERT(count <= PROBO_NOPROXY_MAX_ENTRIES && (count == 0) == (n == 0));
        span_set spans(n);
        for (size_t i = 0; i < count; ++i) {
            const probo_noproxy_entry &e = entries[i];
            spans.add(e.span);
            FUZZ_ASSERT(e.span.length > 0);
            if (e.kind == PROBO_NOPROXY_IPV4 || e.kind == PROBO_NOPROXY_IPV6) {
                FUZZ_ASSERT(e.address.family == (e.kind == PROBO_NOPROXY_IPV4 ? PROBO_ADDRESS_IPV4 : PROBO_ADDRESS_IPV6));
                FUZZ_ASSERT(e.address.span.offset == e.span.offset && e.address.span.length == e.span.length);
                check_address(e.address, n);
            } else {
                FUZZ_ASSERT((e.kind == PROBO_NOPROXY_DOMAIN) == (t[e.span.offset] == '.'));
                FUZZ_ASSERT(e.kind == PROBO_NOPROXY_NAME || e.kind == PROBO_NOPROXY_DOMAIN);
                FUZZ_ASSERT(e.address.family == PROBO_ADDRESS_NONE);
            }
            // The entries and the commas between them make the list.
            FUZZ_ASSERT(i + 1 == count ? e.span.offset + e.span.length == n : t[e.span.offset + e.span.length] == ',');
        }
    }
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
    const int optional = explained(answer(probo_uri_authority(t, false)), n, probo_explain_uri_authority, t, false);
    const int path = answer(probo_uri_path_abempty(t));
    FUZZ_ASSERT(path == answer(probo_path_abempty(t)));
    explained(path, n, probo_explain_uri_path_abempty, t);
    explained(path, n, probo_explain_path_abempty, t);
    explained(answer(probo_authority_and_path(t)), n, probo_explain_authority_and_path, t);
    explained(answer(probo_proxy(t)), n, probo_explain_proxy, t);
    const int list = explained(answer(probo_noproxy(t)), n, probo_explain_noproxy, t);
    check_parts(t, n, authority, optional, list);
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
