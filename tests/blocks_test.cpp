// SPDX-License-Identifier: MIT
// Texts read in blocks: the block roads of the path and host name checks
// give the answers, reasons and offsets of the rules read byte by byte,
// wherever a fault falls against the blocks, and no checker reads past the
// page that holds a text's NUL, whatever the text's alignment.
#include <ctype.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <probo-explain.h>
#include <probo.h>

#include "support.h"

// The roads themselves, for the white-box tests of how far they carry a
// text.
#include "internal.h"
#include "blocks.h"
#include "cpu.h"

namespace {

// The path rules, one byte at a time, as a reference: what the checker and
// its twin must answer, and where and why they reject.
struct verdict {
    bool accepted;
    size_t offset;
    probo_reason reason;
};

bool escape_digit(unsigned char c) { return c < 0x80 && isxdigit(c); }

verdict reference_path(const std::string &s)
{
    static const char marks[] = "-._~!$&'()*+,;=:@/";
    const char *t = s.c_str();
    for (size_t i = 0;;) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c == '\0')
            return {true, 0, PROBO_REASON_NONE};
        if (c == '%') {
            const size_t bad = escape_digit(static_cast<unsigned char>(t[i + 1])) ? i + 2 : i + 1;
            if (!escape_digit(static_cast<unsigned char>(t[bad])))
                return {false, bad, t[bad] == '\0' ? PROBO_REASON_ESCAPE_TRUNCATED : PROBO_REASON_ESCAPE_NOT_HEX};
            i += 3;
        } else if (c < 0x80 && (isalnum(c) || strchr(marks, c) != nullptr)) {
            ++i;
        } else {
            // A control byte, and white space at either end of the value,
            // are named for what they are.
            const bool ends_in_white_space = strspn(t + i, " \t\r\n") == strlen(t + i);
            const probo_reason why = c < 0x20 || c == 0x7f    ? PROBO_REASON_CONTROL_CHARACTER
                                     : c == ' ' && i == 0      ? PROBO_REASON_LEADING_WHITE_SPACE
                                     : c == ' ' && ends_in_white_space ? PROBO_REASON_TRAILING_WHITE_SPACE
                                     : (c == '"' || c == '\'') && i == 0 ? PROBO_REASON_VALUE_QUOTED
                                                                   : PROBO_REASON_PATH_BYTE_NOT_ALLOWED;
            return {false, i, why};
        }
    }
}

