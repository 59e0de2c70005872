// SPDX-License-Identifier: MIT
// Prefix lengths, IPv4 and IPv6 addresses.
#include <arpa/inet.h>
#include <ctype.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <probo-explain.h>
#include <probo.h>

#include <random>
#include <string>
#include <vector>

#include "support.h"

using probo_test::guarded;
using probo_test::text_case;

namespace {

using check_fn = int (*)(const char *);

// The checkers of the two families with their twins, by name.
struct family_checker {
    check_fn check;
    probo_test::twin_fn twin;
};
const family_checker ipv4_none{probo_ipv4, probo_explain_ipv4};
const family_checker ipv4_with{probo_ipv4_with_cidr, probo_explain_ipv4_with_cidr};
const family_checker ipv4_allow{probo_ipv4_allow_cidr, probo_explain_ipv4_allow_cidr};
const family_checker ipv6_none{probo_ipv6, probo_explain_ipv6};
const family_checker ipv6_with{probo_ipv6_with_cidr, probo_explain_ipv6_with_cidr};
const family_checker ipv6_allow{probo_ipv6_allow_cidr, probo_explain_ipv6_allow_cidr};

void expect_all(const family_checker &f, const char *name, const std::vector<text_case> &cases)
{
    for (const auto &c : cases)
        probo_test::expect_row(name, f.check, f.twin, c);
}

// ---- Prefix lengths -----------------------------------------------------------

// What may follow an address, in the three modes, seen through both
// families: the rest is appended to an IPv4 address, to a plain IPv6
// address and to one with a dotted-quad tail (which takes the IPv6 bound).
struct prefix_case {
    std::string rest;
    int v4_none, v4_with, v4_allow;    // after an IPv4 address, bound 32
    int v6_none, v6_with, v6_allow;    // after an IPv6 address, bound 128
    // Why the checkers that want or allow a prefix length reject the text,
    // and where, counted from the start of the rest; the checkers that
    // allow none reject any '/' there (prefix-not-allowed) and the rest
    // for the same reason as the others.
    const char *reason4 = nullptr;
    size_t at4 = 0;
    const char *reason6 = nullptr;
    size_t at6 = 0;
};

// One address and rest through the three checkers of a family.
void expect_modes(const family_checker (&modes)[3], const char *const (&names)[3],
                  const std::string &address, const prefix_case &c, const int (&answers)[3],
                  const char *reason, size_t at)
{
    const std::string text = address + c.rest;
    for (int m = 0; m < 3; ++m) {
        text_case row{text, answers[m], reason, address.size() + at};
        if (m == 0 && !c.rest.empty() && c.rest[0] == '/')
            row = {text, answers[m], "prefix-not-allowed", address.size()};
        else if (m == 1 && c.rest.empty())
            row = {text, answers[m], "prefix-required", address.size()};
        probo_test::expect_row(names[m], modes[m].check, modes[m].twin, row);
    }
}

TEST(PrefixLength, ModesAndBounds)
{
    const std::vector<prefix_case> cases = {
        {"", 1, 0, 1, 1, 0, 1},
        {"/0", 0, 1, 1, 0, 1, 1},
        {"/00", 0, 0, 0, 0, 0, 0, "prefix-leading-zero", 2, "prefix-leading-zero", 2},
        {"/08", 0, 0, 0, 0, 0, 0, "prefix-leading-zero", 2, "prefix-leading-zero", 2},
        {"/012", 0, 0, 0, 0, 0, 0, "prefix-leading-zero", 2, "prefix-leading-zero", 2},
        {"/099", 0, 0, 0, 0, 0, 0, "prefix-leading-zero", 2, "prefix-leading-zero", 2},
        {"/0128", 0, 0, 0, 0, 0, 0, "prefix-leading-zero", 2, "prefix-leading-zero", 2},
        {"/1", 0, 1, 1, 0, 1, 1}, {"/9", 0, 1, 1, 0, 1, 1}, {"/10", 0, 1, 1, 0, 1, 1},
        {"/32", 0, 1, 1, 0, 1, 1},
        {"/33", 0, 0, 0, 0, 1, 1, "prefix-too-large", 2, nullptr, 0},
        {"/100", 0, 0, 0, 0, 1, 1, "prefix-too-large", 3, nullptr, 0},
        {"/128", 0, 0, 0, 0, 1, 1, "prefix-too-large", 3, nullptr, 0},
        {"/129", 0, 0, 0, 0, 0, 0, "prefix-too-large", 3, "prefix-too-large", 3},
        {"/999", 0, 0, 0, 0, 0, 0, "prefix-too-large", 2, "prefix-too-large", 3},
        {"/1000", 0, 0, 0, 0, 0, 0, "prefix-too-large", 3, "prefix-too-large", 4},
        {"/2147483648", 0, 0, 0, 0, 0, 0, "prefix-too-large", 3, "prefix-too-large", 3},
        {"/4294967296", 0, 0, 0, 0, 0, 0, "prefix-too-large", 2, "prefix-too-large", 3},
        {"/", 0, 0, 0, 0, 0, 0, "prefix-missing", 1, "prefix-missing", 1},
        {"/a", 0, 0, 0, 0, 0, 0, "prefix-missing", 1, "prefix-missing", 1},
        {"/1a", 0, 0, 0, 0, 0, 0, "prefix-byte-not-allowed", 2, "prefix-byte-not-allowed", 2},
        {"/ 8", 0, 0, 0, 0, 0, 0, "prefix-missing", 1, "prefix-missing", 1},
        {"/+8", 0, 0, 0, 0, 0, 0, "prefix-missing", 1, "prefix-missing", 1},
        {"/-1", 0, 0, 0, 0, 0, 0, "prefix-missing", 1, "prefix-missing", 1},
        {"//8", 0, 0, 0, 0, 0, 0, "prefix-missing", 1, "prefix-missing", 1},
        {"/24 ", 0, 0, 0, 0, 0, 0, "trailing-white-space", 3, "trailing-white-space", 3},
        {"/32/", 0, 0, 0, 0, 0, 0, "prefix-byte-not-allowed", 3, "prefix-byte-not-allowed", 3},
        {"/3 2", 0, 0, 0, 0, 0, 0, "prefix-byte-not-allowed", 2, "prefix-byte-not-allowed", 2},
        {"/\xb9", 0, 0, 0, 0, 0, 0, "prefix-missing", 1, "prefix-missing", 1},
        // a byte of 0x80 and above after the digits (0xE9 is a letter in Latin-1)
        {"/0\xe9", 0, 0, 0, 0, 0, 0, "prefix-byte-not-allowed", 2, "prefix-byte-not-allowed", 2},
        {"/2\xff", 0, 0, 0, 0, 0, 0, "prefix-byte-not-allowed", 2, "prefix-byte-not-allowed", 2},
        {"/12\xe9", 0, 0, 0, 0, 0, 0, "prefix-byte-not-allowed", 3, "prefix-byte-not-allowed", 3},
        {"/128\xb9",  0, 0, 0, 0, 0, 0, "prefix-too-large", 3, "prefix-byte-not-allowed", 4},
        {"x", 0, 0, 0, 0, 0, 0, "address-byte-not-allowed", 0, "address-byte-not-allowed", 0},
        {" ", 0, 0, 0, 0, 0, 0, "trailing-white-space", 0, "trailing-white-space", 0},
        {":80", 0, 0, 0, 0, 0, 0, "address-with-port", 0, "address-with-port", 0},
        {"\n",  0, 0, 0, 0, 0, 0, "control-character", 0, "control-character", 0},
    };
    const family_checker v4_modes[3] = {ipv4_none, ipv4_with, ipv4_allow};
    const family_checker v6_modes[3] = {ipv6_none, ipv6_with, ipv6_allow};
    const char *const v4_names[3] = {"probo_ipv4", "probo_ipv4_with_cidr", "probo_ipv4_allow_cidr"};
    const char *const v6_names[3] = {"probo_ipv6", "probo_ipv6_with_cidr", "probo_ipv6_allow_cidr"};
    for (const auto &c : cases) {
        expect_modes(v4_modes, v4_names, "1.2.3.4", c, {c.v4_none, c.v4_with, c.v4_allow},
                     c.reason4, c.at4);
        // Addresses that no rest can extend into a longer address; the zone
        // only where the rest cannot extend the zone.
        std::vector<std::string> v6_addresses = {"1:2:3:4:5:6:7:8", "2001:db8::", "::ffff:1.2.3.4"};
        if (c.rest.empty() || c.rest[0] == '/')
            v6_addresses.push_back("fe80::1%eth0");
        for (const auto &address : v6_addresses) {
            // After eight groups a ':' would open a ninth; after "::" it
            // is a third colon.
            const bool ninth = address == v6_addresses[0] && c.rest[0] == ':';
            const bool third = address == v6_addresses[1] && c.rest[0] == ':';
            expect_modes(v6_modes, v6_names, address, c, {c.v6_none, c.v6_with, c.v6_allow},
                         ninth ? "ipv6-too-many-groups" : third ? "ipv6-triple-colon" : c.reason6, c.at6);
        }
    }
}

// The mistakes people make with addresses, each with the reason that names
// it and the offset the rules define.
TEST(Mistakes, Addresses)
{
    expect_all(ipv4_none, "probo_ipv4", {
        {" 192.0.2.1", 0, "leading-white-space", 0},
        {"192.0.2.1 ", 0, "trailing-white-space", 9},
        {"192.0.2.1\r", 0, "control-character", 9},
        {"\"192.0.2.1\"", 0, "value-quoted", 0},
        {"192.0.2.1:8080", 0, "address-with-port", 9},
        {"[192.0.2.1]", 0, "address-in-brackets", 0},
        {"192.0.2.1 8080", 0, "address-byte-not-allowed", 9},
    });
    expect_all(ipv6_none, "probo_ipv6", {
        {"2001:db8:::1", 0, "ipv6-triple-colon", 10},
        {":::1", 0, "ipv6-triple-colon", 2},
        {"[::1]", 0, "address-in-brackets", 0},
        {"[2001:db8::1]:443", 0, "address-in-brackets", 0},
        {" ::1", 0, "leading-white-space", 0},
        {"::1 ", 0, "trailing-white-space", 3},
        {"::1\n", 0, "control-character", 3},
        {"::ffff:192.0.2.1:80", 0, "address-with-port", 16},
        {"fe80::1%eth0 ", 0, "trailing-white-space", 12},
        {"1::2::3", 0, "ipv6-second-double-colon", 5},
    });
    expect_all(ipv4_with, "probo_ipv4_with_cidr", {
        {"10.0.0.0/8 ", 0, "trailing-white-space", 10},
        {"10.0.0.0/8\r", 0, "control-character", 10},
        // after "/0", the one prefix length that starts with 0
        {"10.0.0.0/0 ", 0, "trailing-white-space", 10},
        {"10.0.0.0/0\t", 0, "control-character", 10},
        {"10.0.0.0/0 x", 0, "prefix-byte-not-allowed", 10},
        {"10.0.0.0/0x", 0, "prefix-byte-not-allowed", 10},
        {"10.0.0.0/00", 0, "prefix-leading-zero", 10},
    });
    expect_all(ipv6_with, "probo_ipv6_with_cidr", {
        {"::/0 ", 0, "trailing-white-space", 4},
        {"::/0\r", 0, "control-character", 4},
        {"::/64 ", 0, "trailing-white-space", 5},
        {"fe80::1%eth0\r/64", 0, "control-character", 12},
    });
}

// ---- IPv4 -------------------------------------------------------------------

TEST(IPv4, Octets)
{
    expect_all(ipv4_none, "probo_ipv4", {
        {"1.2.3.4", 1}, {"0.0.0.0", 1}, {"255.255.255.255", 1}, {"127.0.0.1", 1},
        {"100.200.250.255", 1}, {"1.2.3.0", 1}, {"0.1.2.3", 1}, {"9.99.199.249", 1},
        // 255 is the largest octet, in every position
        {"256.1.1.1", 0, "octet-too-large", 2}, {"1.256.1.1", 0, "octet-too-large", 4},
        {"1.1.256.1", 0, "octet-too-large", 6}, {"1.1.1.256", 0, "octet-too-large", 8},
        {"999.1.1.1", 0, "octet-too-large", 2}, {"260.1.1.1", 0, "octet-too-large", 2},
        {"300.1.1.1", 0, "octet-too-large", 2}, {"1.2.3.399", 0, "octet-too-large", 8},
        // no leading zeros: "010" is not guessed at as octal
        {"01.2.3.4", 0, "octet-leading-zero", 1}, {"1.02.3.4", 0, "octet-leading-zero", 3},
        {"1.2.03.4", 0, "octet-leading-zero", 5}, {"1.2.3.04", 0, "octet-leading-zero", 7},
        {"1.2.3.00", 0, "octet-leading-zero", 7}, {"00.1.2.3", 0, "octet-leading-zero", 1},
        {"1.2.3.010", 0, "octet-leading-zero", 7},
        // at most three digits, however many there are: a long run is not
        // read as a number that could wrap around to a small one
        {"1234.1.1.1", 0, "octet-too-large", 3}, {"1.2.3.1234", 0, "octet-too-large", 9},
        {"0001.1.1.1", 0, "octet-leading-zero", 1},
        {"4294967296.1.1.1", 0, "octet-too-large", 2},
        {"1.2.3.4294967296", 0, "octet-too-large", 8},
        {"4294967551.1.1.1", 0, "octet-too-large", 2},
        {"1.18446744073709551616.1.1", 0, "octet-too-large", 5},
        // exactly four octets, no empty one
        {"", 0, "address-empty", 0}, {"1", 0, "ipv4-too-few-octets", 1},
        {"1.2", 0, "ipv4-too-few-octets", 3}, {"1.2.3", 0, "ipv4-too-few-octets", 5},
        {"1.2.3.", 0, "octet-missing", 6}, {"1.2.3.4.", 0, "ipv4-too-many-octets", 7},
        {"1.2.3.4.5", 0, "ipv4-too-many-octets", 7}, {".1.2.3", 0, "octet-missing", 0},
        {".1.2.3.4", 0, "octet-missing", 0}, {"1..2.3", 0, "octet-missing", 2},
        {"...", 0, "octet-missing", 0},
        // no white space, sign, other notation or trailing byte
        {" 1.2.3.4", 0, "leading-white-space", 0}, {"1.2.3.4 ", 0, "trailing-white-space", 7},
        {"1 .2.3.4", 0, "address-byte-not-allowed", 1},
        {"1.2.3.4\n", 0, "control-character", 7},
        {"+1.2.3.4", 0, "octet-missing", 0}, {"-1.2.3.4", 0, "octet-missing", 0},
        {"1.2.3.+4", 0, "octet-missing", 6}, {"0x1.2.3.4", 0, "address-byte-not-allowed", 1},
        {"1.2.3.4a", 0, "address-byte-not-allowed", 7},
        {"1.2.3.4:80", 0, "address-with-port", 7},
        {"1.2.3.4%eth0", 0, "address-byte-not-allowed", 7},
        {"1,2,3,4", 0, "address-byte-not-allowed", 1},
        // digits are never taken from the locale (0xB9 is superscript one in Latin-1)
        {"1.2.3.\xb9", 0, "octet-missing", 6}, {"\xb9.2.3.4", 0, "octet-missing", 0},
    });
}

TEST(IPv4, PrefixLength)
{
    expect_all(ipv4_none, "probo_ipv4", {{"1.2.3.4/24", 0, "prefix-not-allowed", 7}});
    expect_all(ipv4_with, "probo_ipv4_with_cidr", {
        {"1.2.3.4/24", 1}, {"0.0.0.0/0", 1}, {"1.2.3.4/32", 1}, {"1.2.3.0/24", 1},
        {"1.2.3.4", 0, "prefix-required", 7}, {"1.2.3.4/33", 0, "prefix-too-large", 9},
        {"1.2.3.4/024", 0, "prefix-leading-zero", 9}, {"1.2.3.4/ 24", 0, "prefix-missing", 8},
        {"1.2.3.4/", 0, "prefix-missing", 8}, {"1.2.3.4/24/", 0, "prefix-byte-not-allowed", 10},
        {"1.2.3.4/96", 0, "prefix-too-large", 9}, {"01.2.3.4/24", 0, "octet-leading-zero", 1},
    });
    expect_all(ipv4_allow, "probo_ipv4_allow_cidr", {
        {"1.2.3.4", 1}, {"1.2.3.4/24", 1}, {"1.2.3.4/32", 1},
        {"1.2.3.4/33", 0, "prefix-too-large", 9},
        {"1.2.3.4/", 0, "prefix-missing", 8}, {"", 0, "address-empty", 0},
        // a '/' before the fourth octet ends a quad that is too short, whatever
        // dots follow it
        {"1.2/3.4.5", 0, "address-byte-not-allowed", 3}, {"1.2.3/4.5.6", 0, "address-byte-not-allowed", 5},
        {"1/2.3.4.5", 0, "address-byte-not-allowed", 1},
    });
}

// ---- Block edges --------------------------------------------------------------

// A text at every alignment within 64 bytes, its NUL `shift` bytes before
// the end of a readable page that a page which cannot be read follows: a
// checker that reads past the NUL's page crashes the test.  The bytes after
// the NUL are digits and separators, which a checker that judged them would
// take for more address.
class every_alignment {
public:
    every_alignment()
    {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void *map = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED || mprotect(static_cast<char *>(map) + page_, page_, PROT_NONE) != 0) {
            ADD_FAILURE() << "mmap or mprotect failed";
            return;
        }
        base_ = static_cast<char *>(map);
    }
    ~every_alignment()
    {
        if (base_ != nullptr)
            munmap(base_, 2 * page_);
    }
    every_alignment(const every_alignment &) = delete;
    every_alignment &operator=(const every_alignment &) = delete;

