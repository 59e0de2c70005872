// SPDX-License-Identifier: MIT
// IP address checks: the prefix-length suffix shared by both families, the
// IPv4 dotted quad and the IPv6 text forms with dotted-quad tail and zone.
//
// The byte road: each parser is one forward pass over the text with a few
// local counters.  A decimal number is refused at the digit that takes it
// past its bound, and a group ends at four hexadecimal digits, so no value
// can overflow, and every byte is tested before the next one is read, so no
// scan passes the terminating NUL.
//
// The block road (x86_64 and AArch64, unless PROBO_BLOCK_ROADS is 0): the
// first bytes of the text are read as aligned 16-byte blocks and turned
// into bit masks of their classes, and the octets are judged from the masks
// in a fixed number of steps, without a branch per byte.  Both roads give
// every answer, reason and offset alike: check_ipv4_blocks must equal
// check_ipv4_bytes, and check_ipv6_blocks check_ipv6_bytes.
#include <stdint.h>

#include "blocks.h"
#include "cpu.h"
#include "internal.h"
#include "mistakes.h"
#include "parse.h"

using namespace probo;

namespace {

// Whether an address may, must or must not be followed by a prefix length.
enum cidr_mode : int {
    CIDR_NONE = 1,   // no prefix length
    CIDR_WITH = 2,   // a prefix length is required
    CIDR_ALLOW = 3,  // a prefix length is optional
};

constexpr unsigned max_prefix_ipv4 = 32;
constexpr unsigned max_prefix_ipv6 = 128;

constexpr int ipv4_octets = 4;
constexpr unsigned max_octet = 255;

constexpr int ipv6_units = 8;  // 16-bit groups in an address
constexpr int max_group_digits = 4;
constexpr int ipv4_tail_units = 2;  // a dotted-quad tail stands for two groups
constexpr int max_zone = 15;        // the longest interface name Linux allows

// What may follow an address: nothing, or "/" and a prefix length of at
// most max_prefix written without sign or leading zero, then the end.
template <class Report>
int check_prefix_length(Report &r, const char *rest, cidr_mode mode, unsigned max_prefix)
{
    if (*rest != '/') {
        if (*rest != '\0')
            return r.reject(address_mistake(nullptr, rest, PROBO_REASON_ADDRESS_BYTE_NOT_ALLOWED), rest);
        if (mode == CIDR_WITH)
            return r.reject(PROBO_REASON_PREFIX_REQUIRED, rest);
        r.end(rest);
        return r.accept();
    }
    if (mode == CIDR_NONE)
        return r.reject(PROBO_REASON_PREFIX_NOT_ALLOWED, rest);

    const char *digits = rest + 1;
    if (*digits == '0') {  // "/0" is the one number that starts with 0
        if (digits[1] == '\0') {
            r.prefix(0);
            r.end(digits + 1);
            return r.accept();
        }
        return r.reject(is_ascii_digit(byte_at(digits + 1))
                            ? PROBO_REASON_PREFIX_LEADING_ZERO
                            : stray_byte(nullptr, digits + 1, PROBO_REASON_PREFIX_BYTE_NOT_ALLOWED),
                        digits + 1);
    }
    if (!is_ascii_nonzero_digit(byte_at(digits)))
        return r.reject(PROBO_REASON_PREFIX_MISSING, digits);
    unsigned value = 0;
    int k = 0;
    while (is_ascii_digit(byte_at(digits + k))) {
        value = value * 10 + static_cast<unsigned>(ascii_digit_value(byte_at(digits + k)));
        if (value > max_prefix)
            return r.reject(PROBO_REASON_PREFIX_TOO_LARGE, digits + k);
        ++k;
    }
    if (digits[k] != '\0')
        return r.reject(stray_byte(nullptr, digits + k, PROBO_REASON_PREFIX_BYTE_NOT_ALLOWED), digits + k);
    r.prefix(value);
    r.end(digits + k);
    return r.accept();
}

// What stands where a '.' or the end of the address should: a digit says
// the octet before it is a 0 with a leading zero (the digits of any other
// octet run on until they end or make it too large).
template <class Report>
int reject_after_octet(Report &r, const char *p)
{
    return r.reject(is_ascii_digit(byte_at(p)) ? PROBO_REASON_OCTET_LEADING_ZERO
                                               : address_mistake(nullptr, p, PROBO_REASON_ADDRESS_BYTE_NOT_ALLOWED),
                    p);
}

// A dotted quad at the start of text, then what check_prefix_length allows:
// the byte road.
template <class Report>
int check_ipv4_bytes(Report &r, const char *text, cidr_mode mode, unsigned max_prefix)
{
    if (*text == '\0')
        return r.reject(PROBO_REASON_ADDRESS_EMPTY, text);
    const char *p = text;
    for (int count = 0; count < ipv4_octets; ++count) {
        if (count > 0) {
            if (*p != '.') {
                if (*p == '\0')
                    return r.reject(PROBO_REASON_IPV4_TOO_FEW_OCTETS, p);
                return reject_after_octet(r, p);
            }
            ++p;
        }
        // An octet is "0", or 1 to 3 digits without a leading zero: "010"
        // is refused rather than guessed at as octal.
        if (*p == '0') {
            ++p;
            r.octet(count, 0);
            continue;
        }
        if (!is_ascii_nonzero_digit(byte_at(p)))
            return r.reject(address_mistake(text, p, PROBO_REASON_OCTET_MISSING), p);
        unsigned value = 0;
        for (; is_ascii_digit(byte_at(p)); ++p) {
            value = value * 10 + static_cast<unsigned>(ascii_digit_value(byte_at(p)));
            if (value > max_octet)
                return r.reject(PROBO_REASON_OCTET_TOO_LARGE, p);
        }
        r.octet(count, value);
    }
    if (*p == '.')
        return r.reject(PROBO_REASON_IPV4_TOO_MANY_OCTETS, p);
    if (is_ascii_digit(byte_at(p)))
        return reject_after_octet(r, p);
    return check_prefix_length(r, p, mode, max_prefix);
}

#if PROBO_BLOCK_ROAD
#define PROBO_ADDRESS_BLOCKS 1

// ---- The block road -----------------------------------------------------------
//
// The text's first bytes as vectors of 16 (src/blocks.h): read as aligned
// blocks, from the one that holds text[0], no block after the one that holds
// the NUL, and judged as masks of their classes, bit i for text[i].
using namespace probo::blocks;

// Why a dotted quad is refused, by what stands where the byte road stopped:
// the kind of byte there, what stands before it (a digit, a '.', or nothing
// at the start), whether the byte before starts a run of digits, and
// whether the stop is a fault of the quad or the rest after a good one
// (where no prefix length may follow).  Looked up, so that the twins choose
// the reason without a branch on the text.
enum ipv4_code : uint8_t {
    IPV4_OTHER = 0,
    IPV4_DIGIT = 1,
    IPV4_DOT = 2,
    IPV4_NUL = 3,
    IPV4_SLASH = 4,
    IPV4_AFTER_DOT = 8,
    IPV4_AT_START = 16,
    IPV4_AFTER_RUN_START = 32,
};

constexpr probo_reason ipv4_reason(unsigned code, bool fault)
{
    const unsigned kind = code & 7;
    if (kind == IPV4_DIGIT)  // within the digits of an octet
        return (code & IPV4_AFTER_RUN_START) != 0 ? PROBO_REASON_OCTET_LEADING_ZERO : PROBO_REASON_OCTET_TOO_LARGE;
    if ((code & (IPV4_AFTER_DOT | IPV4_AT_START)) != 0)  // where an octet should start
        return kind == IPV4_NUL && (code & IPV4_AT_START) != 0 ? PROBO_REASON_ADDRESS_EMPTY
                                                               : PROBO_REASON_OCTET_MISSING;
    if (kind == IPV4_DOT)
        return PROBO_REASON_IPV4_TOO_MANY_OCTETS;
    if (kind == IPV4_NUL)
        return PROBO_REASON_IPV4_TOO_FEW_OCTETS;
    if (kind == IPV4_SLASH && !fault)
        return PROBO_REASON_PREFIX_NOT_ALLOWED;
    return PROBO_REASON_ADDRESS_BYTE_NOT_ALLOWED;
}

// By code, and fault * 64 + code.
struct reason_table {
    uint8_t of[128];
};
constexpr reason_table ipv4_reasons_of()
{
    reason_table t{};
    for (unsigned i = 0; i < 128; ++i)
        t.of[i] = static_cast<uint8_t>(ipv4_reason(i % 64, i >= 64));
    return t;
}
constexpr reason_table ipv4_reasons = ipv4_reasons_of();

inline uint32_t all_if(bool b) { return 0u - static_cast<uint32_t>(b); }

#if defined(__x86_64__) && defined(PROBO_EXPLAIN)
// pext and popcnt, written as instructions: the road that uses them runs
// only where the processor has them (its chooser asks), and needs no
// target of its own, so it inlines into the rules as the other road does.
inline uint64_t gather_bits(uint64_t from, uint64_t mask)
{
    uint64_t gathered;
    __asm__("pext %2, %1, %0" : "=r"(gathered) : "r"(from), "rm"(mask));
    return gathered;
}
inline unsigned count_bits(uint64_t x)
{
    uint64_t count;
    __asm__("popcnt %1, %0" : "=r"(count) : "rm"(x) : "cc");
    return static_cast<unsigned>(count);
}

// The four octets at once, on a processor that gathers bits fast: the
// numbers at the last digit of each run, packed in order by pext, those of
// the first eight bytes and then the rest after them.  No run of digits
// after the stop ends in the first eight bytes, nor more than four before
// it, so the first four gathered are the octets.  The bytes from the NUL on
// are cleared first, a vector at a time: they are noise, and under valgrind
// undefined.
inline void gather_octets(unsigned char (&quad)[4], vec v, vec number, vec digit)
{
    vec past = is(v, '\0');  // the NUL and every byte after it
    past = either(past, _mm_slli_si128(past, 1));
    past = either(past, _mm_slli_si128(past, 2));
    past = either(past, _mm_slli_si128(past, 4));
    past = either(past, _mm_slli_si128(past, 8));
    const vec ends = both_not(past, both_not(next1(digit), digit)), values = both(number, ends);
    const uint64_t low_ends = static_cast<uint64_t>(_mm_cvtsi128_si64(ends));
    const uint64_t high_ends = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(ends, ends)));
    const uint64_t low = gather_bits(static_cast<uint64_t>(_mm_cvtsi128_si64(values)), low_ends);
    const uint64_t high = gather_bits(static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(values, values))), high_ends);
    const uint32_t octets = static_cast<uint32_t>(low | high << (count_bits(low_ends) & 63));
    memcpy(quad, &octets, sizeof quad);  // little-endian: the first octet first
}
#endif