// An acceptable path of n bytes, escapes in every place against the blocks.
std::string long_path(std::mt19937 &rng, size_t n)
{
    static const char plain[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~!$&'()*+,;=:@/";
    static const char hex[] = "0123456789abcdefABCDEF";
    std::string s;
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

void expect_as_reference(const std::string &s, const std::string &what)
{
    const verdict want = reference_path(s);
    ASSERT_EQ(probo_test::raw_bool(probo_uri_path_abempty(s.c_str())), want.accepted ? 1 : 0) << what;
    probo_explanation why{99, PROBO_REASON_NULL_ARGUMENT};
    ASSERT_EQ(probo_test::raw_bool(probo_explain_uri_path_abempty(s.c_str(), &why)), want.accepted ? 1 : 0)
        << what;
    EXPECT_EQ(why.reason, want.reason) << what;
    EXPECT_EQ(why.offset, want.offset) << what;
}

// Bytes that end, break or continue an escape or a run of plain bytes.
const unsigned char probes[] = {'\0', ' ', '%', '#', '?', '"', '<', '[', '\\', '^', '`', '{', '|', '}',
                                0x7f, 0x01, 0x80, 0xe9, 0xff, 'g', 'G', 'z', '0', 'f', 'F', '~', '/'};

void long_paths_agree_with_the_rules()
{
    std::mt19937 rng(7);
    for (size_t n : {300u, 331u, 700u, 1500u}) {
        const std::string base = long_path(rng, n);
        expect_as_reference(base, "unchanged");
        // Every byte from before the blocks start to past a few block
        // boundaries, and the last bytes, replaced by each probe.
        for (size_t at = 240; at < n; at = at + 1 == 420 ? n - 70 : at + 1) {
            for (unsigned char b : probes) {
                std::string s = base;
                s[at] = static_cast<char>(b);
                expect_as_reference(s, "byte " + std::to_string(int(b)) + " at " + std::to_string(at) + " of " +
                                           std::to_string(n));
            }
            // The path cut short there, and ended by a lone '%' or a '%'
            // with one digit.
            expect_as_reference(base.substr(0, at), "cut at " + std::to_string(at));
            expect_as_reference(base.substr(0, at) + "%", "'%' at " + std::to_string(at));
            expect_as_reference(base.substr(0, at) + "%a", "'%a' at " + std::to_string(at));
        }
    }
}

TEST(LongPaths, AgreeWithTheRulesWhereverAFaultFalls) { long_paths_agree_with_the_rules(); }

TEST(LongPaths, AgreeWithTheRulesInLatin1)
{
    PROBO_IN_LATIN1(latin1);
    long_paths_agree_with_the_rules();
}

// In a locale where '%' and the quotes are letters, the blocks, which know
// only the C locale's classes, must step aside for the locale's own.
TEST(LongPaths, FollowALocaleThatClassifiesAsciiOtherwise)
{
    probo_test::thread_locale marks("probo-marks.ISO-8859-1");
    if (!marks.ok())
        GTEST_SKIP() << "locale probo-marks.ISO-8859-1 not available";
    std::mt19937 rng(8);
    const std::string base = long_path(rng, 600);
    for (size_t at : {300u, 301u, 383u, 384u, 599u})
        for (unsigned char b : {'"', '\'', '=', '\\', ' ', '#'}) {
            std::string s = base;
            s[at] = static_cast<char>(b);
            expect_as_reference(s, "byte " + std::to_string(int(b)) + " at " + std::to_string(at));
        }
}

// The host name rules, one byte at a time, as a reference for names of at
// most 255 bytes.
verdict reference_name(const std::string &s)
{
    const char *t = s.c_str();
    if (*t == '\0')
        return {false, 0, PROBO_REASON_NAME_EMPTY};
    size_t label = 0, p = 0;
    for (;;) {
        while (t[p] != '-' && t[p] != '.' && isalnum(static_cast<unsigned char>(t[p])))
            ++p;
        if (p - label > 63)
            return {false, label + 63, PROBO_REASON_LABEL_TOO_LONG};
        if (t[p] == '-') {
            if (p != 0 && t[p - 1] == '-')
                return {false, p, PROBO_REASON_NAME_DOUBLE_HYPHEN};
            ++p;
        } else if (t[p] == '.') {
            if (p == label)
                return {false, p, PROBO_REASON_LABEL_EMPTY};
            if (t[p - 1] == '-')
                return {false, p, PROBO_REASON_LABEL_ENDS_WITH_HYPHEN};
            label = ++p;
        } else if (t[p] == '\0') {
            break;
        } else {
            // The probes' own mistakes: an underscore, a letter outside
            // ASCII, a space at either end.
            const unsigned char c = static_cast<unsigned char>(t[p]);
            const bool end = std::string(t + p).find_first_not_of(' ') == std::string::npos;
            return {false, p,
                    c == '_'               ? PROBO_REASON_NAME_UNDERSCORE
                    : c >= 0x80            ? PROBO_REASON_NAME_NOT_ASCII
                    : c == ' ' && p == 0   ? PROBO_REASON_LEADING_WHITE_SPACE
                    : c == ' ' && end      ? PROBO_REASON_TRAILING_WHITE_SPACE
                                           : PROBO_REASON_NAME_BYTE_NOT_ALLOWED};
        }
    }
    if (p == label)
        return {false, p, PROBO_REASON_NAME_ENDS_WITH_DOT};
    if (t[p - 1] == '-')
        return {false, p, PROBO_REASON_LABEL_ENDS_WITH_HYPHEN};
    return {true, 0, PROBO_REASON_NONE};
}

// A name of n bytes, labels of 1 to 70 bytes, some of them too long.
std::string some_name(std::mt19937 &rng, size_t n)
{
    static const char bytes[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-";
    std::string s;
    size_t label = 1 + rng() % 70;
    while (s.size() < n) {
        if (label-- == 0) {
            s += '.';
            label = 1 + rng() % 70;
        } else {
            s += bytes[rng() % (sizeof bytes - 1)];
        }
    }
    return s;
}

// Each name at each of 16 alignments, as the checker and its twin see it.
void expect_name_as_reference(const std::string &s, const std::string &what)
{
    const verdict want = reference_name(s);
    std::vector<char> buffer(s.size() + 64);
    for (size_t k = 0; k < 16; ++k) {
        char *t = buffer.data() + (16 - reinterpret_cast<uintptr_t>(buffer.data()) % 16) + k;
        memcpy(t, s.c_str(), s.size() + 1);
        ASSERT_EQ(probo_fqdn(t), want.accepted ? 1 : 0) << what << ", alignment " << k;
        probo_explanation why{99, PROBO_REASON_NULL_ARGUMENT};
        ASSERT_EQ(probo_explain_fqdn(t, &why), want.accepted ? 1 : 0) << what << ", alignment " << k;
        ASSERT_EQ(why.reason, want.reason) << what << ", alignment " << k;
        ASSERT_EQ(why.offset, want.offset) << what << ", alignment " << k;
    }
}

void names_agree_with_the_rules()
{
    std::mt19937 rng(11);
    const unsigned char probes[] = {'.', '-', '_', ' ', 'A', '0', 0x80, 0xe9};
    for (size_t n : {1u, 2u, 15u, 16u, 17u, 63u, 64u, 65u, 127u, 128u, 129u, 200u, 254u, 255u}) {
        const std::string base = some_name(rng, n);
        expect_name_as_reference(base, "unchanged, " + std::to_string(n) + " bytes");
        for (size_t at = 0; at < n; ++at)
            for (unsigned char b : probes) {
                std::string s = base;
                s[at] = static_cast<char>(b);
                expect_name_as_reference(s, "byte " + std::to_string(int(b)) + " at " + std::to_string(at) +
                                                " of " + std::to_string(n));
            }
    }
}

TEST(HostNames, AgreeWithTheRulesAtEveryAlignment) { names_agree_with_the_rules(); }

TEST(HostNames, AgreeWithTheRulesInLatin1)
{
    PROBO_IN_LATIN1(latin1);
    names_agree_with_the_rules();
}

// Where the hyphen is a letter, names are read byte by byte.
TEST(HostNames, AgreeWithTheRulesWhereTheHyphenIsALetter)
{
    probo_test::thread_locale hyphen("probo-hyphen.ISO-8859-1");
    if (!hyphen.ok())
        GTEST_SKIP() << "locale probo-hyphen.ISO-8859-1 not available";
    names_agree_with_the_rules();
}

// A copy of a text whose NUL is `shift` bytes before the end of its page,
// followed by a page that cannot be read: a checker that reads past the
// NUL's page crashes the test.  Over shifts 0 to 63 the text starts at every
// alignment within 64 bytes.
class guarded_at {
public:
    guarded_at(const std::string &text, size_t shift)
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t needed = text.size() + 1 + shift;
        const size_t data = (needed + page - 1) / page * page;
        size_ = data + page;
        void *map = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) {
            ADD_FAILURE() << "mmap failed";
            return;
        }
        base_ = static_cast<char *>(map);
        text_ = base_ + data - needed;
        memcpy(text_, text.c_str(), text.size() + 1);
        memset(text_ + text.size() + 1, 'a', shift);  // readable bytes after the NUL
        if (mprotect(base_, data, PROT_READ) != 0 || mprotect(base_ + data, page, PROT_NONE) != 0)
            ADD_FAILURE() << "mprotect failed";
    }
    ~guarded_at()
    {
        if (base_ != nullptr)
            munmap(base_, size_);
    }
    guarded_at(const guarded_at &) = delete;
    guarded_at &operator=(const guarded_at &) = delete;

    const char *text() const { return text_; }

private:
    char *base_ = nullptr;
    char *text_ = nullptr;
    size_t size_ = 0;
};

TEST(GuardPages, NoCheckerReadsPastTheNulsPageAtAnyAlignment)
{
    std::mt19937 rng(9);
    const std::string path = long_path(rng, 900);
    std::vector<std::string> texts = {
        "", "a", "example.com", "a-b.c-d.example", "user_name", "10.0.0.1", "10.0.0.1/24", "fe80::1%eth0/64",
        "2001:db8::ffff:10.0.0.1", "user:pw@[::1]:8080", "host.example:65535/a/b%20c", "http://h:1",
        "socks5://u@10.0.0.1:1080", ".example.com,10.0.0.0/8,::1", "-10000", "65535k",
        std::string(255, 'a'), std::string(256, 'a'), std::string(300, 'b'), path, path + "%", path + "%4", path + " ",
        path.substr(0, 511) + "%zz" + path.substr(0, 64)};
    for (const auto &t : texts)
        for (const auto &c : probo_test::all_checkers()) {
            const int expected = c.check(t.c_str());
            for (size_t shift = 0; shift < 64; ++shift) {
                guarded_at g(t, shift);
                ASSERT_EQ(c.check(g.text()), expected) << c.name << " on " << t.size() << " bytes, shift " << shift;
            }
        }
    // The twin of the path check, which reads long paths in blocks too.
    for (const auto &t : texts) {
        probo_explanation want{};
        const bool expected = probo_explain_uri_path_abempty(t.c_str(), &want);
        for (size_t shift = 0; shift < 64; ++shift) {
            guarded_at g(t, shift);
            probo_explanation why{};
            ASSERT_EQ(probo_explain_uri_path_abempty(g.text(), &why), expected) << t.size() << " bytes, shift " << shift;
            EXPECT_EQ(why.offset, want.offset);
            EXPECT_EQ(why.reason, want.reason);
        }
    }
}

// ---- The roads themselves ----------------------------------------------------
// The answers cannot show a road that stops sooner than it may: the rules
// read on from wherever it stops.  These tests hold each road to its
// promise, that it carries a text to within two bytes of the first byte
// the rules refuse (or the NUL), and never past it.

namespace blocks = probo::blocks;

// Where the path rules, reading from `from` (the start of a byte), first
// refuse a byte or meet the NUL.
size_t first_fault(const char *t, size_t from)
{
    for (size_t i = from;;) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c == '%') {
            if (!escape_digit(static_cast<unsigned char>(t[i + 1])))
                return i + 1;
            if (!escape_digit(static_cast<unsigned char>(t[i + 2])))
                return i + 2;
            i += 3;
        } else if (c != '\0' && reference_path(std::string(1, static_cast<char>(c))).accepted) {
            ++i;
        } else {
            return i;
        }
    }
}

