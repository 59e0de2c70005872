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

#include <string>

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
        return false;
    }
    EXPECT_EQ(memcmp(&parts, &other, sizeof parts), 0) << where;
    return true;
}

// The parse function named after a checker, beside its twin, on one text.
inline void expect_parts_agree(const char *name, const char *text, int answer, const probo_explanation &twin)
{
    const std::string where = std::string(name) + "'s parse(" + show(text) + ")";
    int family = 0;
    if (address_parse_fn parse = address_parse_of(name, family)) {
        probo_address a;
        if (expect_parse_answers(where, [&](probo_address *p, probo_explanation *w) { return parse(text, p, w); },
                                 answer, twin, a))
            expect_address_reads(where, text, 0, family, a);
    }
}

}  // namespace probo_test

#endif  // PROBO_TESTS_PARTS_H
