// Every checker over a fixed set of realistic inputs, beside the peers a
// user would otherwise reach for: glibc's inet_pton, Boost.URL's parsers,
// and the regular expressions one would write, with std::regex and RE2.
//
// Names are FAMILY/IMPLEMENTATION; bench/report groups them by family and
// compares each checker with the fastest peer of its family.  Each
// iteration checks one input, cycling through the set, so the time per
// iteration is the time per call.
#include <arpa/inet.h>

#include <probo.h>

#include <boost/url/parse.hpp>
#include <boost/url/ipv4_address.hpp>
#include <boost/url/ipv6_address.hpp>
#include <re2/re2.h>

#include <benchmark/benchmark.h>

#include <regex>
#include <string>
#include <vector>

#include "inputs.h"

namespace {

using namespace probo_bench;

// Runs check over the arguments in turn, one per iteration.
template <typename Arg, typename F>
void over(benchmark::State &state, const std::vector<Arg> &args, F check)
{
    const size_t n = args.size();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(check(args[i]));
        if (++i == n)
            i = 0;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// The inputs as the C strings the checkers take.
std::vector<const char *> c_strings(const std::vector<std::string> &inputs)
{
    std::vector<const char *> texts;
    for (const auto &s : inputs)
        texts.push_back(s.c_str());
    return texts;
}

// The checkers take C strings; the peers take the strings themselves.
#define PROBO_BENCH(name, inputs, ...)                                                            \
    static void name(benchmark::State &state) { over(state, c_strings(inputs()), __VA_ARGS__); } \
    BENCHMARK(name)
#define PEER_BENCH(name, inputs, ...)                                             \
    static void name(benchmark::State &state) { over(state, inputs(), __VA_ARGS__); } \
    BENCHMARK(name)

template <std::vector<std::string> (*make)()>
const std::vector<std::string> &cached()
{
    static const std::vector<std::string> inputs = make();
    return inputs;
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

const std::regex &std_re(const char *pattern)
{
    // One compiled expression per pattern, made before the timed loop.
    static std::vector<std::pair<const char *, std::regex>> cache;
    for (const auto &entry : cache)
        if (entry.first == pattern)
            return entry.second;
    cache.emplace_back(pattern, std::regex(pattern, std::regex::ECMAScript | std::regex::optimize));
    return cache.back().second;
}

const RE2 &re2(const char *pattern)
{
    static std::vector<std::pair<const char *, RE2 *>> cache;
    for (const auto &entry : cache)
        if (entry.first == pattern)
            return *entry.second;
    cache.emplace_back(pattern, new RE2(pattern));
    return *cache.back().second;
}

template <const char *const *pattern>
bool std_regex_match(const std::string &s)
{
    static const std::regex &re = std_re(*pattern);
    return std::regex_match(s, re);
}

template <const char *const *pattern>
bool re2_match(const std::string &s)
{
    static const RE2 &re = re2(*pattern);
    return RE2::FullMatch(s, re);
}

const char *const size_units[] = {"", "k", "M", "G", nullptr};
const char *const long_units[] = {"", "kilobytes", "megabytes", "gigabytes", "k", "M", "G", nullptr};

}  // namespace

// ---- Host names -----------------------------------------------------------------
PROBO_BENCH(fqdn_probo, cached<host_name_inputs>, probo_fqdn)->Name("fqdn/probo");
PEER_BENCH(fqdn_std_regex, cached<host_name_inputs>, std_regex_match<&host_name_re>)->Name("fqdn/std::regex");
PEER_BENCH(fqdn_re2, cached<host_name_inputs>, re2_match<&host_name_re>)->Name("fqdn/RE2");

// ---- Integers ---------------------------------------------------------------------
PROBO_BENCH(int_probo, cached<int_inputs>, [](const char *t) { return probo_int(t, "-10000", "65535"); })
    ->Name("int/probo");
PROBO_BENCH(int_suffix_probo, cached<int_inputs>,
            [](const char *t) { return probo_int_with_suffix(t, "-10000", "65535", size_units); })
    ->Name("int_with_suffix/probo");
PROBO_BENCH(int_long_bounds_probo, cached<int_inputs>, [](const char *t) {
    return probo_int_with_suffix(t, "-100000000000000000000000000000", "999999999999999999999999999999",
                                 long_units);
})->Name("int_with_suffix_long_bounds/probo");

// ---- User names -------------------------------------------------------------------
PROBO_BENCH(user_probo, cached<user_name_inputs>, probo_user_name)->Name("user_name/probo");
PEER_BENCH(user_std_regex, cached<user_name_inputs>, std_regex_match<&user_name_re>)->Name("user_name/std::regex");
PEER_BENCH(user_re2, cached<user_name_inputs>, re2_match<&user_name_re>)->Name("user_name/RE2");

// ---- IPv4 -------------------------------------------------------------------------
PROBO_BENCH(ipv4_probo, cached<ipv4_inputs>, probo_ipv4)->Name("ipv4/probo");
PROBO_BENCH(ipv4_inet_pton, cached<ipv4_inputs>, [](const char *t) {
    unsigned char out[4];
    return inet_pton(AF_INET, t, out);
})->Name("ipv4/inet_pton");
PEER_BENCH(ipv4_boost, cached<ipv4_inputs>,
           [](const std::string &s) { return boost::urls::parse_ipv4_address(s).has_value(); })
    ->Name("ipv4/Boost.URL");
PEER_BENCH(ipv4_std_regex, cached<ipv4_inputs>, std_regex_match<&ipv4_re>)->Name("ipv4/std::regex");
PEER_BENCH(ipv4_re2, cached<ipv4_inputs>, re2_match<&ipv4_re>)->Name("ipv4/RE2");
PROBO_BENCH(ipv4_with_probo, cached<ipv4_cidr_inputs>, probo_ipv4_with_cidr)->Name("ipv4_with_cidr/probo");
PROBO_BENCH(ipv4_allow_probo, cached<ipv4_cidr_inputs>, probo_ipv4_allow_cidr)->Name("ipv4_allow_cidr/probo");

// ---- IPv6 -------------------------------------------------------------------------
PROBO_BENCH(ipv6_probo, cached<ipv6_inputs>, probo_ipv6)->Name("ipv6/probo");
PROBO_BENCH(ipv6_inet_pton, cached<ipv6_inputs>, [](const char *t) {
    unsigned char out[16];
    return inet_pton(AF_INET6, t, out);
})->Name("ipv6/inet_pton");
PEER_BENCH(ipv6_boost, cached<ipv6_inputs>,
           [](const std::string &s) { return boost::urls::parse_ipv6_address(s).has_value(); })
    ->Name("ipv6/Boost.URL");
PROBO_BENCH(ipv6_with_probo, cached<ipv6_cidr_inputs>, probo_ipv6_with_cidr)->Name("ipv6_with_cidr/probo");
PROBO_BENCH(ipv6_allow_probo, cached<ipv6_cidr_inputs>, probo_ipv6_allow_cidr)->Name("ipv6_allow_cidr/probo");

// ---- URI authority, paths, proxies ------------------------------------------------
PROBO_BENCH(authority_probo, cached<authority_inputs>,
            [](const char *t) { return probo_uri_authority(t, false); })
    ->Name("uri_authority/probo");
PEER_BENCH(authority_boost, cached<authority_inputs>,
           [](const std::string &s) { return boost::urls::parse_authority(s).has_value(); })
    ->Name("uri_authority/Boost.URL");
PROBO_BENCH(path_probo, cached<path_inputs>, probo_uri_path_abempty)->Name("uri_path_abempty/probo");
PROBO_BENCH(path2_probo, cached<path_inputs>, probo_path_abempty)->Name("path_abempty/probo");
PROBO_BENCH(aap_probo, cached<authority_and_path_inputs>, probo_authority_and_path)
    ->Name("authority_and_path/probo");
PROBO_BENCH(proxy_probo, cached<proxy_inputs>, probo_proxy)->Name("proxy/probo");

// ---- No-proxy lists ---------------------------------------------------------------
PROBO_BENCH(noproxy_probo, cached<noproxy_inputs>, probo_noproxy)->Name("noproxy/probo");
PEER_BENCH(noproxy_std_regex, cached<noproxy_inputs>, std_regex_match<&noproxy_re>)->Name("noproxy/std::regex");
PEER_BENCH(noproxy_re2, cached<noproxy_inputs>, re2_match<&noproxy_re>)->Name("noproxy/RE2");

static void noproxy_4096(benchmark::State &state)
{
    const std::string list = noproxy_list(4096);
    for (auto _ : state)
        benchmark::DoNotOptimize(probo_noproxy(list.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * list.size()));
}
BENCHMARK(noproxy_4096)->Name("noproxy_4096_bytes/probo");

// ---- Growth: cost against input size ----------------------------------------------

static void growth_path(benchmark::State &state)
{
    std::string path;
    while (path.size() < static_cast<size_t>(state.range(0)))
        path += "/segment%20";
    path.resize(static_cast<size_t>(state.range(0)));
    if (path.back() == '%' || path[path.size() - 2] == '%')
        path.replace(path.size() - 2, 2, "ab");
    for (auto _ : state)
        benchmark::DoNotOptimize(probo_uri_path_abempty(path.c_str()));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(growth_path)->Name("growth/uri_path_abempty")->RangeMultiplier(8)->Range(16, 1 << 20)
    ->Complexity(benchmark::oN);

static void growth_noproxy(benchmark::State &state)
{
    const std::string list = noproxy_list(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(probo_noproxy(list.c_str()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(growth_noproxy)->Name("growth/noproxy")->RangeMultiplier(4)->Range(16, 4096)
    ->Complexity(benchmark::oN);

static void growth_fqdn(benchmark::State &state)
{
    generator g(14);
    const std::string name = g.host_name(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(probo_fqdn(name.c_str()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(growth_fqdn)->Name("growth/fqdn")->DenseRange(15, 255, 48)->Complexity(benchmark::oN);

static void growth_int(benchmark::State &state)
{
    const std::string digits(static_cast<size_t>(state.range(0)), '7');
    const std::string max(static_cast<size_t>(state.range(0)), '9');
    for (auto _ : state)
        benchmark::DoNotOptimize(probo_int(digits.c_str(), "0", max.c_str()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(growth_int)->Name("growth/int")->RangeMultiplier(8)->Range(8, 1 << 18)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