// The octets of a good dotted quad whose bytes are v, its dots `dots` and
// its end `stop`, for a report that keeps them: at every byte at once, the
// number of the digits that end there (in byte lanes, exact where an octet
// ends), taken at the byte before each dot and before the end.
template <class Report>
inline void read_octets(Report &r, vec v, uint32_t dots, unsigned stop)
{
    const vec digit = is_digit(v);
    const vec value = both(digit, minus(v, splat('0')));  // 0 at every other byte
    const vec tens = before1(value);
    const vec hundreds = both(before1(digit), before1(tens));
    const vec tens2 = plus(tens, tens), tens8 = plus(plus(tens2, tens2), plus(tens2, tens2));
    const vec hundreds4 = plus(plus(hundreds, hundreds), plus(hundreds, hundreds));
    const vec hundreds32 = plus(plus(plus(hundreds4, hundreds4), plus(hundreds4, hundreds4)),
                                plus(plus(hundreds4, hundreds4), plus(hundreds4, hundreds4)));
    const vec hundreds64 = plus(hundreds32, hundreds32);
    const vec number = plus(plus(value, plus(tens2, tens8)), plus(hundreds4, plus(hundreds32, hundreds64)));
#if defined(__x86_64__) && defined(PROBO_EXPLAIN)
    if constexpr (Report::gathers_by_pext) {
        unsigned char quad[4];
        gather_octets(quad, v, number, digit);
        r.octets(quad);
        return;
    }
#endif
    alignas(16) uint8_t numbers[16];
    store(numbers, number);
    const uint32_t second = dots & (dots - 1), third = second & (second - 1);
    // (A bad quad, whose octets are not kept, may have fewer dots.)
    r.octet(0, numbers[(lowest(dots | 1u << 16) - 1) & 15]);
    r.octet(1, numbers[(lowest(second | 1u << 16) - 1) & 15]);
    r.octet(2, numbers[(lowest(third | 1u << 16) - 1) & 15]);
    r.octet(3, numbers[(stop - 1) & 15]);
}

// The dotted quad of check_ipv4_bytes, judged from masks of the first 16
// bytes (no good dotted quad is longer than 15, and a longer text goes
// wrong within them).  The byte road stops at the first fault it meets;
// every fault it can meet is a pattern of a few bytes, so each kind is
// found everywhere at once as a mask, and the lowest bit of them all is
// where the byte road stops, and why.  Bit i stands for text[i].
template <class Report>
__attribute__((always_inline)) inline int check_ipv4_blocks(Report &r, const char *text, cidr_mode mode, unsigned max_prefix)
{
    const vec v = text_block(text);
    // The NUL's place, or 16; nothing from it on counts.
    const uint32_t nul = bits_of(is(v, '\0'));
    const unsigned end = lowest(nul | 1u << 16);
    const uint32_t digit = bits_of(is_digit(v));
    const uint32_t dot = bits_of(is(v, '.'));
    // The address ends at its first byte that is neither a digit nor a '.'.
    const unsigned stop = lowest(~(digit | dot));
    const uint32_t upto_stop = (2u << stop) - 1;
    const uint32_t dots = dot & ((1u << stop) - 1);
    const uint32_t starts = digit & ~(digit << 1);  // the first digit of each run
    // The dots of the address past its second and past its third.
    const uint32_t third_on = (dots & (dots - 1)) & ((dots & (dots - 1)) - 1);
    const uint32_t fourth_on = third_on & (third_on - 1);
    // Three digits from each place that make more than 255.
    const vec next = next1(v);
    const uint32_t big = bits_of(either(above(v, '2'),
                                        both(is(v, '2'), either(above(next, '5'), both(is(next, '5'), above(next2(v), '5'))))));
    const uint32_t three = starts & (digit >> 1) & (digit >> 2);

    // No digit where an octet should start: at the start, after a '.'.
    const uint32_t missing = ~digit & (1u | dot << 1) & upto_stop;
    const uint32_t leading_zero = (bits_of(is(v, '0')) & starts & (digit >> 1)) << 1;
    const uint32_t too_large = ((three & big) << 2) | ((three & (digit >> 3)) << 3);
    // A run of digits ends at the stop before three dots were read.
    const uint32_t too_few = (digit << 1) & (1u << stop) & all_if(third_on == 0);
    // A fourth '.' right after a run of digits (after a '.', it is missing).
    const uint32_t too_many = fourth_on & (digit << 1);
    const uint32_t fault = (missing | leading_zero | too_large | too_few | too_many) & upto_stop;

    if constexpr (Report::records_parts) {
        read_octets(r, v, dots, stop);
        r.end(text + stop);  // where a quad with no prefix ends
    }
    if (fault == 0 && mode != CIDR_NONE)
        return check_prefix_length(r, text + stop, mode, max_prefix);
    // Why: looked up by what stands at each place (ipv4_reason), put
    // together for every place at once with vector operations.  Bytes past
    // the NUL are noise, but the first fault is at or before the NUL.
    const vec digits = is_digit(v), periods = is(v, '.');
    const vec code = either(
        either(either(both(digits, splat(IPV4_DIGIT)), both(periods, splat(IPV4_DOT))),
               either(both(is(v, '\0'), splat(IPV4_NUL)), both(is(v, '/'), splat(IPV4_SLASH)))),
        either(either(both(before1(periods), splat(IPV4_AFTER_DOT)), first_place(IPV4_AT_START)),
               both(before1(both_not(before1(digits), digits)), splat(IPV4_AFTER_RUN_START))));
    alignas(16) uint8_t codes[16];
    store(codes, code);
    // A '/' after a run of digits is a fault of the quad when it comes
    // before the third '.', the rest after a good quad otherwise.
    const uint8_t *reasons = ipv4_reasons.of + (third_on == 0 ? 64 : 0);
    const unsigned at = lowest(fault | 1u << stop);
    probo_reason why = static_cast<probo_reason>(reasons[codes[at]]);
    // A byte that may name the person's mistake (never the NUL of a good
    // address): named as the byte road names it.
    if (Report::looks_further && address_mistake_bytes.of[byte_at(text + at)])
        why = address_mistake(text, text + at, why);
    return r.verdict((fault | (stop ^ end)) == 0, why, text + at);
}
#endif

