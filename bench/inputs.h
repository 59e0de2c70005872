// SPDX-License-Identifier: MIT
// The benchmark inputs: streams of distinct generated values, each a mix of
// accepted and rejected ones of many lengths and forms, with rejections at
// every position of a text.  A processor's branch predictor learns a small
// set cycled in a fixed order; a value in a configuration is checked once,
// cold.  So each stream holds at least stream_size distinct values, and
// bench.cpp visits them in a fresh order on every pass.
//
// The same seed gives the same streams on every run and machine.
#ifndef PROBO_BENCH_INPUTS_H
#define PROBO_BENCH_INPUTS_H

#include <algorithm>
#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace probo_bench {

// Distinct values per stream: far more than the branch history any
// predictor keeps, so no value's outcome is remembered from its last visit.
constexpr size_t stream_size = 8192;
// The "warm" set: the first values of a stream, cycled in a fixed order,
// as the benchmarks measured before they went cold.  Shown only beside the
// cold figures, to tell how much a checker leans on learned branches.
constexpr size_t warm_size = 512;

class generator {
public:
    explicit generator(unsigned seed) : rng_(seed) {}

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(int percent) { return pick(1, 100) <= percent; }
    template <size_t N>
    const char *one_of(const char *const (&choices)[N])
    {
        return choices[pick(0, static_cast<int>(N) - 1)];
    }
    char byte_of(const char *set) { return set[pick(0, static_cast<int>(std::char_traits<char>::length(set)) - 1)]; }

    // ---- Pieces ------------------------------------------------------------

    std::string from(const char *set, int n)
    {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += byte_of(set);
        return s;
    }

    // A host name label: mostly lower-case letters and digits, sometimes
    // upper case and inner hyphens, as names are written.
    std::string label(int n)
    {
        std::string s;
        const int style = pick(0, 9);
        for (int i = 0; i < n; ++i) {
            if (style >= 8 && i > 0 && i + 1 < n && chance(12) && s.back() != '-')
                s += '-';
            else if (style == 7)
                s += byte_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
            else if (i == 0 || chance(85))
                s += byte_of("abcdefghijklmnopqrstuvwxyz");
            else
                s += byte_of("0123456789");
        }
        return s;
    }

    // A host name of exactly `length` bytes (length >= 1), labels of 1 to 63
    // bytes, most of them short.
    std::string host_name(int length)
    {
        std::string s;
        for (;;) {
            const int left = length - static_cast<int>(s.size()) - (s.empty() ? 0 : 1);
            if (left <= 0)
                break;
            int n = chance(85) ? pick(1, 14) : pick(15, 63);
            // Leave no stub that cannot hold a label.
            if (n >= left - 1)
                n = std::min(left, 63);
            if (!s.empty())
                s += '.';
            s += label(n);
        }
        if (static_cast<int>(s.size()) < length)  // a dot was the last byte
            s += label(length - static_cast<int>(s.size()));
        return s;
    }

    std::string decimal(int lo, int hi) { return std::to_string(pick(lo, hi)); }

    // An IPv4 octet, small numbers more often than large ones.
    std::string octet()
    {
        switch (pick(0, 3)) {
        case 0:
            return decimal(0, 9);
        case 1:
            return decimal(10, 99);
        default:
            return decimal(100, 255);
        }
    }

    std::string ipv4()
    {
        std::string s;
        for (int i = 0; i < 4; ++i)
            s += (i ? "." : "") + octet();
        return s;
    }

    // A dotted quad that is wrong by construction, at any of its octets.
    std::string bad_ipv4()
    {
        std::vector<std::string> octets;
        for (int i = 0; i < 4; ++i)
            octets.push_back(octet());
        const size_t at = static_cast<size_t>(pick(0, 3));
        switch (pick(0, 5)) {
        case 0:
            octets[at] = decimal(256, 999);
            break;
        case 1:
            octets[at] = "0" + decimal(0, 99);
            break;
        case 2:
            octets[at] = "";
            break;
        case 3:
            octets.erase(octets.begin() + static_cast<long>(at));
            break;
        case 4:
            octets.insert(octets.begin() + static_cast<long>(at), octet());
            break;
        default:
            octets[at] = decimal(1000, 99999);
            break;
        }
        std::string s;
        for (size_t i = 0; i < octets.size(); ++i)
            s += (i ? "." : "") + octets[i];
        return s;
    }

