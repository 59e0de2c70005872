// The benchmark inputs: fixed, generated sets of realistic values, a mix of
// accepted and rejected ones of many lengths and forms.  The same seed gives
// the same sets on every run and machine.
#ifndef PROBO_BENCH_INPUTS_H
#define PROBO_BENCH_INPUTS_H

#include <random>
#include <string>
#include <vector>

namespace probo_bench {

class generator {
public:
    explicit generator(unsigned seed) : rng_(seed) {}

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(int percent) { return pick(1, 100) <= percent; }

    std::string letters(int n)
    {
        static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        std::string s;
        for (int i = 0; i < n; ++i)
            s += alphabet[pick(0, i == 0 ? 25 : 35)];
        return s;
    }

    std::string hex_group()
    {
        static const char hex[] = "0123456789abcdef";
        std::string g;
        const int n = pick(1, 4);
        for (int i = 0; i < n; ++i)
            g += hex[pick(0, 15)];
        return g;
    }

    std::string ipv4()
    {
        std::string s;
        for (int i = 0; i < 4; ++i)
            s += (i ? "." : "") + std::to_string(pick(0, 255));
        return s;
    }

    std::string ipv6()
    {
        switch (pick(0, 5)) {
        case 0:
            return "::1";
        case 1: {
            std::string s;
            for (int i = 0; i < 8; ++i)
                s += (i ? ":" : "") + hex_group();
            return s;
        }
        case 2:
            return "2001:db8:" + hex_group() + "::" + hex_group();
        case 3:
            return "::ffff:" + ipv4();
        case 4:
            return "fe80::" + hex_group() + ":" + hex_group();
        default:
            return hex_group() + ":" + hex_group() + "::" + hex_group() + ":" + hex_group() + ":" + hex_group();
        }
    }

    std::string host_name(int length)
    {
        std::string s;
        while (static_cast<int>(s.size()) < length) {
            const int room = length - static_cast<int>(s.size()) - (s.empty() ? 0 : 1);
            if (room <= 0)
                break;
            const int label = std::min(room, pick(1, 20));
            if (!s.empty())
                s += '.';
            s += letters(label);
        }
        while (static_cast<int>(s.size()) < length)
            s += 'a';
        if (!s.empty() && s.back() == '.')
            s.back() = 'a';
        return s;
    }

