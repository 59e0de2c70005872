// SPDX-License-Identifier: MIT
// Every checker over cold streams of generated values, its explaining twin
// and its parse function on the same streams, beside the peers a
// user would otherwise reach for: glibc's inet_pton and strlen, Boost.URL's
// parsers, and the regular expressions one would write, with std::regex and
// RE2.
//
// Names are FAMILY/IMPLEMENTATION; bench/report groups them by family and
// sets each checker beside its peers.  Each iteration checks one value.  A
// pass visits every value of the stream once, in an order shuffled afresh
// for every pass (the shuffle is not timed), so no order repeats within a
// run and no branch predictor can learn the stream.  "warm:" names cycle
// the first warm_size values of the same stream in a fixed order instead:
// the flattering figure, shown only beside the cold one.
#include <arpa/inet.h>
#include <string.h>

#include <probo-explain.h>
#include <probo.h>

#include <boost/url/ipv4_address.hpp>
#include <boost/url/ipv6_address.hpp>
#include <boost/url/parse.hpp>
#include <re2/re2.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <numeric>
#include <regex>
#include <string>
#include <vector>

#include "inputs.h"

namespace {

using namespace probo_bench;

// One value as the checkers (a C string) and the peers (bytes and a size)
// take it.
struct text {
    const char *data;
    size_t size;
};

// The values of a stream, NUL-terminated, one after another in one block,
// so every implementation reads the same bytes at the same addresses.
class stream {
public:
    explicit stream(const std::vector<std::string> &values)
    {
        size_t total = 0;
        for (const auto &v : values)
            total += v.size() + 1;
        arena_.reset(new char[total]);
        char *p = arena_.get();
        for (const auto &v : values) {
            memcpy(p, v.c_str(), v.size() + 1);
            texts_.push_back({p, v.size()});
            p += v.size() + 1;
        }
    }
    size_t size() const { return texts_.size(); }
    const text &operator[](size_t i) const { return texts_[i]; }

private:
    std::unique_ptr<char[]> arena_;
    std::vector<text> texts_;
};

// The orders of all passes come from one generator that only moves on, so
// no two passes of a run, in one benchmark or across them, see the same.
std::mt19937_64 &order_generator()
{
    static std::mt19937_64 rng(20261223);
    return rng;
}

// The share of a stream an implementation accepts, reported beside its time
// (counted before the timed loop), so that a peer's different language shows.
template <typename F>
double accepted_share(const stream &s, size_t n, F check)
{
    size_t accepted = 0;
    for (size_t i = 0; i < n; ++i)
        accepted += check(s[i]) ? 1 : 0;
    return static_cast<double>(accepted) / static_cast<double>(n);
}

template <typename F>
void cold(benchmark::State &state, const stream &s, F check)
{
    const size_t n = s.size();
    state.counters["accepted"] = accepted_share(s, n, check);
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::shuffle(order.begin(), order.end(), order_generator());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(check(s[order[i]]));
        if (++i == n) {
            state.PauseTiming();
            std::shuffle(order.begin(), order.end(), order_generator());
            i = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

template <typename F>
void warm(benchmark::State &state, const stream &s, F check)
{
    const size_t n = std::min(warm_size, s.size());
    state.counters["accepted"] = accepted_share(s, n, check);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(check(s[i]));
        if (++i == n)
            i = 0;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Registers FAMILY/IMPL over the cold stream, and warm:FAMILY/IMPL over its
// warm set.
template <typename F>
void add(const std::string &family, const char *impl, const stream &s, F check, bool with_warm = true)
{
    const std::string name = family + "/" + impl;
    benchmark::RegisterBenchmark(name.c_str(), [&s, check](benchmark::State &st) { cold(st, s, check); });
    if (with_warm)
        benchmark::RegisterBenchmark(("warm:" + name).c_str(),
                                     [&s, check](benchmark::State &st) { warm(st, s, check); });
}

// A checker, FAMILY/probo with its warm figure, and its explaining twin
// FAMILY/explain on the same stream, asked for the reason and the offset.
// The arguments after the stream follow the text in both calls.
#define CHECKER(family, kind, s, ...)                                                            \
    add(family, "probo", s, [](const text &t) { return probo_##kind(t.data __VA_ARGS__); });     \
    add(                                                                                           \
        family, "explain", s,                                                                      \
        [](const text &t) {                                                                        \
            probo_explanation why;                                                                 \
            return probo_explain_##kind(t.data __VA_ARGS__, &why);                                 \
        },                                                                                         \
        false)

// A checker's parse function on the same stream, asked for the parts:
// FAMILY/parse with no explanation, FAMILY/parse+explain with one too.  The
// arguments after the stream follow the text, before the parts.
#define PARSE_AS(family, name, explained, kind, parts, s, ...)                                   \
    add(                                                                                           \
        family, name, s,                                                                           \
        [](const text &t) {                                                                        \
            parts p;                                                                               \
            probo_explanation why;                                                                 \
            const int answer = probo_parse_##kind(t.data __VA_ARGS__, &p, (explained) ? &why : nullptr); \
            benchmark::DoNotOptimize(p);                                                           \
            benchmark::DoNotOptimize(why);                                                         \
            return answer;                                                                         \
        },                                                                                         \
        false)
#define PARSE(family, kind, parts, s, ...)                                                       \
    PARSE_AS(family, "parse", false, kind, parts, s, __VA_ARGS__);                                \
    PARSE_AS(family, "parse+explain", true, kind, parts, s, __VA_ARGS__)

// Streams live for the whole run; the benchmarks hold references to them.
const stream &keep(const std::vector<std::string> &values)
{
    static std::vector<std::unique_ptr<stream>> all;
    all.emplace_back(new stream(values));
    return *all.back();
}

// ---- Regular expressions a user would write, compiled once --------------------

// Host name: labels of letters, digits and '-', 1 to 63 bytes; the overall
// 255-byte limit and the hyphen rules are left out (RE2 has no lookahead).
const char *const host_name_re = "[A-Za-z0-9-]{1,63}(\\.[A-Za-z0-9-]{1,63})*";
const char *const user_name_re = "[a-z_][a-z0-9_-]{0,31}";
const char *const ipv4_re =
    "((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])";
// Entries of host names (optionally with a leading dot) or address-like
// text with an optional prefix length.
const char *const noproxy_re =
    "(\\.?[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*|[0-9A-Fa-f:.]+(%[A-Za-z0-9]+)?(/[0-9]{1,3})?)"
    "(,(\\.?[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*|[0-9A-Fa-f:.]+(%[A-Za-z0-9]+)?(/[0-9]{1,3})?))*";

// The peers that match an expression, each holding its compiled form.
struct std_regex_peer {
    std::shared_ptr<const std::regex> re;
    explicit std_regex_peer(const char *pattern)
        : re(std::make_shared<const std::regex>(pattern, std::regex::ECMAScript | std::regex::optimize))
    {
    }
    bool operator()(const text &t) const { return std::regex_match(t.data, t.data + t.size, *re); }
};

struct re2_peer {
    std::shared_ptr<const RE2> re;
    explicit re2_peer(const char *pattern) : re(std::make_shared<const RE2>(pattern)) {}
    bool operator()(const text &t) const { return RE2::FullMatch(re2::StringPiece(t.data, t.size), *re); }
};

const char *const size_units[] = {"", "k", "M", "G", nullptr};
const char *const long_units[] = {"", "kilobytes", "megabytes", "gigabytes", "k", "M", "G", nullptr};

// A no-proxy entry as probo_noproxy judges it, through the same exported
// checks: the baseline that the list check is measured against.
bool noproxy_entry_accepted(const char *entry, size_t length)
{
    if (length >= 1 && length <= 255 && probo_fqdn(entry[0] == '.' ? entry + 1 : entry) != 0)
        return true;
    return probo_ipv6_allow_cidr(entry) != 0 || probo_ipv4_allow_cidr(entry) != 0;
}

// A list cut into its entries ahead of time, each NUL-terminated in place.
struct split_list {
    std::string bytes;
    std::vector<text> entries;

    explicit split_list(const std::string &list) : bytes(list)
    {
        size_t start = 0;
        for (size_t i = 0; i <= bytes.size(); ++i)
            if (i == bytes.size() || bytes[i] == ',') {
                entries.push_back({nullptr, i - start});
                bytes[i] = '\0';
                start = i + 1;
            }
        start = 0;
        for (auto &e : entries) {
            e.data = bytes.data() + start;
            start += e.size + 1;
        }
    }
};

template <typename T, typename F>
void cold_over(benchmark::State &state, const std::vector<T> &items, size_t bytes, F check)
{
    std::vector<uint32_t> order(items.size());
    std::iota(order.begin(), order.end(), 0u);
    std::shuffle(order.begin(), order.end(), order_generator());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(check(items[order[i]]));
        if (++i == items.size()) {
            state.PauseTiming();
            std::shuffle(order.begin(), order.end(), order_generator());
            i = 0;
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// Long texts of one size: as many distinct ones as fit in a few MiB.
size_t long_count(size_t bytes, size_t most) { return std::max<size_t>(4, std::min(most, (4u << 20) / bytes)); }

void register_all()
{
    using std::string;

    // ---- Host names -------------------------------------------------------------
    const stream &names = keep(host_name_inputs());
    CHECKER("fqdn", fqdn, names);
    add("fqdn", "RE2", names, re2_peer(host_name_re));
    add("fqdn", "std::regex", names, std_regex_peer(host_name_re));

    // ---- Integers -------------------------------------------------------------
    const stream &ints = keep(int_inputs());
    CHECKER("int", int, ints, , "-10000", "65535");
    PARSE("int", int, probo_integer, ints, , "-10000", "65535");
    CHECKER("int_with_suffix", int_with_suffix, ints, , "-10000", "65535", size_units);
    PARSE("int_with_suffix", int_with_suffix, probo_integer, ints, , "-10000", "65535", size_units);
    CHECKER("int_with_suffix_long_bounds", int_with_suffix, ints, , "-100000000000000000000000000000",
            "999999999999999999999999999999", long_units);

    // ---- User names -----------------------------------------------------------
    const stream &users = keep(user_name_inputs());
    CHECKER("user_name", user_name, users);
    add("user_name", "RE2", users, re2_peer(user_name_re));
    add("user_name", "std::regex", users, std_regex_peer(user_name_re));

    // ---- IPv4 -----------------------------------------------------------------
    const stream &v4 = keep(ipv4_inputs());
    CHECKER("ipv4", ipv4, v4);
    PARSE("ipv4", ipv4, probo_address, v4);
    add("ipv4", "inet_pton", v4, [](const text &t) {
        unsigned char out[4];
        return inet_pton(AF_INET, t.data, out);
    });
    add("ipv4", "Boost.URL", v4, [](const text &t) {
        return boost::urls::parse_ipv4_address(boost::core::string_view(t.data, t.size)).has_value();
    });
    add("ipv4", "RE2", v4, re2_peer(ipv4_re));
    add("ipv4", "std::regex", v4, std_regex_peer(ipv4_re));
    const stream &v4c = keep(ipv4_cidr_inputs());
    CHECKER("ipv4_with_cidr", ipv4_with_cidr, v4c);
    PARSE("ipv4_with_cidr", ipv4_with_cidr, probo_address, v4c);
    CHECKER("ipv4_allow_cidr", ipv4_allow_cidr, v4c);
    PARSE("ipv4_allow_cidr", ipv4_allow_cidr, probo_address, v4c);

    // ---- IPv6 -----------------------------------------------------------------
    const stream &v6 = keep(ipv6_inputs());
    CHECKER("ipv6", ipv6, v6);
    PARSE("ipv6", ipv6, probo_address, v6);
    add("ipv6", "inet_pton", v6, [](const text &t) {
        unsigned char out[16];
        return inet_pton(AF_INET6, t.data, out);
    });
    add("ipv6", "Boost.URL", v6, [](const text &t) {
        return boost::urls::parse_ipv6_address(boost::core::string_view(t.data, t.size)).has_value();
    });
    const stream &v6c = keep(ipv6_cidr_inputs());
    CHECKER("ipv6_with_cidr", ipv6_with_cidr, v6c);
    PARSE("ipv6_with_cidr", ipv6_with_cidr, probo_address, v6c);
    CHECKER("ipv6_allow_cidr", ipv6_allow_cidr, v6c);
    PARSE("ipv6_allow_cidr", ipv6_allow_cidr, probo_address, v6c);

    // ---- URI authority, paths, proxies --------------------------------------------
    const stream &auth = keep(authority_inputs());
    CHECKER("uri_authority", uri_authority, auth, , false);
    PARSE("uri_authority", uri_authority, probo_authority, auth, , false);
    add("uri_authority", "Boost.URL", auth, [](const text &t) {
        return boost::urls::parse_authority(boost::core::string_view(t.data, t.size)).has_value();
    });
    const stream &paths = keep(path_inputs());
    CHECKER("uri_path_abempty", uri_path_abempty, paths);
    CHECKER("path_abempty", path_abempty, paths);
    const stream &aap = keep(authority_and_path_inputs());
    CHECKER("authority_and_path", authority_and_path, aap);
    PARSE("authority_and_path", authority_and_path, probo_authority_and_path_parts, aap);
    const stream &proxies = keep(proxy_inputs());
    CHECKER("proxy", proxy, proxies);
    PARSE("proxy", proxy, probo_proxy_parts, proxies);

    // ---- No-proxy lists -----------------------------------------------------------
    const stream &lists = keep(noproxy_inputs());
    CHECKER("noproxy", noproxy, lists);
    for (const bool explained : {false, true})
        add(
            "noproxy", explained ? "parse+explain" : "parse", lists,
            [explained](const text &t) {
                static probo_noproxy_entry entries[PROBO_NOPROXY_MAX_ENTRIES];
                size_t count;
                probo_explanation why;
                return probo_parse_noproxy(t.data, entries, PROBO_NOPROXY_MAX_ENTRIES, &count,
                                           explained ? &why : nullptr);
            },
            false);
    add("noproxy", "RE2", lists, re2_peer(noproxy_re));
    add("noproxy", "std::regex", lists, std_regex_peer(noproxy_re));

    // ---- Long texts -----------------------------------------------------------------
    // A 4096-byte list as a whole, and the same lists' entries checked one by
    // one with the checks the list check calls, cut ahead of time.
    {
        static const auto big = noproxy_lists(4096, 512);
        static std::vector<split_list> cut;
        cut.reserve(big.size());
        for (const auto &l : big)
            cut.emplace_back(l);
        benchmark::RegisterBenchmark("noproxy_4096/probo", [](benchmark::State &st) {
            cold_over(st, big, 4096, [](const string &l) { return probo_noproxy(l.c_str()); });
        });
        benchmark::RegisterBenchmark("noproxy_4096/explain", [](benchmark::State &st) {
            cold_over(st, big, 4096, [](const string &l) {
                probo_explanation why;
                return probo_explain_noproxy(l.c_str(), &why);
            });
        });
        for (const bool explained : {false, true})
            benchmark::RegisterBenchmark(explained ? "noproxy_4096/parse+explain" : "noproxy_4096/parse",
                                         [explained](benchmark::State &st) {
                                             cold_over(st, big, 4096, [explained](const string &l) {
                                                 static probo_noproxy_entry entries[PROBO_NOPROXY_MAX_ENTRIES];
                                                 size_t count;
                                                 probo_explanation why;
                                                 return probo_parse_noproxy(l.c_str(), entries,
                                                                            PROBO_NOPROXY_MAX_ENTRIES, &count,
                                                                            explained ? &why : nullptr);
                                             });
                                         });
        benchmark::RegisterBenchmark("noproxy_4096/entries", [](benchmark::State &st) {
            cold_over(st, cut, 4096, [](const split_list &l) {
                for (const text &e : l.entries)
                    if (!noproxy_entry_accepted(e.data, e.size))
                        return false;
                return true;
            });
        });
    }
    // A 1 MiB path, beside strlen over the same text.
    {
        static const auto big = long_paths(1 << 20, 4);
        benchmark::RegisterBenchmark("path_1MiB/probo", [](benchmark::State &st) {
            cold_over(st, big, 1 << 20, [](const string &p) { return probo_uri_path_abempty(p.c_str()); });
        });
        benchmark::RegisterBenchmark("path_1MiB/explain", [](benchmark::State &st) {
            cold_over(st, big, 1 << 20, [](const string &p) {
                probo_explanation why;
                return probo_explain_uri_path_abempty(p.c_str(), &why);
            });
        });
        benchmark::RegisterBenchmark("path_1MiB/strlen", [](benchmark::State &st) {
            cold_over(st, big, 1 << 20, [](const string &p) { return strlen(p.c_str()); });
        });
    }

    // ---- Growth: cost against input size ----------------------------------------------
    for (size_t n : {16u, 256u, 4096u, 65536u, 1u << 20}) {
        static std::deque<std::vector<string>> keep_paths;
        keep_paths.push_back(long_paths(n, long_count(n, 8192)));
        const auto &set = keep_paths.back();
        benchmark::RegisterBenchmark(("growth/uri_path_abempty/" + std::to_string(n)).c_str(),
                                     [&set](benchmark::State &st) {
                                         cold_over(st, set, set[0].size(), [](const string &p) {
                                             return probo_uri_path_abempty(p.c_str());
                                         });
                                     });
    }
    for (size_t n : {16u, 64u, 256u, 1024u, 4096u}) {
        static std::deque<std::vector<string>> keep_lists;
        keep_lists.push_back(noproxy_lists(n, long_count(n, 8192)));
        const auto &set = keep_lists.back();
        benchmark::RegisterBenchmark(("growth/noproxy/" + std::to_string(n)).c_str(), [&set](benchmark::State &st) {
            cold_over(st, set, set[0].size(), [](const string &l) { return probo_noproxy(l.c_str()); });
        });
    }
}

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    register_all();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
