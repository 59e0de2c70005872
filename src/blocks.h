// SPDX-License-Identifier: MIT
// Long texts in blocks: the bulk of a long path judged 16 to 64 bytes at a time
// with vector instructions, where the processor has them.
//
// A road carries a text from a given byte as far as its bytes are
// certainly good path bytes: plain bytes and complete escapes.  It stops
// short of the first byte that is wrong, or of the NUL, within two bytes of
// it; the caller's rules read on from there and give the verdict and its
// reason.  The roads judge by the ASCII classes: the caller takes one only
// when the thread's locale classifies ASCII as the C locale does.
//
//   x86_64    SSE2, every such processor; AVX2, chosen once when the
//             library is loaded (glibc's IFUNC) where the processor has it
//   AArch64   NEON
//   others    none: the rules read every byte
//
// Every block road must give the answers, reasons and offsets of a byte
// road, which its comment names; the byte roads are the reference.  A
// build with PROBO_BLOCK_ROADS defined to 0 (the CMake option of that name
// set to OFF) takes no block road anywhere: every checker and twin reads
// every byte, on every processor, as on those without a block road.  The
// test suite builds both libraries that way too and compares the two roads
// (tests/roads_test.cpp).
#ifndef PROBO_BLOCKS_H
#define PROBO_BLOCKS_H

#include <stddef.h>
#include <stdint.h>

#include "report.h"  // the build's namespace

#ifndef PROBO_BLOCK_ROADS
#define PROBO_BLOCK_ROADS 1
#endif

// PROBO_BLOCK_ROAD: whether the checkers take the block roads.  The
// vector code itself is there on every processor that has it, for the
// tests of the roads themselves.
#if defined(__x86_64__)
#include <immintrin.h>
#define PROBO_BLOCK_ROAD PROBO_BLOCK_ROADS
#elif defined(__aarch64__)
#include <arm_neon.h>
#define PROBO_BLOCK_ROAD PROBO_BLOCK_ROADS
#else
#define PROBO_BLOCK_ROAD 0
#endif

// The block reader: see good_run.
#define PROBO_BLOCK_READER __attribute__((no_sanitize("address", "thread")))

