// SPDX-License-Identifier: MIT
// The parse functions against their twins and against an independent
// reading of the same text: an address with inet_pton, the prefix and the
// zone where the text puts them, and the canonical text with inet_ntop.
// Every test that runs a text through a twin (expect_twin_agrees) runs it
// through the parse function of the same name too.
#ifndef PROBO_TESTS_PARTS_H
#define PROBO_TESTS_PARTS_H

#include <arpa/inet.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <probo-explain.h>

namespace probo_test {

inline std::string show(const char *text) { return text == nullptr ? "NULL" : "\"" + std::string(text) + "\""; }

// Whether a parts struct was left alone: every byte still 0xa5.
template <class Parts>
bool untouched(const Parts &p)
{
    const unsigned char *b = reinterpret_cast<const unsigned char *>(&p);
    for (size_t i = 0; i < sizeof p; ++i)
        if (b[i] != 0xa5)
            return false;
    return true;
}

template <class Parts>
Parts poisoned()
{
    Parts p;
    memset(&p, 0xa5, sizeof p);
    return p;
}

inline bool all_zero(const unsigned char *bytes, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// Where glibc's inet_ntop does not write what RFC 5952 asks: it writes the
// last 32 bits of an address whose first 96 are zero (and which is not ::
// or ::1) as a dotted quad, "::1.2.3.4", where RFC 5952 writes "::102:304".
inline bool ntop_writes_a_compatible_tail(const unsigned char *b)
{
    return all_zero(b, 12) && (b[12] != 0 || b[13] != 0);
}

// The address `text` names (whole, from `offset` in the caller's text),
// read independently: inet_pton of the bytes before any '%' or '/', the
// zone between '%' and '/', the prefix after '/'.  `family` is 4 or 6.
inline void expect_address_reads(const std::string &where, const std::string &text, size_t offset, int family,
                                 const probo_address &a)
{
    EXPECT_EQ(a.family, family == 4 ? PROBO_ADDRESS_IPV4 : PROBO_ADDRESS_IPV6) << where;
    EXPECT_EQ(a.span.offset, offset) << where;
    EXPECT_EQ(a.span.length, text.size()) << where;
    const size_t slash = text.find('/');
    const std::string before_prefix = text.substr(0, slash);
    const size_t percent = before_prefix.find('%');
    const std::string bare = before_prefix.substr(0, percent);
    unsigned char bytes[16] = {0};
    ASSERT_EQ(inet_pton(family == 4 ? AF_INET : AF_INET6, bare.c_str(), bytes), 1) << where;
    EXPECT_EQ(memcmp(a.bytes, bytes, 16), 0) << where;
    EXPECT_EQ(a.has_prefix, slash != std::string::npos) << where;
    const unsigned prefix = slash != std::string::npos ? static_cast<unsigned>(atoi(text.c_str() + slash + 1)) : 0;
    EXPECT_EQ(a.prefix_length, prefix) << where;
    bool host_bits = false;
    if (a.has_prefix)
        for (unsigned bit = prefix; bit < (family == 4 ? 32u : 128u); ++bit)
            host_bits = host_bits || ((bytes[bit / 8] >> (7 - bit % 8)) & 1) != 0;
    EXPECT_EQ(a.host_bits_set, host_bits) << where;
    EXPECT_EQ(a.has_zone, percent != std::string::npos) << where;
    if (percent != std::string::npos) {
        const std::string zone = before_prefix.substr(percent + 1);
        EXPECT_EQ(a.zone.offset, offset + percent + 1) << where;
        EXPECT_EQ(a.zone.length, zone.size()) << where;
        EXPECT_EQ(std::string(a.zone_text), zone) << where;
    } else {
        EXPECT_EQ(a.zone.offset, 0u) << where;
        EXPECT_EQ(a.zone.length, 0u) << where;
        EXPECT_EQ(a.zone_text[0], '\0') << where;
    }
    EXPECT_TRUE(all_zero(a.reserved, sizeof a.reserved)) << where;

    // The canonical text: inet_ntop's where it follows RFC 5952, and read
    // back, the same parts.
    char canonical[80];
    const int length = probo_format_address(&a, canonical, sizeof canonical);
    ASSERT_GT(length, 0) << where;
    ASSERT_EQ(static_cast<size_t>(length), strlen(canonical)) << where;
    char ntop[INET6_ADDRSTRLEN];
    ASSERT_NE(inet_ntop(family == 4 ? AF_INET : AF_INET6, bytes, ntop, sizeof ntop), nullptr);
    std::string expected = ntop;
    if (family == 6 && ntop_writes_a_compatible_tail(bytes)) {
        EXPECT_EQ(std::string(canonical).find('.'), std::string::npos) << where << ": " << canonical;
        expected = std::string(canonical).substr(0, std::string(canonical).find_first_of("%/"));
    }
    if (percent != std::string::npos)
        expected += "%" + before_prefix.substr(percent + 1);
    if (slash != std::string::npos)
        expected += "/" + std::to_string(prefix);
    EXPECT_EQ(std::string(canonical), expected) << where;
    probo_address again;
    int (*parse)(const char *, probo_address *, probo_explanation *) =
        family == 4 ? probo_parse_ipv4_allow_cidr : probo_parse_ipv6_allow_cidr;
    ASSERT_EQ(parse(canonical, &again, nullptr), 1) << where << ": " << canonical;
    EXPECT_EQ(memcmp(again.bytes, a.bytes, 16), 0) << where << ": " << canonical;
    EXPECT_EQ(again.has_prefix, a.has_prefix) << where;
    EXPECT_EQ(again.prefix_length, a.prefix_length) << where;
    EXPECT_EQ(std::string(again.zone_text), std::string(a.zone_text)) << where;
}

using address_parse_fn = int (*)(const char *, probo_address *, probo_explanation *);

// The parse function of an address checker, by the name the tests give it.
inline address_parse_fn address_parse_of(const std::string &name, int &family)
{
    static const struct {
        const char *name;
        address_parse_fn parse;
        int family;
    } list[] = {
        {"probo_ipv4", probo_parse_ipv4, 4},
        {"probo_ipv4_with_cidr", probo_parse_ipv4_with_cidr, 4},
        {"probo_ipv4_allow_cidr", probo_parse_ipv4_allow_cidr, 4},
        {"probo_ipv6", probo_parse_ipv6, 6},
        {"probo_ipv6_with_cidr", probo_parse_ipv6_with_cidr, 6},
        {"probo_ipv6_allow_cidr", probo_parse_ipv6_allow_cidr, 6},
    };
    for (const auto &e : list)
        if (name == e.name) {
            family = e.family;
            return e.parse;
        }
    return nullptr;
}

// Answers and explanations equal, parts filled on acceptance only, and the
// parts those of the independent reading.
template <class Parts, class Parse>
bool expect_parse_answers(const std::string &where, Parse parse, int answer, const probo_explanation &twin,
                          Parts &parts)
{
    probo_explanation why;
    why.offset = 99999;
    why.reason = PROBO_REASON_LONE_SURROGATE;
    parts = poisoned<Parts>();
    EXPECT_EQ(parse(&parts, &why), answer) << where;
    EXPECT_EQ(why.reason, twin.reason) << where;
    EXPECT_EQ(why.offset, twin.offset) << where;
    Parts other = poisoned<Parts>();
    EXPECT_EQ(parse(&other, nullptr), answer) << where;
    EXPECT_EQ(parse(nullptr, nullptr), answer) << where;
    if (answer == 0) {
        EXPECT_TRUE(untouched(parts)) << where << ": parts written on a rejection";
        EXPECT_TRUE(untouched(other)) << where << ": parts written on a rejection with nothing to explain";
        return false;
    }
    // Asked for no explanation, the same parts.
    EXPECT_EQ(memcmp(&parts, &other, sizeof parts), 0) << where;
    return true;
}

// The authority `text` (from `offset` in the caller's text), cut as its
// rule describes: the user information up to the first '@', the user up to
// its first ':' and the password after; a host in brackets up to the ']',
// any other up to the first ':' (a dotted quad when it starts with a
// digit, a name otherwise); the port's digits after the ':'.
inline void expect_authority_reads(const std::string &where, const std::string &text, size_t offset,
                                   const probo_authority &a)
{
    EXPECT_TRUE(all_zero(a.reserved, sizeof a.reserved)) << where;
    EXPECT_EQ(a.present, !text.empty()) << where;
    if (text.empty())
        return;
    size_t host = 0;
    const size_t at = text.find('@');
    EXPECT_EQ(a.has_user, at != std::string::npos) << where;
    if (at != std::string::npos) {
        const size_t colon = text.substr(0, at).find(':');
        const size_t user_end = colon == std::string::npos ? at : colon;
        EXPECT_EQ(a.user.offset, offset) << where;
        EXPECT_EQ(a.user.length, user_end) << where;
        EXPECT_EQ(a.has_password, colon != std::string::npos) << where;
        if (colon != std::string::npos) {
            EXPECT_EQ(a.password.offset, offset + colon + 1) << where;
            EXPECT_EQ(a.password.length, at - colon - 1) << where;
        }
        host = at + 1;
    }
    size_t host_end, rest;
    probo_host_kind kind;
    if (text[host] == '[') {
        ++host;
        host_end = text.find(']', host);
        rest = host_end + 1;
        kind = PROBO_HOST_IPV6;
    } else {
        host_end = std::min(text.find(':', host), text.size());
        rest = host_end;
        kind = text[host] >= '0' && text[host] <= '9' ? PROBO_HOST_IPV4 : PROBO_HOST_NAME;
    }
    EXPECT_EQ(a.host_kind, kind) << where;
    EXPECT_EQ(a.host.offset, offset + host) << where;
    EXPECT_EQ(a.host.length, host_end - host) << where;
    if (kind == PROBO_HOST_NAME)
        EXPECT_EQ(a.address.family, PROBO_ADDRESS_NONE) << where;
    else
        expect_address_reads(where + " host", text.substr(host, host_end - host), offset + host,
                             kind == PROBO_HOST_IPV4 ? 4 : 6, a.address);
    EXPECT_EQ(a.has_port, rest < text.size()) << where;
    if (rest < text.size()) {
        EXPECT_EQ(text[rest], ':') << where;
        EXPECT_EQ(a.port.offset, offset + rest + 1) << where;
        EXPECT_EQ(a.port.length, text.size() - rest - 1) << where;
        EXPECT_EQ(a.port_number, strtoul(text.c_str() + rest + 1, nullptr, 10)) << where;
    } else {
        EXPECT_EQ(a.port_number, 0u) << where;
    }
}

// A proxy URL: the scheme's letters before "://", whatever their case, and
// the authority after.
inline void expect_proxy_reads(const std::string &where, const std::string &text, const probo_proxy_parts &p)
{
    EXPECT_TRUE(all_zero(p.reserved, sizeof p.reserved)) << where;
    EXPECT_EQ(p.present, !text.empty()) << where;
    if (text.empty())
        return;
    const size_t end = text.find("://");
    ASSERT_NE(end, std::string::npos) << where;
    std::string scheme = text.substr(0, end);
    for (char &c : scheme)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    const probo_scheme expected = scheme == "http"     ? PROBO_SCHEME_HTTP
                                  : scheme == "https"  ? PROBO_SCHEME_HTTPS
                                  : scheme == "socks4" ? PROBO_SCHEME_SOCKS4
                                  : scheme == "socks5" ? PROBO_SCHEME_SOCKS5
                                                       : PROBO_SCHEME_NONE;
    EXPECT_EQ(p.scheme, expected) << where;
    EXPECT_EQ(p.scheme_span.offset, 0u) << where;
    EXPECT_EQ(p.scheme_span.length, end) << where;
    expect_authority_reads(where, text.substr(end + 3), end + 3, p.authority);
}

// An authority with a path: the path from the first '/'.
inline void expect_authority_and_path_reads(const std::string &where, const std::string &text,
                                            const probo_authority_and_path_parts &p)
{
    EXPECT_TRUE(all_zero(p.reserved, sizeof p.reserved)) << where;
    const size_t slash = std::min(text.find('/'), text.size());
    EXPECT_EQ(p.path.offset, slash) << where;
    EXPECT_EQ(p.path.length, text.size() - slash) << where;
    expect_authority_reads(where, text.substr(0, slash), 0, p.authority);
}

// A no-proxy list cut at its commas: an entry with a leading dot is a
// domain, one inet_pton reads as IPv4 (before any prefix) an IPv4 entry,
// one with a ':' an IPv6 entry, any other a name.  Also with too small an
// array: the first entries, and the whole count.
inline void expect_noproxy_reads(const std::string &where, const std::string &text, const probo_noproxy_entry *e,
                                 size_t count)
{
    std::vector<std::string> entries;
    if (!text.empty())
        for (size_t from = 0;;) {
            const size_t comma = std::min(text.find(',', from), text.size());
            entries.push_back(text.substr(from, comma - from));
            if (comma == text.size())
                break;
            from = comma + 1;
        }
    ASSERT_EQ(count, entries.size()) << where;
    size_t offset = 0;
    for (size_t i = 0; i < count; offset += entries[i].size() + 1, ++i) {
        const std::string &entry = entries[i];
        const std::string here = where + " entry " + std::to_string(i);
        EXPECT_EQ(e[i].span.offset, offset) << here;
        EXPECT_EQ(e[i].span.length, entry.size()) << here;
        EXPECT_TRUE(all_zero(e[i].reserved, sizeof e[i].reserved)) << here;
        unsigned char bytes[4];
        const std::string bare = entry.substr(0, entry.find('/'));
        const probo_noproxy_kind kind = entry[0] == '.' ? PROBO_NOPROXY_DOMAIN
                                        : inet_pton(AF_INET, bare.c_str(), bytes) == 1 ? PROBO_NOPROXY_IPV4
                                        : entry.find(':') != std::string::npos         ? PROBO_NOPROXY_IPV6
                                                                                       : PROBO_NOPROXY_NAME;
        EXPECT_EQ(e[i].kind, kind) << here;
        if (kind == PROBO_NOPROXY_IPV4 || kind == PROBO_NOPROXY_IPV6)
            expect_address_reads(here, entry, offset, kind == PROBO_NOPROXY_IPV4 ? 4 : 6, e[i].address);
        else
            EXPECT_EQ(e[i].address.family, PROBO_ADDRESS_NONE) << here;
    }
}

// An integer: its sign, its digits (a leading 0 is the whole number), the
// rest its suffix, the first entry of the list equal to it.
inline void expect_integer_reads(const std::string &where, const std::string &value, const char *const *suffixes,
                                 const probo_integer &n)
{
    EXPECT_TRUE(all_zero(n.reserved, sizeof n.reserved)) << where;
    const bool negative = !value.empty() && value[0] == '-';
    const size_t start = negative ? 1 : 0;
    size_t end = start + 1;
    if (value[start] != '0')
        while (end < value.size() && value[end] >= '0' && value[end] <= '9')
            ++end;
    EXPECT_EQ(n.negative, negative) << where;
    EXPECT_EQ(n.digits.offset, start) << where;
    EXPECT_EQ(n.digits.length, end - start) << where;
    EXPECT_EQ(n.suffix.offset, end) << where;
    EXPECT_EQ(n.suffix.length, value.size() - end) << where;
    size_t index = PROBO_NO_SUFFIX;
    if (suffixes != nullptr)
        for (size_t i = 0; suffixes[i] != nullptr && index == PROBO_NO_SUFFIX; ++i)
            if (value.substr(end) == suffixes[i])
                index = i;
    EXPECT_EQ(n.suffix_index, index) << where;
}

// probo_parse_int (suffixes null) or probo_parse_int_with_suffix beside the
// twin on one value.
inline void expect_integer_parts_agree(const char *value, const char *min, const char *max,
                                       const char *const *suffixes)
{
    const std::string where = "probo_parse_int" + std::string(suffixes != nullptr ? "_with_suffix" : "") + "(" +
                              show(value) + ", " + show(min) + ", " + show(max) + ")";
    probo_explanation twin{};
    const int answer = suffixes != nullptr ? probo_explain_int_with_suffix(value, min, max, suffixes, &twin)
                                           : probo_explain_int(value, min, max, &twin);
    probo_integer n;
    if (expect_parse_answers(where,
                             [&](probo_integer *p, probo_explanation *w) {
                                 return suffixes != nullptr
                                            ? probo_parse_int_with_suffix(value, min, max, suffixes, p, w)
                                            : probo_parse_int(value, min, max, p, w);
                             },
                             answer, twin, n))
        expect_integer_reads(where, value, suffixes, n);
}

// The parse function named after a checker, beside its twin, on one text.
inline void expect_parts_agree(const char *name, const char *text, int answer, const probo_explanation &twin)
{
    const std::string where = std::string(name) + "'s parse(" + show(text) + ")";
    const std::string n = name;
    int family = 0;
    if (address_parse_fn parse = address_parse_of(n, family)) {
        probo_address a;
        if (expect_parse_answers(where, [&](probo_address *p, probo_explanation *w) { return parse(text, p, w); },
                                 answer, twin, a))
            expect_address_reads(where, text, 0, family, a);
    } else if (n.rfind("probo_uri_authority", 0) == 0) {
        const bool port = n.find("true") != std::string::npos || n.find("required") != std::string::npos;
        probo_authority a;
        if (expect_parse_answers(
                where, [&](probo_authority *p, probo_explanation *w) { return probo_parse_uri_authority(text, port, p, w); },
                answer, twin, a))
            expect_authority_reads(where, text, 0, a);
    } else if (n == "probo_authority_and_path") {
        probo_authority_and_path_parts a;
        if (expect_parse_answers(
                where,
                [&](probo_authority_and_path_parts *p, probo_explanation *w) {
                    return probo_parse_authority_and_path(text, p, w);
                },
                answer, twin, a))
            expect_authority_and_path_reads(where, text, a);
    } else if (n == "probo_proxy") {
        probo_proxy_parts a;
        if (expect_parse_answers(
                where, [&](probo_proxy_parts *p, probo_explanation *w) { return probo_parse_proxy(text, p, w); },
                answer, twin, a))
            expect_proxy_reads(where, text, a);
    } else if (n == "probo_noproxy") {
        // Room for every entry, for two, and none.
        static std::vector<probo_noproxy_entry> all(PROBO_NOPROXY_MAX_ENTRIES);
        size_t count = 99999;
        probo_explanation why{};
        EXPECT_EQ(probo_parse_noproxy(text, all.data(), all.size(), &count, &why), answer) << where;
        EXPECT_EQ(why.reason, twin.reason) << where;
        EXPECT_EQ(why.offset, twin.offset) << where;
        if (answer == 0) {
            EXPECT_EQ(count, 99999u) << where;
            probo_noproxy_entry one;
            memset(&one, 0xa5, sizeof one);
            EXPECT_EQ(probo_parse_noproxy(text, &one, 1, &count, nullptr), 0) << where;
            EXPECT_EQ(count, 99999u) << where;
            EXPECT_TRUE(untouched(one)) << where;
            return;
        }
        expect_noproxy_reads(where, text, all.data(), count);
        probo_noproxy_entry two[3];
        memset(two, 0xa5, sizeof two);
        size_t counted = 0;
        EXPECT_EQ(probo_parse_noproxy(text, two, 2, &counted, nullptr), 1) << where;
        EXPECT_EQ(counted, count) << where;
        for (size_t i = 0; i < 2 && i < count; ++i)
            EXPECT_EQ(memcmp(&two[i], &all[i], sizeof two[i]), 0) << where;
        EXPECT_TRUE(untouched(two[2])) << where;
        for (size_t i = count; i < 2; ++i)
            EXPECT_TRUE(untouched(two[i])) << where;
        EXPECT_EQ(probo_parse_noproxy(text, nullptr, 0, &counted, nullptr), 1) << where;
        EXPECT_EQ(counted, count) << where;
        EXPECT_EQ(probo_parse_noproxy(text, nullptr, 5, nullptr, nullptr), 1) << where;
    } else if (n == "probo_int") {
        expect_integer_parts_agree(text, "-100", "65535", nullptr);
    } else if (n == "probo_int_with_suffix") {
        static const char *const units[] = {"", "k", "M", nullptr};
        expect_integer_parts_agree(text, "0", "99", units);
    }
}

}  // namespace probo_test

#endif  // PROBO_TESTS_PARTS_H
