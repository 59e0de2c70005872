// URI authorities, paths, proxy URLs and no-proxy lists.
#include <ctype.h>

#include <probo.h>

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
};

void expect_authority(const std::vector<authority_case> &cases)
{
    for (const auto &c : cases) {
        EXPECT_EQ(probo_uri_authority(guarded(c.text), false), c.optional_port)
            << '"' << c.text << "\", port optional";
        EXPECT_EQ(probo_uri_authority(guarded(c.text), true), c.required_port)
            << '"' << c.text << "\", port required";
    }
}

TEST(Authority, LengthAndPort)
{
    expect_authority({
        // the empty authority is accepted whatever the flag says
        {"", 1, 1},
        {"h", 1, 0}, {"h:80", 1, 1}, {"host:0", 1, 1}, {"host:65535", 1, 1},
        // an empty port is never accepted
        {"host:", 0, 0}, {"[::1]:", 0, 0},
        // the port is the plain integer check from 0 to 65535
        {"host:65536", 0, 0}, {"host:080", 0, 0}, {"host:00", 0, 0}, {"host:+80", 0, 0},
        {"host:-0", 0, 0}, {"host:8a", 0, 0}, {"host:99999999999999999999", 0, 0},
        // and runs to the end of the text
        {"host:80:90", 0, 0}, {"[::1]:80:90", 0, 0}, {"h:80/", 0, 0},
    });
    // 511 bytes: user, ':', password, '@', host
    const std::string at_limit = "u:" + rep('p', 507) + "@h";
    ASSERT_EQ(at_limit.size(), 511u);
    EXPECT_EQ(probo_uri_authority(guarded(at_limit), false), 1);
    const std::string over_limit = "u:" + rep('p', 508) + "@h";
    EXPECT_EQ(probo_uri_authority(guarded(over_limit), false), 0);
    EXPECT_EQ(probo_uri_authority(guarded(rep('a', 100000)), false), 0);
}

TEST(Authority, ScreenedOutBytes)
{
    std::vector<authority_case> cases = {
        {" h", 0, 0}, {"h ", 0, 0}, {"h:80 ", 0, 0}, {"h\t", 0, 0}, {"u:p\t@h", 0, 0},
        {"h=", 0, 0}, {"u:p=q@h", 0, 0}, {"h\"", 0, 0}, {"u:\"@h", 0, 0},
        {"h'", 0, 0}, {"u:p'@h:1", 0, 0}, {"h\\", 0, 0}, {"u\\@h", 0, 0},
        {"h\n", 0, 0}, {"h\x7f", 0, 0}, {"\x01h", 0, 0},
    };
    // every byte at or above 0x80, wherever it stands
    for (int b = 0x80; b <= 0xff; ++b) {
        const char byte = static_cast<char>(b);
        cases.push_back({std::string("h") + byte, 0, 0});
        cases.push_back({std::string("u:p") + byte + "@h:1", 0, 0});
    }
    expect_authority(cases);
}

