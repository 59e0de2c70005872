// SPDX-License-Identifier: MIT
// The fast roads' vectors: the one reader of aligned blocks of a caller's
// text, a small vector type with the operations the roads build their byte
// classes from, and the roads of long paths, host names and user names
// (the addresses' and the authority's are in their own files, on the same
// vectors).
//
// A road carries a text as far as its bytes are certainly good, or judges
// them all from masks at once; each gives the answer, reason and offset of
// the byte road beside it.  The roads judge by the ASCII classes: the caller
// takes one only when the thread's locale classifies ASCII as the C locale
// does.
//
//   x86_64    SSE2, every such processor; for long paths, SSSE3 or AVX2,
//             chosen once when the library is loaded (glibc's IFUNC) where
//             the processor has it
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
// vector code itself (PROBO_VECTORS) is there on every processor that has
// it, for the tests of the roads themselves.
#if defined(__x86_64__)
#include <immintrin.h>
#define PROBO_VECTORS 1
#define PROBO_BLOCK_ROAD PROBO_BLOCK_ROADS
#elif defined(__aarch64__)
#include <arm_neon.h>
#define PROBO_VECTORS 1
#define PROBO_BLOCK_ROAD PROBO_BLOCK_ROADS
#else
#define PROBO_VECTORS 0
#define PROBO_BLOCK_ROAD 0
#endif

// The block reader, read_block below, and how it is inlined: into every
// road, except where a sanitizer is on, where the compilers keep an exempt
// function apart from the checked ones.
#define PROBO_BLOCK_READER __attribute__((no_sanitize("address", "thread")))
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PROBO_READER_INLINE
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PROBO_READER_INLINE
#endif
#endif
#ifndef PROBO_READER_INLINE
#define PROBO_READER_INLINE __attribute__((always_inline))
#endif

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

// ---- The block reader --------------------------------------------------------
// Every vector of a caller's text is read here: a block of 16 or 32 bytes,
// whole, at an address that is a multiple of its size, and only a block that
// holds a byte of the text at or before its NUL (no road reads a block after
// the one that holds the NUL).  A block so placed never crosses into the next
// page, so a read never reaches past the page of the NUL, as with glibc's
// strlen; the bytes of the block before the text and after its NUL are read
// but play no part.  That is why this one function is exempt from
// AddressSanitizer and from ThreadSanitizer's memory checks
// (PROBO_BLOCK_READER), which would see those bytes as outside the text.
// The block comes back through a reference: a 32-byte vector returned from
// code built without AVX would change the ABI.
template <class Block>
PROBO_BLOCK_READER PROBO_READER_INLINE inline void read_block(const char *at, Block &out)
{
    out = *reinterpret_cast<const Block *>(__builtin_assume_aligned(at, sizeof(Block)));
}

#if PROBO_VECTORS
// ---- Vectors of 16 bytes -----------------------------------------------------
// The few operations the roads build their classes from, the same on SSE2
// and NEON.  A set is a vector whose bytes are all ones (in the set) or all
// zeros; bits_of turns it into a mask, bit i for byte i.
#if defined(__x86_64__)
using vec = __m128i;