    // Each checker and twin on the row at every shift: the same answer,
    // reason and offset as the row gives.
    void expect(const family_checker &f, const char *name, const text_case &row)
    {
        ASSERT_NE(base_, nullptr);
        for (size_t shift = 0; shift < 64; ++shift) {
            char *text = base_ + page_ - shift - row.text.size() - 1;
            memcpy(text, row.text.c_str(), row.text.size() + 1);
            for (size_t k = 0; k < shift; ++k)
                text[row.text.size() + 1 + k] = "1:.f0"[k % 5];
            ASSERT_EQ(f.check(text), row.expected) << name << "(" << probo_test::c_literal(row.text) << "), shift " << shift;
            probo_explanation why{};
            ASSERT_EQ(f.twin(text, &why), row.expected) << name << "(" << probo_test::c_literal(row.text) << "), shift " << shift;
            if (row.expected == 0)
                probo_test::expect_explained(name, why, row.text, row.reason, row.offset);
        }
    }

private:
    size_t page_ = 0;
    char *base_ = nullptr;
};

// The dotted quad is judged from the first 16 bytes at once: the longest
// quads, faults in the last bytes of those 16 and just past them, and texts
// that go on well past them.
TEST(IPv4, BlockEdges)
{
    every_alignment at;
    const std::vector<text_case> cases = {
        {"255.255.255.255", 1}, {"25.255.255.255", 1}, {"255.255.255.25", 1}, {"1.2.3.4", 1},
        {"0.0.0.0", 1}, {"255.255.255.256", 0, "octet-too-large", 14},
        {"255.255.255.2555", 0, "octet-too-large", 15}, {"255.255.255.255255", 0, "octet-too-large", 15},
        {"255.255.255.0255", 0, "octet-leading-zero", 13}, {"255.255.255.", 0, "octet-missing", 12},
        {"255.255.255.255.", 0, "ipv4-too-many-octets", 15}, {"255.255.255.255x", 0, "address-byte-not-allowed", 15},
        {"255.255.255.255/", 0, "prefix-not-allowed", 15}, {"255.255.255.25/", 0, "prefix-not-allowed", 14},
        {"255.255.255/255", 0, "address-byte-not-allowed", 11}, {"255.255.255", 0, "ipv4-too-few-octets", 11},
        {"255.255.2555.255", 0, "octet-too-large", 11}, {"0.0.0.0.0.0.0.0.0", 0, "ipv4-too-many-octets", 7},
        {"1.1.1.1111111111111111", 0, "octet-too-large", 9}, {"11111111111111111111", 0, "octet-too-large", 3},
        {"1.1.1.1 and then a long tail of text past the first two blocks", 0, "address-byte-not-allowed", 7},
        {"1.2.3..................", 0, "octet-missing", 6}, {"0.0.0..", 0, "octet-missing", 6},
        {"1.2.3.4\x80", 0, "address-byte-not-allowed", 7}, {"\xb1.2.3.4", 0, "octet-missing", 0},
        {"", 0, "address-empty", 0}, {"/", 0, "octet-missing", 0},
    };
    for (const auto &c : cases)
        at.expect(ipv4_none, "probo_ipv4", c);
    const std::vector<text_case> with_cases = {
        {"255.255.255.255/32", 1}, {"255.255.255.255/0", 1}, {"255.255.255.255/33", 0, "prefix-too-large", 17},
        {"255.255.255.255/", 0, "prefix-missing", 16}, {"255.255.255.255", 0, "prefix-required", 15},
        {"255.255.255.255/32/", 0, "prefix-byte-not-allowed", 18}, {"255.255.255.256/32", 0, "octet-too-large", 14},
    };
    for (const auto &c : with_cases)
        at.expect(ipv4_with, "probo_ipv4_with_cidr", c);
}

