// SPDX-License-Identifier: MIT
// The parse functions on the cases that show their parts: what each part
// holds, the canonical text of an address and how it is cut, the parts of
// a rejected text left alone.  Every text of the other tables and of the
// twins' corpus goes through the parse functions as well (tests/parts.h).
#include <arpa/inet.h>
#include <sys/mman.h>
#include <unistd.h>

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

// IPv6 addresses whose groups have every length from 1 to 4 at every
// place, with a "::" standing for every run of groups at every place, with
// and without a dotted-quad tail, each at every alignment in a block of 64
// with its NUL at the end of a readable page, the bytes after it digits and
// colons: a reading that took a group's digits from the wrong bytes, lost a
// digit across a block's edge, or counted the bytes past the NUL, reads
// other bytes than inet_pton.
std::vector<std::string> ipv6_forms()
{
    static const char digits[] = "0123456789abcdefABCDEF";
    // Group g of an address with k groups: length lengths(g, k) digits,
    // starting from a place of the digits that moves with both.
    const auto group = [&](unsigned g, unsigned length) {
        std::string s;
        for (unsigned i = 0; i < length; ++i)
            s += digits[(3 * g + 5 * i + length) % (sizeof digits - 1)];
        return s;
    };
    std::vector<std::string> out;
    for (const bool tail : {false, true}) {
        const unsigned groups = tail ? 6 : 8;
        for (unsigned shape = 0; shape < 4; ++shape) {
            const auto length = [&](unsigned g) { return (g + shape) % 4 + 1; };
            // Every group written, and every run [from, from + run) left to a "::".
            for (unsigned from = 0; from <= groups; ++from)
                for (unsigned run = from == groups ? 0 : 1; from + run <= groups; ++run) {
                    const auto join = [&](unsigned first, unsigned end) {
                        std::string s;
                        for (unsigned g = first; g < end; ++g)
                            s += (g > first ? ":" : "") + group(g, length(g));
                        return s;
                    };
                    const std::string quad = std::to_string(shape * 60 + 7) + ".0.25" + std::to_string(shape) + ".9";
                    std::string s;
                    if (run == 0) {
                        s = join(0, groups) + (tail ? ":" + quad : "");
                    } else {
                        const std::string after = join(from + run, groups);
                        s = join(0, from) + "::" + after + (tail ? (after.empty() ? "" : ":") + quad : "");
                    }
                    out.push_back(s);
                    if (run == 0)
                        break;
                }
        }
    }
    return out;
}

TEST(ParseAddress, GroupsOfEveryLengthAtEveryPlaceAndAlignment)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    char *base =
        static_cast<char *>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(base, MAP_FAILED);
    ASSERT_EQ(mprotect(base + page, page, PROT_NONE), 0);
    for (const std::string &form : ipv6_forms())
        for (const std::string &text : {form, form + "/64"})
            for (size_t shift = 0; shift < 64; ++shift) {
                char *t = base + page - shift - text.size() - 1;
                memcpy(t, text.c_str(), text.size() + 1);
                for (size_t k = 0; k < shift; ++k)
                    t[text.size() + 1 + k] = "f:1:A"[k % 5];
                const std::string where = probo_test::c_literal(text) + " at shift " + std::to_string(shift);
                probo_address a = poisoned<probo_address>();
                ASSERT_EQ(probo_parse_ipv6_allow_cidr(t, &a, nullptr), 1) << where;
                probo_test::expect_address_reads(where, text, 0, 6, a);
            }
    munmap(base, 2 * page);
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