namespace probo {
inline namespace PROBO_BUILD {

// ---- Counting a mask's bits ------------------------------------------------
// The place of the lowest or the highest bit set in a mask that has one.
// The compiler's counts are undefined for a mask of zero: every caller
// makes sure a bit is set (often a bit past the text, set by hand), and a
// checked build (PROBO_CHECKED, which the test suite makes) stops on a
// count of zero rather than answer what the processor happens to give.
inline void expect_bit(uint64_t bits)
{
#if PROBO_CHECKED
    if (bits == 0)
        __builtin_trap();
#else
    (void)bits;
#endif
}
inline unsigned lowest(uint32_t bits)
{
    expect_bit(bits);
    return static_cast<unsigned>(__builtin_ctz(bits));
}
inline unsigned lowest64(uint64_t bits)
{
    expect_bit(bits);
    return static_cast<unsigned>(__builtin_ctzll(bits));
}
inline unsigned highest64(uint64_t bits)
{
    expect_bit(bits);
    return 63 - static_cast<unsigned>(__builtin_clzll(bits));
}

namespace blocks {

// The masks of one block, 64 bytes, or 16 on NEON: for byte i, bits
// [i * B, i * B + B) of each mask are all set or all clear (B is 1, or 4 on
// NEON).  A road reads no vector of a block after the one that holds the
// NUL or a wrong byte, so a read goes no further than the vector that holds
// the NUL, and at least one of its bytes is the text's.
struct masks {
    uint64_t path;    // stands for itself in a path, or is '%'
    uint64_t escape;  // '%'
    uint64_t hex;     // an ASCII hexadecimal digit
};

// The path bytes in the C locale as the table lookups of the SSSE3, AVX2
// and NEON roads take them.  A byte's low nibble picks a byte of bits from
// by_low, its high nibble one from by_high, and the two share a bit when the
// byte is in a set: bit h - 2 (0 to 5) for the path bytes, letters, digits,
// marks and '%', whose high nibble is h (2 to 7); bit 6 for the digits,
// whose high nibble is 3; bit 7 for the letters 'A' to 'F' and 'a' to 'f',
// whose high nibbles are 4 and 6.  A hexadecimal digit is a path byte too,
// so a byte shares some bit exactly when it is a path byte.  The control
// bytes, high nibbles 0 and 1, are in no set, and the bytes at or above
// 0x80 pick no bit at all.
struct nibble_tables {
    uint8_t by_low[16];
    uint8_t by_high[16];
};

constexpr uint8_t path_bits = 0x3f;
constexpr uint8_t hex_bits = 0xc0;

constexpr nibble_tables path_tables_of(const char *path)
{
    nibble_tables t{};
    for (; *path != '\0'; ++path) {
        const unsigned c = static_cast<unsigned char>(*path);
        t.by_low[c & 15] = static_cast<uint8_t>(t.by_low[c & 15] | (1u << ((c >> 4) - 2)));
    }
    for (unsigned low = 0; low < 16; ++low)
        t.by_low[low] = static_cast<uint8_t>(t.by_low[low] | (low <= 9 ? 0x40 : 0) | (low >= 1 && low <= 6 ? 0x80 : 0));
    for (unsigned high = 2; high < 8; ++high)
        t.by_high[high] =
            static_cast<uint8_t>((1u << (high - 2)) | (high == 3 ? 0x40 : 0) | (high == 4 || high == 6 ? 0x80 : 0));
    return t;
}

constexpr nibble_tables path_tables = path_tables_of(
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789" "-._~" "!$&'()*+,;=" ":@" "/" "%");

// How far the blocks of a road carry a text from p, p being the start of
// a byte (no escape's digits).  The answer q is where the rules read on:
// every byte in [p, q) is good, and the first wrong byte, or the NUL, is
// within two bytes of q.  With the rules read on from q, a long path's
// verdict must be that of its byte road, path_alphabet::accepts of
// src/uri.cpp, which reads every byte.
//
// The blocks are read whole, at addresses that are multiples of their
// size, from the one that holds p to the one that holds the NUL or the first
// wrong byte.  Such a block never crosses into the next page, so a read
// never reaches past the page of the NUL, as with glibc's strlen; the bytes
// of the first block before p and of the last after the NUL are read but
// play no part.  That is why this one reader, good_run and the classify
// functions of the roads, is exempt from AddressSanitizer and from
// ThreadSanitizer's memory checks (PROBO_BLOCK_READER), which would see
// those bytes as outside the text.
template <class Road>
PROBO_BLOCK_READER const char *good_run(const char *p)
{
    constexpr unsigned B = Road::bits_per_byte;
    constexpr uintptr_t W = Road::width;  // bytes per block
    constexpr unsigned bits = static_cast<unsigned>(W) * B;
    constexpr uint64_t all = ~uint64_t{0} >> (64 - bits);
    const char *block = reinterpret_cast<const char *>(reinterpret_cast<uintptr_t>(p) & ~(W - 1));
    // The bytes before p count as plain.
    const uint64_t before = (uint64_t{1} << (static_cast<unsigned>(p - block) * B)) - 1;
    masks m = Road::classify(block);
    m.path |= before;
    m.escape &= ~before;
    uint64_t carry = 0;  // digits owed by escapes of the block before
    for (;; block += W, m = Road::classify(block)) {
        const uint64_t owed = (m.escape << B) | (m.escape << (2 * B)) | carry;
        const uint64_t bad = (~m.path | (owed & ~m.hex)) & all;
        if (bad != 0) {
            // The rules go on from two bytes before the first wrong one: the
            // bytes in between are plain, or the digits of an escape, which
            // are plain too, or a '%' whose digits they will read.
            const char *wrong = block + lowest64(bad) / B;
            return wrong - p >= 2 ? wrong - 2 : p;
        }
        carry = (m.escape >> (bits - B)) | (m.escape >> (bits - 2 * B));
    }
}

// good_run for the roads that judge a whole vector in its registers (SSSE3
// and AVX2): one mask extraction per vector, and the escapes of the vector
// before carried in a register.  The vectors are read whole and aligned,
// as good_run reads its blocks, each only when the ones before it hold
// good bytes alone.
//
// Here p must also stand at least one vector's width into a text whose
// bytes before p are good (the path check comes here after 256 of them):
// the bytes of the first vector before p are then good bytes and complete
// escapes, or the digits of an escape begun before that vector, and are
// judged as such; and no escape before the first vector owes a digit past
// it, p being the start of a byte.
template <class Road>
PROBO_BLOCK_READER const char *vector_run(const char *p)
{
    constexpr uintptr_t W = Road::width;
    const char *at = reinterpret_cast<const char *>(reinterpret_cast<uintptr_t>(p) & ~(W - 1));
    typename Road::vector escapes{};  // the '%' bytes of the vector before: none
    for (;; at += W) {
        if (const unsigned bad = Road::wrong(at, escapes); bad != 0) {
            // The rules go on from two bytes before the first wrong one, as
            // in good_run.
            const char *wrong = at + lowest(bad);
            return wrong - p >= 2 ? wrong - 2 : p;
        }
    }
}

// ---- Host names ------------------------------------------------------------

// 64 bytes of a host name as bit masks, bit i for the byte at position i of
// a chunk of 64, the first chunk starting with the aligned vector of 16
// that holds the name's first byte.  `inside` holds the name's bytes that
// were read, from its first byte to the NUL (not included) or to the end of
// the last vector read; the other masks are clear outside it.
struct name_chunk {
    uint64_t dot;
    uint64_t hyphen;
    uint64_t other;   // neither letter, digit, '-' nor '.'
    uint64_t nul;     // the NUL, if read
    uint64_t inside;
};

// The classes of 16 bytes, a bit each: bit i for byte i.
struct name_vector {
    unsigned dot, hyphen, good, nul, high;  // good: an ASCII letter or digit, '-' or '.'
};
struct user_name_vector {
    unsigned good, nul;
};

#if defined(__x86_64__)

// The C locale's path alphabet by byte ranges: plain bytes are
// '!' '$' '&'..';' '=' '@'..'Z' '_' 'a'..'z' '~'.  Bytes at or above 0x80
// are negative as signed bytes and fall outside every range.
struct sse2 {
    static constexpr unsigned bits_per_byte = 1;
    static constexpr uintptr_t width = 64;

    static __m128i in(__m128i v, char lo, char hi)
    {
        return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(lo - 1))),
                             _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(hi + 1))));
    }
    static __m128i is(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }

    // One vector's masks, at `shift` in the block's.
    PROBO_BLOCK_READER static void classify_one(const char *p, unsigned shift, masks &m)
    {
        const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i escape = is(v, '%');
        const __m128i path = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(in(v, '&', ';'), in(v, '@', 'Z')), _mm_or_si128(in(v, 'a', 'z'), escape)),
            _mm_or_si128(_mm_or_si128(is(v, '!'), is(v, '$')),
                         _mm_or_si128(_mm_or_si128(is(v, '='), is(v, '_')), is(v, '~'))));
        // Folding the case bit maps 'A'..'F' onto 'a'..'f' and no byte
        // outside the hexadecimal digits onto a digit or 'a'..'f'.
        const __m128i hex = _mm_or_si128(in(v, '0', '9'), in(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'f'));
        m.path |= uint64_t{static_cast<unsigned>(_mm_movemask_epi8(path))} << shift;
        m.escape |= uint64_t{static_cast<unsigned>(_mm_movemask_epi8(escape))} << shift;
        m.hex |= uint64_t{static_cast<unsigned>(_mm_movemask_epi8(hex))} << shift;
    }

    // Four vectors, each read only when the ones before hold path bytes
    // alone: a vector after the one that holds the NUL is not read.
    PROBO_BLOCK_READER static masks classify(const char *p)
    {
        masks m{0, 0, 0};
        classify_one(p, 0, m);
        for (unsigned k = 1; k < 4 && m.path == (uint64_t{1} << (16 * k)) - 1; ++k)
            classify_one(p + 16 * k, 16 * k, m);
        return m;
    }
};