// ---- IPv6 -------------------------------------------------------------------

TEST(IPv6, GroupsAndDoubleColon)
{
    expect_all(ipv6_none, "probo_ipv6", {
        {"::", 1}, {"::1", 1}, {"1::", 1}, {"1::2", 1}, {"1:2:3:4:5:6:7:8", 1},
        {"ABCD:EF01:2345:6789:abcd:ef01:2345:6789", 1}, {"aBcD::EeFf", 1},
        {"0000:0000:0000:0000:0000:0000:0000:0000", 1}, {"00ab::", 1}, {"2001:db8::1", 1},
        // groups of 1 to 4 hexadecimal digits
        {"12345::", 0, "group-too-long", 4}, {"::12345", 0, "group-too-long", 6},
        {"1:2:3:4:5:6:7:00008", 0, "group-too-long", 18}, {"g::", 0, "group-missing", 0},
        {"::g", 0, "address-byte-not-allowed", 2},
        // the bytes around the hexadecimal letters are no digits
        {"::`", 0, "address-byte-not-allowed", 2}, {"::@", 0, "address-byte-not-allowed", 2},
        {"::G", 0, "address-byte-not-allowed", 2}, {"::/", 0, "prefix-not-allowed", 2},
        {"::a`", 0, "address-byte-not-allowed", 3}, {"::A@", 0, "address-byte-not-allowed", 3},
        {"::af", 1}, {"::AF", 1}, {"::fa:9", 1}, {"::FA:0", 1},
        // a lone colon at either end, or an empty group
        {"", 0, "address-empty", 0}, {":", 0, "group-missing", 1}, {":1", 0, "group-missing", 1},
        {":1::2", 0, "group-missing", 1}, {"1:", 0, "group-missing", 2},
        {"1::2:", 0, "group-missing", 5},
        {"1:2:3:4:5:6:7:8:", 0, "ipv6-too-many-groups", 15}, {"1:2::3:", 0, "group-missing", 7},
        {"1:2:3:4:5:6:7:", 0, "group-missing", 14}, {"::1:", 0, "group-missing", 4},
        {"1:.2.3.4", 0, "group-missing", 2}, {".::", 0, "group-missing", 0},
        // one "::" at most, never three colons
        {":::", 0, "ipv6-triple-colon", 2}, {"1:::2", 0, "ipv6-triple-colon", 3},
        {"::::", 0, "ipv6-triple-colon", 2}, {"1::2::3", 0, "ipv6-second-double-colon", 5},
        {"::1::", 0, "ipv6-second-double-colon", 4}, {"1:::", 0, "ipv6-triple-colon", 3},
        {"1::2:::", 0, "ipv6-second-double-colon", 5}, {"::1:::", 0, "ipv6-second-double-colon", 4},
        // eight units: the "::" stands for at least one zero group
        {"1:2:3x", 0, "address-byte-not-allowed", 5}, {"1:2:3:4:5:6:7 ", 0, "trailing-white-space", 13},
        {"1:2:3:4:5:6:7", 0, "ipv6-too-few-groups", 13},
        {"1:2:3:4:5:6:7:8:9", 0, "ipv6-too-many-groups", 15},
        {"1:2:3:4:5:6:7::", 1}, {"::2:3:4:5:6:7:8", 1}, {"1:2:3:4:5:6::7", 1},
        {"1::3:4:5:6:7:8", 1}, {"1:2:3:4:5:6:7::8", 0, "ipv6-too-many-groups", 15},
        {"::1:2:3:4:5:6:7:8", 0, "ipv6-too-many-groups", 15},
        {"1:2:3:4:5:6:7:8::", 0, "ipv6-too-many-groups", 15},
        {"1::2:3:4:5:6:7:8", 0, "ipv6-too-many-groups", 14},
        // the first fault decides, whatever follows it
        {"::f::fffff", 0, "ipv6-second-double-colon", 4}, {"12345::1::", 0, "group-too-long", 4},
        {"12345:", 0, "group-too-long", 4}, {":1::12345", 0, "group-missing", 1},
        {"1::2:3:4:5:6:7::", 0, "ipv6-too-many-groups", 14},
        {"::1::2:3:4:5:6:7:8", 0, "ipv6-second-double-colon", 4},
        {"1:2:3:4:5:6:7:8:9::", 0, "ipv6-too-many-groups", 15},
        // a third ':' ends the address at the "::" before it, whatever faults follow
        {":::0:", 0, "ipv6-triple-colon", 2}, {"1:::12345", 0, "ipv6-triple-colon", 3},
        {"1:::2::3", 0, "ipv6-triple-colon", 3},
        {"::::1:2:3:4:5:6:7:8:9", 0, "ipv6-triple-colon", 2},
        // nothing around the address
        {" ::1", 0, "leading-white-space", 0}, {"::1 ", 0, "trailing-white-space", 3},
        {"::1\n", 0, "control-character", 3}, {"[::1]", 0, "address-in-brackets", 0},
        {"::-1", 0, "address-byte-not-allowed", 2}, {"::+1", 0, "address-byte-not-allowed", 2},
        {"::1:80 ", 0, "trailing-white-space", 6}, {"::\xe9", 0, "address-byte-not-allowed", 2},
        {"\xe9::", 0, "group-missing", 0},
    });
    std::string long_run = "1";
    for (int i = 1; i < 200; ++i)
        long_run += ":1";
    EXPECT_EQ(probo_ipv6(guarded(long_run)), 0);
    EXPECT_EQ(probo_ipv6(guarded("::" + long_run)), 0);
}