TEST(Authority, Hosts)
{
    expect_authority({
        {"localhost", 1, 0}, {"a-b", 1, 0}, {"Host:8080", 1, 1}, {"example.com:443", 1, 1},
        // the host name rules
        {"a_b", 0, 0}, {"a.b.:1", 0, 0}, {"a..b", 0, 0},
        // the first byte chooses the check
        {"_h", 0, 0}, {"-h", 0, 0}, {".h", 0, 0}, {":80", 0, 0}, {"%h", 0, 0},
        {"1.2.3.4", 1, 0}, {"1.2.3.4:80", 1, 1}, {"0.0.0.0:0", 1, 1},
        {"255.255.255.255:65535", 1, 1},
        {"1.2.3", 0, 0}, {"256.1.1.1", 0, 0}, {"1.2.3.4/24", 0, 0}, {"123", 0, 0},
        {"1host", 0, 0}, {"01.2.3.4", 0, 0},
        // IPv6 only in brackets, and no prefix length there
        {"[::1]", 1, 0}, {"[::1]:80", 1, 1}, {"[::ffff:1.2.3.4]:80", 1, 1},
        {"[fe80::1%eth0]:80", 1, 1}, {"[2001:db8::1]", 1, 0},
        {"[::1]x", 0, 0}, {"[::1", 0, 0}, {"[]", 0, 0}, {"[::1]]", 0, 0},
        // after the bracket only ':' and a port
        {"[::]00", 0, 0}, {"[::]0", 0, 0}, {"[::]:0", 1, 1}, {"[::]a0", 0, 0}, {"[::]/", 0, 0},
        {"[::]:", 0, 0}, {"[::];0", 0, 0},
        {"[::1/64]", 0, 0}, {"[1.2.3.4]", 0, 0}, {"[h]", 0, 0}, {"[[::1]]", 0, 0},
        {"::1", 0, 0}, {"fe80::1", 0, 0}, {"2001:db8::1", 0, 0},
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
        {"a:b:0@a", 1, 0}, {"a:$@a", 0, 0},
        {"u:p@1.2.3.4:80", 1, 1}, {"u:p@[::1]:443", 1, 1},
        {"U_1.x-y@h", 1, 0}, {"-@h", 1, 0}, {"_@h", 1, 0}, {"..@h", 1, 0},
        // user bytes are narrower than password bytes
        {"u+x@h", 0, 0}, {"u!@h", 0, 0}, {"u~@h", 0, 0}, {"u%41@h", 0, 0}, {"u/x@h", 0, 0},
        {every_password_mark, 1, 0},
        {"u:%@h", 0, 0}, {"u:%41@h", 0, 0}, {"u:$@h", 0, 0}, {"u:;@h", 0, 0},
        {"u:#@h", 0, 0}, {"u:^@h", 0, 0}, {"u:|@h", 0, 0}, {"u:{@h", 0, 0}, {"u:}@h", 0, 0},
        {"u:`@h", 0, 0},
        // brackets in the password leave the bracketed host alone
        {"u:[p]@[::1]:80", 1, 1},
        // empty user, empty password
        {"@h", 0, 0}, {"@", 0, 0}, {":p@h", 0, 0}, {":@h", 0, 0},
        {"u:@h", 0, 0}, {"u::@h", 0, 0}, {"u:p:@h", 0, 0},
        // more than one ':': password bytes and ':' up to the '@'
        {"u:p:q@h", 1, 0}, {"u::p@h", 1, 0}, {"u:p:q@h:1", 1, 1}, {"u:p:$@h", 0, 0},
        // empty host
        {"u@", 0, 0}, {"u@:80", 0, 0}, {"u:p@", 0, 0},
        // only the first '@' separates
        {"u@h@x", 0, 0}, {"u@@h", 0, 0}, {"u@h:80@x", 0, 0}, {"u@[::1]@x", 0, 0},
        {"u:p@h@x:80", 0, 0},
    });
}

TEST(Authority, NullPointer)
{
    EXPECT_EQ(probo_uri_authority(nullptr, false), 0);
    EXPECT_EQ(probo_uri_authority(nullptr, true), 0);
}

// ---- Paths ------------------------------------------------------------------

void expect_path(const std::string &text, bool expected)
{
    EXPECT_EQ(probo_uri_path_abempty(guarded(text)), expected) << '"' << text << '"';
    EXPECT_EQ(probo_path_abempty(guarded(text)), expected) << '"' << text << '"';
}

TEST(Path, Alphabet)
{
    const std::vector<text_case> cases = {
        {"", 1}, {"/", 1}, {"//", 1}, {"/a/b", 1}, {"abc", 1}, {"a/b", 1}, {"%41", 1},
        {"/~user/", 1}, {"/a:b", 1}, {"/@c", 1}, {"/.", 1}, {"/..", 1}, {"/a-b_c.d", 1},
        {"/!$&'()*+,;=", 1}, {"/AZaz09", 1},
        // the printable bytes outside the alphabet
        {"/a b", 0}, {"/a?b", 0}, {"/a#b", 0}, {"/a[b]", 0}, {"/\"", 0}, {"/<", 0},
        {"/>", 0}, {"/^", 0}, {"/{", 0}, {"/}", 0}, {"/\\", 0}, {"/`", 0}, {"/|", 0},
        // control bytes and non-ASCII
        {"/\t", 0}, {"/\x01", 0}, {"/\x1f", 0}, {"/\x7f", 0}, {"/caf\xc3\xa9", 0},
        {"/\x80", 0}, {"/\xff", 0},
    };
    for (const auto &c : cases)
        expect_path(c.text, c.expected != 0);
}

TEST(Path, PercentEncoding)
{
    const std::vector<text_case> cases = {
        {"/a%20b", 1}, {"/%2F", 1}, {"/%2f", 1}, {"/%aF", 1}, {"/%00", 1}, {"/%123", 1},
        {"/%ff%FF", 1},
        {"/%", 0}, {"/%4", 0}, {"/%4g", 0}, {"/p%zz", 0}, {"%%41", 0}, {"/%41%", 0},
        {"/%g1", 0}, {"%", 0}, {"/%\xe9\xe9", 0}, {"/%4\xb9", 0},
    };
    for (const auto &c : cases)
        expect_path(c.text, c.expected != 0);
}