    // A few bytes changed, so about half of a set is rejected somewhere in
    // the middle rather than at the first byte.
    std::string spoil(std::string s)
    {
        static const char bad[] = "_ :/%@.-";
        if (s.empty())
            return "x_";
        s[static_cast<size_t>(pick(0, static_cast<int>(s.size()) - 1))] = bad[pick(0, 7)];
        return s;
    }

private:
    std::mt19937 rng_;
};

inline std::vector<std::string> ipv4_inputs()
{
    generator g(1);
    std::vector<std::string> v;
    for (int i = 0; i < 512; ++i)
        v.push_back(g.chance(70) ? g.ipv4() : g.spoil(g.ipv4()));
    return v;
}

inline std::vector<std::string> ipv4_cidr_inputs()
{
    generator g(2);
    std::vector<std::string> v;
    for (int i = 0; i < 512; ++i) {
        std::string s = g.ipv4();
        if (g.chance(70))
            s += "/" + std::to_string(g.pick(0, 40));
        v.push_back(g.chance(80) ? s : g.spoil(s));
    }
    return v;
}

inline std::vector<std::string> ipv6_inputs()
{
    generator g(3);
    std::vector<std::string> v;
    for (int i = 0; i < 512; ++i)
        v.push_back(g.chance(70) ? g.ipv6() : g.spoil(g.ipv6()));
    return v;
}

inline std::vector<std::string> ipv6_cidr_inputs()
{
    generator g(4);
    std::vector<std::string> v;
    for (int i = 0; i < 512; ++i) {
        std::string s = g.ipv6();
        if (g.chance(20))
            s = "fe80::" + g.hex_group() + "%eth" + std::to_string(g.pick(0, 9));
        if (g.chance(70))
            s += "/" + std::to_string(g.pick(0, 140));
        v.push_back(g.chance(80) ? s : g.spoil(s));
    }
    return v;
}

inline std::vector<std::string> host_name_inputs()
{
    generator g(5);
    std::vector<std::string> v;
    for (int i = 0; i < 512; ++i) {
        const int length = g.chance(80) ? g.pick(1, 40) : g.pick(41, 255);
        v.push_back(g.chance(75) ? g.host_name(length) : g.spoil(g.host_name(length)));
    }
    return v;
}

inline std::vector<std::string> user_name_inputs()
{
    generator g(6);
    std::vector<std::string> v;
    for (int i = 0; i < 512; ++i) {
        std::string s = g.chance(10) ? "_" + g.letters(g.pick(1, 10)) : g.letters(g.pick(1, 16));
        if (g.chance(10))
            s += "-" + g.letters(g.pick(1, 8));
        v.push_back(g.chance(75) ? s : g.spoil(s));
    }
    return v;
}

inline std::vector<std::string> authority_inputs()
{
    generator g(7);
    std::vector<std::string> v;
    for (int i = 0; i < 512; ++i) {
        std::string s;
        if (g.chance(40))
            s += g.letters(g.pick(1, 12)) + (g.chance(50) ? ":" + g.letters(g.pick(4, 20)) : "") + "@";
        switch (g.pick(0, 3)) {
        case 0:
            s += "[" + g.ipv6() + "]";
            break;
        case 1:
            s += g.ipv4();
            break;
        default:
            s += g.host_name(g.pick(3, 40));
            break;
        }
        if (g.chance(70))
            s += ":" + std::to_string(g.pick(0, 70000));
        v.push_back(g.chance(80) ? s : g.spoil(s));
    }
    return v;
}

inline std::vector<std::string> proxy_inputs()
{
    static const char *const schemes[] = {"http://", "https://", "socks4://", "SOCKS5://", "ftp://"};
    generator g(8);
    std::vector<std::string> v;
    for (const auto &authority : authority_inputs())
        v.push_back(schemes[g.pick(0, 4)] + authority);
    return v;
}

inline std::vector<std::string> path_inputs()
{
    generator g(9);
    std::vector<std::string> v;
    for (int i = 0; i < 256; ++i) {
        std::string s;
        const int segments = g.pick(1, 8);
        for (int k = 0; k < segments; ++k)
            s += "/" + g.letters(g.pick(1, 12)) + (g.chance(10) ? "%20" : "") + (g.chance(10) ? "~" : "");
        v.push_back(g.chance(80) ? s : g.spoil(s));
    }
    return v;
}

inline std::vector<std::string> authority_and_path_inputs()
{
    generator g(10);
    std::vector<std::string> v;
    const auto authorities = authority_inputs();
    const auto paths = path_inputs();
    for (size_t i = 0; i < authorities.size(); ++i)
        v.push_back(authorities[i] + (g.chance(70) ? paths[i % paths.size()] : ""));
    return v;
}

inline std::vector<std::string> noproxy_inputs()
{
    generator g(11);
    std::vector<std::string> v;
    for (int i = 0; i < 256; ++i) {
        std::string s;
        const int entries = g.pick(1, 6);
        for (int k = 0; k < entries; ++k) {
            if (k)
                s += ",";
            switch (g.pick(0, 4)) {
            case 0:
                s += "." + g.host_name(g.pick(5, 30));
                break;
            case 1:
                s += g.ipv4() + "/" + std::to_string(g.pick(8, 32));
                break;
            case 2:
                s += g.ipv6();
                break;
            default:
                s += g.host_name(g.pick(3, 30));
                break;
            }
        }
        v.push_back(g.chance(80) ? s : g.spoil(s));
    }
    return v;
}

// A no-proxy list of n bytes of short host names.
inline std::string noproxy_list(size_t n)
{
    generator g(12);
    std::string s;
    while (s.size() < n) {
        if (!s.empty())
            s += ",";
        s += g.host_name(g.pick(3, 20));
    }
    s.resize(n);
    if (s.back() == ',' || s.back() == '.')
        s.back() = 'a';
    return s;
}

inline std::vector<std::string> int_inputs()
{
    generator g(13);
    std::vector<std::string> v;
    for (int i = 0; i < 512; ++i) {
        std::string s = std::to_string(g.pick(0, 100000));
        if (g.chance(30))
            s = "-" + s;
        if (g.chance(40))
            s += "kMG"[g.pick(0, 2)];
        v.push_back(g.chance(85) ? s : g.spoil(s));
    }
    return v;
}

}  // namespace probo_bench

#endif  // PROBO_BENCH_INPUTS_H