// A byte at or above 0x80 (negative where plain char is signed) where an
// address could end: after a group too few, after "::", after eight groups,
// after a dotted-quad tail, and at the end of the longest addresses the
// blocks read, at every place against a block.  Each is a byte not allowed
// at its own offset, never too few groups, whichever way the locale
// classifies it and whatever may follow.
void expect_high_bytes_after_the_address()
{
    std::vector<text_case> rows;
    for (const char *high : {"\x80", "\xe9", "\xff"}) {
        for (const char *address :
             {"a", "1:2", "1:2:3:4:5:6:7", "::", "1::", "::1", "1::2", "1:2:3:4:5:6:7:8", "::ffff:1.2.3.4",
              "1111:2222:3333:4444:5555:6666:7777", "1111:2222:3333:4444:5555:6666:7777:8888"})
            rows.push_back({std::string(address) + high, 0, "address-byte-not-allowed", strlen(address)});
        // where a group is wanted, a group is missing
        rows.push_back({std::string(high), 0, "group-missing", 0});
        rows.push_back({std::string("1:") + high, 0, "group-missing", 2});
    }
    every_alignment at;
    for (const auto &row : rows) {
        at.expect(ipv6_none, "probo_ipv6", row);
        at.expect(ipv6_with, "probo_ipv6_with_cidr", row);
        at.expect(ipv6_allow, "probo_ipv6_allow_cidr", row);
    }
}

