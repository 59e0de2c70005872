// SPDX-License-Identifier: MIT
// Name and number checks: host names, integers in a range with an optional
// unit suffix, and login user names.
#include <stddef.h>
#include <string.h>

#include "blocks.h"
#include "internal.h"
#include "mistakes.h"
#include "parse.h"

using namespace probo;

namespace {

// ---- Host names -----------------------------------------------------------

// The whole name, dots included.  255 is the DNS limit for a name, applied
// here to the text as written (not the 253 bytes the wire form leaves for
// text), so any name a resolver configuration may hold passes.
constexpr size_t max_host_name = 255;
// One label: the DNS length byte leaves six bits for the count.
constexpr size_t max_label = 63;
// A label too long is then a chunk's worth of bytes that end no label.
static_assert(max_label + 1 == 64, "the chunks are of 64 bytes");
// The chunks of 64 bytes that hold the first 256 bytes of a name, however
// the name stands against them.
constexpr unsigned name_chunks = 5;

// The next chunk of a name byte by byte, through the locale's table: the
// bytes from p (a chunk's first) up to the NUL or the first byte that is no
// name byte.  The hyphen and the dot keep their own rules even in a locale
// that calls them alphanumeric.
blocks::name_chunk name_chunk_by_bytes(const locale_classes &cls, const char *p)
{
    blocks::name_chunk c{0, 0, 0, 0, 0};
    for (unsigned i = 0; i < 64; ++i) {
        const unsigned char b = byte_at(p + i);
        const uint64_t bit = uint64_t{1} << i;
        if (b == '\0') {
            c.nul = bit;
            break;
        }
        c.inside |= bit;
        const bool hyphen = b == '-', dot = b == '.', other = !hyphen && !dot && !cls.alnum(b);
        c.dot |= dot ? bit : 0;
        c.hyphen |= hyphen ? bit : 0;
        c.other |= other ? bit : 0;
        if (other)
            break;
    }
    return c;
}

// The rules of a name on its masks, a chunk at a time: every rule at every
// byte at once, and the first place where one fails is the answer's.  The
// name's first byte stands at position `skip` of the first chunk, which is
// at `base`.  The chunks are read up to the one that holds the NUL or the
// first byte that is no name byte: whatever follows such a byte, the answer
// is no, and the reason lies before it.  The byte before the name counts as
// a dot, so a name starts a label, and so does its NUL, so a name that ends
// with a dot has an empty last label and one that ends with a hyphen a
// label that ends so.
template <class Report, class Read>
int judge_host_name(Report &r, const char *text, const char *base, Read read)
{
    const unsigned skip = static_cast<unsigned>(text - base);
    uint64_t from = ~uint64_t{0} << skip;  // the name's positions in the first chunk
    uint64_t dot_before = 1, hyphen_before = 0;  // for bit 0, from the chunk before
    uint64_t ends_before = ~uint64_t{0};         // where labels ended in the chunk before
    uint64_t bad = 0;                            // every byte wrong where it stands
    bool long_label = false;
    // The twin's: the first wrong byte and why, and the first byte of a
    // label past its 63rd (positions counted from base).
    constexpr size_t none = ~size_t{0};
    size_t wrong = none, too_long = none;
    probo_reason why = PROBO_REASON_NONE;
    unsigned k = 0;
    blocks::name_chunk c;
    for (;; ++k) {
        c = read(base + 64 * k, from);
        // A byte that is wrong where it stands: not allowed, a second hyphen,
        // a dot (or the NUL) that ends an empty label or one that ends with a
        // hyphen.
        const uint64_t dots = c.dot | c.nul;
        const uint64_t before = dots | ~from;  // the bytes before the name count as dots
        const uint64_t after_dot = (before << 1) | dot_before;
        const uint64_t after_hyphen = (c.hyphen << 1) | hyphen_before;
        dot_before = before >> 63;
        hyphen_before = c.hyphen >> 63;
        const uint64_t wrong_here = c.other | (c.hyphen & after_hyphen) | (dots & (after_dot | after_hyphen));
        // A label of more than 63 bytes is too long from its 64th byte on:
        // 64 bytes in a row that end no label.  The first such run in this
        // chunk ends at the first position after the last end of a label in
        // the chunk before, if no label ends there or before in this one.
        const uint64_t ends = c.dot | ~c.inside;
        const unsigned last_end = highest64(ends_before | 1);
        const bool long_here = (ends & ((uint64_t{2} << last_end) - 1)) == 0;
        ends_before = ends;
        bad |= wrong_here;
        long_label |= long_here;
        if (Report::looks_further) {
            if (wrong == none && wrong_here != 0) {
                const unsigned i = lowest64(wrong_here);
                const auto at = [&](uint64_t set) { return ((set >> i) & 1) != 0; };
                wrong = 64 * k + i;
                why = at(c.other)                  ? PROBO_REASON_NAME_BYTE_NOT_ALLOWED
                      : at(c.hyphen)               ? PROBO_REASON_NAME_DOUBLE_HYPHEN
                      : at(c.nul) && at(after_dot) ? PROBO_REASON_NAME_ENDS_WITH_DOT
                      : at(after_dot)              ? PROBO_REASON_LABEL_EMPTY
                                                   : PROBO_REASON_LABEL_ENDS_WITH_HYPHEN;
            }
            if (too_long == none && long_here)
                too_long = 64 * k + last_end;
        }
        from = ~uint64_t{0};
        if ((c.nul | c.other) != 0 || k == name_chunks - 1)
            break;
    }
    // The NUL's position: where the name ends, unless it is too long.
    const size_t end = 64 * k + lowest64(c.nul | (uint64_t{1} << 63));
    // The plain checker's answer without a branch on the faults found.
    if (!Report::looks_further)
        return (bad == 0) & !long_label & (c.nul != 0) & (end - skip <= max_host_name);

    // From the limit on, the limit explains.  Where the chunks stopped at a
    // wrong byte before the NUL, they read past the limit only if the text
    // is longer.
    const size_t read_to = c.nul != 0 ? end : 64 * k + highest64(c.inside | 1) + 1;
    if (read_to - skip > max_host_name)
        r.cap(text + max_host_name, PROBO_REASON_NAME_TOO_LONG);
    if (bad == 0 && !long_label)
        return r.accept();
    // The earliest fault; where a byte is wrong where a label grows too
    // long, the byte's own fault.
    if (too_long < wrong)
        return r.reject(PROBO_REASON_LABEL_TOO_LONG, text + (too_long - skip));
    return r.reject(host_name_mistake(text, text + (wrong - skip), why), text + (wrong - skip));
}

template <class Report>
int check_host_name(Report &r, const char *text)
{
    if (text == nullptr)
        return r.reject(PROBO_REASON_NULL_ARGUMENT, text);
    if (Report::looks_further && *text == '\0')
        return r.reject(PROBO_REASON_NAME_EMPTY, text);
    const locale_classes cls;
#if PROBO_BLOCK_ROAD
    // By blocks where the locale classifies ASCII as the C locale does, each
    // byte above 0x7f then asked of the locale.
    if (cls.ascii_as_in_c_locale(_ISalnum)) {
        const char *base = reinterpret_cast<const char *>(reinterpret_cast<uintptr_t>(text) & ~uintptr_t{15});
        return judge_host_name(r, text, base, [&](const char *chunk, uint64_t from) {
            return blocks::name_chunk_of(chunk, from, [&](unsigned char b) { return cls.alnum(b); });
        });
    }
#endif
    return judge_host_name(r, text, text,
                           [&](const char *chunk, uint64_t) { return name_chunk_by_bytes(cls, chunk); });
}

// ---- Integers -------------------------------------------------------------

// The list of the plain integer check: only the empty suffix, so the
// digits must end the text.
const char *const plain_number[] = {"", nullptr};

// Orders two unsigned decimal magnitudes given as digit strings: the longer
// one is the greater, and equal lengths compare byte by byte.  Nothing is
// converted, so the numbers may have any number of digits.
int compare_magnitude(const char *value, size_t value_digits, const char *bound)
{
    const size_t bound_digits = strlen(bound);
    if (value_digits != bound_digits)
        return value_digits < bound_digits ? -1 : 1;
    return strncmp(value, bound, value_digits);
}

// A sign and the bounds' magnitudes, as the range test reads them.  A bound
// is negative when it starts with '-' and is otherwise taken as written.
struct signed_bounds {
    bool min_negative, max_negative;
    const char *min_magnitude, *max_magnitude;
    signed_bounds(const char *min, const char *max)
        : min_negative(min[0] == '-'), max_negative(max[0] == '-'),
          min_magnitude(min + (min_negative ? 1 : 0)), max_magnitude(max + (max_negative ? 1 : 0))
    {
    }