// The alphabet by the table lookups of path_tables, for vector_run: a
// byte is wrong when it shares no bit with the path bytes, or, when one of
// the two bytes before it is a '%', no bit with the hexadecimal digits.
// The lookup by the low nibble takes the byte itself: a byte at or above
// 0x80 picks zero there.
struct ssse3 {
    using vector = __m128i;
    static constexpr uintptr_t width = 16;

    PROBO_BLOCK_READER __attribute__((target("ssse3"))) static unsigned wrong(const char *p, vector &escapes)
    {
        const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i by_low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(path_tables.by_low));
        const __m128i by_high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(path_tables.by_high));
        const __m128i high = _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0f));
        const __m128i both = _mm_and_si128(_mm_shuffle_epi8(by_low, v), _mm_shuffle_epi8(by_high, high));
        const __m128i escape = _mm_cmpeq_epi8(v, _mm_set1_epi8('%'));
        // A digit is owed where one of the two bytes before is a '%'.
        const __m128i owed = _mm_or_si128(_mm_alignr_epi8(escape, escapes, 15), _mm_alignr_epi8(escape, escapes, 14));
        escapes = escape;
        // Where a digit is owed only the digit bits count.
        const __m128i kept = _mm_andnot_si128(_mm_and_si128(owed, _mm_set1_epi8(static_cast<char>(path_bits))), both);
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(kept, _mm_setzero_si128())));
    }
};