inline uint32_t bits_of(vec set) { return static_cast<unsigned>(_mm_movemask_epi8(set)); }
// Whether a set has a byte at all.
inline bool any(vec set) { return _mm_movemask_epi8(set) != 0; }
// The bytes at or above 0x80, as bits: their own top bits.
inline uint32_t high_bits(vec v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
inline vec splat(uint8_t c) { return _mm_set1_epi8(static_cast<char>(c)); }
inline vec is(vec v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
// The bytes from first to first + count - 1: moved by 0x80 - first, they are
// the count lowest signed bytes.
inline vec within(vec v, uint8_t first, uint8_t count)
{
    return _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - first))),
                          _mm_set1_epi8(static_cast<char>(count - 0x80)));
}
// Compared as signed bytes: bytes at or above 0x80 are above no ASCII byte,
// and below every one.
inline vec above(vec v, char c) { return _mm_cmpgt_epi8(v, _mm_set1_epi8(c)); }
inline vec below(vec v, char c) { return _mm_cmplt_epi8(v, _mm_set1_epi8(c)); }
inline vec both(vec a, vec b) { return _mm_and_si128(a, b); }
inline vec either(vec a, vec b) { return _mm_or_si128(a, b); }
inline vec both_not(vec a, vec b) { return _mm_andnot_si128(a, b); }  // b and not a
// Byte lanes added and subtracted, each modulo 256.
inline vec plus(vec a, vec b) { return _mm_add_epi8(a, b); }
inline vec minus(vec a, vec b) { return _mm_sub_epi8(a, b); }
inline vec first_place(uint8_t c) { return _mm_cvtsi32_si128(c); }    // c in byte 0, else 0
inline void store(uint8_t (&to)[16], vec v) { _mm_store_si128(reinterpret_cast<__m128i *>(to), v); }
// The byte after each byte, and the one after that; the one before.
inline vec next1(vec v) { return _mm_srli_si128(v, 1); }
inline vec next2(vec v) { return _mm_srli_si128(v, 2); }
inline vec before1(vec v) { return _mm_slli_si128(v, 1); }
// Bytes skip to 15 of a, then bytes 0 to skip - 1 of b: the two blocks as
// one 32-byte number moved down by skip bytes.  SSE2 moves whole vectors
// only by constant counts, but its 64-bit lanes by any count (and a count
// of 64 clears a lane).
inline vec joined(vec a, vec b, unsigned skip)
{
    const __m128i middle = _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(a), _mm_castsi128_pd(b), 1));
    const __m128i upper = _mm_set1_epi64x(-static_cast<long long>(skip >= 8));
    const __m128i low = _mm_or_si128(_mm_andnot_si128(upper, a), _mm_and_si128(upper, middle));
    // The three 64-bit lanes from lane skip / 8 of the two blocks.
    const __m128i high = _mm_or_si128(_mm_andnot_si128(upper, middle), _mm_and_si128(upper, b));
    const int bits = static_cast<int>(skip & 7) * 8;
    return _mm_or_si128(_mm_srl_epi64(low, _mm_cvtsi32_si128(bits)), _mm_sll_epi64(high, _mm_cvtsi32_si128(64 - bits)));
}
// 16 bytes that are all the caller's, at any address.
inline vec load_any(const char *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
inline void store_any(char *p, vec v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }
#else
using vec = uint8x16_t;

// Each byte keeps the bit of its place, and each half is summed.
inline uint32_t bits_of(vec set)
{
    static const uint8_t bit_of_place[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t m = vandq_u8(set, vld1q_u8(bit_of_place));
    return uint32_t{vaddv_u8(vget_low_u8(m))} | uint32_t{vaddv_u8(vget_high_u8(m))} << 8;
}
inline bool any(vec set) { return vmaxvq_u8(set) != 0; }
inline uint32_t high_bits(vec v) { return bits_of(vtstq_u8(v, vdupq_n_u8(0x80))); }
inline vec splat(uint8_t c) { return vdupq_n_u8(c); }
inline vec is(vec v, char c) { return vceqq_u8(v, vdupq_n_u8(static_cast<uint8_t>(c))); }
inline vec within(vec v, uint8_t first, uint8_t count) { return vcltq_u8(vsubq_u8(v, vdupq_n_u8(first)), vdupq_n_u8(count)); }
// Compared as signed bytes, as on x86_64.
inline vec above(vec v, char c) { return vcgtq_s8(vreinterpretq_s8_u8(v), vdupq_n_s8(static_cast<int8_t>(c))); }
inline vec below(vec v, char c) { return vcltq_s8(vreinterpretq_s8_u8(v), vdupq_n_s8(static_cast<int8_t>(c))); }
inline vec both(vec a, vec b) { return vandq_u8(a, b); }
inline vec either(vec a, vec b) { return vorrq_u8(a, b); }
inline vec both_not(vec a, vec b) { return vbicq_u8(b, a); }  // b and not a
inline vec plus(vec a, vec b) { return vaddq_u8(a, b); }
inline vec minus(vec a, vec b) { return vsubq_u8(a, b); }
inline vec first_place(uint8_t c) { return vsetq_lane_u8(c, vdupq_n_u8(0), 0); }
inline void store(uint8_t (&to)[16], vec v) { vst1q_u8(to, v); }
inline vec next1(vec v) { return vextq_u8(v, vdupq_n_u8(0), 1); }
inline vec next2(vec v) { return vextq_u8(v, vdupq_n_u8(0), 2); }
inline vec before1(vec v) { return vextq_u8(vdupq_n_u8(0), v, 15); }
// A table lookup of the pair by the places skip to skip + 15.
inline vec joined(vec a, vec b, unsigned skip)
{
    static const uint8_t places[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    uint8x16x2_t pair;
    pair.val[0] = a;
    pair.val[1] = b;
    return vqtbl2q_u8(pair, vaddq_u8(vld1q_u8(places), vdupq_n_u8(static_cast<uint8_t>(skip))));
}
inline vec load_any(const char *p) { return vld1q_u8(reinterpret_cast<const uint8_t *>(p)); }
inline void store_any(char *p, vec v) { vst1q_u8(reinterpret_cast<uint8_t *>(p), v); }
#endif

// The case bit folded: 'A'..'Z' onto 'a'..'z', and no other byte there.
inline vec folded(vec v) { return either(v, splat(0x20)); }
inline vec is_digit(vec v) { return within(v, '0', 10); }
inline vec is_hex(vec v) { return either(is_digit(v), within(folded(v), 'a', 6)); }

// The 16 bytes from text on, read as two aligned blocks: the one that holds
// text[0] and the next, or, when the first holds the NUL, the first again,
// so that a block after the one that holds the NUL is not read and the
// bytes past the NUL are noise, which the judges never let decide.  The
// choice is a branch, not arithmetic on the address: predicted, it lets the
// processor start on the next block before the test of the one before is
// done, which measured faster on cold input than waiting for that test.
inline vec text_block(const char *text)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(text);
    const char *block = reinterpret_cast<const char *>(at & ~uintptr_t{15});
    const unsigned skip = static_cast<unsigned>(at & 15);
    vec a, b;
    read_block(block, a);
    read_block((bits_of(is(a, '\0')) >> skip) == 0 ? block + 16 : block, b);
    return joined(a, b, skip);
}
#endif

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
// The blocks are read whole (read_block), from the one that holds p to the
// one that holds the NUL or the first wrong byte; the bytes of the first
// block before p and of the last after the NUL play no part.
template <class Road>
const char *good_run(const char *p)
{
    constexpr unsigned B = Road::bits_per_byte;
    constexpr uintptr_t W = Road::width;  // bytes per block
    constexpr unsigned bits = static_cast<unsigned>(W) * B;
    constexpr uint64_t all = ~uint64_t{0} >> (64 - bits);
    const char *block = reinterpret_cast<const char *>(reinterpret_cast<uintptr_t>(p) & ~(W - 1));
    // The bytes before p are good path bytes (the road is taken after the
    // rules have read such bytes), and a '%' among them owes p no digit.
    const uint64_t before = (uint64_t{1} << (static_cast<unsigned>(p - block) * B)) - 1;
    masks m = Road::classify(block);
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
// before carried in a register.  The vectors are read as good_run reads its
// blocks, each only when the ones before it hold good bytes alone.
//
// Here p must also stand at least one vector's width into a text whose
// bytes before p are good (the path check comes here after 256 of them):
// the bytes of the first vector before p are then good bytes and complete
// escapes, or the digits of an escape begun before that vector, and are
// judged as such; and no escape before the first vector owes a digit past
// it, p being the start of a byte.
template <class Road>
const char *vector_run(const char *p)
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

// The C locale's path alphabet by byte ranges: path bytes are '!' '$'
// '%'..';' '=' '@'..'Z' '_' 'a'..'z' '~', '%' among them.  Bytes at or
// above 0x80 fall outside every range.
struct sse2 {
    static constexpr unsigned bits_per_byte = 1;
    static constexpr uintptr_t width = 64;

    // One vector's masks, at `shift` in the block's.
    static void classify_one(const char *p, unsigned shift, masks &m)
    {
        vec v;
        read_block(p, v);
        const vec path = either(either(within(v, '%', ';' - '%' + 1), either(within(v, '@', 'Z' - '@' + 1), within(v, 'a', 26))),
                                either(either(is(v, '!'), is(v, '$')), either(either(is(v, '='), is(v, '_')), is(v, '~'))));
        m.path |= uint64_t{bits_of(path)} << shift;
        m.escape |= uint64_t{bits_of(is(v, '%'))} << shift;
        m.hex |= uint64_t{bits_of(is_hex(v))} << shift;
    }

    // Four vectors, each read only when the ones before hold path bytes
    // alone: a vector after the one that holds the NUL is not read.
    static masks classify(const char *p)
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

    __attribute__((target("ssse3"))) static unsigned wrong(const char *p, vector &escapes)
    {
        __m128i v;
        read_block(p, v);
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

    __attribute__((target("avx2"))) static unsigned wrong(const char *p, vector &escapes)
    {
        __m256i v;
        read_block(p, v);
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

    static masks classify(const char *p)
    {
        uint8x16_t v;
        read_block(p, v);
        const uint8x16_t both = vandq_u8(vqtbl1q_u8(vld1q_u8(path_tables.by_low), vandq_u8(v, vdupq_n_u8(0x0f))),
                                         vqtbl1q_u8(vld1q_u8(path_tables.by_high), vshrq_n_u8(v, 4)));
        return masks{nibbles(vtstq_u8(both, vdupq_n_u8(path_bits))), nibbles(vceqq_u8(v, vdupq_n_u8('%'))),
                     nibbles(vtstq_u8(both, vdupq_n_u8(hex_bits)))};
    }
};

#endif

#if PROBO_BLOCK_ROAD
// The classes of the 16 bytes at p, aligned, by the C locale's classes.
inline name_vector name_classify(const char *p)
{
    vec v;
    read_block(p, v);
    const vec dot = is(v, '.'), hyphen = is(v, '-');
    const vec good = either(either(within(folded(v), 'a', 26), is_digit(v)), either(dot, hyphen));
    return name_vector{bits_of(dot), bits_of(hyphen), bits_of(good), bits_of(is(v, '\0')), high_bits(v)};
}

// The user-name bytes among the 16 at p, aligned, by the C locale's
// classes ('a'..'z', '0'..'9', '_' and '-'), and the NULs.
inline user_name_vector user_name_classify(const char *p)
{
    vec v;
    read_block(p, v);
    return user_name_vector{bits_of(either(either(within(v, 'a', 26), is_digit(v)), either(is(v, '_'), is(v, '-')))),
                            bits_of(is(v, '\0'))};
}

// The chunk of 64 bytes of a name at `chunk` (aligned to 16), the name's
// bytes being at the positions of `from` (all but the bytes before the
// first, which are in the first vector): its vectors in order as good_run
// reads them, each only when the ones before hold no NUL of the name, so
// that none after the one that holds the NUL is read.  A byte at or above
// 0x80 is a name byte where high_alnum says so (the locale's letters).
// The host name's block road: judged by judge_host_name of src/names.cpp,
// it must give what its byte road, name_chunk_by_bytes there, gives.
template <class HighAlnum>
inline name_chunk name_chunk_of(const char *chunk, uint64_t from, HighAlnum high_alnum)
{
    name_vector v[4] = {};
    v[0] = name_classify(chunk);
    // (Only the first vector holds bytes before the name.)
    if ((v[0].nul & from) == 0) {
        v[1] = name_classify(chunk + 16);
        if (v[1].nul == 0) {
            v[2] = name_classify(chunk + 32);
            if (v[2].nul == 0)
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
    for (uint64_t h = high; h != 0; h &= h - 1) {
        const unsigned i = lowest64(h);
        if (high_alnum(static_cast<unsigned char>(chunk[i])))
            other &= ~(uint64_t{1} << i);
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
inline unsigned user_name_run(const char *text)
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
#if PROBO_BLOCK_ROAD
    const auto cut = [&](size_t at) {
        const vec v = load_any(p + at);
        const vec hit = is(v, static_cast<char>(c));
        store_any(p + at, both_not(hit, v));
        return uint64_t{bits_of(hit)};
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