// A dotted quad at the start of text, then what check_prefix_length allows.
// Inlined, so that each checker's mode is a constant in it.
template <class Report>
__attribute__((always_inline)) inline int check_ipv4_address(Report &r, const char *text, cidr_mode mode, unsigned max_prefix)
{
#ifdef PROBO_ADDRESS_BLOCKS
    return check_ipv4_blocks(r, text, mode, max_prefix);
#endif
    return check_ipv4_bytes(r, text, mode, max_prefix);
}

// Whether the text starts with "fe80:" in any letter case, the one prefix
// after which a zone index is allowed.  Stops at the first mismatch, so it
// never reads past the end of a shorter text.
bool starts_link_local(const char *text)
{
    constexpr char prefix[] = "fe80:";
    for (int i = 0; prefix[i] != '\0'; ++i)
        if (to_lower(byte_at(text + i)) != static_cast<unsigned char>(prefix[i]))
            return false;
    return true;
}

// The IPv6 text forms: groups of 1 to 4 hexadecimal digits joined by ':',
// at most one "::" standing for one or more zero groups, optionally a
// dotted-quad tail for the last 32 bits, then a zone index (link-local
// addresses only) and what check_prefix_length allows.
template <class Report>
int check_ipv6_rest(Report &r, const char *text, const char *p, cidr_mode mode);

// The byte road.
template <class Report>
int check_ipv6_bytes(Report &r, const char *text, cidr_mode mode)
{
    if (*text == '\0')
        return r.reject(PROBO_REASON_ADDRESS_EMPTY, text);
    const char *p = text;
    int units = 0;              // groups read, plus one for the "::"
    bool compressed = false;    // a "::" has been read
    bool after_double = false;  // p is right after that "::"

    if (*p == ':') {
        if (p[1] != ':')
            return r.reject(PROBO_REASON_GROUP_MISSING, p + 1);  // a single leading ':'
        units = 1;
        compressed = after_double = true;
        r.double_colon();
        p += 2;
    }

    for (;;) {
        int k = 0;
        while (k < max_group_digits && is_ascii_hex_digit(byte_at(p + k)))
            ++k;
        const unsigned char c = byte_at(p + k);

        if (k == 0) {
            // Only a "::" may end the address without a group after it.
            if (after_double)
                break;
            return r.reject(address_mistake(text, p, PROBO_REASON_GROUP_MISSING), p);
        }
        // Past eight units no form can succeed; stopping here also keeps
        // the count from growing with the length of a hostile text.
        if (units == ipv6_units)
            return r.reject(PROBO_REASON_IPV6_TOO_MANY_GROUPS, p);
        if (is_ascii_hex_digit(c))
            return r.reject(PROBO_REASON_GROUP_TOO_LONG, p + k);
        if (c == '.') {
            // The group just read is the first octet of a dotted-quad tail,
            // which must fill the last two units exactly (or fewer, with a
            // "::" to stand for the rest).  Its digits were good hexadecimal
            // digits, so the tail can only have gone wrong from the '.' on.
            if (units == ipv6_units - ipv4_tail_units ||
                (compressed && units < ipv6_units - ipv4_tail_units)) {
                r.ipv4_tail();
                const char *floor = r.floor(p + k);
                const int answer = check_ipv4_address(r, p, mode, max_prefix_ipv6);
                r.unfloor(floor);
                return answer;
            }
            return r.reject(PROBO_REASON_IPV4_TAIL_MISPLACED, p + k);
        }
        r.group(p, k);
        ++units;
        if (c != ':') {
            p += k;
            if (units == ipv6_units || compressed)
                break;
            if (c == '\0' || c == '%' || c == '/')
                return r.reject(PROBO_REASON_IPV6_TOO_FEW_GROUPS, p);
            return r.reject(address_mistake(text, p, PROBO_REASON_ADDRESS_BYTE_NOT_ALLOWED), p);
        }
        if (units == ipv6_units)
            return r.reject(PROBO_REASON_IPV6_TOO_MANY_GROUPS, p + k);
        if (p[k + 1] == ':') {
            if (compressed)
                return r.reject(PROBO_REASON_IPV6_SECOND_DOUBLE_COLON, p + k + 1);
            ++units;
            compressed = after_double = true;
            r.double_colon();
            p += k + 2;
        } else {
            p += k + 1;
            after_double = false;
        }
    }

    return check_ipv6_rest(r, text, p, mode);
}

// What may follow an IPv6 address that ends at p: a zone index (link-local
// addresses only), then what check_prefix_length allows.
template <class Report>
int check_ipv6_rest(Report &r, const char *text, const char *p, cidr_mode mode)
{
    if (*p != '%')
        return check_prefix_length(r, p, mode, max_prefix_ipv6);

    // Zone index: names an interface, so only a link-local address needs
    // one, and an interface name is short and alphanumeric.
    if (!starts_link_local(text))
        return r.reject(PROBO_REASON_ZONE_NOT_ALLOWED, p);
    const locale_classes cls;
    const char *zone = p + 1;
    int length = 0;
    for (; zone[length] != '\0' && zone[length] != '/'; ++length) {
        if (length == max_zone)
            return r.reject(PROBO_REASON_ZONE_TOO_LONG, zone + length);
        if (!cls.alnum(byte_at(zone + length)))
            return r.reject(stray_byte(nullptr, zone + length, PROBO_REASON_ZONE_BYTE_NOT_ALLOWED), zone + length);
    }
    if (length == 0)
        return r.reject(PROBO_REASON_ZONE_EMPTY, zone);
    r.zone(zone, length);
    return check_prefix_length(r, zone + length, mode, max_prefix_ipv6);
}

#ifdef PROBO_ADDRESS_BLOCKS
// The hexadecimal digits and colons of the text's first 48 bytes and more,
// bit i for text[i], from the four aligned blocks that hold text[0] and
// those after it: a block after the one that holds the NUL is not read, the
// block before is read again in its place, as text_block does.
struct hex_masks {
    uint64_t hex, colon;
};

// Block k's masks into m; answers its NULs.
inline uint64_t add_block(const char *block, unsigned k, hex_masks &m)
{
    vec b;
    read_block(block, b);
    const uint64_t hex = bits_of(is_hex(b)), colon = bits_of(is(b, ':'));
    m.hex |= hex << (16 * k);
    m.colon |= colon << (16 * k);
    return bits_of(is(b, '\0'));
}