struct avx2 {
    using vector = __m256i;
    static constexpr uintptr_t width = 32;

    __attribute__((target("avx2"))) static __m256i twice(const uint8_t (&t)[16])
    {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(t)));
    }

    PROBO_BLOCK_READER __attribute__((target("avx2"))) static unsigned wrong(const char *p, vector &escapes)
    {
        const __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0f));
        const __m256i both = _mm256_and_si256(_mm256_shuffle_epi8(twice(path_tables.by_low), v),
                                              _mm256_shuffle_epi8(twice(path_tables.by_high), high));
        const __m256i escape = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('%'));
        // The bytes before each: the last half of the vector before and the
        // first of this one, as one vector, shifted in by alignr, which
        // shifts within halves.
        const __m256i seam = _mm256_permute2x128_si256(escapes, escape, 0x21);
        const __m256i owed = _mm256_or_si256(_mm256_alignr_epi8(escape, seam, 15), _mm256_alignr_epi8(escape, seam, 14));
        escapes = escape;
        const __m256i kept =
            _mm256_andnot_si256(_mm256_and_si256(owed, _mm256_set1_epi8(static_cast<char>(path_bits))), both);
        return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(kept, _mm256_setzero_si256())));
    }
};

// The classes of the 16 bytes at p, aligned, by the C locale's classes.
// Adding 0x80 - first to a byte moves a range [first, first + size) to
// the bottom of the signed bytes, where one compare finds it; folding the
// case bit maps 'A'..'Z' onto 'a'..'z' and no other byte there.
PROBO_BLOCK_READER inline name_vector name_classify(const char *p)
{
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i *>(p));
    const auto below = [](__m128i x, int first, int size) {
        return _mm_cmplt_epi8(_mm_add_epi8(x, _mm_set1_epi8(static_cast<char>(0x80 - first))),
                              _mm_set1_epi8(static_cast<char>(size - 0x80)));
    };
    const __m128i dot = sse2::is(v, '.'), hyphen = sse2::is(v, '-');
    const __m128i good = _mm_or_si128(_mm_or_si128(below(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 26),
                                                   below(v, '0', 10)),
                                      _mm_or_si128(dot, hyphen));
    const auto bits = [](__m128i x) { return static_cast<unsigned>(_mm_movemask_epi8(x)); };
    return name_vector{bits(dot), bits(hyphen), bits(good), bits(sse2::is(v, '\0')), bits(v)};
}