TEST(IPv6, HighByteAfterTheAddress)
{
    probo_test::thread_locale c_locale("C");
    ASSERT_TRUE(c_locale.ok());
    expect_high_bytes_after_the_address();
}

TEST(IPv6, HighByteAfterTheAddressInLatin1)
{
    PROBO_IN_LATIN1(latin1);
    ASSERT_TRUE(isalpha(0xe9)) << "the locale was not made as tests/locales says";
    expect_high_bytes_after_the_address();
}

TEST(IPv6, DottedQuadTail)
{
    expect_all(ipv6_none, "probo_ipv6", {
        {"::1.2.3.4", 1}, {"::ffff:1.2.3.4", 1}, {"::FFFF:0.0.0.0", 1},
        {"1:2:3:4:5:6:1.2.3.4", 1}, {"1::1.2.3.4", 1}, {"1:2:3:4:5::1.2.3.4", 1},
        {"1:2:3:4::5:1.2.3.4", 1}, {"::1:2:3:4:5:1.2.3.4", 1}, {"fe80::1.2.3.4", 1},
        {"::255.255.255.255", 1},
        // the tail fills the last two units exactly
        {"1:2:3:4:5:1.2.3.4", 0, "ipv4-tail-misplaced", 11},
        {"1:2:3:4:5:6:7:1.2.3.4", 0, "ipv4-tail-misplaced", 15},
        {"1:2:3:4:5:6::1.2.3.4", 0, "ipv4-tail-misplaced", 14},
        {"::1:2:3:4:5:6:1.2.3.4", 0, "ipv4-tail-misplaced", 15},
        {"1.2.3.4", 0, "ipv4-tail-misplaced", 1}, {"1.2.3.4::", 0, "ipv4-tail-misplaced", 1},
        // its octets follow the IPv4 rules, and it comes last
        {"::1.2.3", 0, "ipv4-too-few-octets", 7}, {"::1.2.3.4.5", 0, "ipv4-too-many-octets", 9},
        {"::1.2.3.04", 0, "octet-leading-zero", 9}, {"::01.2.3.4", 0, "octet-leading-zero", 4},
        {"::256.1.1.1", 0, "octet-too-large", 5}, {"::1a.2.3.4", 0, "address-byte-not-allowed", 4},
        {"::a.2.3.4", 0, "octet-missing", 3}, {"::1234.2.3.4", 0, "octet-too-large", 6},
        {"::.1.2.3", 0, "address-byte-not-allowed", 2},
        {"::1.2.3.4:1", 0, "address-with-port", 9},
        {"::1.2.3.4::", 0, "address-byte-not-allowed", 9},
        {"::1.2.3.4.", 0, "ipv4-too-many-octets", 9},
        {"1.2.3.4::1", 0, "ipv4-tail-misplaced", 1},
        // after a closing "::" a '.' starts no tail, however many groups came before
        {"1:2:3:4:5:6:7::.1.2.3", 0, "address-byte-not-allowed", 15},
        {"1:2:3:4:5:6::.", 0, "address-byte-not-allowed", 13},
        // no zone after a tail
        {"::ffff:1.2.3.4%eth0", 0, "address-byte-not-allowed", 14},
        {"fe80::1.2.3.4%eth0", 0, "address-byte-not-allowed", 13},
    });
    expect_all(ipv6_with, "probo_ipv6_with_cidr", {
        {"::ffff:1.2.3.4/96", 1}, {"::ffff:1.2.3.4/128", 1},
        {"::ffff:1.2.3.4/129", 0, "prefix-too-large", 17},
        {"::ffff:1.2.3.4", 0, "prefix-required", 14},
    });
    expect_all(ipv6_allow, "probo_ipv6_allow_cidr", {{"::1.2.3.4/64", 1}});
}