// The masks of the four blocks (hex_masks), and what a report keeps of
// their values: nothing for the checkers and the twins (no_values), the
// groups' values for the parsing report (group_values below), each block
// read again for them once all four are chosen, so that every report
// chooses the blocks alike.
template <class Values>
__attribute__((always_inline)) inline hex_masks read_hex_masks(const char *text, Values &values)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(text);
    const char *block = reinterpret_cast<const char *>(at & ~uintptr_t{15});
    const unsigned skip = static_cast<unsigned>(at & 15);
    hex_masks m{0, 0};
    const char *blocks[4];
    blocks[0] = block;
    const char *next = block + 16;
    block = (add_block(block, 0, m) >> skip) == 0 ? next : block;
    blocks[1] = block;
    next = block + 16;
    block = add_block(block, 1, m) == 0 ? next : block;
    blocks[2] = block;
    next = block + 16;
    block = add_block(block, 2, m) == 0 ? next : block;
    blocks[3] = block;
    add_block(block, 3, m);
    values.add_blocks(skip, blocks);
    return {m.hex >> skip, m.colon >> skip};
}

inline uint64_t all_if64(bool b) { return uint64_t{0} - static_cast<uint64_t>(b); }
// The bits but the lowest six.
inline uint64_t drop6(uint64_t x)
{
    x &= x - 1;
    x &= x - 1;
    x &= x - 1;
    x &= x - 1;
    x &= x - 1;
    return x & (x - 1);
}

// What a report keeps of the blocks' values (values_for): the checkers and
// the twins nothing.
struct no_values {
    static constexpr void add_blocks(unsigned, const char *const (&)[4]) {}
};
template <class Report, bool Keep = Report::records_parts>
struct kept_values {
    using type = no_values;
};
template <class Report>
using values_for = typename kept_values<Report>::type;

#ifdef PROBO_EXPLAIN  // only the parsing report keeps the groups
// The byte before each byte of v, the first of them the last of `before`;
// the one two bytes before; v's bytes, all below 16, times 16; and the
// lanes from `skip` on.
#if defined(__x86_64__)
inline vec after1(vec before, vec v) { return _mm_or_si128(_mm_slli_si128(v, 1), _mm_srli_si128(before, 15)); }
inline vec after2(vec before, vec v) { return _mm_or_si128(_mm_slli_si128(v, 2), _mm_srli_si128(before, 14)); }
inline vec times16(vec v) { return _mm_slli_epi16(v, 4); }
inline vec from_place(unsigned skip)
{
    return _mm_cmpgt_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                          _mm_set1_epi8(static_cast<char>(skip - 1)));
}
// The bytes of low and high in pairs, low's first: as 16-bit numbers in
// the machine's order, low + 256 * high.
inline void store_pairs(uint16_t *to, vec low, vec high)
{
    _mm_store_si128(reinterpret_cast<__m128i *>(to), _mm_unpacklo_epi8(low, high));
    _mm_store_si128(reinterpret_cast<__m128i *>(to + 8), _mm_unpackhi_epi8(low, high));
}
#else
inline vec after1(vec before, vec v) { return vextq_u8(before, v, 15); }
inline vec after2(vec before, vec v) { return vextq_u8(before, v, 14); }
inline vec times16(vec v) { return vshlq_n_u8(v, 4); }
inline vec from_place(unsigned skip)
{
    static const uint8_t places[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    return vcgeq_u8(vld1q_u8(places), vdupq_n_u8(static_cast<uint8_t>(skip)));
}
inline void store_pairs(uint16_t *to, vec low, vec high)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    vst1q_u8(reinterpret_cast<uint8_t *>(to), vzip1q_u8(low, high));
    vst1q_u8(reinterpret_cast<uint8_t *>(to + 8), vzip2q_u8(low, high));
#else
    vst1q_u8(reinterpret_cast<uint8_t *>(to), vzip1q_u8(high, low));
    vst1q_u8(reinterpret_cast<uint8_t *>(to + 8), vzip2q_u8(high, low));
#endif
}
#endif

// The bits of x that are set, counted without the C runtime's helper.
inline unsigned bits_set(uint64_t x)
{
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return static_cast<unsigned>((x * 0x0101010101010101u) >> 56);
}

// The groups' values as read_hex_masks reads the blocks: at every byte of
// the four blocks, the value of the hexadecimal digits that end there, the
// last four of them at most, and 0 where no digit stands.  A byte's digit
// value comes from its low four bits, plus 9 for a letter (bit 6 set); the
// digits that end at a byte are paired with the one before it, and the
// pair two bytes before is the high byte when the three bytes up to it
// are all digits.  The bytes before the text are no digits.
struct group_values {
    // The four blocks' bytes, then 16 places with no digit (no group ends
    // past the 54th byte of the blocks, and those from the 57th on are
    // cleared after the fourth block).
    alignas(16) uint16_t at[80];
    unsigned skip;
    vec last_value, last_pair, last_hex;  // of the block before

    // The four blocks read_hex_masks chose, each read again.
    __attribute__((always_inline)) void add_blocks(unsigned first, const char *const (&blocks)[4])
    {
        skip = first;
        for (unsigned k = 0; k < 4; ++k) {
            vec b;
            read_block(blocks[k], b);
            add(k, b, is_hex(b));
        }
    }
    static unsigned count(uint64_t x) { return bits_set(x); }
    // The groups are handed over in order, and moved past the "::" when the
    // parts are filled.
    static constexpr bool places = false;
    static void place(uint64_t &, uint64_t &, unsigned, unsigned) {}

private:
    void add(unsigned k, vec b, vec hex)
    {
        if (k == 0) {
            hex = both(hex, from_place(skip));
            last_value = last_pair = last_hex = splat(0);
        }
        const vec value = both(plus(b, both(above(b, '9'), splat(9))), both(hex, splat(15)));
        const vec pair = both(either(value, times16(after1(last_value, value))), hex);
        const vec two = both(after1(last_hex, hex), hex);
        store_pairs(at + 16 * k, pair, both(after2(last_pair, pair), two));
        last_value = value;
        last_pair = pair;
        last_hex = hex;
        if (k == 3)
            memset(at + 56, 0, sizeof at - 56 * sizeof at[0]);
    }
};

// The values of the wide road's reading (wide_address_reading): the same
// numbers at the same places, from the same blocks, two blocks a vector.
// Written in the compilers' own vectors, not in AVX2's intrinsics: they
// are inlined into a body built for AVX2 (parse_ipv6_wide) from templates
// built for every processor, and become AVX2 instructions there (the bytes
// before each byte an alignr with a permute2x128 for the seam of the
// halves, the pairs an unpack).
#if defined(__x86_64__)
#define PROBO_WIDE_GROUPS 1
typedef uint8_t bytes16 __attribute__((vector_size(16)));
typedef uint8_t bytes32 __attribute__((vector_size(32)));
typedef int8_t signed32 __attribute__((vector_size(32)));
typedef uint16_t units32 __attribute__((vector_size(32)));

// Bytes n to n + 31 of two vectors joined, the first's first.
#define PROBO_FROM8(n) n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 6, n + 7
#define PROBO_FROM(n) PROBO_FROM8(n), PROBO_FROM8(n + 8), PROBO_FROM8(n + 16), PROBO_FROM8(n + 24)
// Bytes n to n + 15 of the first and the second in turn.
#define PROBO_TURNS4(n) n, n + 32, n + 1, n + 33, n + 2, n + 34, n + 3, n + 35
#define PROBO_TURNS(n) PROBO_TURNS4(n), PROBO_TURNS4(n + 4), PROBO_TURNS4(n + 8), PROBO_TURNS4(n + 12)