using road = const char *(*)(const char *);

const char *sse2_or_neon_run(const char *p)
{
#if defined(__x86_64__)
    return blocks::good_run<blocks::sse2>(p);
#elif defined(__aarch64__)
    return blocks::good_run<blocks::neon>(p);
#else
    return p;
#endif
}

#if defined(__x86_64__)
__attribute__((target("ssse3"))) const char *ssse3_run(const char *p) { return blocks::vector_run<blocks::ssse3>(p); }
__attribute__((target("avx2"))) const char *avx2_run(const char *p) { return blocks::vector_run<blocks::avx2>(p); }
#endif

// The roads this processor can take, by name.
std::vector<std::pair<const char *, road>> roads()
{
    std::vector<std::pair<const char *, road>> out;
#if PROBO_BLOCK_ROAD
    out.emplace_back("sse2 or neon", sse2_or_neon_run);
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3"))
        out.emplace_back("ssse3", ssse3_run);
    if (__builtin_cpu_supports("avx2"))
        out.emplace_back("avx2", avx2_run);
#endif
#endif
    return out;
}

// A text placed `align` bytes into a block of 64, after 64 and more good
// path bytes, as a road is taken only after the rules have read good bytes
// (escapes among them), and before plain bytes to the end of the NUL's
// block.
class in_block {
public:
    // `before`, if given, replaces the good bytes just before the text.
    in_block(const std::string &s, size_t align, const std::string &before = "")
        : buffer_(64 + 64 + align + s.size() + 1 + 128)
    {
        static const std::string good = [] {
            std::mt19937 rng(14);
            return long_path(rng, 127);
        }();
        char *base = buffer_.data() + (64 - reinterpret_cast<uintptr_t>(buffer_.data()) % 64) % 64;
        memcpy(base, good.data() + 63 - align, 64 + align);
        text_ = base + 64 + align;
        memcpy(text_ - before.size(), before.data(), before.size());
        memcpy(text_, s.c_str(), s.size() + 1);
        memset(text_ + s.size() + 1, 'a', 127);
    }
    const char *text() const { return text_; }

private:
    std::vector<char> buffer_;
    char *text_;
};