// The user-name bytes among the 16 at p, aligned, by the C locale's
// classes ('a'..'z', '0'..'9', '_' and '-'), and the NULs.
PROBO_BLOCK_READER inline user_name_vector user_name_classify(const char *p)
{
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i *>(p));
    const auto below = [](__m128i x, int first, int size) {
        return _mm_cmplt_epi8(_mm_add_epi8(x, _mm_set1_epi8(static_cast<char>(0x80 - first))),
                              _mm_set1_epi8(static_cast<char>(size - 0x80)));
    };
    const auto bits = [](__m128i x) { return static_cast<unsigned>(_mm_movemask_epi8(x)); };
    return user_name_vector{bits(_mm_or_si128(_mm_or_si128(below(v, 'a', 26), below(v, '0', 10)),
                                              _mm_or_si128(sse2::is(v, '_'), sse2::is(v, '-')))),
                            bits(sse2::is(v, '\0'))};
}

#elif defined(__aarch64__)

// The table lookups of the AVX2 road, 16 bytes a block; each byte's verdict
// is a nibble of the 64-bit mask.
struct neon {
    static constexpr unsigned bits_per_byte = 4;
    static constexpr uintptr_t width = 16;

    static uint64_t nibbles(uint8x16_t set)
    {
        return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(set), 4)), 0);
    }

    PROBO_BLOCK_READER static masks classify(const char *p)
    {
        const uint8x16_t v = vld1q_u8(reinterpret_cast<const uint8_t *>(p));
        const uint8x16_t both = vandq_u8(vqtbl1q_u8(vld1q_u8(path_tables.by_low), vandq_u8(v, vdupq_n_u8(0x0f))),
                                         vqtbl1q_u8(vld1q_u8(path_tables.by_high), vshrq_n_u8(v, 4)));
        return masks{nibbles(vtstq_u8(both, vdupq_n_u8(path_bits))), nibbles(vceqq_u8(v, vdupq_n_u8('%'))),
                     nibbles(vtstq_u8(both, vdupq_n_u8(hex_bits)))};
    }
};