namespace {

// An accepted empty authority or proxy setting has no parts; an empty list
// no entries.
TEST(ParseParts, EmptyValuesHaveNoParts)
{
    probo_authority a = poisoned<probo_authority>();
    EXPECT_EQ(probo_parse_uri_authority("", false, &a, nullptr), 1);
    EXPECT_FALSE(a.present);
    EXPECT_EQ(probo_parse_uri_authority("", true, &a, nullptr), 1);
    probo_proxy_parts p = poisoned<probo_proxy_parts>();
    EXPECT_EQ(probo_parse_proxy("", &p, nullptr), 1);
    EXPECT_FALSE(p.present);
    EXPECT_EQ(p.scheme, PROBO_SCHEME_NONE);
    size_t count = 7;
    EXPECT_EQ(probo_parse_noproxy("", nullptr, 0, &count, nullptr), 1);
    EXPECT_EQ(count, 0u);
}

// One value of each composite kind, part by part.
TEST(ParseParts, Members)
{
    const char *url = "SOCKS5://user:pa:ss@[fe80::1%eth0]:1080";
    probo_proxy_parts p = poisoned<probo_proxy_parts>();
    ASSERT_EQ(probo_parse_proxy(url, &p, nullptr), 1);
    EXPECT_TRUE(p.present);
    EXPECT_EQ(p.scheme, PROBO_SCHEME_SOCKS5);
    EXPECT_EQ(p.scheme_span.length, 6u);
    const probo_authority &a = p.authority;
    EXPECT_TRUE(a.present && a.has_user && a.has_password && a.has_port);
    EXPECT_EQ(std::string(url + a.user.offset, a.user.length), "user");
    EXPECT_EQ(std::string(url + a.password.offset, a.password.length), "pa:ss");
    EXPECT_EQ(std::string(url + a.host.offset, a.host.length), "fe80::1%eth0");
    EXPECT_EQ(a.host_kind, PROBO_HOST_IPV6);
    EXPECT_EQ(a.address.span.offset, a.host.offset);
    EXPECT_EQ(std::string(url + a.address.zone.offset, a.address.zone.length), "eth0");
    EXPECT_EQ(std::string(url + a.port.offset, a.port.length), "1080");
    EXPECT_EQ(a.port_number, 1080u);

    probo_authority_and_path_parts ap = poisoned<probo_authority_and_path_parts>();
    ASSERT_EQ(probo_parse_authority_and_path("10.0.0.1/a%41", &ap, nullptr), 1);
    EXPECT_EQ(ap.authority.host_kind, PROBO_HOST_IPV4);
    EXPECT_FALSE(ap.authority.has_port);
    EXPECT_EQ(ap.path.offset, 8u);
    EXPECT_EQ(ap.path.length, 5u);
    ASSERT_EQ(probo_parse_authority_and_path("h", &ap, nullptr), 1);
    EXPECT_EQ(ap.authority.host_kind, PROBO_HOST_NAME);
    EXPECT_EQ(ap.path.offset, 1u);
    EXPECT_EQ(ap.path.length, 0u);

    const char *const units[] = {"k", "", "k", nullptr};
    probo_integer n = poisoned<probo_integer>();
    ASSERT_EQ(probo_parse_int_with_suffix("-12k", "-20", "20", units, &n, nullptr), 1);
    EXPECT_TRUE(n.negative);
    EXPECT_EQ(n.digits.offset, 1u);
    EXPECT_EQ(n.digits.length, 2u);
    EXPECT_EQ(n.suffix.offset, 3u);
    EXPECT_EQ(n.suffix.length, 1u);
    EXPECT_EQ(n.suffix_index, 0u);  // the first entry that matches
    ASSERT_EQ(probo_parse_int_with_suffix("5", "0", "9", units, &n, nullptr), 1);
    EXPECT_EQ(n.suffix_index, 1u);
    ASSERT_EQ(probo_parse_int("0", "0", "9", &n, nullptr), 1);
    EXPECT_FALSE(n.negative);
    EXPECT_EQ(n.suffix_index, PROBO_NO_SUFFIX);
}

// Every kind of entry, an entry the host-name rule takes that is a dotted
// quad among them.
TEST(ParseParts, NoProxyEntries)
{
    const char *list = "localhost,.example.com,10.0.0.1,10.0.0.5/8,::1,fe80::/10,1.2.3,01.2.3.4";
    const struct {
        const char *text;
        probo_noproxy_kind kind;
        bool host_bits;
    } expected[] = {
        {"localhost", PROBO_NOPROXY_NAME, false}, {".example.com", PROBO_NOPROXY_DOMAIN, false},
        {"10.0.0.1", PROBO_NOPROXY_IPV4, false},  {"10.0.0.5/8", PROBO_NOPROXY_IPV4, true},
        {"::1", PROBO_NOPROXY_IPV6, false},       {"fe80::/10", PROBO_NOPROXY_IPV6, false},
        {"1.2.3", PROBO_NOPROXY_NAME, false},     {"01.2.3.4", PROBO_NOPROXY_NAME, false},
    };
    probo_noproxy_entry e[10];
    size_t count = 0;
    ASSERT_EQ(probo_parse_noproxy(list, e, 10, &count, nullptr), 1);
    ASSERT_EQ(count, 8u);
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(std::string(list + e[i].span.offset, e[i].span.length), expected[i].text);
        EXPECT_EQ(e[i].kind, expected[i].kind) << expected[i].text;
        EXPECT_EQ(e[i].address.host_bits_set, expected[i].host_bits) << expected[i].text;
    }
    EXPECT_EQ(e[2].address.span.offset, 23u);
}