// The bytes the values are made with, each a whole vector, read from
// memory (the compiler would build each from a register, in three
// instructions, in a body built for AVX2).
enum wide_byte : unsigned {
    WIDE_CASE,
    WIDE_FROM_DIGITS,
    WIDE_DIGITS,
    WIDE_FROM_LETTERS,
    WIDE_LETTERS,
    WIDE_NINE_CHAR,
    WIDE_NINE,
    WIDE_NIBBLE,
    WIDE_BYTES
};
struct wide_splats {
    alignas(32) uint8_t of[WIDE_BYTES][32];
};
constexpr wide_splats wide_splats_of()
{
    // within(): moved by 0x80 - first, then below count - 0x80 as signed
    // bytes.
    constexpr uint8_t bytes[WIDE_BYTES] = {0x20, 0x80 - '0', 0x80 + 10, 0x80 - 'a', 0x80 + 6, '9', 9, 15};
    wide_splats t{};
    for (unsigned i = 0; i < WIDE_BYTES; ++i)
        for (unsigned j = 0; j < 32; ++j)
            t.of[i][j] = bytes[i];
    return t;
}
constexpr wide_splats wide_splats_table = wide_splats_of();

// As is_hex, within and group_values' digit value; bytes below 16 times
// 16.  Macros, not functions: a function that takes or gives a vector of
// 32 bytes has another ABI where AVX is on.
#define PROBO_K(i)                                   \
    __extension__({                                  \
        bytes32 k_;                                  \
        memcpy(&k_, splats->of[i], sizeof k_);       \
        k_;                                          \
    })
#define PROBO_WITHIN(v, from, count) bytes32(signed32((v) + PROBO_K(from)) < signed32(PROBO_K(count)))
#define PROBO_HEX(v) \
    (PROBO_WITHIN(v, WIDE_FROM_DIGITS, WIDE_DIGITS) | PROBO_WITHIN((v) | PROBO_K(WIDE_CASE), WIDE_FROM_LETTERS, WIDE_LETTERS))
#define PROBO_VALUE(v, hex) \
    (((v) + (bytes32(signed32(v) > signed32(PROBO_K(WIDE_NINE_CHAR))) & PROBO_K(WIDE_NINE))) & ((hex) & PROBO_K(WIDE_NIBBLE)))
#define PROBO_TIMES16(v) bytes32(units32(v) << 4)

struct wide_group_values {
    alignas(32) uint16_t at[80];  // as group_values'
    unsigned skip;

    __attribute__((always_inline)) void add_blocks(unsigned first, const char *const (&blocks)[4])
    {
        skip = first;
        vec b[4];
        for (unsigned k = 0; k < 4; ++k)
            read_block(blocks[k], b[k]);
        const auto *splats = reinterpret_cast<const wide_splats *>(opaque(reinterpret_cast<uintptr_t>(&wide_splats_table)));
        const bytes32 low = __builtin_shufflevector(bytes16(b[0]), bytes16(b[1]), PROBO_FROM(0));
        const bytes32 high = __builtin_shufflevector(bytes16(b[2]), bytes16(b[3]), PROBO_FROM(0));
        const bytes32 none = {};
        const bytes32 from = __builtin_shufflevector(bytes16(from_place(first)), bytes16(splat(0xff)), PROBO_FROM(0));
        const bytes32 hex0 = PROBO_HEX(low) & from, hex1 = PROBO_HEX(high);
        const bytes32 value0 = PROBO_VALUE(low, hex0), value1 = PROBO_VALUE(high, hex1);
        // The pair that ends at each byte: its digit and the one before,
        // then the pair two bytes before where the two bytes up to it are
        // digits.
        const bytes32 pair0 = (value0 | PROBO_TIMES16(__builtin_shufflevector(none, value0, PROBO_FROM(31)))) & hex0;
        const bytes32 pair1 = (value1 | PROBO_TIMES16(__builtin_shufflevector(value0, value1, PROBO_FROM(31)))) & hex1;
        const bytes32 two0 = __builtin_shufflevector(none, pair0, PROBO_FROM(30)) &
                             __builtin_shufflevector(none, hex0, PROBO_FROM(31)) & hex0;
        const bytes32 two1 = __builtin_shufflevector(pair0, pair1, PROBO_FROM(30)) &
                             __builtin_shufflevector(hex0, hex1, PROBO_FROM(31)) & hex1;
        // As 16-bit numbers in the machine's order, the pair + 256 * two.
        const bytes32 n0 = __builtin_shufflevector(pair0, two0, PROBO_TURNS(0));
        const bytes32 n1 = __builtin_shufflevector(pair0, two0, PROBO_TURNS(16));
        const bytes32 n2 = __builtin_shufflevector(pair1, two1, PROBO_TURNS(0));
        const bytes32 n3 = __builtin_shufflevector(pair1, two1, PROBO_TURNS(16));
        memcpy(at, &n0, sizeof n0);
        memcpy(at + 16, &n1, sizeof n1);
        memcpy(at + 32, &n2, sizeof n2);
        memcpy(at + 48, &n3, sizeof n3);
        memset(at + 56, 0, sizeof at - 56 * sizeof at[0]);
    }
    // popcnt, written as the instruction: the compiler's builtin becomes a
    // call to the C runtime's helper wherever it is not inlined into the
    // body built for POPCNT (as in a build without optimisation).
    static unsigned count(uint64_t x) { return count_bits(x); }
    // The groups in order, the first in the high bits of high, moved to
    // their places: those from the "::" on past the units it stands for, by
    // one byte shuffle from a table of every count before it (0 to 8) and
    // every number of units it stands for (0 to 7; 8, for "::" alone, moves
    // nothing there is).  Not inlined but into a body built for SSSE3 or
    // more (parse_ipv6_wide flattens it in).
    static constexpr bool places = true;
    __attribute__((target("ssse3"))) static void place(uint64_t &high, uint64_t &low, unsigned before, unsigned units);
};

// The byte shuffles of wide_group_values::place, at 8 * before + the
// units the "::" stands for: the groups are two words in the machine's
// order (high, then low), group g's byte b at byte_of_group(g, b); 0x80
// clears a byte.
struct group_moves {
    alignas(16) uint8_t of[9 * 8][16];
};
constexpr unsigned byte_of_group(unsigned group, unsigned b) { return (group < 4 ? 2 * (3 - group) : 8 + 2 * (7 - group)) + b; }
constexpr group_moves group_moves_of()
{
    group_moves t{};
    for (unsigned before = 0; before <= 8; ++before)
        for (unsigned gap = 0; gap < 8; ++gap)
            for (unsigned g = 0; g < 8; ++g)
                for (unsigned b = 0; b < 2; ++b)
                    t.of[8 * before + gap][byte_of_group(g, b)] = static_cast<uint8_t>(
                        g < before ? byte_of_group(g, b) : g >= before + gap ? byte_of_group(g - gap, b) : 0x80);
    return t;
}
constexpr group_moves group_moves_table = group_moves_of();

__attribute__((target("ssse3"))) inline void wide_group_values::place(uint64_t &high, uint64_t &low, unsigned before,
                                                                      unsigned units)
{
    // (A rejected text may count more: any move of its groups will do.)
    const unsigned row = 8 * (before < 8 ? before : 8) + ((8 - units) & 7);
    const __m128i groups = _mm_set_epi64x(static_cast<long long>(low), static_cast<long long>(high));
    const __m128i moved =
        _mm_shuffle_epi8(groups, _mm_load_si128(reinterpret_cast<const __m128i *>(group_moves_table.of[row])));
    high = static_cast<uint64_t>(_mm_cvtsi128_si64(moved));
    low = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(moved, moved)));
}

#undef PROBO_K
#undef PROBO_WITHIN
#undef PROBO_HEX
#undef PROBO_VALUE
#undef PROBO_TIMES16
#undef PROBO_FROM8
#undef PROBO_FROM
#undef PROBO_TURNS4
#undef PROBO_TURNS
#endif