// Past its first 256 bytes a path is read another way (with a table of the
// alphabet made for the call, several bytes at a time); the rules stay the
// same there.  Each fault is placed after heads of several lengths around
// that point, so that it falls at every place in a group of bytes read
// together, and is followed by bytes that would pass, so that a reader
// skipping it would accept the text.
TEST(Path, LongPathsKeepTheRules)
{
    const std::vector<std::string> faults_at_end = {"%", "%a", "%4", "a%", "%41%"};
    const std::vector<std::string> faults_inside = {
        "<", "\x01", "\x1f", " ", "?", "#", "[", "\x7f", "\x80", "\xe9", "\xff",
        "%aa\x01", "%41<", "%41\xff", "%g0", "%0g", "%\xe9\xe9", "%4\x80", "%%41",
        "<aa", "\x01" "aa",
    };
    const std::vector<std::string> fine = {"%41", "%7e%7E", "%00/", "/", "~:@!$&'()*+,;=-._"};
    for (size_t before = 248; before <= 264; ++before) {
        const std::string head = rep('a', before);
        for (const auto &f : faults_at_end)
            expect_path(head + f, false);
        for (const auto &f : faults_inside) {
            expect_path(head + f, false);
            expect_path(head + f + "aaaaaaa", false);
        }
        for (const auto &f : fine)
            expect_path(head + f + "aaaaaaa", true);
        expect_path(head, true);
    }
}

