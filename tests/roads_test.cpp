// SPDX-License-Identifier: MIT
// The two roads side by side.  Both libraries are built twice: on the block
// roads, where the processor has them, and on the byte roads
// (PROBO_BLOCK_ROADS off), with the same file names and sonames in
// directories of their own (tests/CMakeLists.txt).  This program loads the
// four side by side and holds every checker and twin of one build to the
// other: the same answer, with and without an explanation, and the same
// reason and offset, over every short text of each checker's alphabet,
// every byte value at every place of good texts, the public vectors and the
// fuzz seeds mutated, and texts at every alignment beside a guard page, in
// every test locale.  Then every byte value goes through each vector form
// of the byte classes in src/blocks.h, held to what the byte road says of
// it.
//
// PROBO_ROADS_DEPTH=quick in the environment makes the generated sets
// smaller, for slow runs (valgrind); a build under a sanitizer or for an
// emulator has them built in (PROBO_ROADS_QUICK).
#include <dirent.h>
#include <dlfcn.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <probo-explain.h>
#include <probo.h>

#include "support.h"

// The vector forms themselves, for the byte classes.
#include "blocks.h"
#include "internal.h"

namespace {

bool quick()
{
#ifdef PROBO_ROADS_QUICK
    return true;
#else
    const char *depth = getenv("PROBO_ROADS_DEPTH");
    return depth != nullptr && strcmp(depth, "quick") == 0;
#endif
}

// ---- The checkers, as each build has them --------------------------------------

// How a checker is called: each is turned into a function of one text.
enum shape { ONE, BOOL, INT, INT_SUFFIX, AUTHORITY, AUTHORITY_PORT };

struct checker {
    const char *name;    // for messages
    const char *symbol;  // the checker's name without "probo_"
    shape how;
    // Every text over `alphabet` of up to `longest` bytes is tried after
    // each of `prefixes`; every byte value is tried at every place of each
    // of `templates`.
    const char *alphabet;
    size_t longest;
    std::vector<std::string> prefixes;
    std::vector<std::string> templates;
};

// A good path of n bytes with escapes among its bytes, the same every time.
std::string good_path(size_t n)
{
    static const char plain[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~!$&'()*+,;=:@/";
    static const char hex[] = "0123456789abcdefABCDEF";
    std::mt19937 rng(static_cast<unsigned>(n));
    std::string s = "/";
    while (s.size() < n) {
        if (rng() % 8 == 0 && s.size() + 3 <= n) {
            s += '%';
            s += hex[rng() % 22];
            s += hex[rng() % 22];
        } else {
            s += plain[rng() % (sizeof plain - 1)];
        }
    }
    return s;
}

// A good host name of n bytes, labels of 1 to 20.
std::string good_name(size_t n)
{
    std::mt19937 rng(static_cast<unsigned>(n));
    std::string s;
    while (s.size() < n) {
        size_t label = 1 + rng() % 20;
        if (!s.empty())
            s += '.';
        for (size_t i = 0; i < label && s.size() < n; ++i)
            s += "abcdefghijklmnopqrstuvwxyz0123456789"[rng() % 36];
    }
    if (s.back() == '.')
        s.back() = 'a';
    return s;
}

std::string repeat(const std::string &s, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += s;
    return out;
}

const std::vector<checker> &checkers()
{
    static const std::vector<std::string> ipv4_prefixes = {"", "1.2.", "255.25"};
    static const std::vector<std::string> ipv4_templates = {"192.168.100.200", "10.0.0.1/24", "255.255.255.255/32",
                                                             "0.0.0.0/0"};
    static const std::vector<std::string> ipv6_prefixes = {"", "1:2:3:4:5:6", "fe80::", "::ffff:1.2",
                                                           "1:2:3:4:5:6:7:", "1::2:3:4:5:"};
    static const std::vector<std::string> ipv6_templates = {
        "2001:db8:85a3:8d3:1319:8a2e:370:7348", "fe80::1:2:3:4%eth0/64", "1:2:3:4:5:6:1.2.3.4/96",
        "::ffff:10.0.0.1", "abcd:ef01::2345:6789/128", "::", "1::"};
    static const std::vector<std::string> authority_templates = {
        "user:pa-ss!w(r)d@[2001:db8::1]:8080", "u_1.x@host.example:65535", "10.0.0.1:80",
        "h.example", "a:b:c@d", std::string(40, 'u') + ":" + repeat("p!&()*+,/<>?[]~_-.9Z", 10) + "@h:1"};
    static const std::vector<std::string> path_prefixes = {"",           good_path(250), good_path(256),
                                                           good_path(261), good_path(300), good_path(317)};
    static const std::vector<std::string> path_templates = {"/a/b%20c/d;e=f", good_path(300), good_path(700)};
    static const std::vector<checker> list = {
        {"probo_fqdn", "fqdn", ONE, "a9-.\xe9_", 6,
         {"", std::string(58, 'a'), repeat("x.", 30), good_name(250)},
         {"a-b.example.com", std::string(63, 'a') + ".b", good_name(70), good_name(255)}},
        {"probo_int", "int", INT, "-0159kM", 5, {"", "6553"}, {"-100", "65535", "123"}},
        {"probo_int_with_suffix", "int_with_suffix", INT_SUFFIX, "-0159kM", 5, {""}, {"99k", "0M", "7"}},
        {"probo_user_name", "user_name", ONE, "a9_-Z\xe9", 6,
         {"", std::string(13, 'u'), std::string(28, 'u')},
         {"user_name-1", std::string(32, 'u'), "a" + std::string(31, '9')}},
        {"probo_ipv4", "ipv4", ONE, "0125.9/", 6, ipv4_prefixes, ipv4_templates},
        {"probo_ipv4_with_cidr", "ipv4_with_cidr", ONE, "0125.9/", 5, {"", "1.2.3."}, ipv4_templates},
        {"probo_ipv4_allow_cidr", "ipv4_allow_cidr", ONE, "0125.9/", 5, {"", "1.2.3."}, ipv4_templates},
        {"probo_ipv6", "ipv6", ONE, ":0fA.1%/", 5, ipv6_prefixes, ipv6_templates},
        {"probo_ipv6_with_cidr", "ipv6_with_cidr", ONE, ":0fA.1%/", 5, {"", "fe80::", "1:2:3:4:5:6:7:"},
         ipv6_templates},
        {"probo_ipv6_allow_cidr", "ipv6_allow_cidr", ONE, ":0fA.1%/", 5, {"", "::ffff:1.2", "1::2:3:4:5:"},
         ipv6_templates},
        {"probo_uri_authority(false)", "uri_authority", AUTHORITY, "a1:@[]._\"", 5, {"", "u:p@", "[::1", "h:"},
         authority_templates},
        {"probo_uri_authority(true)", "uri_authority", AUTHORITY_PORT, "a1:@[]._\"", 5, {"", "u:p@"},
         authority_templates},
        {"probo_uri_path_abempty", "uri_path_abempty", BOOL, "a/%1F:g \x80", 5, path_prefixes, path_templates},
        {"probo_path_abempty", "path_abempty", BOOL, "a/%1F:g \x80", 5, {"", good_path(256), good_path(300)},
         path_templates},
        {"probo_authority_and_path", "authority_and_path", ONE, "a1:@/%.", 5, {"", "h/", "h" + good_path(260)},
         {"u:p@h.example:1/a/b%20c", "[::1]:8080" + good_path(300)}},
        {"probo_proxy", "proxy", ONE, "a1:@/.", 5, {"", "http://", "socks5://u:p@", "HTTPS://h"},
         {"http://user:pw@proxy.example:3128", "socks4://10.0.0.1:1080", "https://[::1]:443"}},
        {"probo_noproxy", "noproxy", ONE, "a1.,:/ ", 5, {"", "a,", std::string(62, 'x'), repeat("a,", 2040)},
         {".example.com,10.0.0.0/8,::1,fe80::1%eth0", "localhost", repeat("h.example,", 409) + "abcde"}},
    };
    return list;
}

// One build of both libraries: the checkers by the order of checkers().
struct road {
    const char *name;
    std::vector<void *> check, twin;
    const char *(*reason_name)(probo_reason);
};

void *open_library(const char *file)
{
    // Each library binds its own calls between checkers: neither is in the
    // program's global scope, where the other's names would be found.
    void *handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        ADD_FAILURE() << "cannot load " << file << ": " << dlerror();
    return handle;
}

road load(const char *name, const char *quiet_file, const char *explain_file)
{
    road r{name, {}, {}, nullptr};
    void *quiet = open_library(quiet_file), *explain = open_library(explain_file);
    if (quiet == nullptr || explain == nullptr)
        return r;
    for (const checker &c : checkers()) {
        r.check.push_back(dlsym(quiet, (std::string("probo_") + c.symbol).c_str()));
        r.twin.push_back(dlsym(explain, (std::string("probo_explain_") + c.symbol).c_str()));
        if (r.check.back() == nullptr || r.twin.back() == nullptr)
            ADD_FAILURE() << c.symbol << " missing from the " << name << " libraries";
    }
    r.reason_name = reinterpret_cast<const char *(*)(probo_reason)>(dlsym(explain, "probo_reason_name"));
    return r;
}

const road &block_road()
{
    static const road r = load("block road", PROBO_BLOCK_LIBRARY, PROBO_BLOCK_EXPLAIN_LIBRARY);
    return r;
}

const road &byte_road()
{
    static const road r = load("byte road", PROBO_BYTE_LIBRARY, PROBO_BYTE_EXPLAIN_LIBRARY);
    return r;
}

bool loaded(const road &r) { return r.reason_name != nullptr && r.check.size() == checkers().size(); }

// What a checker and its twin say of a text.
struct outcome {
    int answer;     // the checker's
    int twin;       // the twin's, explaining
    int twin_null;  // the twin's, with no explanation asked for
    probo_reason reason;
    size_t offset;
    bool operator==(const outcome &o) const
    {
        return answer == o.answer && twin == o.twin && twin_null == o.twin_null && reason == o.reason &&
               offset == o.offset;
    }
};

const char *const units[] = {"", "k", "M", nullptr};

int call(shape how, void *f, const char *t, probo_explanation *why, bool twin)
{
    switch (how) {
    case ONE:
        return twin ? reinterpret_cast<int (*)(const char *, probo_explanation *)>(f)(t, why)
                    : reinterpret_cast<int (*)(const char *)>(f)(t);
    case BOOL:
        return probo_test::raw_bool(twin ? reinterpret_cast<bool (*)(const char *, probo_explanation *)>(f)(t, why)
                                         : reinterpret_cast<bool (*)(const char *)>(f)(t));
    case INT:
        return twin ? reinterpret_cast<int (*)(const char *, const char *, const char *, probo_explanation *)>(f)(
                          t, "-100", "65535", why)
                    : reinterpret_cast<int (*)(const char *, const char *, const char *)>(f)(t, "-100", "65535");
    case INT_SUFFIX:
        return twin ? reinterpret_cast<int (*)(const char *, const char *, const char *, const char *const *,
                                               probo_explanation *)>(f)(t, "0", "99", units, why)
                    : reinterpret_cast<int (*)(const char *, const char *, const char *, const char *const *)>(f)(
                          t, "0", "99", units);
    case AUTHORITY:
    case AUTHORITY_PORT:
        return twin ? reinterpret_cast<int (*)(const char *, bool, probo_explanation *)>(f)(t, how == AUTHORITY_PORT,
                                                                                           why)
                    : reinterpret_cast<int (*)(const char *, bool)>(f)(t, how == AUTHORITY_PORT);
    }
    return -1;
}

outcome ask(const road &r, size_t k, const char *t)
{
    const shape how = checkers()[k].how;
    probo_explanation why{77777, PROBO_REASON_LONE_SURROGATE};
    const int answer = call(how, r.check[k], t, nullptr, false);
    const int twin = call(how, r.twin[k], t, &why, true);
    const int twin_null = call(how, r.twin[k], t, nullptr, true);
    return {answer, twin, twin_null, why.reason, why.offset};
}

// ---- Texts beside a guard page -----------------------------------------------

// Readable pages followed by an inaccessible one: a text is placed with its
// NUL `shift` bytes before the guard page, the bytes between them bytes
// that a road reading past the NUL would take for more text.
class beside_guard {
public:
    static constexpr size_t room = 3 * 4096;

    beside_guard()
    {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        data_ = (room + 64 + page_ - 1) / page_ * page_;
        void *map = mmap(nullptr, data_ + page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) {
            ADD_FAILURE() << "mmap failed";
            return;
        }
        base_ = static_cast<char *>(map);
        if (mprotect(base_ + data_, page_, PROT_NONE) != 0)
            ADD_FAILURE() << "mprotect failed";
    }
    ~beside_guard()
    {
        if (base_ != nullptr)
            munmap(base_, data_ + page_);
    }
    beside_guard(const beside_guard &) = delete;
    beside_guard &operator=(const beside_guard &) = delete;

    const char *place(const std::string &text, size_t shift)
    {
        static const char after[] = "1:a.%/-_1:a.%/-_1:a.%/-_1:a.%/-_1:a.%/-_1:a.%/-_1:a.%/-_1:a.%/-_";
        char *const end = base_ + data_;
        char *const t = end - shift - text.size() - 1;
        memcpy(t, text.c_str(), text.size() + 1);
        memcpy(t + text.size() + 1, after, shift);
        return t;
    }

private:
    size_t page_ = 0, data_ = 0;
    char *base_ = nullptr;
};

// A text for a message; a long one by its first and last bytes and those
// about `focus`, where a road rejects it.
std::string shown(const std::string &t, size_t focus)
{
    if (t.size() <= 120)
        return probo_test::c_literal(t);
    const size_t from = focus < 24 ? 0 : focus - 24;
    std::string s = probo_test::c_literal(t.substr(0, 24)) + " ... bytes " + std::to_string(from) + " on: " +
                    probo_test::c_literal(t.substr(from, 48)) + " ... ";
    return s + probo_test::c_literal(t.substr(t.size() - 24)) + " (" + std::to_string(t.size()) + " bytes)";
}

std::string told(const road &r, const outcome &o)
{
    std::ostringstream s;
    s << r.name << " " << o.answer << ", twin " << o.twin << " (" << o.twin_null << " with no explanation)";
    if (o.twin == 0) {
        const char *name = r.reason_name(o.reason);
        s << " " << (name != nullptr ? name : "(no reason)") << " at " << o.offset;
    }
    return s.str();
}

// Holds the roads to each other over many texts, keeping the first two
// differences of each checker for the message.
class comparison {
public:
    explicit comparison(const char *locale) : locale_(locale), differences_(checkers().size()) {}
    comparison(const comparison &) = delete;
    comparison &operator=(const comparison &) = delete;

    void compare(size_t k, const std::string &text, size_t shift)
    {
        const char *t = guard_.place(text, shift);
        ++texts_;
        const outcome blocks = ask(block_road(), k, t), bytes = ask(byte_road(), k, t);
        if (blocks == bytes)
            return;
        if (differences_[k]++ < 2) {
            std::ostringstream s;
            const size_t focus = bytes.twin == 0 ? bytes.offset : blocks.twin == 0 ? blocks.offset : text.size();
            s << checkers()[k].name << " in " << locale_ << " of " << shown(text, focus) << " (at "
              << reinterpret_cast<uintptr_t>(t) % 64 << " in its block of 64, NUL " << shift
              << " bytes before the guard page): " << told(block_road(), blocks) << "; " << told(byte_road(), bytes);
            report_ += s.str() + "\n";
        }
    }

    // Through every checker.
    void compare_all(const std::string &text, size_t shift)
    {
        for (size_t k = 0; k < checkers().size(); ++k)
            compare(k, text, shift);
    }

    ~comparison()
    {
        size_t differences = 0;
        std::ostringstream counts;
        for (size_t k = 0; k < differences_.size(); ++k)
            if (differences_[k] != 0) {
                differences += differences_[k];
                counts << " " << checkers()[k].name << " " << differences_[k] << ";";
            }
        EXPECT_EQ(differences, 0u) << differences << " of " << texts_ << " texts differ between the roads (by checker:"
                                   << counts.str() << " the first of each below)\n"
                                   << report_;
        EXPECT_GT(texts_, 0u);
    }

private:
    const char *locale_;
    beside_guard guard_;
    size_t texts_ = 0;
    std::vector<size_t> differences_;  // by checker
    std::string report_;
};

// ---- The texts -------------------------------------------------------------------

// Bytes a mutation puts in: every class the checkers tell apart.
const char mutation_bytes[] = "0123456789abcdefABCDEFgxyzGXYZ:./%@[]-_,~!$&'()*+;= \t\"\\#?\x01\x7f\x80\xc9\xe9\xff";

std::string mutate(std::mt19937 &rng, std::string s)
{
    const unsigned edits = 1 + rng() % 3;
    for (unsigned e = 0; e < edits; ++e) {
        const size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        const char b = mutation_bytes[rng() % (sizeof mutation_bytes - 1)];
        switch (rng() % 4) {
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
                s.insert(at, s.substr(at, 1 + rng() % 6));
            break;
        }
    }
    return s;
}

// The public vectors' texts, every column file of tests/vectors.
std::vector<std::string> vector_texts()
{
    std::vector<std::string> out;
    DIR *dir = opendir(PROBO_VECTORS_DIR);
    if (dir == nullptr) {
        ADD_FAILURE() << "cannot read " << PROBO_VECTORS_DIR;
        return out;
    }
    std::vector<std::string> files;
    while (const dirent *e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tsv") == 0)
            files.push_back(name);
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    for (const std::string &f : files)
        for (const auto &row : probo_test::read_vectors(f, 0))
            out.push_back(row.text);
    return out;
}

// The fuzz seeds (fuzz/corpus), each up to its first NUL as the targets
// take them.
std::vector<std::string> seed_texts()
{
    std::vector<std::string> out;
    for (const char *family : {"names", "address", "uri"}) {
        const std::string path = std::string(PROBO_SOURCE_DIR) + "/fuzz/corpus/" + family;
        DIR *dir = opendir(path.c_str());
        if (dir == nullptr) {
            ADD_FAILURE() << "cannot read " << path;
            continue;
        }
        std::vector<std::string> files;
        while (const dirent *e = readdir(dir))
            if (e->d_name[0] != '.')
                files.push_back(e->d_name);
        closedir(dir);
        std::sort(files.begin(), files.end());
        for (const std::string &f : files) {
            std::ifstream in(path + "/" + f, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            out.push_back(std::string(s.str().c_str()));
        }
    }
    return out;
}

// Templates, vectors and seeds, and some texts at the checkers' limits.
std::vector<std::string> known_texts()
{
    std::vector<std::string> out = vector_texts();
    const std::vector<std::string> seeds = seed_texts();
    out.insert(out.end(), seeds.begin(), seeds.end());
    for (const checker &c : checkers())
        out.insert(out.end(), c.templates.begin(), c.templates.end());
    for (const std::string &t : {good_name(255), good_name(256), "u@" + good_name(505) + ":1", good_path(1000),
                                 good_path(1000) + "%4", repeat("a,", 2048), repeat("a,", 2048) + "b"})
        out.push_back(t);
    return out;
}

// ---- The comparisons, in each test locale -------------------------------------------

class Roads : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        if (!loaded(block_road()) || !loaded(byte_road()))
            GTEST_SKIP() << "the libraries could not be loaded (failed above)";
    }
};

// Makes the test's locale the thread's own for the rest of the test; skips
// where the build could not generate it.
#define IN_TEST_LOCALE(scope)                                                                 \
    probo_test::thread_locale scope(GetParam());                                            \
    if (!scope.ok() && (strncmp(GetParam(), "C", 1) == 0 || probo_test::locale_built(GetParam()))) \
        FAIL() << "locale " << GetParam() << " cannot be loaded";                           \
    if (!scope.ok())                                                                          \
    GTEST_SKIP() << "locale " << GetParam() << " not available (needs localedef and glibc's locale sources)"

// Every text over each checker's alphabet up to its length, after each of
// its prefixes, its NUL from 0 to 63 bytes before the guard page in turn.
TEST_P(Roads, EveryShortTextOfEachAlphabet)
{
    IN_TEST_LOCALE(locale);
    comparison roads(GetParam());
    size_t n = 0;
    for (size_t k = 0; k < checkers().size(); ++k) {
        const checker &c = checkers()[k];
        const std::string alphabet = c.alphabet;
        for (const std::string &prefix : c.prefixes)
            // (After a prefix of hundreds of bytes one byte fewer, after
            // thousands two.)
            for (size_t length = 0, longest = c.longest - (quick() ? 2 : 0) - (prefix.size() > 200 ? 1 : 0) -
                                              (prefix.size() > 1000 ? 1 : 0);
                 length <= longest; ++length) {
                std::vector<size_t> digit(length, 0);
                std::string text = prefix + std::string(length, alphabet[0]);
                for (;;) {
                    roads.compare(k, text, n++ % 64);
                    // The next text of this length, as a number in base |alphabet|.
                    size_t i = 0;
                    while (i < length && ++digit[i] == alphabet.size()) {
                        digit[i] = 0;
                        text[prefix.size() + i] = alphabet[0];
                        ++i;
                    }
                    if (i == length)
                        break;
                    text[prefix.size() + i] = alphabet[digit[i]];
                }
            }
    }
}

// Every byte value, NUL aside, in place of each byte of good texts and
// after their last, and the good texts cut short at every length.  In
// texts of hundreds of bytes, the first bytes, those about the 256th (where
// a path goes on in blocks) and the last; in texts of thousands (a list at
// its limit), the bytes of the mutations alone.
TEST_P(Roads, EveryByteInEveryPlaceOfGoodTexts)
{
    IN_TEST_LOCALE(locale);
    comparison roads(GetParam());
    for (size_t k = 0; k < checkers().size(); ++k)
        for (const std::string &good : checkers()[k].templates) {
            const bool longer = good.size() > 400, longest = good.size() > 1000;
            const size_t head = longest && quick() ? 4 : 16, tail = longest && quick() ? 8 : 80;
            for (size_t at = 0; at <= good.size(); ++at) {
                if (longer && at == head)
                    at = longest ? good.size() - tail : 240;
                if (longer && !longest && at == 340)
                    at = good.size() - 80;
                roads.compare(k, good.substr(0, at), at % 64);
                const auto replaced = [&](unsigned b) {
                    std::string text = good;
                    if (at < text.size())
                        text[at] = static_cast<char>(b);
                    else
                        text += static_cast<char>(b);
                    roads.compare(k, text, (at + b) % 64);
                };
                if (longest) {
                    for (size_t i = quick() ? at % 4 : 0; i < sizeof mutation_bytes - 1; i += quick() ? 4 : 1)
                        replaced(static_cast<unsigned char>(mutation_bytes[i]));
                    continue;
                }
                for (unsigned b = quick() ? 1 + at % 17 : 1; b < 256; b += quick() ? 17 : 1)
                    replaced(b);
            }
        }
}

// Long paths, past the 256th byte where a path goes on in blocks, with a
// fault or a broken escape at each place from just before that byte to
// past the first block boundaries, each at alignments that together put
// every place at every byte of a block of 64: an escape begun in the last
// two bytes of a block owes digits to the next.
TEST_P(Roads, LongPathsWithAFaultAtEachPlaceAgainstTheBlocks)
{
    IN_TEST_LOCALE(locale);
    comparison roads(GetParam());
    std::vector<size_t> paths;
    for (size_t k = 0; k < checkers().size(); ++k)
        if (checkers()[k].how == BOOL || strcmp(checkers()[k].symbol, "authority_and_path") == 0)
            paths.push_back(k);
    std::string base = "h/";
    while (base.size() < 420)
        base += "seg-1/a.b~c/";
    for (const char *fault : {"%", "%a", "%g", "%ag", "%a%", "%%a", "%0/", " ", "\x80", "#"})
        for (size_t at = 250; at < 340; at += quick() ? 7 : 1)
            for (size_t shift = at % 5; shift < 64; shift += 5) {
                std::string text = base;
                text.replace(at, strlen(fault), fault);
                for (const size_t k : paths)
                    roads.compare(k, checkers()[k].how == BOOL ? text.substr(1) : text, shift);
            }
}

// The public vectors, the fuzz seeds and the good texts, as they are and
// mutated, through every checker.
TEST_P(Roads, MutatedVectorsAndSeeds)
{
    IN_TEST_LOCALE(locale);
    comparison roads(GetParam());
    std::mt19937 rng(22);
    const unsigned mutants = quick() ? 4 : 40;
    for (const std::string &t : known_texts()) {
        roads.compare_all(t, 0);
        for (unsigned m = 0; m < mutants; ++m)
            roads.compare_all(mutate(rng, t), rng() % 64);
    }
}

// The same texts at every alignment, their NUL from 0 to 63 bytes before
// the guard page.
TEST_P(Roads, KnownTextsAtEveryAlignment)
{
    IN_TEST_LOCALE(locale);
    comparison roads(GetParam());
    for (const std::string &t : known_texts())
        for (size_t shift = 0; shift < 64; shift += quick() ? 7 : 1)
            roads.compare_all(t, shift);
}

std::string locale_test_name(const ::testing::TestParamInfo<const char *> &info)
{
    std::string name = info.param;
    for (char &c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Locales, Roads,
                         ::testing::Values("C", "C.UTF-8", probo_test::latin1_name, probo_test::cp1251_name,
                                           probo_test::hyphen_name, probo_test::marks_name, probo_test::noq_name),
                         locale_test_name);

// ---- The byte classes ------------------------------------------------------------
// Each vector form of src/blocks.h classifies every byte value, at every
// place of its vectors, as the byte road does.  What the byte road says of
// a byte is asked of the byte-road libraries in the C locale, through
// texts that hold the byte where the class decides.

namespace blocks = probo::blocks;

struct byte_classes {
    bool path;    // stands for itself in a path
    bool hex;     // a digit of an escape
    bool name;    // a letter, digit, '-' or '.' of a host name
    bool user;    // a byte of a user name after its first
    bool digit;   // a digit of an IPv4 octet
    bool group;   // a digit of an IPv6 group
};

int byte_road_says(const char *symbol, shape how, const std::string &text)
{
    const auto &list = checkers();
    for (size_t k = 0; k < list.size(); ++k)
        if (strcmp(list[k].symbol, symbol) == 0 && list[k].how == how)
            return call(how, byte_road().check[k], text.c_str(), nullptr, false);
    ADD_FAILURE() << "no checker " << symbol;
    return -1;
}

std::vector<byte_classes> byte_road_classes()
{
    std::vector<byte_classes> out(256);
    for (unsigned v = 1; v < 256; ++v) {
        const char b = static_cast<char>(v);
        byte_classes &c = out[v];
        c.path = v != '%' && byte_road_says("uri_path_abempty", BOOL, std::string("/") + b) == 1;
        c.hex = byte_road_says("uri_path_abempty", BOOL, std::string("/%") + b + "0") == 1;
        c.name = byte_road_says("fqdn", ONE, std::string("a") + b + "a") == 1;
        c.user = byte_road_says("user_name", ONE, std::string("a") + b) == 1;
        c.digit = byte_road_says("ipv4", ONE, std::string("1.2.3.") + b) == 1;
        c.group = byte_road_says("ipv6", ONE, std::string("::") + b) == 1;
    }
    return out;
}

// A block of 64 bytes aligned to 64.
struct alignas(64) block64 {
    char bytes[64];
};

#if defined(__x86_64__)
__attribute__((target("ssse3"))) unsigned ssse3_wrong(const char *p, bool escape_before)
{
    __m128i escapes = _mm_setzero_si128();
    if (escape_before)
        escapes = _mm_insert_epi16(escapes, 0xff00, 7);  // a '%' in the last byte of the vector before
    return blocks::ssse3::wrong(p, escapes);
}

__attribute__((target("avx2"))) unsigned avx2_wrong(const char *p, bool escape_before)
{
    __m256i escapes = _mm256_setzero_si256();
    if (escape_before)
        escapes = _mm256_insert_epi16(escapes, static_cast<short>(0xff00), 15);
    return blocks::avx2::wrong(p, escapes);
}
#endif

// Which bits of a byte's place a mask of B bits a byte sets: all or none.
bool bit_of(uint64_t mask, unsigned place, unsigned per_byte)
{
    const uint64_t byte = ((mask >> (place * per_byte)) & ((uint64_t{1} << per_byte) - 1));
    EXPECT_TRUE(byte == 0 || byte == (uint64_t{1} << per_byte) - 1) << "place " << place;
    return byte != 0;
}

TEST(ByteClasses, EveryByteAlikeInEveryVectorFormAndTheByteRoad)
{
    if (!loaded(byte_road()))
        GTEST_SKIP() << "the byte-road libraries could not be loaded (failed above)";
    const std::vector<byte_classes> want = byte_road_classes();
    // The byte road's classes are the grammar's: a sample, so that a
    // byte-road library that rejects everything cannot pass.
    ASSERT_TRUE(want['a'].path && want['~'].path && !want[' '].path && !want[0x80].path);
    ASSERT_TRUE(want['F'].hex && !want['g'].hex && want['-'].name && !want['_'].name);
    ASSERT_TRUE(want['_'].user && !want['A'].user);
    ASSERT_TRUE(want['9'].digit && !want['a'].digit && want['F'].group && !want['g'].group);

#if PROBO_BLOCK_ROAD
    size_t forms = 0;
    for (unsigned v = 0; v < 256; ++v) {
        const char b = static_cast<char>(v);
        const bool nul = v == 0, escape = v == '%';
        const bool path = !nul && want[v].path, hex = !nul && want[v].hex;
        for (unsigned place = 0; place < 64; ++place) {
            const std::string what = "byte " + std::to_string(v) + " at place " + std::to_string(place);
            // Plain path bytes around it ('g' is no hexadecimal digit).
            block64 block;
            memset(block.bytes, 'g', sizeof block.bytes);
            block.bytes[place] = b;
#if defined(__x86_64__)
            {
                const blocks::masks m = blocks::sse2::classify(block.bytes);
                ASSERT_EQ(bit_of(m.path, place, 1), path || escape) << "sse2 path, " << what;
                ASSERT_EQ(bit_of(m.escape, place, 1), escape) << "sse2 escape, " << what;
                ASSERT_EQ(bit_of(m.hex, place, 1), hex) << "sse2 hex, " << what;
                ++forms;
            }
            __builtin_cpu_init();
            for (const bool escape_before : {false, true}) {
                // A '%' right before the byte (in the vector before, for its
                // first place) owes a digit there.
                block64 owed = block;
                const unsigned lane16 = place % 16, lane32 = place % 32;
                if (escape_before && lane16 > 0)
                    owed.bytes[place - 1] = '%';
                const bool wrong = escape_before ? !hex : !(path || escape);
                if (__builtin_cpu_supports("ssse3")) {
                    const unsigned w = ssse3_wrong(owed.bytes + place / 16 * 16, escape_before && lane16 == 0);
                    ASSERT_EQ((w >> lane16) & 1, wrong ? 1u : 0u)
                        << "ssse3, " << what << (escape_before ? " after a '%'" : "");
                    ++forms;
                }
                if (__builtin_cpu_supports("avx2")) {
                    block64 owed32 = block;
                    if (escape_before && lane32 > 0)
                        owed32.bytes[place - 1] = '%';
                    const unsigned w = avx2_wrong(owed32.bytes + place / 32 * 32, escape_before && lane32 == 0);
                    ASSERT_EQ((w >> lane32) & 1, wrong ? 1u : 0u)
                        << "avx2, " << what << (escape_before ? " after a '%'" : "");
                    ++forms;
                }
            }
#elif defined(__aarch64__)
            {
                const blocks::masks m = blocks::neon::classify(block.bytes + place / 16 * 16);
                const unsigned lane = place % 16;
                ASSERT_EQ(bit_of(m.path, lane, 4), path || escape) << "neon path, " << what;
                ASSERT_EQ(bit_of(m.escape, lane, 4), escape) << "neon escape, " << what;
                ASSERT_EQ(bit_of(m.hex, lane, 4), hex) << "neon hex, " << what;
                ++forms;
            }
#endif
            if (place < 16) {
                const blocks::name_vector n = blocks::name_classify(block.bytes);
                ASSERT_EQ((n.good >> place) & 1, !nul && want[v].name ? 1u : 0u) << "host name, " << what;
                ASSERT_EQ((n.dot >> place) & 1, v == '.' ? 1u : 0u) << "host name dot, " << what;
                ASSERT_EQ((n.hyphen >> place) & 1, v == '-' ? 1u : 0u) << "host name hyphen, " << what;
                ASSERT_EQ((n.nul >> place) & 1, nul ? 1u : 0u) << "host name NUL, " << what;
                ASSERT_EQ((n.high >> place) & 1, v >= 0x80 ? 1u : 0u) << "host name high byte, " << what;
                const blocks::user_name_vector u = blocks::user_name_classify(block.bytes);
                ASSERT_EQ((u.good >> place) & 1, !nul && want[v].user ? 1u : 0u) << "user name, " << what;
                ASSERT_EQ((u.nul >> place) & 1, nul ? 1u : 0u) << "user name NUL, " << what;
                // The address classes, on the shared vectors.
                const blocks::vec x = blocks::load_any(block.bytes);
                ASSERT_EQ((blocks::bits_of(blocks::is_digit(x)) >> place) & 1, !nul && want[v].digit ? 1u : 0u)
                    << "octet digit, " << what;
                ASSERT_EQ((blocks::bits_of(blocks::is_hex(x)) >> place) & 1, !nul && want[v].group ? 1u : 0u)
                    << "group digit, " << what;
                ++forms;
            }
        }
    }
    EXPECT_GT(forms, 0u);
#else
    GTEST_SKIP() << "no vector forms on this processor";
#endif
}

// The separator cut of the no-proxy list: 64 bytes at a time in vectors,
// the rest byte by byte; every byte value at every place, cut or kept as
// the byte loop does.
TEST(ByteClasses, TheSeparatorCutAlikeInVectorsAndBytes)
{
    for (unsigned c : {unsigned{','}, 0u, 0x80u, 0xffu})
        for (unsigned v = 0; v < 256; ++v)
            for (size_t place : {0u, 15u, 16u, 47u, 63u, 64u, 100u, 129u}) {
                char text[130];
                memset(text, 'a', sizeof text);
                text[place] = static_cast<char>(v);
                uint64_t words[130 / 64 + 1];
                blocks::cut_at_byte(text, sizeof text, static_cast<unsigned char>(c), words);
                for (size_t i = 0; i < sizeof text; ++i) {
                    const unsigned was = i == place ? v : 'a';
                    const bool cut = was == c;
                    ASSERT_EQ((words[i / 64] >> (i % 64)) & 1, cut ? 1u : 0u)
                        << "byte " << v << " at " << place << ", cut at " << c << ", place " << i;
                    ASSERT_EQ(static_cast<unsigned char>(text[i]), cut ? 0u : was)
                        << "byte " << v << " at " << place << ", cut at " << c << ", place " << i;
                }
            }
}

}  // namespace