// The parsing report's: its reading says which.
template <bool Wide>
struct groups_read {
    using type = group_values;
};
#ifdef PROBO_WIDE_GROUPS
template <>
struct groups_read<true> {
    using type = wide_group_values;
};
#endif
template <class Report>
struct kept_values<Report, true> {
    using type = typename groups_read<Report::wide_groups>::type;
};

// The groups of a good IPv6 address, for a report that keeps them, from
// the values read with its masks: `hex` its digits before `stop`, the
// first "::" at `double_colon` (63: none), the last run of digits the
// first octet of a dotted-quad tail when `tail`.  Each group's value stands
// at the last digit of its run; the eight are taken in order, each once
// there are no more from the places 56 to 63, where no digit stands and the
// value is 0, so that no branch waits on the count.
template <class Report, class Values>
inline void read_groups(Report &r, const Values &values, uint64_t hex, unsigned stop, unsigned double_colon,
                        bool tail)
{
    const uint16_t *value = values.at + values.skip;
    const uint64_t ends = hex & ~(hex >> 1) & ~(uint64_t{tail} << ((stop - 1) & 63));
    const unsigned count = Values::count(ends), before = Values::count(ends & ((uint64_t{2} << double_colon) - 1));
    uint64_t last = ends | uint64_t{0xff} << 56;
    uint64_t high = 0, low = 0;
    for (unsigned g = 0; g < 4; ++g) {
        high |= uint64_t{value[lowest64(last)]} << (48 - 16 * g);
        last &= last - 1;
    }
    for (unsigned g = 0; g < 4; ++g) {
        low |= uint64_t{value[lowest64(last)]} << (48 - 16 * g);
        last &= last - 1;
    }
    if constexpr (Values::places)
        Values::place(high, low, before, count + 2 * static_cast<unsigned>(tail));
    r.groups(high, low, count, before);
}
#endif

// The IPv6 text forms of check_ipv6_bytes, judged from masks of the first
// 48 bytes (the hexadecimal digits and colons of a good address fill at
// most 33 of them, and a longer run of them goes wrong within 40).  As for
// the dotted quad, every fault the byte road can meet is found at once, as
// a mask, and the lowest bit of them all is where it would stop; what
// depends on the number of groups read so far is worked out for the few
// groups where it can decide (the seventh and eighth, and the last).  A
// dotted-quad tail and what follows the address are read as the byte road
// reads them.  Bit i stands for text[i].
template <class Report>
__attribute__((always_inline)) inline int check_ipv6_blocks(Report &r, const char *text, cidr_mode mode)
{
    values_for<Report> values;
    const hex_masks m = read_hex_masks(text, values);
    constexpr uint64_t none = uint64_t{1} << 63;  // stands for a place the text does not have
    // The address's digits and colons end at stop, at the NUL at the
    // latest.  The bits from stop on are cleared: past the NUL they are
    // noise (and under valgrind undefined), and none of them is a digit or
    // a colon of the address.
    const unsigned stop = lowest64(~(m.hex | m.colon) | uint64_t{1} << 48);
    const uint64_t before_stop = (uint64_t{1} << stop) - 1;
    const uint64_t hex = m.hex & before_stop, colon = m.colon & before_stop;
    const uint64_t starts = hex & ~(hex << 1);  // first digit of each group
    const uint64_t ends = ~hex & (hex << 1);    // the byte after each
    const uint64_t colon_runs = colon & ~(colon << 1);
    const uint64_t doubles = colon_runs & (colon >> 1);       // the first ':' of each "::"
    const uint64_t singles = colon_runs & ~(colon >> 1);
    const unsigned first_double = lowest64(doubles | none);
    // The conditions below are numbers 0 or 1 joined by bit operations, not
    // by && and ||, so that they stay arithmetic instead of branches.
    const unsigned compressed = first_double < stop;

    // The groups from the seventh on: where the seventh and eighth start and
    // end (past the window, 62 or 63, if there is none), and whether there
    // are seven, or eight.
    const uint64_t from7 = drop6(starts), from8 = from7 & (from7 - 1);
    const unsigned start_7th = lowest64(from7 | none), start_8th = lowest64(from8 | none);
    const unsigned end_7th = (start_7th + lowest64((~hex >> start_7th) | none)) & 63;
    const unsigned end_8th = (start_8th + lowest64((~hex >> start_8th) | none)) & 63;
    const unsigned seven = (from7 != 0) & (from8 == 0), eight = (from8 != 0) & ((from8 & (from8 - 1)) == 0);
    const unsigned last = highest64(starts | 1);

    // Where the address ends if nothing goes wrong: after the first "::"
    // when no group follows it, else at stop.
    const unsigned ends_at_double = compressed & ~static_cast<unsigned>(hex >> ((first_double + 2) & 63)) & 1;
    const unsigned address_end = stop ^ ((stop ^ (first_double + 2)) & (0u - ends_at_double));
    const uint64_t upto_end = (uint64_t{2} << address_end) - 1;

    const uint64_t group_missing = ((~(hex | colon)) & 1) | ((singles & 1) << 1) | ((singles << 1) & ~hex);
    const uint64_t too_long = (starts & (hex >> 1) & (hex >> 2) & (hex >> 3) & (hex >> 4)) << 4;
    const uint64_t second_double = (doubles & (doubles - 1)) << 1;
    // A ninth unit: the eighth group after a "::", or a ':' after the
    // eighth unit.
    const uint64_t too_many = (uint64_t{1} << start_8th & all_if64(first_double < start_8th)) |
                              (uint64_t{1} << end_8th & colon & all_if64(first_double > start_8th)) |
                              (uint64_t{1} << end_7th & colon & all_if64(first_double < start_7th));
    // The last group ends at stop: too few units, or a misplaced tail.
    const unsigned group_at_stop = static_cast<unsigned>(ends >> stop) & 1 & ~ends_at_double;
    const unsigned dotted = text[stop] == '.';
    // Enough units: a "::" stands for the rest, or there are eight groups
    // (more are too many, found above).  A tail fills the seventh and eighth
    // unit: after six groups, or after at most five with a "::".
    const unsigned enough = compressed | eight;
    const unsigned tail_fits = (compressed & (from7 == 0)) | (~compressed & seven);
    const uint64_t at_stop =
        all_if64((group_at_stop & ((dotted & ~tail_fits) | (~dotted & ~enough)) & 1) != 0) & uint64_t{1} << stop;
    const uint64_t fault = (group_missing | too_long | second_double | too_many | at_stop) & upto_end;

    const bool tail = (group_at_stop & dotted) != 0;
#ifdef PROBO_EXPLAIN
    if constexpr (Report::records_parts)
        read_groups(r, values, hex, stop, first_double, tail);
#endif
    const char *rest = text + address_end;
    if (!Report::looks_further && !Report::records_parts && mode == CIDR_NONE && !tail && *rest != '%')
        return static_cast<int>((fault == 0) & (*rest == '\0'));
    if (fault != 0) {
        if (!Report::looks_further)
            return 0;
        const unsigned at = lowest64(fault);
        const uint64_t bit = uint64_t{1} << at;
        probo_reason why = PROBO_REASON_IPV6_TOO_MANY_GROUPS;
        if (group_missing & bit)
            why = *text == '\0' ? PROBO_REASON_ADDRESS_EMPTY : PROBO_REASON_GROUP_MISSING;
        else if (too_long & bit)
            why = PROBO_REASON_GROUP_TOO_LONG;
        else if (second_double & bit)
            why = PROBO_REASON_IPV6_SECOND_DOUBLE_COLON;
        else if (at_stop & bit)
            why = dotted ? PROBO_REASON_IPV4_TAIL_MISPLACED
                         : text[at] == '\0' || text[at] == '%' || text[at] == '/' ? PROBO_REASON_IPV6_TOO_FEW_GROUPS
                                                                             : PROBO_REASON_ADDRESS_BYTE_NOT_ALLOWED;
        return r.reject(address_mistake(text, text + at, why), text + at);
    }
    if (tail) {
        // The last group is the first octet of a dotted-quad tail, whose
        // digits were good hexadecimal digits: the tail can only have gone
        // wrong from the '.' on.
        r.ipv4_tail();
        const char *floor = r.floor(text + stop);
        const int answer = check_ipv4_address(r, text + last, mode, max_prefix_ipv6);
        r.unfloor(floor);
        return answer;
    }
    return check_ipv6_rest(r, text, rest, mode);
}
#endif