TEST(IPv6, ZoneIndex)
{
    expect_all(ipv6_none, "probo_ipv6", {
        {"fe80::1%eth0", 1}, {"fe80::%eth0", 1}, {"fe80:0:0:0:0:0:0:1%eth0", 1},
        {"fe80::1%1", 1}, {"fe80::1%ETH0", 1}, {"fe80::1%e", 1}, {"fe80::1%25eth0", 1},
        {"FE80::1%eth0", 1}, {"Fe80::1%eth0", 1}, {"fE80::%x", 1},
        {"fe80:1:2:3:4:5:6:7%eth0", 1},
        // only after a text that starts with "fe80:"
        {"::1%lo", 0, "zone-not-allowed", 3}, {"::%eth0", 0, "zone-not-allowed", 2},
        {"ff02::1%eth0", 0, "zone-not-allowed", 7}, {"fe81::1%eth0", 0, "zone-not-allowed", 7},
        {"fe8::1%eth0", 0, "zone-not-allowed", 6}, {"fe800::1%eth0", 0, "group-too-long", 4},
        {"0fe80::1%eth0", 0, "group-too-long", 4},
        {"ae80::a%a", 0, "zone-not-allowed", 7}, {"ge80::1%a", 0, "group-missing", 0},
        {"fd80::1%a", 0, "zone-not-allowed", 7}, {"ff80::1%a", 0, "zone-not-allowed", 7},
        {"fe90::1%a", 0, "zone-not-allowed", 7},
        {"fe81::1%a", 0, "zone-not-allowed", 7}, {"::0%0", 0, "zone-not-allowed", 3},
        {"1::%a", 0, "zone-not-allowed", 3}, {"fe80::%0", 1},
        {"1:2:3:4:5:6:7:8%eth0", 0, "zone-not-allowed", 15},
        // the address before it is complete
        {"fe80%eth0", 0, "ipv6-too-few-groups", 4}, {"fe80:1%eth0", 0, "ipv6-too-few-groups", 6},
        {"fe80:%eth0", 0, "group-missing", 5}, {"%eth0", 0, "group-missing", 0},
        // 1 to 15 alphanumeric bytes
        {"fe80::1%", 0, "zone-empty", 8}, {"fe80::1%eth0%1", 0, "zone-byte-not-allowed", 12},
        {"fe80::1%eth-0", 0, "zone-byte-not-allowed", 11},
        {"fe80::1%eth.0", 0, "zone-byte-not-allowed", 11},
        {"fe80::1%eth_0", 0, "zone-byte-not-allowed", 11},
        {"fe80::1%eth0 ", 0, "trailing-white-space", 12},
        {"fe80::1%%", 0, "zone-byte-not-allowed", 8}, {"fe80::1% ", 0, "trailing-white-space", 8},
        {"fe80::1%abcdefghijklmno", 1}, {"fe80::1%abcdefghijklmnop", 0, "zone-too-long", 23},
        {"fe80::1%eth\xe9", 0, "zone-byte-not-allowed", 11}, {"fe80::1%/", 0, "zone-empty", 8},
        // the bytes just outside the ranges of digits and letters
        {"fe80::1%AZaz09", 1}, {"fe80::1%eth:", 0, "zone-byte-not-allowed", 11},
        {"fe80::1%eth@", 0, "zone-byte-not-allowed", 11}, {"fe80::1%eth[", 0, "zone-byte-not-allowed", 11},
        {"fe80::1%eth`", 0, "zone-byte-not-allowed", 11}, {"fe80::1%eth{", 0, "zone-byte-not-allowed", 11},
        {"fe80::1%eth/", 0, "prefix-not-allowed", 11},
    });
    expect_all(ipv6_with, "probo_ipv6_with_cidr", {
        {"fe80::1%eth0/64", 1}, {"fe80::1%eth0/128", 1}, {"fe80::1%eth0/0", 1},
        {"fe80::1%abcdefghijklmno/64", 1}, {"fe80::1%abcdefghijklmnop/64", 0, "zone-too-long", 23},
        {"fe80::1%eth0", 0, "prefix-required", 12}, {"fe80::1%eth0/129", 0, "prefix-too-large", 15},
        {"fe80::1%eth0/", 0, "prefix-missing", 13},
        {"fe80::1%/64", 0, "zone-empty", 8},
    });
    expect_all(ipv6_allow, "probo_ipv6_allow_cidr", {
        {"fe80::1/64%eth0", 0, "prefix-byte-not-allowed", 10}, {"fe80::1%eth0/64", 1},
        {"fe80::1%eth0", 1},
    });
    expect_all(ipv6_none, "probo_ipv6", {{"fe80::1%eth0/64", 0, "prefix-not-allowed", 12}});
}

