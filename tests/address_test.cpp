// Prefix lengths, IPv4 and IPv6 addresses.
#include <arpa/inet.h>
#include <ctype.h>

#include <probo.h>

#include <random>
#include <string>
#include <vector>

#include "support.h"

using probo_test::guarded;
using probo_test::text_case;

namespace {

using check_fn = int (*)(const char *);

void expect_all(check_fn check, const char *name, const std::vector<text_case> &cases)
{
    for (const auto &c : cases)
        EXPECT_EQ(check(guarded(c.text)), c.expected) << name << "(\"" << c.text << "\")";
}

// ---- Prefix lengths -----------------------------------------------------------

// What may follow an address, in the three modes, seen through both
// families: the rest is appended to an IPv4 address, to a plain IPv6
// address and to one with a dotted-quad tail (which takes the IPv6 bound).
struct prefix_case {
    std::string rest;
    int v4_none, v4_with, v4_allow;    // after an IPv4 address, bound 32
    int v6_none, v6_with, v6_allow;    // after an IPv6 address, bound 128
};

TEST(PrefixLength, ModesAndBounds)
{
    const std::vector<prefix_case> cases = {
        {"", 1, 0, 1, 1, 0, 1},
        {"/0", 0, 1, 1, 0, 1, 1},
        {"/00", 0, 0, 0, 0, 0, 0}, {"/08", 0, 0, 0, 0, 0, 0}, {"/012", 0, 0, 0, 0, 0, 0},
        {"/099", 0, 0, 0, 0, 0, 0}, {"/0128", 0, 0, 0, 0, 0, 0},
        {"/1", 0, 1, 1, 0, 1, 1}, {"/9", 0, 1, 1, 0, 1, 1}, {"/10", 0, 1, 1, 0, 1, 1},
        {"/32", 0, 1, 1, 0, 1, 1},
        {"/33", 0, 0, 0, 0, 1, 1}, {"/100", 0, 0, 0, 0, 1, 1}, {"/128", 0, 0, 0, 0, 1, 1},
        {"/129", 0, 0, 0, 0, 0, 0}, {"/999", 0, 0, 0, 0, 0, 0}, {"/1000", 0, 0, 0, 0, 0, 0},
        {"/2147483648", 0, 0, 0, 0, 0, 0}, {"/4294967296", 0, 0, 0, 0, 0, 0},
        {"/", 0, 0, 0, 0, 0, 0}, {"/a", 0, 0, 0, 0, 0, 0}, {"/1a", 0, 0, 0, 0, 0, 0},
        {"/ 8", 0, 0, 0, 0, 0, 0}, {"/+8", 0, 0, 0, 0, 0, 0}, {"/-1", 0, 0, 0, 0, 0, 0},
        {"//8", 0, 0, 0, 0, 0, 0}, {"/24 ", 0, 0, 0, 0, 0, 0}, {"/32/", 0, 0, 0, 0, 0, 0},
        {"/3 2", 0, 0, 0, 0, 0, 0}, {"/\xb9", 0, 0, 0, 0, 0, 0},
        // a byte of 0x80 and above after the digits (0xE9 is a letter in Latin-1)
        {"/0\xe9", 0, 0, 0, 0, 0, 0}, {"/2\xff", 0, 0, 0, 0, 0, 0}, {"/12\xe9", 0, 0, 0, 0, 0, 0},
        {"/128\xb9", 0, 0, 0, 0, 0, 0},
        {"x", 0, 0, 0, 0, 0, 0}, {" ", 0, 0, 0, 0, 0, 0}, {":80", 0, 0, 0, 0, 0, 0},
        {"\n", 0, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        const std::string v4 = "1.2.3.4" + c.rest;
        EXPECT_EQ(probo_ipv4(guarded(v4)), c.v4_none) << v4;
        EXPECT_EQ(probo_ipv4_with_cidr(guarded(v4)), c.v4_with) << v4;
        EXPECT_EQ(probo_ipv4_allow_cidr(guarded(v4)), c.v4_allow) << v4;
        // Addresses that no rest can extend into a longer address; the zone
        // only where the rest cannot extend the zone.
        std::vector<std::string> v6_addresses = {"1:2:3:4:5:6:7:8", "2001:db8::", "::ffff:1.2.3.4"};
        if (c.rest.empty() || c.rest[0] == '/')
            v6_addresses.push_back("fe80::1%eth0");
        for (const auto &address : v6_addresses) {
            const std::string v6 = address + c.rest;
            EXPECT_EQ(probo_ipv6(guarded(v6)), c.v6_none) << v6;
            EXPECT_EQ(probo_ipv6_with_cidr(guarded(v6)), c.v6_with) << v6;
            EXPECT_EQ(probo_ipv6_allow_cidr(guarded(v6)), c.v6_allow) << v6;
        }
    }
}

// ---- IPv4 -------------------------------------------------------------------

TEST(IPv4, Octets)
{
    expect_all(probo_ipv4, "probo_ipv4", {
        {"1.2.3.4", 1}, {"0.0.0.0", 1}, {"255.255.255.255", 1}, {"127.0.0.1", 1},
        {"100.200.250.255", 1}, {"1.2.3.0", 1}, {"0.1.2.3", 1}, {"9.99.199.249", 1},
        // 255 is the largest octet, in every position
        {"256.1.1.1", 0}, {"1.256.1.1", 0}, {"1.1.256.1", 0}, {"1.1.1.256", 0},
        {"999.1.1.1", 0}, {"260.1.1.1", 0},
        // no leading zeros: "010" is not guessed at as octal
        {"01.2.3.4", 0}, {"1.02.3.4", 0}, {"1.2.03.4", 0}, {"1.2.3.04", 0},
        {"1.2.3.00", 0}, {"00.1.2.3", 0}, {"1.2.3.010", 0},
        // at most three digits, however many there are: a long run is not
        // read as a number that could wrap around to a small one
        {"1234.1.1.1", 0}, {"1.2.3.1234", 0}, {"0001.1.1.1", 0},
        {"4294967296.1.1.1", 0}, {"1.2.3.4294967296", 0}, {"4294967551.1.1.1", 0},
        {"1.18446744073709551616.1.1", 0},
        // exactly four octets, no empty one
        {"", 0}, {"1", 0}, {"1.2", 0}, {"1.2.3", 0}, {"1.2.3.", 0}, {"1.2.3.4.", 0},
        {"1.2.3.4.5", 0}, {".1.2.3", 0}, {".1.2.3.4", 0}, {"1..2.3", 0}, {"...", 0},
        // no white space, sign, other notation or trailing byte
        {" 1.2.3.4", 0}, {"1.2.3.4 ", 0}, {"1 .2.3.4", 0}, {"1.2.3.4\n", 0},
        {"+1.2.3.4", 0}, {"-1.2.3.4", 0}, {"1.2.3.+4", 0}, {"0x1.2.3.4", 0},
        {"1.2.3.4a", 0}, {"1.2.3.4:80", 0}, {"1.2.3.4%eth0", 0}, {"1,2,3,4", 0},
        // digits are never taken from the locale (0xB9 is superscript one in Latin-1)
        {"1.2.3.\xb9", 0}, {"\xb9.2.3.4", 0},
    });
}

TEST(IPv4, PrefixLength)
{
    expect_all(probo_ipv4, "probo_ipv4", {{"1.2.3.4/24", 0}});
    expect_all(probo_ipv4_with_cidr, "probo_ipv4_with_cidr", {
        {"1.2.3.4/24", 1}, {"0.0.0.0/0", 1}, {"1.2.3.4/32", 1}, {"1.2.3.0/24", 1},
        {"1.2.3.4", 0}, {"1.2.3.4/33", 0}, {"1.2.3.4/024", 0}, {"1.2.3.4/ 24", 0},
        {"1.2.3.4/", 0}, {"1.2.3.4/24/", 0}, {"1.2.3.4/96", 0}, {"01.2.3.4/24", 0},
    });
    expect_all(probo_ipv4_allow_cidr, "probo_ipv4_allow_cidr", {
        {"1.2.3.4", 1}, {"1.2.3.4/24", 1}, {"1.2.3.4/32", 1}, {"1.2.3.4/33", 0},
        {"1.2.3.4/", 0}, {"", 0},
    });
}

// ---- IPv6 -------------------------------------------------------------------

TEST(IPv6, GroupsAndDoubleColon)
{
    expect_all(probo_ipv6, "probo_ipv6", {
        {"::", 1}, {"::1", 1}, {"1::", 1}, {"1::2", 1}, {"1:2:3:4:5:6:7:8", 1},
        {"ABCD:EF01:2345:6789:abcd:ef01:2345:6789", 1}, {"aBcD::EeFf", 1},
        {"0000:0000:0000:0000:0000:0000:0000:0000", 1}, {"00ab::", 1}, {"2001:db8::1", 1},
        // groups of 1 to 4 hexadecimal digits
        {"12345::", 0}, {"::12345", 0}, {"1:2:3:4:5:6:7:00008", 0}, {"g::", 0}, {"::g", 0},
        // the bytes around the hexadecimal letters are no digits
        {"::`", 0}, {"::@", 0}, {"::G", 0}, {"::/", 0}, {"::a`", 0}, {"::A@", 0},
        {"::af", 1}, {"::AF", 1}, {"::fa:9", 1}, {"::FA:0", 1},
        // a lone colon at either end, or an empty group
        {"", 0}, {":", 0}, {":1", 0}, {":1::2", 0}, {"1:", 0}, {"1::2:", 0},
        {"1:2:3:4:5:6:7:8:", 0}, {"1:2::3:", 0}, {"1:2:3:4:5:6:7:", 0},
        // one "::" at most, never three colons
        {":::", 0}, {"1:::2", 0}, {"::::", 0}, {"1::2::3", 0}, {"::1::", 0}, {"1:::", 0},
        // eight units: the "::" stands for at least one zero group
        {"1:2:3:4:5:6:7", 0}, {"1:2:3:4:5:6:7:8:9", 0},
        {"1:2:3:4:5:6:7::", 1}, {"::2:3:4:5:6:7:8", 1}, {"1:2:3:4:5:6::7", 1},
        {"1::3:4:5:6:7:8", 1}, {"1:2:3:4:5:6:7::8", 0}, {"::1:2:3:4:5:6:7:8", 0},
        {"1:2:3:4:5:6:7:8::", 0}, {"1::2:3:4:5:6:7:8", 0},
        // nothing around the address
        {" ::1", 0}, {"::1 ", 0}, {"::1\n", 0}, {"[::1]", 0}, {"::-1", 0}, {"::+1", 0},
        {"::1:80 ", 0}, {"::\xe9", 0}, {"\xe9::", 0},
    });
    std::string long_run = "1";
    for (int i = 1; i < 200; ++i)
        long_run += ":1";
    EXPECT_EQ(probo_ipv6(guarded(long_run)), 0);
    EXPECT_EQ(probo_ipv6(guarded("::" + long_run)), 0);
}

TEST(IPv6, DottedQuadTail)
{
    expect_all(probo_ipv6, "probo_ipv6", {
        {"::1.2.3.4", 1}, {"::ffff:1.2.3.4", 1}, {"::FFFF:0.0.0.0", 1},
        {"1:2:3:4:5:6:1.2.3.4", 1}, {"1::1.2.3.4", 1}, {"1:2:3:4:5::1.2.3.4", 1},
        {"1:2:3:4::5:1.2.3.4", 1}, {"::1:2:3:4:5:1.2.3.4", 1}, {"fe80::1.2.3.4", 1},
        {"::255.255.255.255", 1},
        // the tail fills the last two units exactly
        {"1:2:3:4:5:1.2.3.4", 0}, {"1:2:3:4:5:6:7:1.2.3.4", 0}, {"1:2:3:4:5:6::1.2.3.4", 0},
        {"::1:2:3:4:5:6:1.2.3.4", 0}, {"1.2.3.4", 0}, {"1.2.3.4::", 0},
        // its octets follow the IPv4 rules, and it comes last
        {"::1.2.3", 0}, {"::1.2.3.4.5", 0}, {"::1.2.3.04", 0}, {"::01.2.3.4", 0},
        {"::256.1.1.1", 0}, {"::1a.2.3.4", 0}, {"::a.2.3.4", 0}, {"::1234.2.3.4", 0},
        {"::.1.2.3", 0}, {"::1.2.3.4:1", 0}, {"::1.2.3.4::", 0}, {"::1.2.3.4.", 0},
        {"1.2.3.4::1", 0},
        // no zone after a tail
        {"::ffff:1.2.3.4%eth0", 0}, {"fe80::1.2.3.4%eth0", 0},
    });
    expect_all(probo_ipv6_with_cidr, "probo_ipv6_with_cidr", {
        {"::ffff:1.2.3.4/96", 1}, {"::ffff:1.2.3.4/128", 1}, {"::ffff:1.2.3.4/129", 0},
        {"::ffff:1.2.3.4", 0},
    });
    expect_all(probo_ipv6_allow_cidr, "probo_ipv6_allow_cidr", {{"::1.2.3.4/64", 1}});
}

TEST(IPv6, ZoneIndex)
{
    expect_all(probo_ipv6, "probo_ipv6", {
        {"fe80::1%eth0", 1}, {"fe80::%eth0", 1}, {"fe80:0:0:0:0:0:0:1%eth0", 1},
        {"fe80::1%1", 1}, {"fe80::1%ETH0", 1}, {"fe80::1%e", 1}, {"fe80::1%25eth0", 1},
        {"FE80::1%eth0", 1}, {"Fe80::1%eth0", 1}, {"fE80::%x", 1},
        {"fe80:1:2:3:4:5:6:7%eth0", 1},
        // only after a text that starts with "fe80:"
        {"::1%lo", 0}, {"::%eth0", 0}, {"ff02::1%eth0", 0}, {"fe81::1%eth0", 0},
        {"fe8::1%eth0", 0}, {"fe800::1%eth0", 0}, {"0fe80::1%eth0", 0},
        {"ae80::a%a", 0}, {"ge80::1%a", 0}, {"fd80::1%a", 0}, {"ff80::1%a", 0}, {"fe90::1%a", 0},
        {"fe81::1%a", 0}, {"::0%0", 0}, {"1::%a", 0}, {"fe80::%0", 1},
        {"1:2:3:4:5:6:7:8%eth0", 0},
        // the address before it is complete
        {"fe80%eth0", 0}, {"fe80:1%eth0", 0}, {"fe80:%eth0", 0}, {"%eth0", 0},
        // 1 to 15 alphanumeric bytes
        {"fe80::1%", 0}, {"fe80::1%eth0%1", 0}, {"fe80::1%eth-0", 0}, {"fe80::1%eth.0", 0},
        {"fe80::1%eth_0", 0}, {"fe80::1%eth0 ", 0}, {"fe80::1%%", 0}, {"fe80::1% ", 0},
        {"fe80::1%abcdefghijklmno", 1}, {"fe80::1%abcdefghijklmnop", 0},
        {"fe80::1%eth\xe9", 0}, {"fe80::1%/", 0},
    });
    expect_all(probo_ipv6_with_cidr, "probo_ipv6_with_cidr", {
        {"fe80::1%eth0/64", 1}, {"fe80::1%eth0/128", 1}, {"fe80::1%eth0/0", 1},
        {"fe80::1%abcdefghijklmno/64", 1}, {"fe80::1%abcdefghijklmnop/64", 0},
        {"fe80::1%eth0", 0}, {"fe80::1%eth0/129", 0}, {"fe80::1%eth0/", 0},
        {"fe80::1%/64", 0},
    });
    expect_all(probo_ipv6_allow_cidr, "probo_ipv6_allow_cidr", {
        {"fe80::1/64%eth0", 0}, {"fe80::1%eth0/64", 1}, {"fe80::1%eth0", 1},
    });
    expect_all(probo_ipv6, "probo_ipv6", {{"fe80::1%eth0/64", 0}});
}

TEST(IPv6, PrefixLength)
{
    expect_all(probo_ipv6_allow_cidr, "probo_ipv6_allow_cidr", {
        {"::/0", 1}, {"::1", 1}, {"::1/64", 1}, {"", 0}, {"/64", 0},
    });
    expect_all(probo_ipv6_with_cidr, "probo_ipv6_with_cidr", {
        {"::1/128", 1}, {"2001:db8::/32", 1}, {"fe80::/10", 1}, {"1:2:3:4:5:6:7:8/64", 1},
        {"::1/129", 0}, {"2001:db8::/032", 0}, {"::/", 0}, {"::/00", 0},
        {"1:2:3:4:5:6:7/64", 0}, {"::1/64/", 0}, {"/64", 0}, {"::1", 0}, {":::/64", 0},
    });
    expect_all(probo_ipv6, "probo_ipv6", {{"::1/64", 0}});
}

TEST(Address, NullPointers)
{
    for (check_fn check : {probo_ipv4, probo_ipv4_with_cidr, probo_ipv4_allow_cidr, probo_ipv6,
                           probo_ipv6_with_cidr, probo_ipv6_allow_cidr})
        EXPECT_EQ(check(nullptr), 0);
}

TEST(Address, ZoneFollowsTheLocale)
{
    PROBO_IN_LATIN1(latin1);
    EXPECT_EQ(probo_ipv6("fe80::1%eth\xe9"), 1);  // 0xE9 is a letter there
    EXPECT_EQ(probo_ipv6("fe80::1%eth\xd7"), 0);  // the multiplication sign is not
    EXPECT_EQ(probo_ipv6("fe80::1%\xff"), 1);     // 0xFF, the byte a signed char makes EOF
    EXPECT_EQ(probo_ipv6("::\xe9"), 0);           // groups are ASCII hex only
    EXPECT_EQ(probo_ipv4("1.2.3.\xb9"), 0);       // octets are ASCII digits only
    // nothing follows a prefix length, not even a letter of the locale
    EXPECT_EQ(probo_ipv6_with_cidr("::/0\xe9"), 0);
    EXPECT_EQ(probo_ipv6_with_cidr("::/2\xff"), 0);
    EXPECT_EQ(probo_ipv6_allow_cidr("::/64\xe9"), 0);
    EXPECT_EQ(probo_ipv4_with_cidr("1.2.3.4/0\xe9"), 0);
    EXPECT_EQ(probo_ipv4_allow_cidr("1.2.3.4/2\xff"), 0);
    // the link-local test folds case through the locale
    EXPECT_EQ(probo_ipv6("FE80::1%eth0"), 1);
}

// Groups are hexadecimal digits by byte range, not by the locale's class.
TEST(Address, GroupsIgnoreTheLocalesHexDigits)
{
    PROBO_IN_LOCALE(marks, probo_test::marks_name);
    ASSERT_TRUE(isxdigit(0xe9)) << "the locale was not made as tests/locales says";
    EXPECT_EQ(probo_ipv6("::\xe9"), 0);
    EXPECT_EQ(probo_ipv6("\xe9::"), 0);
    EXPECT_EQ(probo_ipv6("::1\xe9"), 0);
    EXPECT_EQ(probo_ipv6("::1"), 1);
}

// ---- Public vectors ---------------------------------------------------------

// Independent IPv6 vectors.  Where their rules and ours part, ours hold:
// white space is never allowed, a zone index is allowed after "fe80:", a
// prefix length needs a checker that allows one, and "1::1.2.3.4" (a line
// the source itself contradicts) is an address.
TEST(PublicVectors, IPv6)
{
    for (const char *file : {"ipv6.tsv", "ipv6-jsonschema.tsv"}) {
        for (const auto &row : probo_test::read_vectors(file, 1)) {
            const std::string &t = row.text;
            int expected = row.verdicts[0];
            if (t.find(' ') != std::string::npos)
                expected = 0;
            else if (t == "1::1.2.3.4" || t == "fe80::a%eth1")
                expected = 1;
            if (t.find('/') != std::string::npos) {
                // The sources call every prefix length invalid; here it is
                // simply not part of a bare address.
                EXPECT_EQ(probo_ipv6(guarded(t)), 0) << file << ':' << row.line << " " << t;
            } else {
                EXPECT_EQ(probo_ipv6(guarded(t)), expected)
                    << file << ':' << row.line << " " << t << " (" << row.note << ")";
            }
        }
    }
}

TEST(PublicVectors, IPv4)
{
    for (const auto &row : probo_test::read_vectors("ipv4.tsv", 1)) {
        // Through a C string the text ends at an embedded NUL, so what is left
        // is judged by itself.
        const int expected = row.cut_at_nul ? 1 : row.verdicts[0];
        if (row.text.find('/') != std::string::npos) {
            EXPECT_EQ(probo_ipv4(guarded(row.text)), 0) << row.text;
            EXPECT_EQ(probo_ipv4_with_cidr(guarded(row.text)), 1) << row.text;
        } else {
            EXPECT_EQ(probo_ipv4(guarded(row.text)), expected)
                << "line " << row.line << ": " << row.text << " (" << row.note << ")";
        }
    }
}

TEST(PublicVectors, GlibcInetPton)
{
    for (const auto &row : probo_test::read_vectors("inet_pton-glibc.tsv", 2)) {
        EXPECT_EQ(probo_ipv4(guarded(row.text)), row.verdicts[0])
            << "line " << row.line << ": " << row.text << " (" << row.note << ")";
        EXPECT_EQ(probo_ipv6(guarded(row.text)), row.verdicts[1])
            << "line " << row.line << ": " << row.text << " (" << row.note << ")";
    }
}

// ---- Against glibc ----------------------------------------------------------

// Generated texts: well-formed addresses of every shape, then mutated by
// deleting, inserting, replacing or doubling bytes, so most texts sit right
// at the edge of the grammar.
class address_generator {
public:
    explicit address_generator(unsigned seed) : rng_(seed) {}

    std::string ipv4()
    {
        std::string s;
        for (int i = 0; i < 4; ++i) {
            if (i)
                s += '.';
            s += std::to_string(pick(0, 3) == 0 ? pick(0, 9) : pick(0, 300));
        }
        return s;
    }

    std::string group()
    {
        static const char hex[] = "0123456789abcdefABCDEF";
        std::string g;
        const int digits = pick(1, 4);
        for (int i = 0; i < digits; ++i)
            g += hex[pick(0, 21)];
        return g;
    }

    std::string ipv6()
    {
        const bool tail = pick(0, 3) == 0;
        const int total = tail ? 6 : 8;
        std::vector<std::string> groups;
        const bool compress = pick(0, 2) != 0;
        const int written = compress ? pick(0, total - 1) : total;
        for (int i = 0; i < written; ++i)
            groups.push_back(group());
        std::string s;
        const int gap = compress ? pick(0, written) : -1;
        for (int i = 0; i <= written; ++i) {
            if (i == gap)
                s += "::";
            else if (i > 0 && i < written + (tail ? 1 : 0) && !(i - 1 == gap))
                s += ':';
            if (i < written)
                s += groups[i];
        }
        if (tail) {
            if (s.empty() || (s.back() != ':'))
                s += ':';
            s += ipv4();
        }
        return s;
    }

    std::string mutate(std::string s)
    {
        static const char bytes[] = "0123456789abcdefgABCDEFG:.::.. x-+\t\xe9";
        const int edits = pick(0, 3);
        for (int e = 0; e < edits; ++e) {
            const size_t at = s.empty() ? 0 : static_cast<size_t>(pick(0, static_cast<int>(s.size())));
            const char b = bytes[pick(0, sizeof bytes - 2)];
            switch (pick(0, 3)) {
            case 0:
                if (at < s.size())
                    s.erase(at, 1);
                break;
            case 1:
                s.insert(at, 1, b);
                break;
            case 2:
                if (at < s.size())
                    s[at] = b;
                break;
            default:
                if (at < s.size())
                    s.insert(at, s.substr(at, static_cast<size_t>(pick(1, 5))));
                break;
            }
        }
        return s;
    }

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

private:
    std::mt19937 rng_;
};

TEST(AgainstGlibc, InetPtonAgrees)
{
    address_generator gen(20261222);
    unsigned char buffer[16];
    int accepted4 = 0, accepted6 = 0;
    for (int i = 0; i < 400000; ++i) {
        const int kind = gen.pick(0, 2);
        std::string text = kind == 0 ? gen.ipv4() : gen.ipv6();
        if (kind == 2 || gen.pick(0, 1) == 0)
            text = gen.mutate(text);
        const int glibc4 = inet_pton(AF_INET, text.c_str(), buffer) == 1;
        const int glibc6 = inet_pton(AF_INET6, text.c_str(), buffer) == 1;
        accepted4 += glibc4;
        accepted6 += glibc6;
        ASSERT_EQ(probo_ipv4(text.c_str()), glibc4) << '"' << text << '"';
        ASSERT_EQ(probo_ipv6(text.c_str()), glibc6) << '"' << text << '"';
    }
    // The generator must reach both sides of both grammars.
    EXPECT_GT(accepted4, 10000);
    EXPECT_GT(accepted6, 50000);
}

}  // namespace