// The bits of a mask of 16 bytes, bit i for byte i: each byte keeps its
// own bit of a byte, and each half is summed.
inline unsigned bits_of(uint8x16_t set)
{
    static const uint8_t weights[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t w = vandq_u8(set, vld1q_u8(weights));
    return static_cast<unsigned>(vaddv_u8(vget_low_u8(w))) | (static_cast<unsigned>(vaddv_u8(vget_high_u8(w))) << 8);
}

// The classes of the 16 bytes at p, aligned, by the C locale's classes;
// folding the case bit maps 'A'..'Z' onto 'a'..'z' and no other byte there.
PROBO_BLOCK_READER inline name_vector name_classify(const char *p)
{
    const uint8x16_t v = vld1q_u8(reinterpret_cast<const uint8_t *>(p));
    const auto in = [](uint8x16_t x, uint8_t first, uint8_t size) {
        return vcltq_u8(vsubq_u8(x, vdupq_n_u8(first)), vdupq_n_u8(size));
    };
    const uint8x16_t dot = vceqq_u8(v, vdupq_n_u8('.')), hyphen = vceqq_u8(v, vdupq_n_u8('-'));
    const uint8x16_t good =
        vorrq_u8(vorrq_u8(in(vorrq_u8(v, vdupq_n_u8(0x20)), 'a', 26), in(v, '0', 10)), vorrq_u8(dot, hyphen));
    return name_vector{bits_of(dot), bits_of(hyphen), bits_of(good), bits_of(vceqq_u8(v, vdupq_n_u8(0))),
                       bits_of(vtstq_u8(v, vdupq_n_u8(0x80)))};
}

// The user-name bytes among the 16 at p, aligned, by the C locale's
// classes ('a'..'z', '0'..'9', '_' and '-'), and the NULs.
PROBO_BLOCK_READER inline user_name_vector user_name_classify(const char *p)
{
    const uint8x16_t v = vld1q_u8(reinterpret_cast<const uint8_t *>(p));
    const auto in = [](uint8x16_t x, uint8_t first, uint8_t size) {
        return vcltq_u8(vsubq_u8(x, vdupq_n_u8(first)), vdupq_n_u8(size));
    };
    return user_name_vector{bits_of(vorrq_u8(vorrq_u8(in(v, 'a', 26), in(v, '0', 10)),
                                             vorrq_u8(vceqq_u8(v, vdupq_n_u8('_')), vceqq_u8(v, vdupq_n_u8('-'))))),
                            bits_of(vceqq_u8(v, vdupq_n_u8(0)))};
}

#endif

#if PROBO_BLOCK_ROAD
// The chunk of 64 bytes of a name at `chunk` (aligned to 16), the name's
// bytes being at the positions of `from` (all but the bytes before the
// first, which are in the first vector): its vectors in order as good_run
// reads them, each only when the ones before hold no NUL of the name, so
// that none after the one that holds the NUL is read.  A byte at or above
// 0x80 is a name byte where high_alnum says so (the locale's letters).
// The host name's block road: judged by judge_host_name of src/names.cpp,
// it must give what its byte road, name_chunk_by_bytes there, gives.
template <class HighAlnum>
PROBO_BLOCK_READER inline name_chunk name_chunk_of(const char *chunk, uint64_t from, HighAlnum high_alnum)
{
    name_vector v[4] = {};
    v[0] = name_classify(chunk);
    if ((v[0].nul & from) == 0) {
        v[1] = name_classify(chunk + 16);
        if ((v[1].nul & (from >> 16)) == 0) {
            v[2] = name_classify(chunk + 32);
            if ((v[2].nul & (from >> 32)) == 0)
                v[3] = name_classify(chunk + 48);
        }
    }
    const auto all = [&](unsigned name_vector::*field) {
        return uint64_t{v[0].*field} | (uint64_t{v[1].*field} << 16) | (uint64_t{v[2].*field} << 32) |
               (uint64_t{v[3].*field} << 48);
    };
    // The positions before the NUL, from where it stands rather than by
    // arithmetic on the mask: the bytes after the NUL in its vector are no
    // part of the text, and a memory checker that follows what is known of
    // each bit (valgrind's) knows a count of trailing zeros that stops
    // before them.
    const uint64_t nuls = all(&name_vector::nul) & from;
    const unsigned first_nul = lowest64(nuls | (uint64_t{1} << 63));
    const uint64_t nul = ((nuls >> first_nul) & 1) << first_nul;
    const uint64_t inside = from & (nul - 1);
    uint64_t other = ~all(&name_vector::good) & inside;
    const uint64_t high = all(&name_vector::high) & other;
    if (high != 0) {
        for (uint64_t h = high; h != 0; h &= h - 1) {
            const unsigned i = lowest64(h);
            if (high_alnum(static_cast<unsigned char>(chunk[i])))
                other &= ~(uint64_t{1} << i);
        }
    }
    return name_chunk{all(&name_vector::dot) & inside, all(&name_vector::hyphen) & inside, other, nul, inside};
}

// How many bytes at the start of a text are user-name bytes by the C
// locale's classes, counted up to 33 at least: the first byte that is
// none (the NUL at the latest) when it is among the first 33, a number
// over 32 otherwise.  The three aligned vectors that hold the first 33
// bytes are read in order, a vector after one that holds such a byte
// being the same vector read again, so that no branch hangs on the bytes
// and, as with good_run, no vector after the one that holds the NUL is
// read.  The user name's block road: check_user_name of src/names.cpp
// must answer with it as with its byte road, the loop over
// is_user_name_byte there.
PROBO_BLOCK_READER inline unsigned user_name_run(const char *text)
{
    const char *base = reinterpret_cast<const char *>(reinterpret_cast<uintptr_t>(text) & ~uintptr_t{15});
    const unsigned skip = static_cast<unsigned>(text - base);
    const unsigned from = ~((1u << skip) - 1);
    const user_name_vector v0 = user_name_classify(base);
    const char *second = base + ((v0.nul & from) == 0 ? 16 : 0);
    const user_name_vector v1 = user_name_classify(second);
    const char *third = second + (((v0.nul & from) | v1.nul) == 0 ? 16 : 0);
    const user_name_vector v2 = user_name_classify(third);
    const uint64_t bad0 = ~(v0.good | ~from) & 0xffffu, bad1 = ~v1.good & 0xffffu, bad2 = ~v2.good & 0xffffu;
    const uint64_t bad = bad0 | (bad1 << 16) | (bad2 << 32) | (uint64_t{1} << 48);
    return lowest64(bad) - skip;
}
#endif

// Cuts n bytes that are all the caller's (no NUL needed, nothing past them
// read) at every byte c, which becomes a NUL, and says where the cuts are:
// bit i % 64 of words[i / 64] is set when p[i] was c.  words has n / 64 + 1
// entries at least; it is passed as the array it is, so that a checked
// build stops on an index past its end.  Whole runs of 64 bytes go a vector
// at a time where there are vectors (the block road, which must cut and
// mark as the byte loop at the end does), the rest one byte at a time,
// without a branch on the bytes.  All the cuts are made before any piece is read,
// so that no read of a piece waits on the store of its NUL.
template <size_t Words>
inline void cut_at_byte(char *p, size_t n, unsigned char c, uint64_t (&words)[Words])
{
    size_t i = 0;
#if PROBO_BLOCK_ROAD && defined(__x86_64__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(c));
    const auto cut = [&](size_t at) {
        __m128i *const q = reinterpret_cast<__m128i *>(p + at);
        const __m128i v = _mm_loadu_si128(q);
        const __m128i eq = _mm_cmpeq_epi8(v, wanted);
        _mm_storeu_si128(q, _mm_andnot_si128(eq, v));
        return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(eq))};
    };
    for (; i + 64 <= n; i += 64)
        words[i / 64] = cut(i) | (cut(i + 16) << 16) | (cut(i + 32) << 32) | (cut(i + 48) << 48);