// The IPv6 text forms: groups of 1 to 4 hexadecimal digits joined by ':',
// at most one "::" standing for one or more zero groups, optionally a
// dotted-quad tail for the last 32 bits, then a zone index (link-local
// addresses only) and what check_prefix_length allows.
template <class Report>
__attribute__((always_inline)) inline int check_ipv6_address(Report &r, const char *text, cidr_mode mode)
{
#ifdef PROBO_ADDRESS_BLOCKS
    return check_ipv6_blocks(r, text, mode);
#endif
    return check_ipv6_bytes(r, text, mode);
}

template <class Report>
__attribute__((always_inline)) inline int check_ipv4(Report &r, const char *text, cidr_mode mode)
{
    if (text == nullptr)
        return r.reject(PROBO_REASON_NULL_ARGUMENT, text);
    return check_ipv4_address(r, text, mode, max_prefix_ipv4);
}

template <class Report>
__attribute__((always_inline)) inline int check_ipv6(Report &r, const char *text, cidr_mode mode)
{
    if (text == nullptr)
        return r.reject(PROBO_REASON_NULL_ARGUMENT, text);
    return check_ipv6_address(r, text, mode);
}

}  // namespace

PROBO_EXPORT int PROBO_CHECKER(ipv4)(const char *text PROBO_WHY)
{
    report r(text);
    return r.finish(check_ipv4(r, text, CIDR_NONE) PROBO_WHY_ARG);
}

PROBO_EXPORT int PROBO_CHECKER(ipv4_with_cidr)(const char *text PROBO_WHY)
{
    report r(text);
    return r.finish(check_ipv4(r, text, CIDR_WITH) PROBO_WHY_ARG);
}

PROBO_EXPORT int PROBO_CHECKER(ipv4_allow_cidr)(const char *text PROBO_WHY)
{
    report r(text);
    return r.finish(check_ipv4(r, text, CIDR_ALLOW) PROBO_WHY_ARG);
}

PROBO_EXPORT int PROBO_CHECKER(ipv6)(const char *text PROBO_WHY)
{
    report r(text);
    return r.finish(check_ipv6(r, text, CIDR_NONE) PROBO_WHY_ARG);
}

PROBO_EXPORT int PROBO_CHECKER(ipv6_with_cidr)(const char *text PROBO_WHY)
{
    report r(text);
    return r.finish(check_ipv6(r, text, CIDR_WITH) PROBO_WHY_ARG);
}

PROBO_EXPORT int PROBO_CHECKER(ipv6_allow_cidr)(const char *text PROBO_WHY)
{
    report r(text);
    return r.finish(check_ipv6(r, text, CIDR_ALLOW) PROBO_WHY_ARG);
}

#ifdef PROBO_EXPLAIN
// ---- Parts -------------------------------------------------------------------

namespace {

// Inlined into each export (or road), so that its family and mode are
// constants.
template <int Family, cidr_mode Mode, class Reading = address_reading>
__attribute__((always_inline)) inline int parse_address(const char *text, probo_address *parts, probo_explanation *why)
{
    return parse_with<Reading>(why, [&](auto tag) __attribute__((always_inline)) {
        typename decltype(tag)::report r(text);
        const int answer =
            r.finish(Family == PROBO_ADDRESS_IPV4 ? check_ipv4(r, text, Mode) : check_ipv6(r, text, Mode), why);
        // Filled whatever the answer: the caller's struct, or a scratch one.
        probo_address scratch;
        r.fill(parts_or_scratch(answer, parts, &scratch), static_cast<probo_address_family>(Family));
        return answer;
    });
}

// The text of an address into out (room for the longest), answering its length.
size_t address_text(const probo_address &a, char *out)
{
    static const char hex[] = "0123456789abcdef";
    char *p = out;
    auto decimal = [&p](unsigned n) {
        char digits[10];
        int k = 0;
        do
            digits[k++] = static_cast<char>('0' + n % 10);
        while ((n /= 10) != 0);
        while (k > 0)
            *p++ = digits[--k];
    };
    auto quad = [&](const unsigned char *b) {
        for (int i = 0; i < 4; ++i) {
            if (i > 0)
                *p++ = '.';
            decimal(b[i]);
        }
    };
    if (a.family == PROBO_ADDRESS_IPV4) {
        quad(a.bytes);
    } else {
        unsigned group[8];
        for (int g = 0; g < 8; ++g)
            group[g] = unsigned{a.bytes[2 * g]} << 8 | a.bytes[2 * g + 1];
        // An IPv4-mapped address: ::ffff: and the dotted quad.
        const bool mapped = group[0] == 0 && group[1] == 0 && group[2] == 0 && group[3] == 0 &&
                            group[4] == 0 && group[5] == 0xffff;
        const int groups = mapped ? 6 : 8;
        // The longest run of two or more zero groups, the first on a tie.
        int best = -1, best_length = 1;
        for (int g = 0; g < groups;) {
            int run = 0;
            while (g + run < groups && group[g + run] == 0)
                ++run;
            if (run > best_length) {
                best = g;
                best_length = run;
            }
            g += run > 0 ? run : 1;
        }
        for (int g = 0; g < groups; ++g) {
            if (g == best) {
                *p++ = ':';
                *p++ = ':';
                g += best_length - 1;
                continue;
            }
            if (g > 0 && g != best + best_length)
                *p++ = ':';
            bool started = false;
            for (int shift = 12; shift >= 0; shift -= 4) {
                const unsigned d = (group[g] >> shift) & 15;
                if (d != 0 || started || shift == 0) {
                    *p++ = hex[d];
                    started = true;
                }
            }
        }
        if (mapped) {
            if (best + best_length != groups)
                *p++ = ':';
            quad(a.bytes + 12);
        }
        if (a.has_zone) {
            *p++ = '%';
            for (size_t i = 0; i < sizeof a.zone_text && a.zone_text[i] != '\0'; ++i)
                *p++ = a.zone_text[i];
        }
    }
    if (a.has_prefix) {
        *p++ = '/';
        decimal(a.prefix_length);
    }
    return static_cast<size_t>(p - out);
}

}  // namespace

