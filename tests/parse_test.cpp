// SPDX-License-Identifier: MIT
// The parse functions on the cases that show their parts: what each part
// holds, the canonical text of an address and how it is cut, the parts of
// a rejected text left alone.  Every text of the other tables and of the
// twins' corpus goes through the parse functions as well (tests/parts.h).
#include <arpa/inet.h>

#include <string>
#include <vector>

#include "support.h"

namespace {

using probo_test::poisoned;
using probo_test::untouched;

probo_address parsed(int (*parse)(const char *, probo_address *, probo_explanation *), const char *text)
{
    probo_address a = poisoned<probo_address>();
    EXPECT_EQ(parse(text, &a, nullptr), 1) << text;
    return a;
}

// RFC 5952 forms, and the zone and prefix as written.
TEST(FormatAddress, CanonicalText)
{
    const struct {
        const char *text, *canonical;
    } rows[] = {
        {"2001:DB8:0:0:0:0:0:1", "2001:db8::1"},
        {"2001:0db8:0000:0000:0001:0000:0000:0001", "2001:db8::1:0:0:1"},  // the first of two runs
        {"2001:db8:0:0:1:0:0:0", "2001:db8:0:0:1::"},                      // the longer run
        {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"},                  // one zero group stays
        {"0:0:0:0:0:0:0:0", "::"},
        {"::1", "::1"},
        {"1::", "1::"},
        {"::ffff:192.0.2.1", "::ffff:192.0.2.1"},
        {"0:0:0:0:0:FFFF:C000:0201", "::ffff:192.0.2.1"},
        {"::ffff:0.0.0.0", "::ffff:0.0.0.0"},
        {"64:ff9b::192.0.2.1", "64:ff9b::c000:201"},
        {"fe80::1%eth0", "fe80::1%eth0"},
        {"FE80:0::01%Eth0/64", "fe80::1%Eth0/64"},
        {"2001:db8::/32", "2001:db8::/32"},
        {"1:2:3:4:5:6:7::", "1:2:3:4:5:6:7:0"},
    };
    for (const auto &row : rows) {
        const probo_address a = parsed(probo_parse_ipv6_allow_cidr, row.text);
        char out[80];
        EXPECT_EQ(probo_format_address(&a, out, sizeof out), static_cast<int>(strlen(row.canonical))) << row.text;
        EXPECT_STREQ(out, row.canonical) << row.text;
    }
    const probo_address v4 = parsed(probo_parse_ipv4_allow_cidr, "192.0.2.0/24");
    char out[32];
    EXPECT_EQ(probo_format_address(&v4, out, sizeof out), 12);
    EXPECT_STREQ(out, "192.0.2.0/24");
}

// The one kind of address where glibc's inet_ntop does not write what
// RFC 5952 asks: the first 96 bits zero, and not :: or ::1 (it writes the
// deprecated IPv4-compatible form).  Every other address of the suites is
// compared with inet_ntop (tests/parts.h).
TEST(FormatAddress, WhereInetNtopDiffers)
{
    const struct {
        const char *text, *canonical, *ntop;
    } rows[] = {
        {"::1.2.3.4", "::102:304", "::1.2.3.4"},
        {"::0.1.0.0", "::1:0", "::0.1.0.0"},
        {"::1:2", "::1:2", "::0.1.0.2"},
    };
    for (const auto &row : rows) {
        const probo_address a = parsed(probo_parse_ipv6, row.text);
        char out[64], ntop[INET6_ADDRSTRLEN];
        probo_format_address(&a, out, sizeof out);
        EXPECT_STREQ(out, row.canonical) << row.text;
        ASSERT_NE(inet_ntop(AF_INET6, a.bytes, ntop, sizeof ntop), nullptr);
        EXPECT_STREQ(ntop, row.ntop) << row.text;
        EXPECT_TRUE(probo_test::ntop_writes_a_compatible_tail(a.bytes)) << row.text;
    }
    for (const char *text : {"::", "::1", "::1:2:3", "::ffff:1.2.3.4"})
        EXPECT_FALSE(probo_test::ntop_writes_a_compatible_tail(parsed(probo_parse_ipv6, text).bytes)) << text;
}

// Like snprintf: the length of the whole text, at most size bytes written
// with the NUL, nothing for a size of 0, -1 for no address.
TEST(FormatAddress, CutsLikeSnprintf)
{
    const probo_address a = parsed(probo_parse_ipv6_allow_cidr, "fe80::1%eth0/64");
    char out[8];
    memset(out, 'x', sizeof out);
    EXPECT_EQ(probo_format_address(&a, out, 0), 15);
    EXPECT_EQ(out[0], 'x');
    EXPECT_EQ(probo_format_address(&a, nullptr, 0), 15);
    EXPECT_EQ(probo_format_address(&a, out, 1), 15);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(probo_format_address(&a, out, sizeof out), 15);
    EXPECT_STREQ(out, "fe80::1");
    char exact[16];
    EXPECT_EQ(probo_format_address(&a, exact, sizeof exact), 15);
    EXPECT_STREQ(exact, "fe80::1%eth0/64");

    EXPECT_EQ(probo_format_address(nullptr, out, sizeof out), -1);
    probo_address none = a;
    none.family = PROBO_ADDRESS_NONE;
    EXPECT_EQ(probo_format_address(&none, out, sizeof out), -1);
}

// A bit set beyond the prefix is told, not rejected.
TEST(ParseAddress, HostBitsBeyondThePrefix)
{
    const struct {
        const char *text;
        bool host_bits;
    } v4[] = {{"10.0.0.5/8", true},  {"10.0.0.0/8", false}, {"10.128.0.0/9", false}, {"10.64.0.0/9", true},
              {"1.2.3.4/32", false}, {"0.0.0.0/0", false},  {"0.0.0.1/0", true},     {"10.0.0.5", false}};
    for (const auto &row : v4)
        EXPECT_EQ(parsed(probo_parse_ipv4_allow_cidr, row.text).host_bits_set, row.host_bits) << row.text;
    const struct {
        const char *text;
        bool host_bits;
    } v6[] = {{"fe80::1/64", true},      {"fe80::/64", false}, {"2001:db8::/32", false}, {"2001:db9::/31", true},
              {"::1/128", false},        {"::1/127", true},    {"::/0", false},          {"::ffff:10.0.0.1/104", true},
              {"fe80::1%eth0", false}};
    for (const auto &row : v6)
        EXPECT_EQ(parsed(probo_parse_ipv6_allow_cidr, row.text).host_bits_set, row.host_bits) << row.text;
}

// The parts of one address of each form, member by member.
TEST(ParseAddress, Members)
{
    const probo_address a = parsed(probo_parse_ipv6_with_cidr, "fe80::a:102:304%en0/10");
    EXPECT_EQ(a.family, PROBO_ADDRESS_IPV6);
    const unsigned char bytes[16] = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0a, 1, 2, 3, 4};
    EXPECT_EQ(memcmp(a.bytes, bytes, 16), 0);
    EXPECT_TRUE(a.has_prefix);
    EXPECT_EQ(a.prefix_length, 10u);
    EXPECT_TRUE(a.has_zone);
    EXPECT_EQ(a.zone.offset, 16u);
    EXPECT_EQ(a.zone.length, 3u);
    EXPECT_STREQ(a.zone_text, "en0");
    EXPECT_EQ(a.span.offset, 0u);
    EXPECT_EQ(a.span.length, 22u);
    EXPECT_EQ(memcmp(parsed(probo_parse_ipv6, "fe80::a:1.2.3.4").bytes, bytes, 16), 0);
    EXPECT_TRUE(a.host_bits_set);

    const probo_address b = parsed(probo_parse_ipv4, "192.0.2.1");
    EXPECT_EQ(b.family, PROBO_ADDRESS_IPV4);
    const unsigned char quad[16] = {192, 0, 2, 1};
    EXPECT_EQ(memcmp(b.bytes, quad, 16), 0);
    EXPECT_FALSE(b.has_prefix);
    EXPECT_FALSE(b.has_zone);
    EXPECT_EQ(b.prefix_length, 0u);
    EXPECT_EQ(b.zone_text[0], '\0');
}

// A rejected text, a null one included, leaves the parts as they were and
// is explained as the twin explains it.
TEST(ParseAddress, RejectionsLeaveThePartsAlone)
{
    for (const char *text : {static_cast<const char *>(nullptr), "", "1.2.3", "1.2.3.4/33", "fe80::1%", "::1::"}) {
        probo_address a = poisoned<probo_address>();
        probo_explanation why{}, twin{};
        EXPECT_EQ(probo_parse_ipv6_allow_cidr(text, &a, &why), 0);
        EXPECT_EQ(probo_explain_ipv6_allow_cidr(text, &twin), 0);
        EXPECT_EQ(why.reason, twin.reason);
        EXPECT_EQ(why.offset, twin.offset);
        EXPECT_TRUE(untouched(a));
    }
    probo_address a = poisoned<probo_address>();
    EXPECT_EQ(probo_parse_ipv4_with_cidr("1.2.3.4", &a, nullptr), 0);
    EXPECT_EQ(probo_parse_ipv6("::1/128", &a, nullptr), 0);
    EXPECT_TRUE(untouched(a));
}

}  // namespace