    std::string hex_group()
    {
        const char *digits = chance(80) ? "0123456789abcdef" : "0123456789ABCDEFabcdef";
        std::string g = from(digits, pick(1, 4));
        return g;
    }

    // An IPv6 address in any of its text forms: eight groups, a "::" at any
    // place standing for any run of groups, a dotted-quad tail.
    std::string ipv6()
    {
        const bool tail = chance(12);
        const int groups = tail ? 6 : 8;
        std::vector<std::string> g;
        for (int i = 0; i < groups; ++i)
            g.push_back(chance(25) ? "0" : hex_group());
        if (chance(20)) {
            g[0] = chance(50) ? "fe80" : "2001";
            if (g[0] == "2001" && groups > 1)
                g[1] = "db8";
        }
        std::string s;
        if (chance(75)) {
            // "::" in place of groups [from, from + run), run >= 1.
            const int run = pick(1, groups);
            const int from_ = pick(0, groups - run);
            for (int i = 0; i < from_; ++i)
                s += (i ? ":" : "") + g[static_cast<size_t>(i)];
            s += "::";
            for (int i = from_ + run; i < groups; ++i)
                s += g[static_cast<size_t>(i)] + (i + 1 < groups || tail ? ":" : "");
        } else {
            for (int i = 0; i < groups; ++i)
                s += (i ? ":" : "") + g[static_cast<size_t>(i)];
            if (tail)
                s += ":";
        }
        if (tail) {
            if (s.back() != ':')
                s += ":";
            s += ipv4();
        }
        return s;
    }

    // Wrong by construction: too many groups, a long group, a second "::",
    // ":::", a lone colon at either end, a misplaced tail.
    std::string bad_ipv6()
    {
        switch (pick(0, 6)) {
        case 0: {
            std::string s;
            for (int i = 0; i < 9; ++i)
                s += (i ? ":" : "") + hex_group();
            return s;
        }
        case 1:
            return hex_group() + ":" + from("0123456789abcdef", 5) + "::" + hex_group();
        case 2:
            return hex_group() + "::" + hex_group() + "::" + hex_group();
        case 3:
            return hex_group() + ":::" + hex_group();
        case 4:
            return chance(50) ? ":" + hex_group() + "::" + hex_group() : hex_group() + "::" + hex_group() + ":";
        case 5:
            return ipv4() + "::" + hex_group();
        default: {
            std::string s;
            for (int i = 0; i < 7; ++i)
                s += (i ? ":" : "") + hex_group();
            return s;
        }
        }
    }

    std::string zone()
    {
        static const char *const names[] = {"eth", "wlan", "enp", "lo", "br", "veth", "wlp"};
        std::string z = one_of(names) + decimal(0, 9);
        if (chance(40))
            z += "s" + decimal(0, 31);
        return z;
    }

    std::string user(int n) { return from("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.", n); }
    std::string password(int n)
    {
        return from("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.!&()*+,/<>?[]~:", n);
    }

    std::string port()
    {
        switch (pick(0, 3)) {
        case 0:
            return decimal(1, 1023);
        case 1:
            return decimal(1024, 9999);
        default:
            return decimal(10000, 65535);
        }
    }

    // ---- Rejections at any place ---------------------------------------------

    // Bytes that make near misses: separators of every family, the marks
    // some families allow and others do not, letters in the wrong case,
    // white space, control and non-ASCII bytes.
    char near_miss()
    {
        static const char bytes[] = " _:/%@.-[],+*#?=\"'\\~!AZaz09fF\t\x7f\x80\xe9\xff";
        return bytes[pick(0, static_cast<int>(sizeof bytes) - 2)];
    }

    // One change at a uniformly chosen place: a byte replaced, inserted,
    // dropped or doubled, or the text cut short.  The result may still be
    // acceptable; that is part of the mix.
    std::string spoil(std::string s)
    {
        if (s.empty())
            return std::string(1, near_miss());
        const int n = static_cast<int>(s.size());
        const size_t at = static_cast<size_t>(pick(0, n - 1));
        switch (pick(0, 5)) {
        case 0:
        case 1:
            s[at] = near_miss();
            break;
        case 2:
            s.insert(s.begin() + static_cast<long>(pick(0, n)), near_miss());
            break;
        case 3:
            s.erase(at, 1);
            break;
        case 4:
            s.insert(at, 1, s[at]);
            break;
        default:
            s.resize(at);
            break;
        }
        return s;
    }

private:
    std::mt19937 rng_;
};