// The address parse functions' roads.  Where a function has more than
// one, the road is chosen once, by the dynamic loader, through glibc's
// IFUNC, as the path checker's is: PROBO_ADDRESS_ROAD makes `name` the road
// that `choice` names, from a chooser named after the build (src/cpu.h).
// PROBO_ADDRESS_ONE_ROAD makes `name` the one road there is.
namespace {
using address_road = int (*)(const char *, probo_address *, probo_explanation *);
}  // namespace
#define PROBO_ADDRESS_ROAD(name, choice)                                                                       \
    extern "C" __attribute__((visibility("hidden"), no_sanitize("address", "thread", "undefined"))) address_road \
    PROBO_JOIN(probo_choose_##name##_, PROBO_BUILD)()                                                          \
    {                                                                                                          \
        return choice;                                                                                         \
    }                                                                                                          \
    namespace probo {                                                                                          \
    inline namespace PROBO_BUILD {                                                                             \
    int name(const char *, probo_address *, probo_explanation *)                                               \
        __attribute__((ifunc(PROBO_QUOTE(PROBO_JOIN(probo_choose_##name##_, PROBO_BUILD)))));                \
    }                                                                                                          \
    }
#define PROBO_ADDRESS_ONE_ROAD(name, road)                                                                     \
    namespace probo {                                                                                          \
    inline namespace PROBO_BUILD {                                                                             \
    namespace {                                                                                                \
    int name(const char *text, probo_address *parts, probo_explanation *why) { return road(text, parts, why); } \
    }                                                                                                          \
    }                                                                                                          \
    }

// A dotted quad's parse function has two block roads on x86_64: the SSE2
// one takes each octet where its place says, the other gathers the four
// with pext, where the processor does that fast (cpu_gathers_bits_fast);
// glibc.cpu.hwcaps=-BMI2 sets the first (the tests run both).
namespace {

template <cidr_mode Mode>
int parse_ipv4_by_places(const char *text, probo_address *parts, probo_explanation *why)
{
    return parse_address<PROBO_ADDRESS_IPV4, Mode>(text, parts, why);
}

}  // namespace

#if defined(PROBO_ADDRESS_BLOCKS) && defined(__x86_64__)
namespace {

template <cidr_mode Mode>
int parse_ipv4_by_pext(const char *text, probo_address *parts, probo_explanation *why)
{
    return parse_address<PROBO_ADDRESS_IPV4, Mode, address_reading_by_pext>(text, parts, why);
}

}  // namespace

PROBO_ADDRESS_ROAD(parse_ipv4_road, cpu_gathers_bits_fast() ? parse_ipv4_by_pext<CIDR_NONE> : parse_ipv4_by_places<CIDR_NONE>)
PROBO_ADDRESS_ROAD(parse_ipv4_with_cidr_road,
                   cpu_gathers_bits_fast() ? parse_ipv4_by_pext<CIDR_WITH> : parse_ipv4_by_places<CIDR_WITH>)
PROBO_ADDRESS_ROAD(parse_ipv4_allow_cidr_road,
                   cpu_gathers_bits_fast() ? parse_ipv4_by_pext<CIDR_ALLOW> : parse_ipv4_by_places<CIDR_ALLOW>)
#else
PROBO_ADDRESS_ONE_ROAD(parse_ipv4_road, parse_ipv4_by_places<CIDR_NONE>)
PROBO_ADDRESS_ONE_ROAD(parse_ipv4_with_cidr_road, parse_ipv4_by_places<CIDR_WITH>)
PROBO_ADDRESS_ONE_ROAD(parse_ipv4_allow_cidr_road, parse_ipv4_by_places<CIDR_ALLOW>)
#endif

PROBO_EXPORT int probo_parse_ipv4(const char *text, probo_address *parts, probo_explanation *why)
{
    return parse_ipv4_road(text, parts, why);
}

PROBO_EXPORT int probo_parse_ipv4_with_cidr(const char *text, probo_address *parts, probo_explanation *why)
{
    return parse_ipv4_with_cidr_road(text, parts, why);
}

PROBO_EXPORT int probo_parse_ipv4_allow_cidr(const char *text, probo_address *parts, probo_explanation *why)
{
    return parse_ipv4_allow_cidr_road(text, parts, why);
}

// The IPv6 parse functions' roads.  Each is the whole parse function in
// one body (flatten: the rest after the address, the prefix length and a
// tail's dotted quad inlined).  The narrow one reads 16 bytes a vector
// (SSE2, NEON), or every byte where there is no block road.  On x86_64 the
// wide one is chosen instead, once, by the dynamic loader, where the
// processor has AVX2, BMI1, BMI2 (its shifts only: no pdep or pext, slow
// on some processors that have them), POPCNT and LZCNT: built for them, it
// reads the groups' values two blocks a vector and hands them over in their
// places (wide_group_values).  Both give the same answers, reasons, offsets
// and parts; glibc.cpu.hwcaps=-AVX2 sets the narrow one (the tests run
// both).
namespace {

template <cidr_mode Mode>
__attribute__((flatten)) int parse_ipv6_narrow(const char *text, probo_address *parts, probo_explanation *why)
{
    return parse_address<PROBO_ADDRESS_IPV6, Mode>(text, parts, why);
}

}  // namespace

#ifdef PROBO_WIDE_GROUPS
namespace {

struct wide_address_reading : address_reading {
    static constexpr bool wide_groups = true;
    using address_reading::address_reading;
    // Its groups come in their places (wide_group_values::place).
    void fill(probo_address *out, probo_address_family family) const { address_reading::fill<true>(out, family); }
};

template <cidr_mode Mode>
__attribute__((flatten, target("avx2,bmi,bmi2,popcnt,lzcnt"))) int parse_ipv6_wide(const char *text, probo_address *parts,
                                                                                    probo_explanation *why)
{
    return parse_address<PROBO_ADDRESS_IPV6, Mode, wide_address_reading>(text, parts, why);
}

__attribute__((always_inline, no_sanitize("address", "thread", "undefined"))) inline bool wide_road()
{
    return cpu_feature_active(x86_cpu_AVX2) && cpu_feature_active(x86_cpu_BMI1) && cpu_feature_active(x86_cpu_BMI2) &&
           cpu_feature_active(x86_cpu_POPCNT) && cpu_feature_active(x86_cpu_LZCNT);
}

}  // namespace

PROBO_ADDRESS_ROAD(parse_ipv6_road, wide_road() ? parse_ipv6_wide<CIDR_NONE> : parse_ipv6_narrow<CIDR_NONE>)
PROBO_ADDRESS_ROAD(parse_ipv6_with_cidr_road, wide_road() ? parse_ipv6_wide<CIDR_WITH> : parse_ipv6_narrow<CIDR_WITH>)
PROBO_ADDRESS_ROAD(parse_ipv6_allow_cidr_road, wide_road() ? parse_ipv6_wide<CIDR_ALLOW> : parse_ipv6_narrow<CIDR_ALLOW>)
#else
PROBO_ADDRESS_ONE_ROAD(parse_ipv6_road, parse_ipv6_narrow<CIDR_NONE>)
PROBO_ADDRESS_ONE_ROAD(parse_ipv6_with_cidr_road, parse_ipv6_narrow<CIDR_WITH>)
PROBO_ADDRESS_ONE_ROAD(parse_ipv6_allow_cidr_road, parse_ipv6_narrow<CIDR_ALLOW>)
#endif
#undef PROBO_ADDRESS_ROAD
#undef PROBO_ADDRESS_ONE_ROAD

PROBO_EXPORT int probo_parse_ipv6(const char *text, probo_address *parts, probo_explanation *why)
{
    return parse_ipv6_road(text, parts, why);
}

PROBO_EXPORT int probo_parse_ipv6_with_cidr(const char *text, probo_address *parts, probo_explanation *why)
{
    return parse_ipv6_with_cidr_road(text, parts, why);
}

PROBO_EXPORT int probo_parse_ipv6_allow_cidr(const char *text, probo_address *parts, probo_explanation *why)
{
    return parse_ipv6_allow_cidr_road(text, parts, why);
}

PROBO_EXPORT int probo_format_address(const probo_address *address, char *buffer, size_t size)
{
    if (address == nullptr || (address->family != PROBO_ADDRESS_IPV4 && address->family != PROBO_ADDRESS_IPV6))
        return -1;
    // Eight groups of four digits and seven colons, or ::ffff: and a dotted
    // quad, then a zone of 15 bytes and a prefix: well within 64.
    char text[64];
    const size_t length = address_text(*address, text);
    if (size > 0) {
        const size_t kept = length < size ? length : size - 1;
        memcpy(buffer, text, kept);
        buffer[kept] = '\0';
    }
    return static_cast<int>(length);
}
#endif