TEST(Path, NoLengthLimitAndNull)
{
    std::string long_path;
    while (long_path.size() < 5001)
        long_path += "/segment";
    expect_path(long_path, true);
    expect_path(long_path + " ", false);
    // Long paths take a faster road; the rules stay the same at any place.
    for (const size_t at : {300u, 1000u, 4999u}) {
        const std::string head = long_path.substr(0, at);
        const std::string tail = long_path.substr(at);
        expect_path(head + "%41" + tail, true);
        expect_path(head + "%7e%7E" + tail, true);
        expect_path(head + "%zz" + tail, false);
        expect_path(head + "%4" + tail.substr(0, 0), false);
        expect_path(head + "%", false);
        expect_path(head + "?" + tail, false);
        expect_path(head + "\xe9" + tail, false);
        expect_path(head + "%\xe9\xe9" + tail, false);
        expect_path(head + "\x7f" + tail, false);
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
        {"", 0}, {"/path", 0}, {"//host/p", 0}, {"/", 0},
        {"user@host/p%zz", 0}, {"[::1/64]/x", 0}, {"host:/p", 0},
        {"host/?x", 0}, {"host/#", 0}, {"host?x/p", 0}, {" host/p", 0}, {"host /p", 0},
        {"h/" + rep('a', 600), 1},
        // the bracketed host ends the host
        {"a@[::]a0", 0}, {"a@[::]:0", 1}, {"[::]00/p", 0}, {"[::]/p", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(probo_authority_and_path(guarded(c.text)), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(probo_authority_and_path(nullptr), 0);

    // The authority limit counts only the text before the first '/'.
    const std::string authority = rep('u', 509) + "@h";
    ASSERT_EQ(authority.size(), 511u);
    EXPECT_EQ(probo_authority_and_path(guarded(authority + "/p")), 1);
    EXPECT_EQ(probo_authority_and_path(guarded(authority + "/" + rep('p', 1000))), 1);
    EXPECT_EQ(probo_authority_and_path(guarded("u" + authority + "/p")), 0);
}

// ---- Proxy URLs -------------------------------------------------------------

TEST(Proxy, SchemesAndPorts)
{
    const std::vector<text_case> cases = {
        {"", 1},
        {"http://", 0}, {"https://", 0}, {"socks4://", 0}, {"socks5://", 0},
        {"http://h:80", 1}, {"http://h", 0}, {"https://h", 0}, {"socks5://h", 0},
        {"HTTP://h:80", 1}, {"Http://h:80", 1}, {"hTtPs://H:1", 1}, {"SOCKS4://h:1", 1},
        {"https://h:443", 1}, {"socks4://h:1080", 1}, {"socks5://[::1]:1080", 1},
        {"http://1.2.3.4:3128", 1}, {"http://u@h:80", 1}, {"http://h:0", 1},
        {"SOCKS5://u:p@h:1080", 1}, {"socks5://user@[fe80::1%eth0]:1080", 1},
        {"socks://h:1", 0}, {"socks4a://h:1", 0}, {"ftp://h:21", 0}, {"h:80", 0},
        {"http:/h:80", 0}, {"http:h:80", 0}, {" http://h:80", 0}, {"http ://h:80", 0},
        {"http://h:80/", 0}, {"http:///", 0}, {"http://h:80?x", 0},
        {"http://:80", 0}, {"http://h:", 0}, {"http://h:65536", 0}, {"http://@h:80", 0},
        {"htt", 0}, {"http:", 0}, {"http:/", 0}, {"\xe9", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(probo_proxy(guarded(c.text)), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(probo_proxy(nullptr), 0);
}

TEST(Proxy, LengthLimit)
{
    const std::string at_limit = "http://u:" + rep('p', 497) + "@h:80";
    ASSERT_EQ(at_limit.size(), 511u);
    EXPECT_EQ(probo_proxy(guarded(at_limit)), 1);
    const std::string over_limit = "http://u:" + rep('p', 498) + "@h:80";
    EXPECT_EQ(probo_proxy(guarded(over_limit)), 0);
}

// ---- No-proxy lists ---------------------------------------------------------

TEST(NoProxy, Entries)
{
    const std::vector<text_case> cases = {
        {"", 1}, {"localhost", 1}, {".example.com", 1}, {"10.0.0.0/8", 1}, {"a,b", 1},
        {"localhost,127.0.0.1,::1,.example.com,10.0.0.0/8", 1},
        {"192.168.0.0/16,172.16.0.0/12,10.0.0.0/8", 1}, {"EXAMPLE.COM", 1},
        // every entry counts, empty ones included
        {",", 0}, {",a", 0}, {"a,", 0}, {"a,,b", 0}, {"a,b,", 0},
        // only the comma separates, and nothing is trimmed
        {"a, b", 0}, {" a", 0}, {"a ", 0}, {"a;b", 0}, {"a b", 0}, {"a\tb", 0},
        // no wildcards, ports or brackets
        {"*", 0}, {"*.example.com", 0}, {"example.com,*", 0}, {"example.com:8080", 0},
        {"1.2.3.4:80", 0}, {"example.com/24", 0}, {"[::1]", 0},
        // one leading dot, for the host name test only
        {".", 0}, {"..example.com", 0}, {".1.2.3.4", 1}, {".10.0.0.0/8", 0}, {".::1", 0},
        // numeric text that a host name check accepts
        {"256.1.1.1", 1}, {"1.2.3.04", 1},
        // prefix lengths
        {"10.0.0.0/33", 0}, {"1.2.3.4/08", 0}, {"10.0.0.0/", 0}, {"0.0.0.0/0", 1},
        {"::1", 1}, {"::1/128", 1}, {"fe80::/10", 1}, {"2001:db8::/32", 1},
        {"::ffff:1.2.3.4", 1}, {"fe80::1%eth0", 1}, {"::1/129", 0},
        // host name rules
        {"example.com.", 0}, {"a_b.com", 0}, {"a--b.com", 0},
        // a single byte of 0x80 and above is no entry
        {"\x80", 0}, {"\xff", 0}, {"a,\x80", 0}, {"\x80,a", 0}, {".\x80", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(probo_noproxy(guarded(c.text)), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(probo_noproxy(nullptr), 0);
}

TEST(NoProxy, Lengths)
{
    const std::string name255 = rep('a', 63) + "." + rep('b', 63) + "." + rep('c', 63) + "." + rep('d', 63);
    ASSERT_EQ(name255.size(), 255u);
    const std::string name254 = name255.substr(1);
    EXPECT_EQ(probo_noproxy(guarded(name255)), 1);
    // the per-entry gate counts the leading dot
    EXPECT_EQ(probo_noproxy(guarded("." + name255)), 0);
    EXPECT_EQ(probo_noproxy(guarded("." + name254)), 1);
    EXPECT_EQ(probo_noproxy(guarded(name254 + "," + name255)), 1);

    // the whole list: 4096 bytes, not 4097
    std::string list = "a";
    while (list.size() < 4096)
        list += list.size() + 2 <= 4096 ? ",a" : "b";
    ASSERT_EQ(list.size(), 4096u);
    EXPECT_EQ(probo_noproxy(guarded(list)), 1);
    EXPECT_EQ(probo_noproxy(guarded(list + "c")), 0);
    EXPECT_EQ(probo_noproxy(guarded(rep('a', 4096))), 0);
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
    for (const std::string path : {"\x80", "/\x80", "/a\x80" "b", "/%\x80\x80"}) {
        expect_path(path, false);
        expect_path(rep('a', 300) + path, false);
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
        expect_authority({
            {"h" + mark + "h", 0, 0}, {"h" + mark + "h:1", 0, 0}, {mark + "h", 0, 0},
            {"u" + mark + "u@h", 0, 0}, {"u:p" + mark + "p@h", 0, 0}, {"h:1" + mark, 0, 0},
        });
    }
    EXPECT_EQ(probo_uri_authority("u:p@h:1", true), 1);
    const std::string long_head = rep('a', 300);
    for (const std::string &head : {std::string(), long_head}) {
        for (const std::string path : {"%", "/%", "/%zz", "/a%4", "/%\xe9\xe9", "/%4\xe9", "/%\xe9" "4"}) {
            expect_path(head + path, false);
            expect_path(head + path + "zzzz", false);
        }
        for (const std::string path : {"/%41", "/\x01", "/\x7f", "/a\x01\x7f" "b"}) {
            expect_path(head + path, true);
            expect_path(head + path + "aaaa", true);
        }
    }
}

}  // namespace