#elif PROBO_BLOCK_ROAD && defined(__aarch64__)
    // Each compare narrowed to four bits a byte, then one bit a byte.
    const uint8x16_t wanted = vdupq_n_u8(c);
    const auto cut = [&](size_t at) {
        uint8_t *const q = reinterpret_cast<uint8_t *>(p + at);
        const uint8x16_t v = vld1q_u8(q);
        const uint8x16_t eq = vceqq_u8(v, wanted);
        vst1q_u8(q, vbicq_u8(v, eq));
        const uint64_t nibbles =
            vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(eq), 4)), 0) & 0x1111111111111111u;
        uint64_t out = 0;
        for (unsigned k = 0; k < 16; ++k)
            out |= ((nibbles >> (4 * k)) & 1) << k;
        return out;
    };
    for (; i + 64 <= n; i += 64)
        words[i / 64] = cut(i) | (cut(i + 16) << 16) | (cut(i + 32) << 32) | (cut(i + 48) << 48);
#endif
    for (size_t w = i / 64; w <= n / 64; ++w)
        words[w] = 0;
    for (; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(p[i]);
        const bool hit = b == c;
        words[i / 64] |= uint64_t{hit} << (i % 64);
        p[i] = static_cast<char>(hit ? 0 : b);
    }
}

}  // namespace blocks
}  // namespace PROBO_BUILD
}  // namespace probo

#endif  // PROBO_BLOCKS_H