void expect_carried(road run, const char *name, const char *t, size_t from, const std::string &what)
{
    const size_t fault = first_fault(t, from);
    const size_t q = static_cast<size_t>(run(t + from) - t);
    ASSERT_LE(from, q) << name << ", " << what << ", from " << from;
    ASSERT_LE(q, fault) << name << ", " << what << ", from " << from;
    ASSERT_LE(fault - q, 2u) << name << ", " << what << ", from " << from << ", fault at " << fault;
}

TEST(Roads, CarryAPathToWithinTwoBytesOfItsFirstFault)
{
    std::mt19937 rng(12);
    // Every escape digit, and the bytes next to them.
    const std::string digits = "%09%af%AF%9a%0F%fA%5e%E5";
    for (const auto &[name, run] : roads()) {
        for (size_t n : {1u, 2u, 3u, 40u, 64u, 65u, 130u, 200u}) {
            const std::string base = digits + long_path(rng, n);
            // The whole text, from each of its first bytes, at each alignment.
            for (size_t align = 0; align < 64; ++align) {
                const in_block b(base, align);
                // Each start of a byte, as the rules step, over the first 80.
                for (size_t from = 0; from < 80 && from < base.size(); from += base[from] == '%' ? 3 : 1)
                    expect_carried(run, name, b.text(), from, "unchanged, " + std::to_string(n));
            }
            // Each byte value at each place, at two alignments.
            for (size_t at = 0; at < base.size(); ++at)
                for (unsigned v = 1; v < 256; v += (at % 7 == 0 ? 1 : 13)) {
                    std::string s = base;
                    s[at] = static_cast<char>(v);
                    for (size_t align : {0u, 37u}) {
                        const in_block b(s, align);
                        expect_carried(run, name, b.text(), 0, "byte " + std::to_string(v) + " at " + std::to_string(at));
                    }
                }
            // Cut short, or ended by a '%' with one digit or none.
            for (size_t at = 0; at < base.size(); ++at)
                for (const char *end : {"", "%", "%a", "%g"}) {
                    const in_block b(base.substr(0, at) + end, 11);
                    expect_carried(run, name, b.text(), 0, "cut at " + std::to_string(at) + " + " + end);
                }
        }
    }
}