    // Whether the number whose magnitude `order` compares with a bound's
    // magnitude is in range.  A negative number is asked about only under a
    // negative lower bound: check_int_range refuses it before otherwise.
    template <class Order>
    bool meets(bool negative, Order order) const
    {
        // For negative numbers the larger magnitude is the smaller number.
        if (!negative) {
            if (max_negative)
                return false;
            if (min_negative)
                return order(max_magnitude) <= 0;
            return order(max_magnitude) <= 0 && order(min_magnitude) >= 0;
        }
        if (!max_negative)
            return order(min_magnitude) <= 0;
        return order(min_magnitude) <= 0 && order(max_magnitude) >= 0;
    }
};

// ---- Explaining a number out of range ----------------------------------------
// Which beginnings numbers in range have.  Magnitudes are ordered as
// compare_magnitude orders them (by length, then byte by byte), whatever the
// bounds hold, so these searches agree with the range test itself.

// A bound's magnitude with its length, or none.
struct magnitude_bound {
    const char *text;  // null: no bound on this side
    size_t digits;
};

// Whether some magnitude of `length` digits that starts with head[0, d)
// (the rest any digits) is at least `low` and at most `high`.  `high` is
// always a bound, and `length` never less than the digits of `low`
// (lengths_to_try starts at them).
bool some_between(const char *head, size_t d, size_t length, magnitude_bound low,
                  magnitude_bound high)
{
    // The least such magnitude that is at least `low`, as a function of the
    // position: head, then low's own bytes up to `from`, then `bump` at
    // `from` (when set), then zeros.
    size_t from = d;        // low's bytes are kept before this position
    char bump = '\0';       // the byte at `from`, if not a zero
    if (low.text != nullptr && low.digits == length) {
        const int start = strncmp(head, low.text, d);
        if (start < 0)
            return false;
        if (start == 0) {
            // Follow low while its bytes are digits; a byte below '0' is
            // passed by a '0', one above '9' by raising a digit before it.
            // (Its NUL, at length, is no digit.)
            size_t j = d;
            while (is_ascii_digit(byte_at(low.text + j)))
                ++j;
            from = j;
            if (j < length && byte_at(low.text + j) > '9') {
                size_t i = j;
                while (i > d && low.text[i - 1] == '9')
                    --i;
                if (i == d)
                    return false;
                from = i - 1;
                bump = static_cast<char>(low.text[i - 1] + 1);
            }
        }
    }
    const auto least = [&](size_t i) -> unsigned char {
        if (i < d)
            return byte_at(head + i);
        if (i < from)
            return byte_at(low.text + i);
        return i == from && bump != '\0' ? static_cast<unsigned char>(bump) : '0';
    };
    if (high.digits > length)
        return true;
    if (high.digits < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (least(i) != byte_at(high.text + i))
            return least(i) < byte_at(high.text + i);
    return true;
}

// Whether some number in range, on the side of zero that `negative` says,
// has `length` digits and starts with head[0, d).
bool some_in_range(const signed_bounds &b, bool negative, const char *head, size_t d,
                   size_t length, size_t min_digits, size_t max_digits)
{
    const magnitude_bound min{b.min_magnitude, min_digits}, max{b.max_magnitude, max_digits};
    const magnitude_bound none{nullptr, 0};
    // For negative numbers the larger magnitude is the smaller number; they
    // are asked about only under a negative lower bound (see meets).
    if (!negative)
        return !b.max_negative && some_between(head, d, length, b.min_negative ? none : min, max);
    return some_between(head, d, length, b.max_negative ? max : none, min);
}

// The lengths worth trying for a number that starts with d digits: a
// lower bound of L digits rules out shorter numbers, and beyond L + 1 digits
// a longer number only moves further from the upper bound.
struct lengths_to_try {
    size_t first, last;
    lengths_to_try(const signed_bounds &b, bool negative, size_t d, size_t min_digits,
                   size_t max_digits)
    {
        const bool low = negative ? b.max_negative : !b.min_negative;
        const size_t low_digits = !low ? 0 : negative ? max_digits : min_digits;
        first = d > low_digits ? d : low_digits;
        last = first == low_digits ? first + 1 : first;
    }
};

// Whether any negative number is in range, so that a '-' begins one.
bool negative_in_range(const signed_bounds &b)
{
    const size_t min_digits = strlen(b.min_magnitude), max_digits = strlen(b.max_magnitude);
    const lengths_to_try lengths(b, true, 1, min_digits, max_digits);
    for (char first = '1'; first <= '9'; ++first)
        for (size_t length = lengths.first; length <= lengths.last; ++length)
            if (some_in_range(b, true, &first, 1, length, min_digits, max_digits))
                return true;
    return false;
}

// Where a number out of range stops being the beginning of one in range:
// just after the longest run of its first digits that some number in range
// starts with, or where the digits start when none does.  The digits are
// digits[0, n); a leading 0 is a whole number and starts no longer one.
const char *out_of_range_at(const signed_bounds &b, bool negative, const char *value,
                            const char *digits, size_t n)
{
    const size_t min_digits = strlen(b.min_magnitude), max_digits = strlen(b.max_magnitude);
    // No number in range is longer than both bounds.
    const size_t most = min_digits > max_digits ? min_digits : max_digits;
    for (size_t d = n < most ? n : most; d >= 1; --d) {
        const lengths_to_try lengths(b, negative, d, min_digits, max_digits);
        const size_t last = d == 1 && digits[0] == '0' ? 1 : lengths.last;
        for (size_t length = lengths.first; length <= last; ++length)
            if (some_in_range(b, negative, digits, d, length, min_digits, max_digits))
                return digits + d;
    }
    return negative && negative_in_range(b) ? digits : value;
}

// value [sign] digits suffix, lower and upper bounds as decimal strings, and
// a null-terminated list of the suffixes allowed after the digits.
// Inlined into each export: against a check this short, a call and the
// split GCC would make of it cost the twin most of its budget.
template <class Report>
__attribute__((always_inline)) inline int check_int_range(Report &r, const char *value,
                                                          const char *min, const char *max,
                                                          const char *const *suffixes)
{
    if (value == nullptr || min == nullptr || max == nullptr || suffixes == nullptr)
        return r.reject(PROBO_REASON_NULL_ARGUMENT, value);
    // An empty list allows no text at all.
    if (*suffixes == nullptr)
        return r.reject(PROBO_REASON_SUFFIX_NOT_ALLOWED, value);

    // Sign: only '-'.  A '+' is no digit and fails below.
    const bool negative = value[0] == '-';
    const char *digits = value + (negative ? 1 : 0);
    const signed_bounds bounds(min, max);
    // No negative number is in range unless the lower bound is negative too.
    if (negative && !bounds.min_negative)
        return r.reject(PROBO_REASON_NUMBER_TOO_SMALL, value);

    // Digit run.  A leading '0' is the whole number ("0"), so "007" is the
    // number 0 with the suffix "07"; a negative number never starts with 0.
    size_t n = 1;
    if (negative || byte_at(digits) != '0') {
        if (!is_ascii_nonzero_digit(byte_at(digits))) {
            if (!Report::looks_further)
                return 0;
            // Explained there, unless even the sign begins no number in range.
            const char *at = negative && !negative_in_range(bounds) ? value : digits;
            return r.reject(*digits == '0' ? PROBO_REASON_NUMBER_LEADING_ZERO : missing_number_mistake(value, at), at);
        }
        while (is_ascii_digit(byte_at(digits + n)))
            ++n;
    }
    const char *suffix = digits + n;

    // Range, on magnitudes.
    auto order = [&](const char *bound) { return compare_magnitude(digits, n, bound); };
    if (!bounds.meets(negative, order)) {
        if (!Report::looks_further)
            return 0;
        const bool too_small =
            negative ? compare_magnitude(digits, n, bounds.min_magnitude) > 0
                     : !bounds.max_negative && !bounds.min_negative &&
                           compare_magnitude(digits, n, bounds.min_magnitude) < 0;
        const char *at = out_of_range_at(bounds, negative, value, digits, n);
        const probo_reason why = too_small ? PROBO_REASON_NUMBER_TOO_SMALL : PROBO_REASON_NUMBER_TOO_LARGE;
        // Only what follows the digits, or a first digit 0, may name a mistake.
        return r.reject(*suffix != '\0' || *digits == '0' ? number_mistake(value, digits, suffix, nullptr, at, why) : why,
                        at);
    }

    // Suffix: the whole rest of the text must equal one entry, case and all.
    size_t matched = 0;  // the longest start of the rest that an entry has
    for (const char *const *entry = suffixes; *entry != nullptr; ++entry) {
        if (strcmp(suffix, *entry) == 0) {
            r.integer(negative, digits, n, static_cast<size_t>(entry - suffixes));
            return r.accept();
        }
        if (Report::looks_further) {
            // (The two never end together: strcmp would have matched.)
            size_t i = 0;
            while (suffix[i] == (*entry)[i])
                ++i;
            if (i > matched)
                matched = i;
        }
    }
    // "05": a digit right after a leading 0 reads as a leading zero (after
    // any other digit run the suffix starts with no digit).
    if (matched == 0 && is_ascii_digit(byte_at(suffix)))
        return r.reject(PROBO_REASON_NUMBER_LEADING_ZERO, suffix);
    // A letter may be a suffix in another case only where suffixes are allowed.
    const unsigned char rest = byte_at(suffix);
    const bool may_name = number_mistake_bytes.of[rest] || (suffixes != plain_number && static_cast<unsigned>((rest | 0x20) - 'a') < 26u);
    return r.reject(may_name ? number_mistake(value, digits, suffix, suffixes, suffix + matched,
                                              PROBO_REASON_SUFFIX_NOT_ALLOWED)
                             : PROBO_REASON_SUFFIX_NOT_ALLOWED,
                    suffix + matched);
}

// ---- User names -----------------------------------------------------------

// The longest login name the utmp record holds.
constexpr size_t max_user_name = 32;

bool is_user_name_first(const locale_classes &cls, unsigned char c)
{
    return c == '_' || cls.lower(c);
}

bool is_user_name_byte(const locale_classes &cls, unsigned char c)
{
    return cls.lower_or_digit(c) || c == '_' || c == '-';
}

template <class Report>
int check_user_name(Report &r, const char *text)
{
    if (text == nullptr)
        return r.reject(PROBO_REASON_NULL_ARGUMENT, text);
    // One pass: the empty text fails the first-byte test (NUL is no
    // letter), the later bytes run to the first one that is not a name
    // byte, which must be the end, and the length is checked there.
    const locale_classes cls;
    const unsigned char first = byte_at(text);
    if (!is_user_name_first(cls, first))
        return r.reject(first == '\0' ? PROBO_REASON_USER_NAME_EMPTY
                                      : user_name_mistake(text, text, PROBO_REASON_USER_NAME_FIRST_BYTE),
                        text);
    const char *p = text + 1;
#if PROBO_BLOCK_ROAD
    // By blocks where the locale classifies ASCII as the C locale does: the
    // run of ASCII name bytes, then the locale's table from a byte above
    // 0x7f on, if the run stopped at one.
    if (cls.ascii_as_in_c_locale(_ISlower | _ISdigit)) {
        p = text + blocks::user_name_run(text);
        if (!is_ascii(byte_at(p)))
            while (is_user_name_byte(cls, byte_at(p)))
                ++p;
    } else
#endif
        while (is_user_name_byte(cls, byte_at(p)))
            ++p;
    // The plain checker's answer without a branch on where the name ended.
    if (!Report::looks_further)
        return (static_cast<size_t>(p - text) <= max_user_name) & (*p == '\0');
    if (static_cast<size_t>(p - text) > max_user_name)
        return r.reject(PROBO_REASON_USER_NAME_TOO_LONG, text + max_user_name);
    if (*p != '\0')
        return r.reject(user_name_mistake(text, p, PROBO_REASON_USER_NAME_BYTE_NOT_ALLOWED), p);
    return r.accept();
}

}  // namespace

PROBO_EXPORT int PROBO_CHECKER(fqdn)(const char *text PROBO_WHY)
{
    // No copy to the limit: the chunks read stop at the fifth, past the
    // 256th byte, whatever the text's length.
    report r(text);
    return r.finish(check_host_name(r, text) PROBO_WHY_ARG);
}

PROBO_EXPORT int PROBO_CHECKER(int)(const char *value, const char *min, const char *max PROBO_WHY)
{
    report r(value);
    return r.finish(check_int_range(r, value, min, max, plain_number) PROBO_WHY_ARG);
}

PROBO_EXPORT int PROBO_CHECKER(int_with_suffix)(const char *value, const char *min,
                                                const char *max,
                                                const char *const *suffixes PROBO_WHY)
{
    report r(value);
    return r.finish(check_int_range(r, value, min, max, suffixes) PROBO_WHY_ARG);
}

PROBO_EXPORT int PROBO_CHECKER(user_name)(const char *text PROBO_WHY)
{
    report r(text);
    return r.finish(check_user_name(r, text) PROBO_WHY_ARG);
}

#ifdef PROBO_EXPLAIN
// ---- Parts -------------------------------------------------------------------

namespace {

// Filled whatever the answer: the caller's struct, or a scratch one.
__attribute__((always_inline)) inline int parse_integer(const char *value, const char *min, const char *max,
                                                        const char *const *suffixes, probo_integer *parts,
                                                        probo_explanation *why)
{
    return parse_with<integer_reading>(why, [&](auto tag) __attribute__((always_inline)) {
        typename decltype(tag)::report r(value);
        const int answer = r.finish(check_int_range(r, value, min, max, suffixes), why);
        probo_integer scratch;
        r.fill(parts_or_scratch(answer, parts, &scratch), suffixes != plain_number);
        return answer;
    });
}

}  // namespace

PROBO_EXPORT int probo_parse_int(const char *value, const char *min, const char *max, probo_integer *parts,
                                 probo_explanation *why)
{
    return parse_integer(value, min, max, plain_number, parts, why);
}

PROBO_EXPORT int probo_parse_int_with_suffix(const char *value, const char *min, const char *max,
                                             const char *const *suffixes, probo_integer *parts,
                                             probo_explanation *why)
{
    return parse_integer(value, min, max, suffixes, parts, why);
}

// The plain checkers of names and numbers, for the parsing report that
// explains nothing.
int probo::PROBO_BUILD::quiet_fqdn(const char *text)
{
    quiet r(text);
    return check_host_name(r, text);
}

int probo::PROBO_BUILD::quiet_int(const char *value, const char *min, const char *max)
{
    quiet r(value);
    return check_int_range(r, value, min, max, plain_number);
}
#endif