// A stream of n distinct values drawn from make.
inline std::vector<std::string> distinct(size_t n, const std::function<std::string()> &make)
{
    std::unordered_set<std::string> seen;
    std::vector<std::string> v;
    while (v.size() < n) {
        std::string s = make();
        if (seen.insert(s).second)
            v.push_back(std::move(s));
    }
    return v;
}

// About half of a stream is acceptable; the rest is wrong by construction
// or by one spoiled byte somewhere.
inline std::vector<std::string> mixed(unsigned seed, const std::function<std::string(generator &)> &good,
                                      const std::function<std::string(generator &)> &bad)
{
    generator g(seed);
    return distinct(stream_size, [&] {
        const int r = g.pick(1, 100);
        if (r <= 50)
            return good(g);
        if (r <= 65)
            return bad(g);
        return g.spoil(good(g));
    });
}

inline std::string prefix_length(generator &g, int max)
{
    switch (g.pick(0, 9)) {
    case 0:
        return "/" + g.decimal(max + 1, max + 99);
    case 1:
        return "/0" + g.decimal(1, 9);
    case 2:
        return "/";
    default:
        return "/" + g.decimal(0, max);
    }
}

inline std::vector<std::string> ipv4_inputs()
{
    return mixed(1, [](generator &g) { return g.ipv4(); }, [](generator &g) { return g.bad_ipv4(); });
}

inline std::vector<std::string> ipv4_cidr_inputs()
{
    return mixed(
        2, [](generator &g) { return g.ipv4() + (g.chance(70) ? "/" + g.decimal(0, 32) : ""); },
        [](generator &g) {
            return g.chance(50) ? g.ipv4() + prefix_length(g, 32) : g.bad_ipv4() + "/" + g.decimal(0, 32);
        });
}

inline std::string ipv6_with_zone(generator &g)
{
    return (g.chance(50) ? "fe80::" : "FE80::") + g.hex_group() + (g.chance(50) ? ":" + g.hex_group() : "") +
           "%" + g.zone();
}

inline std::vector<std::string> ipv6_inputs()
{
    return mixed(
        3, [](generator &g) { return g.chance(8) ? ipv6_with_zone(g) : g.ipv6(); },
        [](generator &g) { return g.chance(85) ? g.bad_ipv6() : g.ipv6() + "%" + g.zone(); });
}

inline std::vector<std::string> ipv6_cidr_inputs()
{
    return mixed(
        4,
        [](generator &g) {
            return (g.chance(8) ? ipv6_with_zone(g) : g.ipv6()) + (g.chance(70) ? "/" + g.decimal(0, 128) : "");
        },
        [](generator &g) {
            return g.chance(50) ? g.ipv6() + prefix_length(g, 128) : g.bad_ipv6() + "/" + g.decimal(0, 128);
        });
}

// Host name lengths: most short, some long, a few over the limit.
inline int host_name_length(generator &g)
{
    const int r = g.pick(1, 100);
    if (r <= 40)
        return g.pick(1, 15);
    if (r <= 75)
        return g.pick(16, 63);
    if (r <= 96)
        return g.pick(64, 255);
    return g.pick(256, 300);
}

inline std::vector<std::string> host_name_inputs()
{
    return mixed(
        5, [](generator &g) { return g.host_name(host_name_length(g)); },
        [](generator &g) {
            std::string s = g.host_name(std::min(host_name_length(g), 250));
            switch (g.pick(0, 4)) {
            case 0:
                return s + ".";
            case 1:
                return s + (g.chance(50) ? "-." : "--") + g.label(g.pick(1, 10));
            case 2:
                return g.label(g.pick(64, 80)) + "." + s;
            case 3:
                return s + ".." + g.label(g.pick(1, 5));
            default:
                return "." + s;
            }
        });
}

inline std::vector<std::string> user_name_inputs()
{
    static const char rest[] = "abcdefghijklmnopqrstuvwxyz0123456789_-";
    return mixed(
        6,
        [](generator &g) {
            const int n = g.chance(85) ? g.pick(1, 12) : g.pick(13, 32);
            std::string s(1, g.chance(8) ? '_' : g.byte_of("abcdefghijklmnopqrstuvwxyz"));
            s += g.chance(60) ? g.from("abcdefghijklmnopqrstuvwxyz", n - 1) : g.from(rest, n - 1);
            return s;
        },
        [](generator &g) {
            std::string s = g.from("abcdefghijklmnopqrstuvwxyz", g.pick(1, 12));
            switch (g.pick(0, 3)) {
            case 0:
                return g.from(rest, g.pick(33, 40));
            case 1:
                return std::string(1, g.byte_of("0123456789-")) + s;
            case 2:
                s[static_cast<size_t>(g.pick(0, static_cast<int>(s.size()) - 1))] = g.byte_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
                return s;
            default:
                return s + "." + g.from("abcdefghijklmnopqrstuvwxyz", g.pick(1, 8));
            }
        });
}