// The longest list has PROBO_NOPROXY_MAX_ENTRIES entries, kept whole past
// the few a parse holds in place; a list rejected at its last entry leaves
// the array and the count alone.
TEST(ParseParts, NoProxyListOfMostEntries)
{
    std::string list = "a";
    while (list.size() + 2 <= 4096)
        list += list.size() % 4 == 1 ? ",1" : ",b";
    ASSERT_EQ(list.size(), 4095u);
    std::vector<probo_noproxy_entry> e(PROBO_NOPROXY_MAX_ENTRIES + 1);
    size_t count = 0;
    ASSERT_EQ(probo_parse_noproxy(list.c_str(), e.data(), e.size(), &count, nullptr), 1);
    EXPECT_EQ(count, static_cast<size_t>(PROBO_NOPROXY_MAX_ENTRIES));
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(e[i].span.offset, 2 * i);
        EXPECT_EQ(e[i].kind, PROBO_NOPROXY_NAME);
    }
    const std::string broken = list + ",";
    std::vector<probo_noproxy_entry> untouched_entries(4);
    memset(untouched_entries.data(), 0xa5, 4 * sizeof(probo_noproxy_entry));
    count = 7;
    probo_explanation why{};
    EXPECT_EQ(probo_parse_noproxy(broken.c_str(), untouched_entries.data(), 4, &count, &why), 0);
    EXPECT_EQ(why.reason, PROBO_REASON_ENTRY_EMPTY);
    EXPECT_EQ(count, 7u);
    for (const auto &entry : untouched_entries)
        EXPECT_TRUE(untouched(entry));
}

// A long list of every kind of entry: the entries and addresses kept aside
// past those a parse holds in place are each their own text's.  A text one
// byte past the longest list, with one entry more than the most it can
// have, is explained as the twin explains it.
TEST(ParseParts, LongListsOfEveryKind)
{
    static const char *const kinds[] = {"10.0.0.5/8", "fe80::1%eth0", ".example.com", "2001:db8::/32",
                                        "192.0.2.1",  "host-1",       "::ffff:1.2.3.4"};
    std::string list;
    for (size_t i = 0; list.size() + 16 < 4096; ++i)
        list += (i == 0 ? "" : ",") + std::string(kinds[i % 7]);
    probo_explanation twin{};
    ASSERT_EQ(probo_explain_noproxy(list.c_str(), &twin), 1);
    probo_test::expect_parts_agree("probo_noproxy", list.c_str(), 1, twin);

    std::string longest = "a";
    while (longest.size() < 4097)
        longest += ",a";
    ASSERT_EQ(longest.size(), 4097u);
    const int answer = probo_explain_noproxy(longest.c_str(), &twin);
    EXPECT_EQ(answer, 0);
    probo_test::expect_parts_agree("probo_noproxy", longest.c_str(), answer, twin);
}

// A null text, bound or list is rejected as the twins reject it.
TEST(ParseParts, NullArguments)
{
    probo_explanation why{};
    EXPECT_EQ(probo_parse_uri_authority(nullptr, false, nullptr, &why), 0);
    EXPECT_EQ(why.reason, PROBO_REASON_NULL_ARGUMENT);
    EXPECT_EQ(probo_parse_proxy(nullptr, nullptr, &why), 0);
    EXPECT_EQ(probo_parse_authority_and_path(nullptr, nullptr, &why), 0);
    EXPECT_EQ(probo_parse_noproxy(nullptr, nullptr, 0, nullptr, &why), 0);
    EXPECT_EQ(probo_parse_int("1", nullptr, "2", nullptr, &why), 0);
    EXPECT_EQ(probo_parse_int_with_suffix("1", "0", "2", nullptr, nullptr, &why), 0);
    EXPECT_EQ(why.reason, PROBO_REASON_NULL_ARGUMENT);
}

}  // namespace