TEST(IPv6, PrefixLength)
{
    expect_all(ipv6_allow, "probo_ipv6_allow_cidr", {
        {"::/0", 1}, {"::1", 1}, {"::1/64", 1}, {"", 0, "address-empty", 0},
        {"/64", 0, "group-missing", 0},
    });
    expect_all(ipv6_with, "probo_ipv6_with_cidr", {
        {"::1/128", 1}, {"2001:db8::/32", 1}, {"fe80::/10", 1}, {"1:2:3:4:5:6:7:8/64", 1},
        {"::1/129", 0, "prefix-too-large", 6}, {"2001:db8::/032", 0, "prefix-leading-zero", 12},
        {"::/", 0, "prefix-missing", 3}, {"::/00", 0, "prefix-leading-zero", 4},
        {"1:2:3:4:5:6:7/64", 0, "ipv6-too-few-groups", 13},
        {"::1/64/", 0, "prefix-byte-not-allowed", 6}, {"/64", 0, "group-missing", 0},
        {"::1", 0, "prefix-required", 3}, {":::/64", 0, "ipv6-triple-colon", 2},
    });
    expect_all(ipv6_none, "probo_ipv6", {{"::1/64", 0, "prefix-not-allowed", 3}});
}

// The IPv6 forms are judged from the first 48 bytes at once: the longest
// forms, with and without a tail, faults where a ninth unit would start, in
// the last group, past the 16th and 32nd byte and past the 48, and texts
// that go on past them.
TEST(IPv6, BlockEdges)
{
    every_alignment at;
    const std::vector<text_case> cases = {
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", 1},
        {"ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255", 1},
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff:", 0, "ipv6-too-many-groups", 39},
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", 0, "ipv6-too-many-groups", 39},
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffff", 0, "group-too-long", 39},
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff0000000000", 0, "group-too-long", 39},
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff", 0, "ipv6-too-few-groups", 34},
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff::", 1},
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff::ffff", 0, "ipv6-too-many-groups", 36},
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255", 0, "ipv4-tail-misplaced", 38},
        {"ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.256", 0, "octet-too-large", 44},
        {"ffff:ffff:ffff:ffff:ffff::255.255.255.255", 1},
        {"ffff:ffff:ffff:ffff:ffff:ffff::255.255.255.255", 0, "ipv4-tail-misplaced", 34},
        {"::ffff:ffff:ffff:ffff:ffff:ffff:ffff", 1},
        {"::ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", 0, "ipv6-too-many-groups", 36},
        {"ffff::ffff:ffff:ffff:ffff:ffff:ffff:ffff", 0, "ipv6-too-many-groups", 35},
        {"1:2:3:4:5:6:7::", 1},
        {"1:2:3:4:5:6:7:8::", 0, "ipv6-too-many-groups", 15},
        {"1:2:3:4:5:6:7:8:9:10:11:12:13:14:15:16:17:18:19:20", 0, "ipv6-too-many-groups", 15},
        {"a:b:c:d:e:f:a:b:c", 0, "ipv6-too-many-groups", 15},
        {"1::2::3", 0, "ipv6-second-double-colon", 5},
        {"1:::2", 0, "ipv6-triple-colon", 3},
        {":::", 0, "ipv6-triple-colon", 2},
        {":1::", 0, "group-missing", 1},
        {":", 0, "group-missing", 1},
        {"1:", 0, "group-missing", 2},
        {"g::", 0, "group-missing", 0},
        {"::g", 0, "address-byte-not-allowed", 2},
        {"1:2:3:4:5:6:7:8%eth0", 0, "zone-not-allowed", 15},
        {"fe80::1%eth0", 1},
        {"fe80:ffff:ffff:ffff:ffff:ffff:ffff:ffff%wlp2s0", 1},
        {"1234:5678:9abc:def0:1234:5678:9abc:def0/64", 0, "prefix-not-allowed", 39},
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff x", 0, "address-byte-not-allowed", 39},
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:fff.1", 0, "ipv4-tail-misplaced", 38},
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff:::::::::::::::::::::::::::::::::::", 0, "ipv6-too-many-groups", 39},
        {std::string(64, 'f'), 0, "group-too-long", 4},
        // exactly 48 bytes of digits and colons: the NUL stands first past the window
        {"3a3c:645:18a040:c5:dBA7Ff::ec:41:a8e:a528Aa:fBf:", 0, "group-too-long", 13},
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff:fff", 0, "ipv6-too-many-groups", 39},
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff:ff", 0, "ipv6-too-many-groups", 39},
        {std::string(48, 'f'), 0, "group-too-long", 4}, {std::string(48, ':'), 0, "ipv6-triple-colon", 2},
        {std::string(64, ':'), 0, "ipv6-triple-colon", 2},
        {"0:0:0:0:0:0:0:0.0.0.0", 0, "ipv4-tail-misplaced", 15},
        {"::1.2.3.4.5", 0, "ipv4-too-many-octets", 9},
        {"::1.2.3", 0, "ipv4-too-few-octets", 7},
        {"::1.2.3.04", 0, "octet-leading-zero", 9},
        {"1:2:3:4:5:6:1.2.3.4:1", 0, "address-with-port", 19},
    };
    for (const auto &c : cases)
        at.expect(ipv6_none, "probo_ipv6", c);
    const std::vector<text_case> with_cases = {
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff/128", 1},
        {"ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255/128", 1},
        {"ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255/129", 0, "prefix-too-large", 48},
        {"fe80:ffff:ffff:ffff:ffff:ffff:ffff:ffff%wlp2s0/64", 1},
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", 0, "prefix-required", 39},
    };
    for (const auto &c : with_cases)
        at.expect(ipv6_with, "probo_ipv6_with_cidr", c);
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

// A zone index is letters and digits of the locale.
TEST(Address, ZoneRefusesAnAsciiLetterTheLocaleDoesNotClassify)
{
    PROBO_IN_LOCALE(noq, probo_test::noq_name);
    expect_all(ipv6_none, "probo_ipv6", {{"fe80::1%eqh0", 0, "zone-byte-not-allowed", 9}, {"fe80::1%eth0", 1}});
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

using probo_test::address_generator;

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
        // The twins answer the same, and explain every rejection within the text.
        probo_explanation why4{}, why6{};
        ASSERT_EQ(probo_explain_ipv4(text.c_str(), &why4), glibc4) << '"' << text << '"';
        ASSERT_EQ(probo_explain_ipv6(text.c_str(), &why6), glibc6) << '"' << text << '"';
        ASSERT_EQ(why4.reason == PROBO_REASON_NONE, glibc4 == 1) << '"' << text << '"';
        ASSERT_EQ(why6.reason == PROBO_REASON_NONE, glibc6 == 1) << '"' << text << '"';
        ASSERT_LE(why4.offset, text.size()) << '"' << text << '"';
        ASSERT_LE(why6.offset, text.size()) << '"' << text << '"';
    }
    // The generator must reach both sides of both grammars.
    EXPECT_GT(accepted4, 10000);
    EXPECT_GT(accepted6, 50000);
}

}  // namespace