// The block road reads the whole block that holds p, and the path bytes
// before p in it count as plain: a '%' there, with or without a digit
// after it, owes no digit to p or the bytes after it.
TEST(Roads, TheBlockRoadTakesTheBytesBeforeItsStartAsPlain)
{
#if PROBO_BLOCK_ROAD
    std::mt19937 rng(15);
    const std::string text = "zz" + long_path(rng, 150) + " ";
    for (const char *before : {"%", "%z", "%%", "%4", "%a%", "z%g"})
        for (size_t align = 1; align < 64; ++align) {
            const in_block b(text, align, before);
            expect_carried(sse2_or_neon_run, "sse2 or neon", b.text(), 0,
                           std::string("after ") + probo_test::c_literal(before) + " at " + std::to_string(align));
        }
#else
    GTEST_SKIP() << "no block road on this processor";
#endif
}

#if defined(__x86_64__)
// The resolver's own reading of glibc's feature words, as the resolver
// runs: uninstrumented.
__attribute__((no_sanitize("address", "thread", "undefined"))) bool feature_active(unsigned index)
{
    return probo::cpu_feature_active(index);
}
#endif

// The road is chosen by what glibc says the processor and the kernel allow:
// the resolver reads each feature as glibc's own x86_cpu_active does, for
// every feature bit of every leaf.
TEST(Roads, ChosenByTheFeaturesGlibcCountsUsable)
{
#if defined(__x86_64__)
    constexpr unsigned per_leaf = 8 * sizeof(unsigned) * 4;
    for (unsigned index = 0; index < (CPUID_INDEX_14_ECX_0 + 1) * per_leaf; ++index)
        ASSERT_EQ(feature_active(index), x86_cpu_active(index)) << "feature index " << index;
    EXPECT_EQ(feature_active(x86_cpu_AVX2), CPU_FEATURE_ACTIVE(AVX2));
#else
    GTEST_SKIP() << "the road is fixed on this processor";
#endif
}

