// SPDX-License-Identifier: MIT
// The composite checkers call the simpler ones through their exported names,
// in a fixed order.  This program puts its own definitions of those names in
// front of the library's: each records the call and forwards it.
#include <dlfcn.h>

#include <probo.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Each test hands a call to record(), which empties the shared log, checks the answer and returns
// the entries made meanwhile. The replacements log their text before forwarding through next(), so
// nested calls appear in the order they begin. Comparing whole logs therefore also proves which
// checks were not reached.
std::vector<std::string> calls;
bool force_host_names = false;  // makes the replaced probo_fqdn accept everything

// F must spell the exact signature of the named function, since the cast checks nothing.
template <typename F>
F next(const char *name)
{
    // RTLD_NEXT starts the search after the object that holds this code. An ordinary lookup would
    // find the replacement itself and recurse without end.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int probo_fqdn(const char *text)
{
    calls.push_back(std::string("fqdn ") + text);
    // The static keeps the address, so the lookup runs on the first call only.
    static auto real = next<int (*)(const char *)>("probo_fqdn");
    return force_host_names ? 1 : real(text);
}

int probo_ipv4(const char *text)
{
    calls.push_back(std::string("ipv4 ") + text);
    static auto real = next<int (*)(const char *)>("probo_ipv4");
    return real(text);
}

int probo_ipv6(const char *text)
{
    calls.push_back(std::string("ipv6 ") + text);
    static auto real = next<int (*)(const char *)>("probo_ipv6");
    return real(text);
}

int probo_ipv4_allow_cidr(const char *text)
{
    calls.push_back(std::string("ipv4_allow_cidr ") + text);
    static auto real = next<int (*)(const char *)>("probo_ipv4_allow_cidr");
    return real(text);
}

int probo_ipv6_allow_cidr(const char *text)
{
    calls.push_back(std::string("ipv6_allow_cidr ") + text);
    static auto real = next<int (*)(const char *)>("probo_ipv6_allow_cidr");
    return real(text);
}

int probo_int(const char *value, const char *min, const char *max)
{
    calls.push_back(std::string("int ") + value + " " + min + " " + max);
    static auto real = next<int (*)(const char *, const char *, const char *)>("probo_int");
    return real(value, min, max);
}

int probo_uri_authority(const char *text, bool require_port)
{
    // The suffix records the flag: "h:80" with require_port logs "uri_authority h:80 port".
    calls.push_back(std::string("uri_authority ") + text + (require_port ? " port" : ""));
    static auto real = next<int (*)(const char *, bool)>("probo_uri_authority");
    return real(text, require_port);
}

bool probo_uri_path_abempty(const char *text)
{
    calls.push_back(std::string("uri_path_abempty ") + text);
    static auto real = next<bool (*)(const char *)>("probo_uri_path_abempty");
    return real(text);
}

}  // extern "C"

namespace {

using log = std::vector<std::string>;

// Returns a copy of the log, so a later clear() cannot change a result already taken.
template <typename F>
log record(F call, int expected)
{
    calls.clear();
    EXPECT_EQ(call(), expected);
    return calls;
}

TEST(Calls, ProxyGoesThroughTheAuthorityCheck)
{
    // The scheme is cut off before the authority check, and the brackets before the IPv6 check.
    // The zone "%eth0" stays with the address, and the port is required.
    EXPECT_EQ(record([] { return probo_proxy("socks5://user@[fe80::1%eth0]:1080"); }, 1),
              (log{"uri_authority user@[fe80::1%eth0]:1080 port", "ipv6 fe80::1%eth0",
                   "int 1080 0 65535"}));
    EXPECT_EQ(record([] { return probo_proxy("ftp://h:21"); }, 0), log{});
}

TEST(Calls, AuthorityChoosesTheHostCheckByItsFirstByte)
{
    // The first entry of each log is this test's own call.
    EXPECT_EQ(record([] { return probo_uri_authority("1.2.3.4:80", false); }, 1),
              (log{"uri_authority 1.2.3.4:80", "ipv4 1.2.3.4", "int 80 0 65535"}));
    // With no port in the text there is no int entry, and the user part "u:p" is settled without a
    // logged call.
    EXPECT_EQ(record([] { return probo_uri_authority("u:p@host", false); }, 1),
              (log{"uri_authority u:p@host", "fqdn host"}));
    // The rejected host ends the check, so port 80 is never examined.
    EXPECT_EQ(record([] { return probo_uri_authority("a_b:80", false); }, 0),
              (log{"uri_authority a_b:80", "fqdn a_b"}));
    // The host "h" passes; the empty port is then refused without asking probo_int.
    EXPECT_EQ(record([] { return probo_uri_authority("h:", false); }, 0),
              (log{"uri_authority h:", "fqdn h"}));
    EXPECT_EQ(record([] { return probo_uri_authority("-h", false); }, 0), log{"uri_authority -h"});
    EXPECT_EQ(record([] { return probo_uri_authority("u!@h", false); }, 0),
              log{"uri_authority u!@h"});
}

TEST(Calls, AuthorityAndPathChecksThePathFirst)
{
    // The text is cut at its first slash: "/p" is checked, then "h:8", whose host and port checks
    // follow as nested calls.
    EXPECT_EQ(record([] { return probo_authority_and_path("h:8/p"); }, 1),
              (log{"uri_path_abempty /p", "uri_authority h:8", "fqdn h", "int 8 0 65535"}));
    EXPECT_EQ(record([] { return probo_authority_and_path("h/p%zz"); }, 0),
              log{"uri_path_abempty /p%zz"});
    // An empty authority is refused before even the path is looked at.
    EXPECT_EQ(record([] { return probo_authority_and_path("/p"); }, 0), log{});
    EXPECT_EQ(record([] { return static_cast<int>(probo_path_abempty("/x")); }, 1),
              log{"uri_path_abempty /x"});
}

TEST(Calls, NoProxyTriesHostNameThenIPv6ThenIPv4)
{
    EXPECT_EQ(record([] { return probo_noproxy(".a,::1,10.0.0.0/8"); }, 1),
              (log{"fqdn a", "fqdn ::1", "ipv6_allow_cidr ::1", "fqdn 10.0.0.0/8",
                   "ipv6_allow_cidr 10.0.0.0/8", "ipv4_allow_cidr 10.0.0.0/8"}));
    // the first failing entry ends the list; an empty one skips the name test
    EXPECT_EQ(record([] { return probo_noproxy(",a"); }, 0),
              (log{"ipv6_allow_cidr ", "ipv4_allow_cidr "}));
}

TEST(Calls, AReplacedCheckerIsSeenByTheComposites)
{
    // The flag is shared by the whole program, so it must be reset before another test runs. The
    // last expectation shows that "a_b" is refused again.
    force_host_names = true;
    EXPECT_EQ(probo_noproxy("a_b"), 1);
    EXPECT_EQ(probo_uri_authority("a_b:80", true), 1);
    force_host_names = false;
    EXPECT_EQ(probo_noproxy("a_b"), 0);
}

}  // namespace