// [userinfo "@"] host [":" port], with or without a port.
inline std::string authority(generator &g, int port_percent)
{
    std::string s;
    if (g.chance(30)) {
        s += g.user(g.pick(1, 16));
        if (g.chance(50))
            s += ":" + g.password(g.pick(1, 24));
        s += "@";
    }
    const int r = g.pick(1, 100);
    if (r <= 20)
        s += "[" + (g.chance(10) ? ipv6_with_zone(g) : g.ipv6()) + "]";
    else if (r <= 45)
        s += g.ipv4();
    else
        s += g.host_name(g.chance(80) ? g.pick(3, 40) : g.pick(41, 200));
    // A name's first byte must be a letter: a few generated names start
    // with a digit and are rejected there, as they should be.
    if (g.chance(port_percent))
        s += ":" + g.port();
    return s;
}

inline std::string bad_authority(generator &g)
{
    switch (g.pick(0, 5)) {
    case 0:
        return authority(g, 0) + ":" + g.decimal(65536, 99999);
    case 1:
        return authority(g, 0) + ":0" + g.decimal(1, 999);
    case 2:
        return authority(g, 0) + ":";
    case 3:
        return "@" + authority(g, 50);
    case 4:
        return "[" + g.ipv6() + (g.chance(50) ? "" : ":" + g.port());
    default:
        return g.user(g.pick(1, 8)) + ":@" + authority(g, 50);
    }
}

inline std::vector<std::string> authority_inputs()
{
    return mixed(7, [](generator &g) { return authority(g, 70); }, bad_authority);
}

inline std::vector<std::string> proxy_inputs()
{
    static const char *const schemes[] = {"http://", "https://", "socks4://", "socks5://"};
    static const char *const others[] = {"ftp://", "socks://", "http:/", "HTTP:", "file://", "http//"};
    return mixed(
        8,
        [](generator &g) {
            std::string scheme = g.one_of(schemes);
            if (g.chance(10))
                for (char &c : scheme)
                    c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            return scheme + authority(g, 100);
        },
        [](generator &g) {
            return g.chance(40) ? std::string(g.one_of(others)) + authority(g, 100)
                                : std::string(g.one_of(schemes)) + (g.chance(50) ? authority(g, 0) : bad_authority(g));
        });
}

