// SPDX-License-Identifier: MIT
// URI authorities, paths, proxy URLs and no-proxy lists.
#include <ctype.h>
#include <locale.h>
#include <string.h>

#include <probo.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support.h"

using probo_test::guarded;
using probo_test::text_case;

using probo_test::rep;

namespace {

// ---- Authority ----------------------------------------------------------------

struct authority_case {
    std::string text;
    int optional_port;  // answer with require_port false
    int required_port;  // answer with require_port true
    // Why a rejected text is rejected, as in text_case.  Where only the
    // required port is missing, the twin says port-required at the end.
    const char *reason = nullptr;
    size_t offset = 0;
};

int authority_optional(const char *t) { return probo_uri_authority(t, false); }
int authority_required(const char *t) { return probo_uri_authority(t, true); }
int explain_optional(const char *t, probo_explanation *w)
{
    return probo_explain_uri_authority(t, false, w);
}
int explain_required(const char *t, probo_explanation *w)
{
    return probo_explain_uri_authority(t, true, w);
}

void expect_authority(const std::vector<authority_case> &cases)
{
    for (const auto &c : cases) {
        probo_test::expect_row("probo_uri_authority(port optional)", authority_optional,
                               explain_optional, {c.text, c.optional_port, c.reason, c.offset});
        text_case required{c.text, c.required_port, c.reason, c.offset};
        if (c.optional_port != 0)
            required = {c.text, c.required_port, "port-required", c.text.size()};
        probo_test::expect_row("probo_uri_authority(port required)", authority_required,
                               explain_required, required);
    }
}

TEST(Authority, LengthAndPort)
{
    expect_authority({
        // the empty authority is accepted whatever the flag says
        {"", 1, 1},
        {"h", 1, 0}, {"h:80", 1, 1}, {"host:0", 1, 1}, {"host:65535", 1, 1},
        // an empty port is never accepted
        {"host:", 0, 0, "port-empty", 5}, {"[::1]:", 0, 0, "port-empty", 6},
        // the port is the plain integer check from 0 to 65535
        {"host:65536", 0, 0, "port-too-large", 9}, {"host:080", 0, 0, "port-leading-zero", 6},
        {"host:00", 0, 0, "port-leading-zero", 6}, {"host:+80", 0, 0, "port-byte-not-allowed", 5},
        {"host:-0", 0, 0, "port-byte-not-allowed", 5},
        {"host:8a", 0, 0, "port-byte-not-allowed", 6},
        {"host:99999999999999999999", 0, 0, "port-too-large", 9},
        // and runs to the end of the text
        {"host:80:90", 0, 0, "port-byte-not-allowed", 7},
        {"[::1]:80:90", 0, 0, "port-byte-not-allowed", 8},
        {"h:80/", 0, 0, "authority-with-path", 4},
    });
    // 511 bytes: user, ':', password, '@', host
    const std::string at_limit = "u:" + rep('p', 507) + "@h";
    ASSERT_EQ(at_limit.size(), 511u);
    // Over the limit the text is reported at the limit, unless something
    // before it is wrong: a fault, or a screened byte, before the limit is
    // the one reported, whatever follows.
    const std::string p600 = rep('p', 600);
    expect_authority({
        {at_limit, 1, 0},
        {"u:" + rep('p', 508) + "@h", 0, 0, "authority-too-long", 511},
        // an '@' past the limit still makes what stands before it user
        // information: nothing before the limit is wrong in "u:ppp...@h"
        {"u:" + p600 + " @h", 0, 0, "authority-too-long", 511},
        {"u:" + rep('p', 509) + " " + rep('p', 100) + "@h", 0, 0, "authority-too-long", 511},
        {"u:" + rep('p', 508) + " " + rep('p', 100) + "@h", 0, 0, "authority-byte-not-allowed", 510},
        // a screened byte at the limit is past it; one before it is reported
        {at_limit + " " + p600, 0, 0, "authority-too-long", 511},
        {"u:" + rep('p', 506) + "@h " + p600, 0, 0, "authority-byte-not-allowed", 510},
        {"h h" + p600, 0, 0, "authority-byte-not-allowed", 1},
        {"h!h" + p600, 0, 0, "name-byte-not-allowed", 1},
        {"h!h " + p600, 0, 0, "name-byte-not-allowed", 1},
        {rep('a', 100000), 0, 0, "label-too-long", 63},
        // at the limit, with no '@' to look for past it
        {rep('a', 511), 0, 0, "label-too-long", 63}, {rep('a', 510), 0, 0, "label-too-long", 63},
        {"u:$" + p600 + "@h", 0, 0, "password-byte-not-allowed", 2},
    });
}

TEST(Authority, ScreenedOutBytes)
{
    std::vector<authority_case> cases = {
        {" h", 0, 0, "leading-white-space", 0},
        {"h ", 0, 0, "trailing-white-space", 1},
        {"h:80 ", 0, 0, "trailing-white-space", 4},
        {"h\t", 0, 0, "control-character", 1},
        {"u:p\t@h", 0, 0, "control-character", 3},
        {"h=", 0, 0, "authority-byte-not-allowed", 1},
        {"u:p=q@h", 0, 0, "authority-byte-not-allowed", 3},
        {"h\"", 0, 0, "authority-byte-not-allowed", 1},
        {"u:\"@h", 0, 0, "authority-byte-not-allowed", 2},
        {"h'", 0, 0, "authority-byte-not-allowed", 1},
        {"u:p'@h:1", 0, 0, "authority-byte-not-allowed", 3},
        {"h\\", 0, 0, "authority-byte-not-allowed", 1},
        {"u\\@h", 0, 0, "authority-byte-not-allowed", 1},
        {"h\n", 0, 0, "control-character", 1},
        {"h\x7f", 0, 0, "control-character", 1},
        {"\x01h", 0, 0, "control-character", 0},
    };
    // every byte at or above 0x80, wherever it stands
    for (int b = 0x80; b <= 0xff; ++b) {
        const char byte = static_cast<char>(b);
        cases.push_back({std::string("h") + byte, 0, 0, "authority-byte-not-allowed", 1});
        cases.push_back({std::string("u:p") + byte + "@h:1", 0, 0, "authority-byte-not-allowed", 3});
    }
    expect_authority(cases);
}

TEST(Authority, Hosts)
{
    expect_authority({
        {"localhost", 1, 0}, {"a-b", 1, 0}, {"Host:8080", 1, 1}, {"example.com:443", 1, 1},
        // the host name rules
        {"a_b", 0, 0, "name-underscore", 1}, {"a.b.:1", 0, 0, "name-ends-with-dot", 4},
        {"a..b", 0, 0, "label-empty", 2},
        // the first byte chooses the check
        {"_h", 0, 0, "host-first-byte", 0}, {"-h", 0, 0, "host-first-byte", 0},
        {".h", 0, 0, "host-first-byte", 0}, {":80", 0, 0, "host-missing", 0},
        {"%h", 0, 0, "host-first-byte", 0},
        {"1.2.3.4", 1, 0}, {"1.2.3.4:80", 1, 1}, {"0.0.0.0:0", 1, 1},
        {"255.255.255.255:65535", 1, 1},
        {"1.2.3", 0, 0, "ipv4-too-few-octets", 5}, {"256.1.1.1", 0, 0, "octet-too-large", 2},
        {"1.2.3.4/24", 0, 0, "prefix-not-allowed", 7}, {"123", 0, 0, "ipv4-too-few-octets", 3},
        {"1host", 0, 0, "host-read-as-ipv4", 1}, {"01.2.3.4", 0, 0, "octet-leading-zero", 1},
        // IPv6 only in brackets, and no prefix length there
        {"[::1]", 1, 0}, {"[::1]:80", 1, 1}, {"[::ffff:1.2.3.4]:80", 1, 1},
        {"[fe80::1%eth0]:80", 1, 1}, {"[2001:db8::1]", 1, 0},
        // an unclosed bracket around a bad address: the address's fault
        {"[::g", 0, 0, "address-byte-not-allowed", 3}, {"[1::2::3", 0, 0, "ipv6-second-double-colon", 6},
        {"[::1]x", 0, 0, "host-trailing-bytes", 5}, {"[::1", 0, 0, "host-bracket-unclosed", 4},
        {"[]", 0, 0, "address-empty", 1}, {"[::1]]", 0, 0, "host-trailing-bytes", 5},
        // after the bracket only ':' and a port
        {"[::]00", 0, 0, "host-trailing-bytes", 4}, {"[::]0", 0, 0, "host-trailing-bytes", 4},
        {"[::]:0", 1, 1}, {"[::]a0", 0, 0, "host-trailing-bytes", 4},
        {"[::]/", 0, 0, "authority-with-path", 4},
        {"[::]:", 0, 0, "port-empty", 5}, {"[::];0", 0, 0, "host-trailing-bytes", 4},
        {"[::1/64]", 0, 0, "prefix-not-allowed", 4}, {"[1.2.3.4]", 0, 0, "ipv4-tail-misplaced", 2},
        {"[h]", 0, 0, "group-missing", 1}, {"[[::1]]", 0, 0, "address-in-brackets", 1},
        {"::1", 0, 0, "host-ipv6-unbracketed", 0}, {"fe80::1", 0, 0, "host-ipv6-unbracketed", 5},
        {"2001:db8::1", 0, 0, "host-ipv6-unbracketed", 3},
        // "fe80:1" is the host fe80 with port 1
        {"fe80:1", 1, 1},
    });
}

TEST(Authority, UserInformation)
{
    const std::string every_password_mark = "u:a!&()*+,/<>?[]~_-.b@h";
    expect_authority({
        {"u@h", 1, 0}, {"u@h:80", 1, 1}, {"u:p@h", 1, 0}, {"u:p@h:80", 1, 1},
        // a password of one byte, of each kind
        {"a:0@a", 1, 0}, {"a:0@a:1", 1, 1}, {"a:x@a", 1, 0}, {"a:!@a", 1, 0}, {"a:.@a", 1, 0},
        {"a:b:0@a", 1, 0}, {"a:$@a", 0, 0, "password-byte-not-allowed", 2},
        {"u:p@1.2.3.4:80", 1, 1}, {"u:p@[::1]:443", 1, 1},
        {"U_1.x-y@h", 1, 0}, {"-@h", 1, 0}, {"_@h", 1, 0}, {"..@h", 1, 0},
        // user bytes are narrower than password bytes
        {"u+x@h", 0, 0, "user-byte-not-allowed", 1}, {"u!@h", 0, 0, "user-byte-not-allowed", 1},
        {"u~@h", 0, 0, "user-byte-not-allowed", 1}, {"u%41@h", 0, 0, "user-byte-not-allowed", 1},
        {"u/x@h", 0, 0, "user-byte-not-allowed", 1},
        {every_password_mark, 1, 0},
        {"u:%@h", 0, 0, "password-byte-not-allowed", 2},
        {"u:%41@h", 0, 0, "password-byte-not-allowed", 2},
        {"u:$@h", 0, 0, "password-byte-not-allowed", 2},
        {"u:;@h", 0, 0, "password-byte-not-allowed", 2},
        {"u:#@h", 0, 0, "password-byte-not-allowed", 2},
        {"u:^@h", 0, 0, "password-byte-not-allowed", 2},
        {"u:|@h", 0, 0, "password-byte-not-allowed", 2},
        {"u:{@h", 0, 0, "password-byte-not-allowed", 2},
        {"u:}@h", 0, 0, "password-byte-not-allowed", 2},
        {"u:`@h", 0, 0, "password-byte-not-allowed", 2},
        // brackets in the password leave the bracketed host alone
        {"u:[p]@[::1]:80", 1, 1},
        // empty user, empty password
        {"@h", 0, 0, "user-empty", 0}, {"@", 0, 0, "user-empty", 0},
        {":p@h", 0, 0, "user-empty", 0}, {":@h", 0, 0, "user-empty", 0},
        {"u:@h", 0, 0, "password-empty", 2}, {"u::@h", 0, 0, "password-empty", 3},
        {"u:p:@h", 0, 0, "password-empty", 4},
        // more than one ':': password bytes and ':' up to the '@'
        {"u:p:q@h", 1, 0}, {"u::p@h", 1, 0}, {"u:p:q@h:1", 1, 1},
        {"u:p:$@h", 0, 0, "password-byte-not-allowed", 4},
        // empty host
        {"u@", 0, 0, "host-missing", 2}, {"u@:80", 0, 0, "host-missing", 2},
        {"u:p@", 0, 0, "host-missing", 4},
        // only the first '@' separates
        {"u@h@x", 0, 0, "second-at", 3}, {"u@@h", 0, 0, "second-at", 2},
        {"u@h:80@x", 0, 0, "second-at", 6},
        {"u@[::1]@x", 0, 0, "second-at", 7},
        {"u:p@h@x:80", 0, 0, "second-at", 5},
    });
}

// The separators, the screened bytes and the user and password faults at
// every place against the blocks and the 64-byte words the checker reads
// them into, the text's start at every alignment too (its end is at the
// end of a page).
TEST(Authority, EachPartWhereverItFallsAgainstTheBlocks)
{
    std::vector<authority_case> cases;
    for (size_t n = 0; n <= 140; ++n) {
        const std::string pad = rep('a', n);
        std::string name = "h";  // a host name of n + 2 bytes: h.a.a...z
        for (size_t i = 0; i < n; ++i)
            name += i % 2 == 0 ? '.' : 'a';
        name += 'z';
        cases.insert(cases.end(), {
            {"u" + pad + "@h", 1, 0},
            {"u" + pad + "!@h", 0, 0, "user-byte-not-allowed", n + 1},
            {"u" + pad + ":p" + pad + "@h:1", 1, 1},
            {"u:" + pad + "p\x7f@h", 0, 0, "control-character", n + 3},
            {"u:" + pad + "p=@h", 0, 0, "authority-byte-not-allowed", n + 3},
            {"u:" + pad + "%@h", 0, 0, "password-byte-not-allowed", n + 2},
            {"u:" + pad + ":@h", 0, 0, "password-empty", n + 3},
            {"u" + pad + "@[::1]:80", 1, 1},
            {"u:[" + pad + "]@[::1", 0, 0, "host-bracket-unclosed", n + 9},
            {name + ":80", 1, 1},
            {name, 1, 0},
            {name + ":", 0, 0, "port-empty", n + 3},
            {name + " ", 0, 0, "trailing-white-space", n + 2},
            {name + " x", 0, 0, "authority-byte-not-allowed", n + 2},
            {"u" + pad + "@" + name + "@", 0, 0, "second-at", 2 * n + 4},
        });
    }
    expect_authority(cases);
}

// Each byte next to the ends of the class ranges the block road compares
// (and every other ASCII byte but 'q' and 'Q'), in the user, the password,
// the host and the port, after a run that stays in the first block,
// crosses block edges or runs deep, at each place in a block.  The byte
// road (probo-noq, which classifies ASCII but 'q' as C does) and the block
// road (C) must give the answers the rules give.
std::vector<authority_case> bytes_in_each_part()
{
    const auto screened = [](unsigned char c) {
        return c <= ' ' || c >= 0x7f || strchr("\"'=\\", c) != nullptr;
    };
    const auto alnum = [](unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    const auto user = [&](unsigned char c) { return alnum(c) || strchr("_-.", c) != nullptr; };
    const auto password = [&](unsigned char c) {
        return alnum(c) || strchr("_-.!&()*+,/<>?[]~:", c) != nullptr;
    };
    // A byte in a host name that names a mistake of its own.
    const auto host_byte_reason = [](unsigned char c) {
        return c == '*' ? "name-wildcard" : c == '/' ? "authority-with-path" : c == '@' ? "second-at"
                                                                                    : "name-byte-not-allowed";
    };
    // A screened byte: a control character, white space at an end (only
    // the byte's own place is known here: `last` when nothing follows it),
    // quotes that open the value.
    const auto screened_reason = [](unsigned char c, bool first, bool last) {
        return c < 0x20 || c == 0x7f     ? "control-character"
               : c == ' ' && first       ? "leading-white-space"
               : c == ' ' && last        ? "trailing-white-space"
               : first && (c == '"' || c == '\'') ? "value-quoted"
                                                 : "authority-byte-not-allowed";
    };
    std::vector<authority_case> cases;
    for (int b = 0x1f; b <= 0x80; ++b) {
        const unsigned char c = static_cast<unsigned char>(b);
        if (c == 'q' || c == 'Q')
            continue;
        const std::string s(1, static_cast<char>(c));
        for (const size_t n : {0, 16, 300}) {
            const std::string pad = rep('a', n);
            for (size_t m = 1; m <= 16; ++m) {
                const std::string host = rep('h', m);
                // the user
                const std::string u = "u" + pad + s + "@" + host;
                if (screened(c))
                    cases.push_back({u, 0, 0, screened_reason(c, false, false), n + 1});
                else if (c == ':')
                    cases.push_back({u, 0, 0, "password-empty", n + 2});
                else if (c == '@')
                    cases.push_back({u, 0, 0, "second-at", n + 2});
                else if (user(c))
                    cases.push_back({u, 1, 0});
                else
                    cases.push_back({u, 0, 0, "user-byte-not-allowed", n + 1});
                // the user's first byte
                const std::string u0 = s + "u" + pad + "@" + host;
                if (screened(c))
                    cases.push_back({u0, 0, 0, screened_reason(c, true, false), 0});
                else if (c == ':' || c == '@')
                    cases.push_back({u0, 0, 0, "user-empty", 0});
                else if (user(c))
                    cases.push_back({u0, 1, 0});
                else
                    cases.push_back({u0, 0, 0, "user-byte-not-allowed", 0});
                // the password
                const std::string p = "u:" + pad + s + "p@" + host;
                if (screened(c))
                    cases.push_back({p, 0, 0, screened_reason(c, false, false), n + 2});
                else if (c == '@' && n == 0)
                    cases.push_back({p, 0, 0, "password-empty", 2});
                else if (c == '@')
                    cases.push_back({p, 0, 0, "second-at", n + 4});
                else if (password(c))
                    cases.push_back({p, 1, 0});
                else
                    cases.push_back({p, 0, 0, "password-byte-not-allowed", n + 2});
                // the host, after user information, and the port, where a
                // byte that is no digit ends the number
                if (!alnum(c) && strchr("-._:", c) == nullptr) {
                    const std::string h = "u" + pad + "@h" + s + host;
                    cases.push_back({h, 0, 0, screened(c) ? screened_reason(c, false, false) : host_byte_reason(c),
                                     n + 3});
                }
                if (m <= 4) {
                    const std::string port = "u" + pad + "@h:1" + s + rep('2', m - 1);
                    if (c >= '0' && c <= '9')
                        cases.push_back({port, 1, 1});
                    else
                        cases.push_back({port, 0, 0,
                                         screened(c)  ? screened_reason(c, false, m == 1)
                                         : c == '/' ? "authority-with-path"
                                         : c == '@' ? "second-at"
                                                    : "port-byte-not-allowed",
                                         n + 5});
                }
            }
        }
    }
    // Around the limit: the '@' before it, at it and past it, the text
    // ending before, at and past it.
    for (size_t length = 509; length <= 514; ++length)
        for (size_t at = 505; at <= 513 && at + 2 <= length; ++at) {
            const std::string text = "u:" + rep('p', at - 2) + "@" + rep('h', length - at - 1);
            if (length <= 511)
                cases.push_back({text, 1, 0});
            else
                cases.push_back({text, 0, 0, "authority-too-long", 511});
        }
    return cases;
}

TEST(Authority, EachByteAgainstTheClassRangesOnBothRoads)
{
    const std::vector<authority_case> cases = bytes_in_each_part();
    expect_authority(cases);
    PROBO_IN_LOCALE(noq, probo_test::noq_name);
    ASSERT_FALSE(isalnum('q')) << "the locale was not made as tests/locales says";
    expect_authority(cases);
}

// A text of 510 to 512 bytes whose start stands at each place of a block,
// so that its last bytes and its NUL fall at each place too: a text that
// ends before the limit is read whole, one that passes it is too long.
TEST(Authority, TheLimitAtEveryAlignment)
{
    const std::string p507 = rep('p', 507);
    const std::vector<text_case> cases = {
        {"u:" + p507 + "@", 0, "host-missing", 510},
        {"u:" + p507 + "@h", 1},
        {"u:" + p507 + "@hh", 0, "authority-too-long", 511},
        {"u:p" + p507 + "@", 0, "host-missing", 511},
        {"u!" + p507 + "h@", 0, "user-byte-not-allowed", 1},
    };
    alignas(16) char area[16 + 520];
    for (const text_case &c : cases)
        for (size_t shift = 0; shift < 16; ++shift) {
            memcpy(area + shift, c.text.c_str(), c.text.size() + 1);
            const char *text = area + shift;
            EXPECT_EQ(probo_uri_authority(text, false), c.expected) << c.text.size() << " bytes at " << shift;
            const probo_explanation why = probo_test::expect_twin_agrees("probo_uri_authority", explain_optional,
                                                                        text, c.expected);
            if (c.expected == 0)
                probo_test::expect_explained("probo_uri_authority", why, c.text, c.reason, c.offset);
        }
}

TEST(Authority, NullPointer)
{
    EXPECT_EQ(probo_uri_authority(nullptr, false), 0);
    EXPECT_EQ(probo_uri_authority(nullptr, true), 0);
}

// ---- Paths ------------------------------------------------------------------

int path_check(const char *t) { return probo_test::raw_bool(probo_uri_path_abempty(t)); }
int path_twin(const char *t, probo_explanation *w)
{
    return probo_test::raw_bool(probo_explain_uri_path_abempty(t, w));
}
int path_alias_check(const char *t) { return probo_test::raw_bool(probo_path_abempty(t)); }
int path_alias_twin(const char *t, probo_explanation *w)
{
    return probo_test::raw_bool(probo_explain_path_abempty(t, w));
}

void expect_path(const text_case &c)
{
    probo_test::expect_row("probo_uri_path_abempty", path_check, path_twin, c);
    probo_test::expect_row("probo_path_abempty", path_alias_check, path_alias_twin, c);
}

TEST(Path, Alphabet)
{
    const std::vector<text_case> cases = {
        {"", 1}, {"/", 1}, {"//", 1}, {"/a/b", 1}, {"abc", 1}, {"a/b", 1}, {"%41", 1},
        {"/~user/", 1}, {"/a:b", 1}, {"/@c", 1}, {"/.", 1}, {"/..", 1}, {"/a-b_c.d", 1},
        {"/!$&'()*+,;=", 1}, {"/AZaz09", 1},
        // the printable bytes outside the alphabet
        {"/a b", 0, "path-byte-not-allowed", 2}, {"/a?b", 0, "path-byte-not-allowed", 2},
        {"/a#b", 0, "path-byte-not-allowed", 2}, {"/a[b]", 0, "path-byte-not-allowed", 2},
        {"/\"", 0, "path-byte-not-allowed", 1}, {"/<", 0, "path-byte-not-allowed", 1},
        {"/>", 0, "path-byte-not-allowed", 1}, {"/^", 0, "path-byte-not-allowed", 1},
        {"/{", 0, "path-byte-not-allowed", 1}, {"/}", 0, "path-byte-not-allowed", 1},
        {"/\\", 0, "path-byte-not-allowed", 1}, {"/`", 0, "path-byte-not-allowed", 1},
        {"/|", 0, "path-byte-not-allowed", 1},
        // control bytes, named as such (the tab or carriage return of a line
        // read from a file), and non-ASCII
        {"/\t", 0, "control-character", 1}, {"/\x01", 0, "control-character", 1},
        {"/\x1f", 0, "control-character", 1}, {"/\x7f", 0, "control-character", 1},
        {"/a\r", 0, "control-character", 2}, {"\r", 0, "control-character", 0},
        // white space left at either end of the value, and a space in it
        {"/a ", 0, "trailing-white-space", 2}, {"/a \t", 0, "trailing-white-space", 2},
        {" /a", 0, "leading-white-space", 0},
        {"/caf\xc3\xa9", 0, "path-byte-not-allowed", 4},
        {"/\x80", 0, "path-byte-not-allowed", 1}, {"/\xff", 0, "path-byte-not-allowed", 1},
    };
    for (const auto &c : cases)
        expect_path(c);
}

TEST(Path, PercentEncoding)
{
    const std::vector<text_case> cases = {
        {"/a%20b", 1}, {"/%2F", 1}, {"/%2f", 1}, {"/%aF", 1}, {"/%00", 1}, {"/%123", 1},
        {"/%ff%FF", 1},
        {"/%", 0, "escape-truncated", 2}, {"/%4", 0, "escape-truncated", 3},
        {"/%4g", 0, "escape-not-hex", 3}, {"/p%zz", 0, "escape-not-hex", 3},
        {"%%41", 0, "escape-not-hex", 1}, {"/%41%", 0, "escape-truncated", 5},
        {"/%g1", 0, "escape-not-hex", 2}, {"%", 0, "escape-truncated", 1},
        {"/%\xe9\xe9", 0, "escape-not-hex", 2}, {"/%4\xb9", 0, "escape-not-hex", 3},
    };
    for (const auto &c : cases)
        expect_path(c);
}

// Past its first 256 bytes a path is read another way (with a table of the
// alphabet made for the call, several bytes at a time); the rules stay the
// same there.  Each fault is placed after heads of several lengths around
// that point, so that it falls at every place in a group of bytes read
// together, and is followed by bytes that would pass, so that a reader
// skipping it would accept the text.
TEST(Path, LongPathsKeepTheRules)
{
    // Each with why it is rejected and where, counted from its start.
    const std::vector<text_case> faults_at_end = {
        {"%", 0, "escape-truncated", 1}, {"%a", 0, "escape-truncated", 2},
        {"%4", 0, "escape-truncated", 2}, {"a%", 0, "escape-truncated", 2},
        {"%41%", 0, "escape-truncated", 4},
    };
    const std::vector<text_case> faults_inside = {
        {"<", 0, "path-byte-not-allowed", 0}, {"\x01", 0, "control-character", 0},
        {"\x1f", 0, "control-character", 0}, {" a", 0, "path-byte-not-allowed", 0},
        {"?", 0, "path-byte-not-allowed", 0}, {"#", 0, "path-byte-not-allowed", 0},
        {"[", 0, "path-byte-not-allowed", 0}, {"\x7f", 0, "control-character", 0},
        {"\x80", 0, "path-byte-not-allowed", 0}, {"\xe9", 0, "path-byte-not-allowed", 0},
        {"\xff", 0, "path-byte-not-allowed", 0}, {"%aa\x01", 0, "control-character", 3},
        {"%41<", 0, "path-byte-not-allowed", 3}, {"%41\xff", 0, "path-byte-not-allowed", 3},
        {"%g0", 0, "escape-not-hex", 1}, {"%0g", 0, "escape-not-hex", 2},
        {"%\xe9\xe9", 0, "escape-not-hex", 1}, {"%4\x80", 0, "escape-not-hex", 2},
        {"%%41", 0, "escape-not-hex", 1}, {"<aa", 0, "path-byte-not-allowed", 0},
        {"\x01" "aa", 0, "control-character", 0},
        // '%' and two path bytes that are no hexadecimal digits, of every
        // kind (marks of each column of the byte table, letters past 'f')
        {"%//", 0, "escape-not-hex", 1}, {"%!$", 0, "escape-not-hex", 1}, {"%-.", 0, "escape-not-hex", 1},
        {"%&'", 0, "escape-not-hex", 1}, {"%()", 0, "escape-not-hex", 1}, {"%*+", 0, "escape-not-hex", 1},
        {"%,;", 0, "escape-not-hex", 1}, {"%::", 0, "escape-not-hex", 1}, {"%==", 0, "escape-not-hex", 1},
        {"%@@", 0, "escape-not-hex", 1}, {"%~_", 0, "escape-not-hex", 1}, {"%gG", 0, "escape-not-hex", 1},
        {"%zZ", 0, "escape-not-hex", 1}, {"%xy", 0, "escape-not-hex", 1}, {"%Gz", 0, "escape-not-hex", 1},
        {"%4/", 0, "escape-not-hex", 2}, {"%a:", 0, "escape-not-hex", 2}, {"%F@", 0, "escape-not-hex", 2},
        {"%0g", 0, "escape-not-hex", 2}, {"%9G", 0, "escape-not-hex", 2}, {"%/4", 0, "escape-not-hex", 1},
    };
    const std::vector<std::string> fine = {"%41", "%7e%7E", "%00/", "/", "~:@!$&'()*+,;=-._",
                                           "%aF%Fa%09%90", "AZaz09"};
    // (heads of 248 to 323 bytes: every place in a block of 64)
    for (size_t before = 248; before <= 323; ++before) {
        const std::string head = rep('a', before);
        for (const auto &f : faults_at_end)
            expect_path({head + f.text, 0, f.reason, before + f.offset});
        for (const auto &f : faults_inside) {
            expect_path({head + f.text, 0, f.reason, before + f.offset});
            expect_path({head + f.text + "aaaaaaa", 0, f.reason, before + f.offset});
        }
        expect_path({head + " ", 0, "trailing-white-space", before});
        for (const auto &f : fine)
            expect_path({head + f + "aaaaaaa", 1});
        expect_path({head, 1});
    }
    // A text sits at the end of its page, so what follows a fault decides
    // where in a block it falls: every length of what follows, up to more
    // than a block, so that the fault falls at every place and the end
    // comes in the same block or a later one.
    const std::string head = rep('a', 300);
    for (size_t after = 0; after <= 140; ++after) {
        const std::string tail = rep('b', after);
        for (const auto &f : faults_inside)
            expect_path({head + f.text + tail, 0, f.reason, 300 + f.offset});
        expect_path({head + "%41" + tail, 1});
        expect_path({head + tail + "%4", 0, "escape-truncated", 300 + after + 2});
    }
}

TEST(Path, NoLengthLimitAndNull)
{
    std::string long_path;
    while (long_path.size() < 5001)
        long_path += "/segment";
    expect_path({long_path, 1});
    expect_path({long_path + " ", 0, "trailing-white-space", long_path.size()});
    // Long paths take a faster road; the rules stay the same at any place.
    for (const size_t at : {300u, 1000u, 4999u}) {
        const std::string head = long_path.substr(0, at);
        const std::string tail = long_path.substr(at);
        expect_path({head + "%41" + tail, 1});
        expect_path({head + "%7e%7E" + tail, 1});
        expect_path({head + "%zz" + tail, 0, "escape-not-hex", at + 1});
        expect_path({head + "%4", 0, "escape-truncated", at + 2});
        expect_path({head + "%", 0, "escape-truncated", at + 1});
        expect_path({head + "?" + tail, 0, "path-byte-not-allowed", at});
        expect_path({head + "\xe9" + tail, 0, "path-byte-not-allowed", at});
        expect_path({head + "%\xe9\xe9" + tail, 0, "escape-not-hex", at + 1});
        expect_path({head + "\x7f" + tail, 0, "control-character", at});
    }
    EXPECT_TRUE(probo_uri_path_abempty(nullptr));
    EXPECT_TRUE(probo_path_abempty(nullptr));
}

// ---- Authority and path -------------------------------------------------------

TEST(AuthorityAndPath, Cut)
{
    const std::vector<text_case> cases = {
        {"host", 1}, {"host/", 1}, {"host:80/p", 1}, {"host:80", 1},
        {"user@host/p%41", 1}, {"user@host:8080/a/b", 1}, {"[::1]:80/x", 1},
        {"10.0.0.0/8", 1}, {"us/er@host", 1},
        {"", 0, "authority-missing", 0}, {"/path", 0, "authority-missing", 0},
        {"//host/p", 0, "authority-missing", 0}, {"/", 0, "authority-missing", 0},
        {"user@host/p%zz", 0, "escape-not-hex", 12}, {"[::1/64]/x", 0, "host-bracket-unclosed", 4},
        {"host:/p", 0, "port-empty", 5},
        {"host/?x", 0, "path-byte-not-allowed", 5}, {"host/#", 0, "path-byte-not-allowed", 5},
        {"host?x/p", 0, "name-byte-not-allowed", 4},
        {" host/p", 0, "leading-white-space", 0},
        {"host /p", 0, "trailing-white-space", 4},
        {"h/" + rep('a', 600), 1},
        // the bracketed host ends the host
        {"a@[::]a0", 0, "host-trailing-bytes", 6}, {"a@[::]:0", 1},
        {"[::]00/p", 0, "host-trailing-bytes", 4}, {"[::]/p", 1},
    };
    for (const auto &c : cases)
        probo_test::expect_row("probo_authority_and_path", probo_authority_and_path,
                               probo_explain_authority_and_path, c);
    EXPECT_EQ(probo_authority_and_path(nullptr), 0);

    // The authority limit counts only the text before the first '/'.
    const std::string authority = rep('u', 509) + "@h";
    ASSERT_EQ(authority.size(), 511u);
    EXPECT_EQ(probo_authority_and_path(guarded(authority + "/p")), 1);
    EXPECT_EQ(probo_authority_and_path(guarded(authority + "/" + rep('p', 1000))), 1);
    EXPECT_EQ(probo_authority_and_path(guarded("u" + authority + "/p")), 0);
}

// ---- Proxy URLs -------------------------------------------------------------

// The mistakes people make with authorities, proxy URLs and no-proxy lists
// (http_proxy, https_proxy and no_proxy in shell profiles, CI files and
// container settings), each with the reason that names it and the offset
// the rules define.
TEST(Mistakes, Authorities)
{
    expect_authority({
        {"http://example.com", 0, 0, "authority-is-url", 5},
        {"https://example.com:443", 0, 0, "authority-is-url", 6},
        {"example.com:80/", 0, 0, "authority-with-path", 14},
        {"example.com/", 0, 0, "authority-with-path", 11},
        {"[::1]/", 0, 0, "authority-with-path", 5},
        {"user@host@example.com", 0, 0, "second-at", 9},
        {"user:p@ss@example.com", 0, 0, "second-at", 9},
        {"::1:8080", 0, 0, "host-ipv6-unbracketed", 0},
        {"2001:db8::1", 0, 0, "host-ipv6-unbracketed", 3},
        {"1e100.net:80", 0, 0, "host-read-as-ipv4", 1},
        {"3com.example", 0, 0, "host-read-as-ipv4", 1},
        {" example.com", 0, 0, "leading-white-space", 0},
        {"example.com:80 ", 0, 0, "trailing-white-space", 14},
        {"example.com:80\r", 0, 0, "control-character", 14},
        {"my_host:80", 0, 0, "name-underscore", 2},
        {"example.com:http", 0, 0, "port-byte-not-allowed", 12},
    });
}

TEST(Mistakes, ProxyUrls)
{
    for (const text_case &c : std::vector<text_case>{
             {"http://proxy.corp:3128/", 0, "proxy-with-path", 22},
             {"http://proxy.corp/", 0, "proxy-with-path", 17},
             {"http://1e100.net:3128", 0, "host-read-as-ipv4", 8},
             {"proxy.corp:3128", 0, "scheme-missing", 0},
             {"h:80", 0, "scheme-missing", 1},
             {" http://proxy.corp:3128", 0, "leading-white-space", 0},
             {"http://proxy.corp:3128 ", 0, "trailing-white-space", 22},
             {"http://proxy.corp:3128\r", 0, "control-character", 22},
             {"'http://proxy.corp:3128'", 0, "value-quoted", 0},
             {"\"http://proxy.corp:3128\"", 0, "value-quoted", 0},
             {"http_proxy=http://proxy.corp:3128", 0, "value-with-setting-name", 4},
             {"export HTTPS_PROXY=http://proxy.corp:3128", 0, "value-with-setting-name", 0},
             {"http://user:p@ss@proxy:3128", 0, "second-at", 16},
             {"http://::1:3128", 0, "host-ipv6-unbracketed", 7},
             {"http://proxy_1.corp:3128", 0, "name-underscore", 12},
             {"http://http://proxy:3128", 0, "authority-is-url", 12},
             // a scheme of another kind, or misspelt, stays one
             {"ftp://proxy:21", 0, "scheme-not-supported", 0},
             {"http:/proxy:3128", 0, "scheme-not-supported", 6},
             {"http://proxy.corp", 0, "port-required", 17},
         })
        probo_test::expect_row("probo_proxy", probo_proxy, probo_explain_proxy, c);
}

TEST(Mistakes, NoProxyLists)
{
    for (const text_case &c : std::vector<text_case>{
             {"localhost, 127.0.0.1", 0, "list-space", 10},
             {"localhost ,127.0.0.1", 0, "list-space", 9},
             {"localhost,\t127.0.0.1", 0, "list-space", 10},
             {"localhost,127.0.0.1, ", 0, "list-space", 20},
             {"localhost;127.0.0.1", 0, "list-separator", 9},
             {"localhost 127.0.0.1", 0, "list-separator", 9},
             {"*.example.com", 0, "entry-wildcard", 0},
             {"localhost,*", 0, "entry-wildcard", 10},
             {"10.0.0.*", 0, "entry-wildcard", 7},
             {"[::1]", 0, "entry-in-brackets", 0},
             {"localhost,[2001:db8::1]", 0, "entry-in-brackets", 10},
             {"example.com:8080", 0, "entry-with-port", 11},
             {".example.com:443", 0, "entry-with-port", 12},
             {"127.0.0.1:8080", 0, "entry-with-port", 9},
             {"http://example.com", 0, "entry-is-url", 4},
             {" localhost", 0, "leading-white-space", 0},
             {"localhost ", 0, "trailing-white-space", 9},
             {"localhost\r", 0, "control-character", 9},
             {"\"localhost,127.0.0.1\"", 0, "value-quoted", 0},
             {"no_proxy=localhost,127.0.0.1", 0, "value-with-setting-name", 2},
             {"my_host.corp", 0, "name-underscore", 2},
             // what is no such mistake keeps the rules' own reason
             {"localhost,", 0, "entry-empty", 10},
             {"a..b", 0, "label-empty", 2},
         })
        probo_test::expect_row("probo_noproxy", probo_noproxy, probo_explain_noproxy, c);
}

TEST(Proxy, SchemesAndPorts)
{
    const std::vector<text_case> cases = {
        {"", 1},
        {"http://", 0, "host-missing", 7}, {"https://", 0, "host-missing", 8},
        {"socks4://", 0, "host-missing", 9}, {"socks5://", 0, "host-missing", 9},
        {"http://h:80", 1}, {"http://h", 0, "port-required", 8},
        {"https://h", 0, "port-required", 9}, {"socks5://h", 0, "port-required", 10},
        {"HTTP://h:80", 1}, {"Http://h:80", 1}, {"hTtPs://H:1", 1}, {"SOCKS4://h:1", 1},
        {"https://h:443", 1}, {"socks4://h:1080", 1}, {"socks5://[::1]:1080", 1},
        {"http://1.2.3.4:3128", 1}, {"http://u@h:80", 1}, {"http://h:0", 1},
        {"SOCKS5://u:p@h:1080", 1}, {"socks5://user@[fe80::1%eth0]:1080", 1},
        {"socks://h:1", 0, "scheme-not-supported", 5},
        {"socks4a://h:1", 0, "scheme-not-supported", 6},
        {"ftp://h:21", 0, "scheme-not-supported", 0}, {"h:80", 0, "scheme-missing", 1},
        {"http:/h:80", 0, "scheme-not-supported", 6}, {"http:h:80", 0, "scheme-missing", 5},
        {" http://h:80", 0, "leading-white-space", 0},
        {"http ://h:80", 0, "scheme-not-supported", 4},
        {"http://h:80/", 0, "proxy-with-path", 11}, {"http:///", 0, "host-first-byte", 7},
        {"http://h:80?x", 0, "port-byte-not-allowed", 11},
        {"http://:80", 0, "host-missing", 7}, {"http://h:", 0, "port-empty", 9},
        {"http://h:65536", 0, "port-too-large", 13}, {"http://@h:80", 0, "user-empty", 7},
        {"htt", 0, "scheme-missing", 3}, {"http:", 0, "scheme-missing", 5},
        {"http:/", 0, "scheme-not-supported", 6}, {"\xe9", 0, "scheme-missing", 0},
    };
    for (const auto &c : cases)
        probo_test::expect_row("probo_proxy", probo_proxy, probo_explain_proxy, c);
    EXPECT_EQ(probo_proxy(nullptr), 0);
}

TEST(Proxy, LengthLimit)
{
    const std::string at_limit = "http://u:" + rep('p', 497) + "@h:80";
    ASSERT_EQ(at_limit.size(), 511u);
    for (const text_case &c : std::vector<text_case>{
             {at_limit, 1},
             {"http://u:" + rep('p', 498) + "@h:80", 0, "proxy-too-long", 511},
             {"http://u:" + rep('p', 600) + "@h:80", 0, "proxy-too-long", 511},
             {"http://h!" + rep('p', 600), 0, "name-byte-not-allowed", 8},
             {"ftp://" + rep('p', 600), 0, "scheme-not-supported", 0},
         })
        probo_test::expect_row("probo_proxy", probo_proxy, probo_explain_proxy, c);
}

// ---- No-proxy lists ---------------------------------------------------------

TEST(NoProxy, Entries)
{
    const std::vector<text_case> cases = {
        {"", 1}, {"localhost", 1}, {".example.com", 1}, {"10.0.0.0/8", 1}, {"a,b", 1},
        {"localhost,127.0.0.1,::1,.example.com,10.0.0.0/8", 1},
        {"192.168.0.0/16,172.16.0.0/12,10.0.0.0/8", 1}, {"EXAMPLE.COM", 1},
        // every entry counts, empty ones included
        {",", 0, "entry-empty", 0}, {",a", 0, "entry-empty", 0}, {"a,", 0, "entry-empty", 2},
        {"a,,b", 0, "entry-empty", 2}, {"a,b,", 0, "entry-empty", 4},
        // only the comma separates, and nothing is trimmed
        {"a, b", 0, "list-space", 2}, {" a", 0, "leading-white-space", 0},
        {"a ", 0, "trailing-white-space", 1}, {"a;b", 0, "list-separator", 1},
        {"a b", 0, "list-separator", 1}, {"a\tb", 0, "list-separator", 1},
        // no wildcards, ports or brackets
        {"*", 0, "entry-wildcard", 0}, {"*.example.com", 0, "entry-wildcard", 0},
        {"example.com,*", 0, "entry-wildcard", 12},
        {"example.com:8080", 0, "entry-with-port", 11},
        {"1.2.3.4:80", 0, "entry-with-port", 7},
        {"example.com/24", 0, "name-with-path", 11},
        {"[::1]", 0, "entry-in-brackets", 0},
        // one leading dot, for the host name test only
        {".", 0, "name-empty", 1}, {"..example.com", 0, "label-empty", 1}, {".1.2.3.4", 1},
        {".10.0.0.0/8", 0, "name-with-path", 9}, {".::1", 0, "name-byte-not-allowed", 1},
        // numeric text that a host name check accepts
        {"256.1.1.1", 1}, {"1.2.3.04", 1},
        // prefix lengths
        {"10.0.0.0/33", 0, "prefix-too-large", 10}, {"1.2.3.4/08", 0, "prefix-leading-zero", 9},
        {"10.0.0.0/", 0, "prefix-missing", 9}, {"0.0.0.0/0", 1},
        {"::1", 1}, {"::1/128", 1}, {"fe80::/10", 1}, {"2001:db8::/32", 1},
        {"::ffff:1.2.3.4", 1}, {"fe80::1%eth0", 1}, {"::1/129", 0, "prefix-too-large", 6},
        // host name rules
        {"example.com.", 0, "name-ends-with-dot", 12}, {"a_b.com", 0, "name-underscore", 1},
        {"a--b.com", 0, "name-double-hyphen", 2},
        // a single byte of 0x80 and above is no entry
        {"\x80", 0, "name-not-ascii", 0}, {"\xff", 0, "name-not-ascii", 0},
        {"a,\x80", 0, "name-not-ascii", 2}, {"\x80,a", 0, "name-not-ascii", 0},
        {".\x80", 0, "name-not-ascii", 1},
    };
    for (const auto &c : cases)
        probo_test::expect_row("probo_noproxy", probo_noproxy, probo_explain_noproxy, c);
    EXPECT_EQ(probo_noproxy(nullptr), 0);
}

TEST(NoProxy, Lengths)
{
    const std::string name255 = rep('a', 63) + "." + rep('b', 63) + "." + rep('c', 63) + "." + rep('d', 63);
    ASSERT_EQ(name255.size(), 255u);
    const std::string name254 = name255.substr(1);
    const std::string name300 = name255 + "." + rep('e', 44);
    // the per-entry gate counts the leading dot; an entry is too long for a
    // host name from its 256th byte on, and a fault before that is the one
    // reported
    for (const text_case &c : std::vector<text_case>{
             {name255, 1}, {"." + name254, 1}, {name254 + "," + name255, 1},
             {"." + name255, 0, "name-too-long", 255},
             // a name after the dot rejected for its own reason exactly at
             // the limit is rejected there as too long
             {"." + name254 + "_", 0, "name-too-long", 255},
             {"." + name254 + "a", 0, "name-too-long", 255},
             {"a,." + name254 + "_", 0, "name-too-long", 257},
             {"a,." + name255, 0, "name-too-long", 257},
             {"." + name255 + ",a", 0, "name-too-long", 255},
             {name300, 0, "name-too-long", 255},
             {"." + name300, 0, "name-too-long", 255},
             {"a!" + name300, 0, "name-byte-not-allowed", 1},
             {rep('a', 300), 0, "label-too-long", 63},
             {"10.0.0.0/8," + rep('a', 300), 0, "label-too-long", 74},
         })
        probo_test::expect_row("probo_noproxy", probo_noproxy, probo_explain_noproxy, c);

    // the whole list: 4096 bytes, not 4097
    std::string list = "a";
    while (list.size() < 4096)
        list += list.size() + 2 <= 4096 ? ",a" : "b";
    ASSERT_EQ(list.size(), 4096u);
    for (const text_case &c : std::vector<text_case>{
             {list, 1},
             {list + "c", 0, "list-too-long", 4096},
             {list + ",,", 0, "list-too-long", 4096},
             {"a,," + list, 0, "entry-empty", 2},
             {rep('a', 4096), 0, "label-too-long", 63},
         })
        probo_test::expect_row("probo_noproxy", probo_noproxy, probo_explain_noproxy, c);
}

// The list is cut at all its separators in one pass, 64 bytes at a time:
// a separator, an empty entry and a faulty one at every place across
// several runs of 64 bytes, and the entry that ends the list, or good
// entries after it to past the runs.
TEST(NoProxy, SeparatorsAtEveryPlace)
{
    std::string tail = "a";
    while (tail.size() < 200)
        tail += ",a";
    for (size_t n = 0; n <= 200; ++n) {
        if (n == 1)
            continue;
        // n bytes of good entries, each ended by its separator
        std::string head = n % 2 == 1 ? "ab," : "";
        while (head.size() < n)
            head += "a,";
        ASSERT_EQ(head.size(), n);
        for (const text_case &c : std::vector<text_case>{
                 {head + "a", 1},
                 {head + "10.0.0.0/8", 1},
                 {head + ",a", 0, "entry-empty", n},
                 {head + "a!b,a", 0, "name-byte-not-allowed", n + 1},
                 {head + tail, 1},
                 {head + "," + tail, 0, "entry-empty", n},
                 {head + "a!b," + tail, 0, "name-byte-not-allowed", n + 1},
                 {head + "::1/129," + tail, 0, "prefix-too-large", n + 6},
             })
            probo_test::expect_row("probo_noproxy", probo_noproxy, probo_explain_noproxy, c);
        if (n > 0)
            probo_test::expect_row("probo_noproxy", probo_noproxy, probo_explain_noproxy,
                                   text_case{head, 0, "entry-empty", n});
    }
}

// ---- The locale -------------------------------------------------------------

TEST(Locale, NonAsciiIsRejectedInLatin1Too)
{
    PROBO_IN_LATIN1(latin1);
    ASSERT_EQ(probo_fqdn("h\xe9"), 1);  // the host name check alone follows the locale
    EXPECT_EQ(probo_uri_authority("h\xe9", false), 0);
    EXPECT_EQ(probo_uri_authority("\xe9t\xe9@h", false), 0);
    EXPECT_EQ(probo_uri_authority("u:p\xe9@h", false), 0);
    EXPECT_EQ(probo_uri_path_abempty("/caf\xe9"), false);
    EXPECT_EQ(probo_path_abempty("/%\xe9\xe9"), false);
    EXPECT_EQ(probo_uri_path_abempty(guarded(rep('a', 3000) + "\xe9")), false);
    EXPECT_EQ(probo_authority_and_path("h/\xe9"), 0);
    EXPECT_EQ(probo_proxy("http://h\xe9:80"), 0);
    // the no-proxy list hands entries to the host name check as they are
    EXPECT_EQ(probo_noproxy("caf\xe9.example"), 1);
    EXPECT_EQ(probo_noproxy("a\xff"), 1);
    EXPECT_EQ(probo_uri_authority("h\xff", false), 0);
}

// A byte of 0x80 and above is rejected by the authority and path checks
// before any class test, even where the locale calls it a letter (0x80 is
// one in CP1251).
TEST(Locale, HighBytesAreRejectedBeforeAnyClassTest)
{
    PROBO_IN_LOCALE(cp1251, probo_test::cp1251_name);
    ASSERT_TRUE(isalnum(0x80)) << "0x80 is a letter in " << probo_test::cp1251_name;
    ASSERT_EQ(probo_fqdn("\x80"), 1);     // the host name check alone follows the locale
    EXPECT_EQ(probo_noproxy("\x80"), 1);  // and the no-proxy list through it
    for (const text_case &path : std::vector<text_case>{{"\x80", 0, "path-byte-not-allowed", 0},
                                                        {"/\x80", 0, "path-byte-not-allowed", 1},
                                                        {"/a\x80" "b", 0, "path-byte-not-allowed", 2},
                                                        {"/%\x80\x80", 0, "escape-not-hex", 2}}) {
        expect_path(path);
        expect_path({rep('a', 300) + path.text, 0, path.reason, 300 + path.offset});
    }
    EXPECT_EQ(probo_uri_authority("\x80", false), 0);
    EXPECT_EQ(probo_uri_authority("h\x80", false), 0);
    EXPECT_EQ(probo_uri_authority("\x80@h", false), 0);
    EXPECT_EQ(probo_uri_authority("u:\x80@h", false), 0);
    EXPECT_EQ(probo_proxy("http://\x80:1"), 0);
    EXPECT_EQ(probo_authority_and_path("h/\x80"), 0);
}

// In a locale that calls the screened-out marks, the space and control
// bytes letters, an authority still refuses them wherever they stand; a
// path still reads '%' as the start of an escape and never takes a byte of
// 0x80 and above as a hexadecimal digit, while the bytes the locale makes
// letters are path bytes on both roads.
TEST(Locale, ScreensAndEscapesHoldWhereMarksAreLetters)
{
    PROBO_IN_LOCALE(marks, probo_test::marks_name);
    ASSERT_TRUE(isalnum('=') && isalnum('%') && isalnum(' ') && isalnum('\x01') &&
                isalnum('\x7f') && isxdigit(0xe9))
        << "the locale was not made as tests/locales says";
    for (const char b : {'"', '\'', '=', '\\', ' ', '\x01', '\x7f'}) {
        const std::string mark(1, b);
        SCOPED_TRACE(static_cast<int>(b));
        ASSERT_EQ(probo_fqdn(("h" + mark + "h").c_str()), 1);  // a name byte there
        // The mistakes are named by the bytes, whatever the locale says.
        const bool control = b == '\x01' || b == '\x7f';
        const char *const inside = control ? "control-character" : "authority-byte-not-allowed";
        const char *const first = control ? "control-character"
                                  : b == ' ' ? "leading-white-space"
                                  : b == '"' || b == '\'' ? "value-quoted"
                                             : "authority-byte-not-allowed";
        const char *const last = b == ' ' ? "trailing-white-space" : inside;
        expect_authority({
            {"h" + mark + "h", 0, 0, inside, 1},
            {"h" + mark + "h:1", 0, 0, inside, 1},
            {mark + "h", 0, 0, first, 0},
            {"u" + mark + "u@h", 0, 0, inside, 1},
            {"u:p" + mark + "p@h", 0, 0, inside, 3},
            {"h:1" + mark, 0, 0, last, 3},
        });
    }
    EXPECT_EQ(probo_uri_authority("u:p@h:1", true), 1);
    const std::string long_head = rep('a', 300);
    for (const std::string &head : {std::string(), long_head}) {
        // where each is rejected, and why alone and followed by more bytes
        struct escape_case {
            std::string path;
            size_t at;
            const char *alone, *followed;
        };
        for (const escape_case &c : std::vector<escape_case>{
                 {"%", 1, "escape-truncated", "escape-not-hex"},
                 {"/%", 2, "escape-truncated", "escape-not-hex"},
                 {"/%zz", 2, "escape-not-hex", "escape-not-hex"},
                 {"/a%4", 4, "escape-truncated", "escape-not-hex"},
                 {"/%\xe9\xe9", 2, "escape-not-hex", "escape-not-hex"},
                 {"/%4\xe9", 3, "escape-not-hex", "escape-not-hex"},
                 {"/%\xe9" "4", 2, "escape-not-hex", "escape-not-hex"}}) {
            expect_path({head + c.path, 0, c.alone, head.size() + c.at});
            expect_path({head + c.path + "zzzz", 0, c.followed, head.size() + c.at});
        }
        for (const std::string path : {"\xff", "\x80", "\xe9"})
            expect_path({head + path + "aaaa", 0, "path-byte-not-allowed", head.size()});
        for (const std::string path : {"/%41", "/\x01", "/\x7f", "/a\x01\x7f" "b"}) {
            expect_path({head + path, 1});
            expect_path({head + path + "aaaa", 1});
        }
    }
}

// Where the locale calls an ASCII letter no letter, it is no name byte,
// user byte or path byte there, on the long road of a path as well.
TEST(Locale, AnAsciiLetterTheLocaleDoesNotClassifyIsRefused)
{
    PROBO_IN_LOCALE(noq, probo_test::noq_name);
    ASSERT_FALSE(isalnum('q')) << "the locale was not made as tests/locales says";
    const std::string head = rep('a', 300);
    for (const std::string &before : {std::string("/"), head})
        for (const std::string &after : {std::string(), std::string("aaaa")})
            expect_path({before + "q" + after, 0, "path-byte-not-allowed", before.size()});
    expect_path({head + "Q", 0, "path-byte-not-allowed", 300});
    expect_path({head + "z%41", 1});
    expect_authority({
        {"hqh", 0, 0, "name-byte-not-allowed", 1}, {"uqu@h", 0, 0, "user-byte-not-allowed", 1},
        {"u:pqp@h", 0, 0, "password-byte-not-allowed", 3}, {"q", 0, 0, "host-first-byte", 0},
        {"u:p@hz:1", 1, 1},
        // the separators, read byte by byte here: brackets, the '@', and
        // the colons of a password
        {"[::1]:80", 1, 1}, {"[::1]", 1, 0}, {"u@[::1]:8", 1, 1}, {"[::1", 0, 0, "host-bracket-unclosed", 4},
        {"@h", 0, 0, "user-empty", 0}, {"u:p:p@h", 1, 0}, {"u::p@h:1", 1, 1}, {"u:p:@h", 0, 0, "password-empty", 4},
    });
    probo_test::expect_row("probo_noproxy", probo_noproxy, probo_explain_noproxy,
                           {"a,q", 0, "name-byte-not-allowed", 2});
}

// The Latin-1 locale with some ASCII bytes classified otherwise: its
// classification table replaced by a copy with the changes made (the
// classes glibc gives a thread are its locale's __ctype_b, which uselocale
// hands on), for rules that follow the locale where no locale source the
// build makes classifies so.
class classes_changed {
public:
    struct change {
        unsigned char byte;
        unsigned short add, remove;
    };
    explicit classes_changed(std::initializer_list<change> changes)
        : locale_(newlocale(LC_ALL_MASK, probo_test::latin1_name, static_cast<locale_t>(0)))
    {
        if (locale_ == static_cast<locale_t>(0))
            return;
        original_ = locale_->__ctype_b;
        memcpy(table_, original_ - 128, sizeof table_);
        for (const change &c : changes)
            table_[128 + c.byte] = static_cast<unsigned short>((table_[128 + c.byte] | c.add) & ~c.remove);
        locale_->__ctype_b = table_ + 128;
        previous_ = uselocale(locale_);
    }
    ~classes_changed()
    {
        if (locale_ == static_cast<locale_t>(0))
            return;
        uselocale(previous_);
        locale_->__ctype_b = original_;
        freelocale(locale_);
    }
    classes_changed(const classes_changed &) = delete;
    classes_changed &operator=(const classes_changed &) = delete;
    bool ok() const { return locale_ != static_cast<locale_t>(0); }

private:
    locale_t locale_;
    locale_t previous_ = static_cast<locale_t>(0);
    const unsigned short *original_ = nullptr;
    unsigned short table_[384];
};

// Where a mark is white space, an authority screens it out like a space,
// although the locale classifies the letters and digits as the C locale
// does.
TEST(Locale, AMarkTheLocaleCallsWhiteSpaceIsScreenedOut)
{
    const classes_changed bang({{'!', _ISspace, 0}});
    if (!bang.ok())
        GTEST_SKIP() << "locale " << probo_test::latin1_name << " not available";
    ASSERT_TRUE(isspace('!') && isalnum('a') && !isalnum('!'));
    expect_authority({
        {"u:p!@h", 0, 0, "authority-byte-not-allowed", 3},
        {"u:p@h!", 0, 0, "authority-byte-not-allowed", 5},
        {"!h", 0, 0, "authority-byte-not-allowed", 0},
        {"u:p@h:1", 1, 1},
        {"u:p&@h:1", 1, 1},
    });
}

// Where 'a' and 'A' are hexadecimal digits but no letters, they stand in a
// path only as the digits of an escape, on the long road too.
TEST(Locale, AHexadecimalDigitThatIsNoLetterStandsOnlyInAnEscape)
{
    const unsigned short letter = _ISalpha | _ISalnum;
    const classes_changed hex({{'a', 0, letter | _ISlower}, {'A', 0, letter | _ISupper}});
    if (!hex.ok())
        GTEST_SKIP() << "locale " << probo_test::latin1_name << " not available";
    ASSERT_TRUE(isxdigit('a') && !isalnum('a') && !isalnum('A') && isalnum('b'));
    const std::string long_head = rep('b', 300);
    for (const std::string &head : {std::string("/"), long_head}) {
        for (const std::string path : {"%aa", "%aA", "%Aa", "%a0b", "%0ab", "%AAb%aa"}) {
            expect_path({head + path, 1});
            expect_path({head + path + "bbbb", 1});
        }
        expect_path({head + "a", 0, "path-byte-not-allowed", head.size()});
        expect_path({head + "%aaa", 0, "path-byte-not-allowed", head.size() + 3});
        expect_path({head + "%0aA", 0, "path-byte-not-allowed", head.size() + 3});
    }
}

// (On a small stack: tests/threads_test.cpp, for every checker.)

// ---- On a dirty stack ---------------------------------------------------------
// A checker's stack holds whatever the calls before it left there.  These
// cases run the checkers on a stack left full of one byte, so that one that
// read a byte of its own frame it never wrote (a table one entry short, a
// copy without its NUL) would read that byte, not a zero left there by
// chance.

__attribute__((noinline)) void dirty_stack(unsigned char fill)
{
    volatile unsigned char area[65536];
    for (size_t i = 0; i < sizeof area; ++i)
        area[i] = fill;
}

// The table the long road of a path makes, where the locale classifies
// ASCII otherwise, has an entry for the last byte value too.
TEST(DirtyStack, TheLongPathTableHoldsEveryByte)
{
    PROBO_IN_LOCALE(noq, probo_test::noq_name);
    for (const std::string &path : {rep('a', 300) + "\xff", rep('a', 300) + "\xff" "aaaa", rep('a', 301) + "\xfe"})
        for (unsigned char fill : {0x01, 0xff}) {
            probo_explanation why{};
            dirty_stack(fill);
            const int plain = probo_uri_path_abempty(path.c_str());
            dirty_stack(fill);
            const int explained = probo_explain_uri_path_abempty(path.c_str(), &why);
            EXPECT_EQ(plain, 0) << path.size() << " bytes, stack of " << int(fill);
            EXPECT_EQ(explained, 0) << path.size() << " bytes, stack of " << int(fill);
            EXPECT_EQ(why.offset, path.size() - (path.back() == 'a' ? 5 : 1));
        }
}

// The twins read an overlong text from a copy of its first bytes, ended by
// a NUL of its own: nothing past it, such as an '@' that would make the
// host before it a user name, is read.
TEST(DirtyStack, AnOverlongTextIsReadFromACopyWithItsOwnEnd)
{
    struct row {
        std::string text;
        const char *reason;
        size_t offset;
    };
    for (const row &c : {row{"a!" + rep('a', 600), "name-byte-not-allowed", 1},
                         row{"a!" + rep('a', 510), "name-byte-not-allowed", 1},
                         row{"a!" + rep('a', 509), "name-byte-not-allowed", 1}})
        for (unsigned char fill : {'@', ':', '\x01'}) {
            probo_explanation why{};
            dirty_stack(fill);
            const int answer = probo_explain_uri_authority(c.text.c_str(), false, &why);
            EXPECT_EQ(answer, 0) << c.text.size() << " bytes, stack of " << int(fill);
            EXPECT_STREQ(probo_reason_name(why.reason), c.reason) << c.text.size() << " bytes, stack of " << int(fill);
            EXPECT_EQ(why.offset, c.offset) << c.text.size() << " bytes, stack of " << int(fill);
        }
}

// A no-proxy entry that fits none of its forms is explained by the form
// that read furthest, weighed against nothing the stack held before: every
// entry, the first too, starts its choice afresh.
TEST(DirtyStack, ANoProxyEntryIsExplainedByItsOwnFormsAlone)
{
    for (const text_case &c : std::vector<text_case>{{"a!b", 0, "name-byte-not-allowed", 1},
                                                     {"::1/129", 0, "prefix-too-large", 6},
                                                     {"10.0.0.0/33", 0, "prefix-too-large", 10},
                                                     {"a,a!b", 0, "name-byte-not-allowed", 3},
                                                     {"a,::1/129", 0, "prefix-too-large", 8}})
        for (unsigned char fill : {0x00, 0x01, 0x80, 0xff}) {
            probo_explanation why{};
            dirty_stack(fill);
            const int answer = probo_explain_noproxy(c.text.c_str(), &why);
            EXPECT_EQ(answer, 0) << c.text << ", stack of " << int(fill);
            EXPECT_STREQ(probo_reason_name(why.reason), c.reason) << c.text << ", stack of " << int(fill);
            EXPECT_EQ(why.offset, c.offset) << c.text << ", stack of " << int(fill);
        }
}

// The words that say where a list's separators are: every one the list
// reaches is written before it is read, the last one too, however far the
// list runs past a multiple of 64 bytes.
TEST(DirtyStack, TheSeparatorsOfAListAreAllItsOwn)
{
    for (const size_t n : {63u, 64u, 65u, 127u, 128u, 129u, 191u, 192u, 200u, 4031u, 4032u, 4033u, 4095u, 4096u, 4097u}) {
        std::string list = n % 2 == 1 ? "a" : "ab";
        while (list.size() < n)
            list += ",a";
        ASSERT_EQ(list.size(), n);
        const int expected = n <= 4096 ? 1 : 0;
        for (unsigned char fill : {0x01, 0xff}) {
            dirty_stack(fill);
            EXPECT_EQ(probo_noproxy(list.c_str()), expected) << n << " bytes, stack of " << int(fill);
            probo_explanation why{};
            dirty_stack(fill);
            EXPECT_EQ(probo_explain_noproxy(list.c_str(), &why), expected) << n << " bytes, stack of " << int(fill);
            EXPECT_EQ(why.offset, n <= 4096 ? 0u : 4096u) << n << " bytes, stack of " << int(fill);
        }
    }
}

}  // namespace