// The host name masks: a bit for each byte of the name, in chunks of 64
// counted from the vector that holds the first, none outside the name, and
// the NUL's own; chunks read as the check reads them, up to the one that
// holds the NUL or a byte that is no name byte.  Past 0x7f a byte is a
// name byte where the locale says so (here 0xe9 alone).
TEST(Roads, MaskAHostNameByteForByte)
{
#if PROBO_BLOCK_ROAD
    std::mt19937 rng(13);
    std::vector<size_t> sizes;
    for (size_t n = 0; n <= 70; ++n)
        sizes.push_back(n);
    for (size_t n : {79u, 80u, 81u, 127u, 128u, 129u, 190u, 191u, 192u, 193u, 240u, 241u, 254u, 255u, 256u, 300u})
        sizes.push_back(n);
    const auto high_alnum = [](unsigned char b) { return b == 0xe9; };
    for (size_t n : sizes) {
        for (size_t align = 0; align < 16; ++align) {
            std::string s;
            for (size_t k = 0; k < n; ++k) {
                const unsigned v = 1 + rng() % 255;
                // mostly name bytes, so that chunks after the first are read
                s += static_cast<char>(rng() % 8 == 0 ? v : "a-.Z9\xe9"[v % 6]);
            }
            std::vector<char> buffer(s.size() + 400);
            char *base = buffer.data() + (16 - reinterpret_cast<uintptr_t>(buffer.data()) % 16) % 16;
            memset(base, '.', align);
            memcpy(base + align, s.c_str(), s.size() + 1);
            memset(base + align + s.size() + 1, '-', 64);
            uint64_t from = ~uint64_t{0} << align;
            for (size_t k = 0; k < 5; ++k, from = ~uint64_t{0}) {
                const blocks::name_chunk c = blocks::name_chunk_of(base + 64 * k, from, high_alnum);
                for (size_t bit = 0; bit < 64; ++bit) {
                    const size_t at = 64 * k + bit;
                    const bool inside = at >= align && at < align + n;
                    const unsigned char b = inside ? static_cast<unsigned char>(s[at - align]) : 0;
                    const bool name_byte = b < 0x80 ? isalnum(b) != 0 || b == '.' || b == '-' : high_alnum(b);
                    const auto has = [&](uint64_t x) { return (x >> bit) & 1; };
                    const std::string what = std::to_string(n) + " bytes at " + std::to_string(align) +
                                             ", position " + std::to_string(at);
                    ASSERT_EQ(has(c.inside), inside) << what;
                    ASSERT_EQ(has(c.nul), at == align + n) << what;
                    ASSERT_EQ(has(c.dot), inside && b == '.') << what;
                    ASSERT_EQ(has(c.hyphen), inside && b == '-') << what;
                    ASSERT_EQ(has(c.other), inside && !name_byte) << what;
                }
                if ((c.nul | c.other) != 0)
                    break;
            }
        }
    }
#else
    GTEST_SKIP() << "no host name masks in blocks on this processor";
#endif
}

}  // namespace