constexpr const char path_plain[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~!$&'()*+,;=:@";

// "/" segment ... with plain bytes and percent-encoded octets.
inline std::string path(generator &g, int segments, int max_segment)
{
    std::string s;
    for (int k = 0; k < segments; ++k) {
        s += "/";
        const int n = g.pick(0, max_segment);
        for (int i = 0; i < n; ++i) {
            if (g.chance(5))
                s += "%" + g.from("0123456789ABCDEFabcdef", 2);
            else if (g.chance(75))
                s += g.byte_of("abcdefghijklmnopqrstuvwxyz0123456789");
            else
                s += g.byte_of(path_plain);
        }
    }
    return s;
}

inline std::vector<std::string> path_inputs()
{
    return mixed(
        9, [](generator &g) { return path(g, g.pick(0, 10), g.chance(80) ? 12 : 40); },
        [](generator &g) {
            std::string s = path(g, g.pick(1, 8), 12);
            const size_t at = static_cast<size_t>(g.pick(0, static_cast<int>(s.size())));
            static const char *const bad[] = {" ", "%", "%4", "%g0", "%0x", "#", "?", "\"", "<", "\xc3\xa9", "\\"};
            return s.insert(at, g.one_of(bad));
        });
}

inline std::vector<std::string> authority_and_path_inputs()
{
    return mixed(
        10, [](generator &g) { return authority(g, 60) + (g.chance(75) ? path(g, g.pick(1, 6), 12) : ""); },
        [](generator &g) {
            return g.chance(50) ? bad_authority(g) + path(g, g.pick(0, 4), 12)
                                : authority(g, 60) + "/" + g.from(" %#?\"", 1) + path(g, g.pick(0, 3), 8);
        });
}

// One no-proxy entry of any form.
inline std::string noproxy_entry(generator &g)
{
    switch (g.pick(0, 7)) {
    case 0:
        return "." + g.host_name(g.pick(4, 30));
    case 1:
        return g.ipv4() + "/" + g.decimal(8, 32);
    case 2:
        return g.ipv4();
    case 3:
        return g.ipv6() + (g.chance(40) ? "/" + g.decimal(0, 128) : "");
    case 4:
        return "localhost";
    default:
        return g.host_name(g.pick(3, 30));
    }
}

inline std::vector<std::string> noproxy_inputs()
{
    return mixed(
        11,
        [](generator &g) {
            std::string s;
            const int entries = g.pick(1, 8);
            for (int k = 0; k < entries; ++k)
                s += (k ? "," : "") + noproxy_entry(g);
            return s;
        },
        [](generator &g) {
            static const char *const joins[] = {",,", ", ", " ", ",*.", ";"};
            std::string s = noproxy_entry(g);
            const int entries = g.pick(0, 5);
            for (int k = 0; k < entries; ++k)
                s += "," + noproxy_entry(g);
            const size_t at = static_cast<size_t>(g.pick(0, static_cast<int>(s.size())));
            return g.chance(20) ? s + "," : s.insert(at, g.one_of(joins));
        });
}

// An acceptable no-proxy list of exactly n bytes of entries of every form.
inline std::string noproxy_list(generator &g, size_t n)
{
    std::string s;
    for (;;) {
        const std::string e = noproxy_entry(g);
        const size_t sep = s.empty() ? 0 : 1;
        if (s.size() + sep + e.size() + 2 > n)
            break;
        s += (sep ? "," : "") + e;
    }
    // Fill the rest with host names of the exact length.
    while (s.size() < n) {
        const size_t sep = s.empty() ? 0 : 1;
        const size_t left = n - s.size() - sep;
        s += (sep ? "," : "") + g.host_name(static_cast<int>(std::min<size_t>(left, 200)));
        if (n - s.size() == 1)  // no room for ",x": lengthen the last label
            s += "a";
    }
    return s;
}

// Acceptable texts of one size, count of them, for the long-input figures.
inline std::vector<std::string> noproxy_lists(size_t n, size_t count)
{
    generator g(static_cast<unsigned>(12 + n));
    return distinct(count, [&] { return noproxy_list(g, n); });
}

// An acceptable path of exactly n bytes (n >= 1).
inline std::string long_path(generator &g, size_t n)
{
    std::string s;
    while (s.size() < n)
        s += path(g, 1, 40);
    s.resize(n);
    // A cut may leave a broken escape at the end.
    const size_t percent = s.find('%', n >= 2 ? n - 2 : 0);
    if (percent != std::string::npos)
        s.replace(percent, 1, "a");
    return s;
}

inline std::vector<std::string> long_paths(size_t n, size_t count)
{
    generator g(static_cast<unsigned>(13 + n));
    return distinct(count, [&] { return long_path(g, n); });
}

inline std::vector<std::string> int_inputs()
{
    static const char *const units[] = {"k", "M", "G"};
    static const char *const wrong_units[] = {"K", "kB", " k", "x", "m", "g", "kk", "Mi"};
    return mixed(
        14,
        [](generator &g) {
            std::string s;
            switch (g.pick(0, 3)) {
            case 0:
                s = g.decimal(0, 9);
                break;
            case 1:
                s = g.decimal(10, 999);
                break;
            default:
                s = g.decimal(1000, 65535);
                break;
            }
            if (s != "0" && g.chance(25)) {
                s = "-" + s;
                if (s.size() > 5)
                    s.resize(5);
            }
            if (g.chance(50))
                s += g.one_of(units);
            return s;
        },
        [](generator &g) {
            switch (g.pick(0, 4)) {
            case 0:
                return g.decimal(65536, 2000000000);
            case 1:
                return "-" + g.decimal(10001, 2000000000);
            case 2:
                return "0" + g.decimal(0, 9999);
            case 3:
                return g.decimal(0, 65535) + g.one_of(wrong_units);
            default:
                return std::string(g.chance(50) ? "+" : "-") + (g.chance(50) ? "" : g.one_of(units));
            }
        });
}

}  // namespace probo_bench

#endif  // PROBO_BENCH_INPUTS_H
