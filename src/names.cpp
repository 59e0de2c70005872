// SPDX-License-Identifier: MIT
// Name and number checks: host names, integers in a range with an optional
// unit suffix, and login user names.
#include <stddef.h>
#include <string.h>

#include "blocks.h"
#include "internal.h"

using namespace probo;

namespace {

// ---- Host names -----------------------------------------------------------

// The whole name, dots included.  255 is the DNS limit for a name, applied
// here to the text as written (not the 253 bytes the wire form leaves for
// text), so any name a resolver configuration may hold passes.
constexpr size_t max_host_name = 255;
// One label: the DNS length byte leaves six bits for the count.
constexpr size_t max_label = 63;

// The bytes of a name as masks (src/blocks.h): by blocks where the locale
// classifies ASCII as the C locale does, each byte above 0x80 then asked
// of the locale; byte by byte through the locale's table elsewhere.  The
// hyphen and the dot keep their own rules even in a locale that calls them
// alphanumeric.
void name_masks(const locale_classes &cls, const char *text, size_t n, blocks::name_bytes &m)
{
#if defined(__x86_64__)
    if (cls.ascii_as_in_c_locale(_ISalnum)) {
        if (blocks::name_masks_sse2(text, n, m)) {
            for (size_t i = 0; i < n; ++i) {
                const size_t at = m.skip + i;
                if (!is_ascii(byte_at(text + i)) && cls.alnum(byte_at(text + i)))
                    m.other[at / 64] &= ~(uint64_t{1} << (at % 64));
            }
        }
        return;
    }
#endif
    m = blocks::name_bytes{};
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = byte_at(text + i);
        const uint64_t bit = uint64_t{1} << (i % 64);
        const bool hyphen = c == '-', dot = c == '.';
        m.dot[i / 64] |= dot ? bit : 0;
        m.hyphen[i / 64] |= hyphen ? bit : 0;
        m.other[i / 64] |= !hyphen && !dot && !cls.alnum(c) ? bit : 0;
    }
}

// The rules of a name of n bytes (n >= 1), on its masks: every rule at
// every byte at once, and the first place where one fails is the answer's.
// The byte before the name counts as a dot, so a name starts a label.
template <class Report>
int judge_host_name(Report &r, const char *text, size_t n, const blocks::name_bytes &m)
{
    const size_t first = m.skip, end = m.skip + n;  // positions of the name
    // A byte that is wrong where it stands: not allowed, a second hyphen, a
    // dot that ends an empty label or one that ends with a hyphen.
    uint64_t dot_before = 1, hyphen_before = 0;  // for bit 0: the byte before the name
    const uint64_t before_first = first == 0 ? 0 : uint64_t{1} << (first - 1);
    size_t wrong = end;  // none
    for (unsigned w = 0; w < blocks::name_words; ++w) {
        const uint64_t dots = w == 0 ? m.dot[0] | before_first : m.dot[w];
        const uint64_t after_dot = (dots << 1) | (w == 0 ? (first == 0 ? 1 : 0) : dot_before);
        const uint64_t after_hyphen = (m.hyphen[w] << 1) | hyphen_before;
        dot_before = dots >> 63;
        hyphen_before = m.hyphen[w] >> 63;
        const uint64_t bad = m.other[w] | (m.hyphen[w] & after_hyphen) | (m.dot[w] & (after_dot | after_hyphen));
        // The first, without a branch on the bytes: a word with no fault
        // and every word after the first fault leave `wrong` as it is.
        const size_t here = 64 * w + static_cast<size_t>(__builtin_ctzll(bad | (uint64_t{1} << 63)));
        wrong = bad != 0 && here < wrong ? here : wrong;
    }
    // A label of more than 63 bytes is too long from its 64th byte on.
    size_t too_long = end;  // none
    if (n > max_label) {
        size_t label = first;  // first byte of the label
        for (unsigned w = 0; w < blocks::name_words && too_long == end; ++w) {
            for (uint64_t dots = m.dot[w]; dots != 0; dots &= dots - 1) {
                const size_t at = 64 * w + static_cast<size_t>(__builtin_ctzll(dots));
                if (at - label > max_label) {
                    too_long = label + max_label;
                    break;
                }
                label = at + 1;
            }
        }
        if (too_long == end && end - label > max_label)
            too_long = label + max_label;
    }

    // The last byte: no final dot, no final hyphen.
    const size_t last = end - 1;
    const bool ends_dot = (m.dot[last / 64] >> (last % 64)) & 1;
    const bool ends_hyphen = (m.hyphen[last / 64] >> (last % 64)) & 1;
    // The plain checker's answer without a branch on the faults found.
    if (!Report::looks_further)
        return (wrong == end) & (too_long == end) & !ends_dot & !ends_hyphen;
    if (wrong == end && too_long == end && !ends_dot && !ends_hyphen)
        return r.accept();

    // The earliest fault; where a byte is wrong where a label grows too
    // long, the byte's own fault.
    if (too_long < wrong)
        return r.reject(PROBO_REASON_LABEL_TOO_LONG, text + (too_long - first));
    if (wrong < end) {
        const size_t i = wrong;
        const auto bit = [&](const uint64_t *x, size_t at) { return (x[at / 64] >> (at % 64)) & 1; };
        const char *at = text + (i - first);
        if (bit(m.other, i))
            return r.reject(PROBO_REASON_NAME_BYTE_NOT_ALLOWED, at);
        if (bit(m.hyphen, i))
            return r.reject(PROBO_REASON_NAME_DOUBLE_HYPHEN, at);
        // A dot first, or after a dot: an empty label.
        if (i == first || bit(m.dot, i - 1))
            return r.reject(PROBO_REASON_LABEL_EMPTY, at);
        return r.reject(PROBO_REASON_LABEL_ENDS_WITH_HYPHEN, at);
    }
    if (ends_dot)
        return r.reject(PROBO_REASON_NAME_ENDS_WITH_DOT, text + n);
    return r.reject(PROBO_REASON_LABEL_ENDS_WITH_HYPHEN, text + n);
}

template <class Report>
int check_host_name(Report &r, const char *text)
{
    if (text == nullptr)
        return r.reject(PROBO_REASON_NULL_ARGUMENT, text);
    // Bounded: an overlong text is refused without reading all of it.
    const size_t length = strnlen(text, max_host_name + 1);
    if (length == 0)
        return r.reject(PROBO_REASON_NAME_EMPTY, text);
    if (length > max_host_name) {
        if (!Report::looks_further)
            return 0;
        r.cap(text + max_host_name, PROBO_REASON_NAME_TOO_LONG);
    }

    const locale_classes cls;
    const size_t n = length > max_host_name ? max_host_name + 1 : length;
    blocks::name_bytes m;
    name_masks(cls, text, n, m);
    return judge_host_name(r, text, n, m);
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
    // The magnitudes' lengths, for the explaining searches (measured()).
    size_t min_digits = 0, max_digits = 0;

    signed_bounds(const char *min, const char *max)
        : min_negative(min[0] == '-'), max_negative(max[0] == '-'),
          min_magnitude(min + (min_negative ? 1 : 0)), max_magnitude(max + (max_negative ? 1 : 0))
    {
    }

    signed_bounds measured() const
    {
        signed_bounds m = *this;
        m.min_digits = strlen(min_magnitude);
        m.max_digits = strlen(max_magnitude);
        return m;
    }

    // Whether some number whose magnitude lies between `low` and `high`
    // (each compared to a bound's magnitude by `order`) is in range; with
    // low == high, whether that one number is.
    template <class Low, class High>
    bool meets(bool negative, Low order_low, High order_high) const
    {
        // For negative numbers the larger magnitude is the smaller number.
        if (!negative) {
            if (max_negative)
                return false;
            if (min_negative)
                return order_low(max_magnitude) <= 0;
            return order_low(max_magnitude) <= 0 && order_high(min_magnitude) >= 0;
        }
        if (!min_negative)
            return false;
        if (!max_negative)
            return order_low(min_magnitude) <= 0;
        return order_low(min_magnitude) <= 0 && order_high(max_magnitude) >= 0;
    }
};

// Orders the digit string made of head[0, d) and then k copies of `fill`
// against a bound's magnitude, as compare_magnitude orders digit strings.
int compare_filled(const char *head, size_t d, char fill, size_t k, const char *bound, size_t bound_digits)
{
    if (d + k != bound_digits)
        return d + k < bound_digits ? -1 : 1;
    const int start = strncmp(head, bound, d);
    if (start != 0)
        return start;
    for (size_t i = d; i < bound_digits; ++i)
        if (fill != bound[i])
            return static_cast<unsigned char>(fill) < static_cast<unsigned char>(bound[i]) ? -1 : 1;
    return 0;
}

// Whether some number in range has a magnitude of head[0, d) followed by
// any k more digits: the least of them has zeros there, the greatest nines.
bool some_in_range(const signed_bounds &b, bool negative, const char *low_head,
                   const char *high_head, size_t d, size_t k)
{
    // The bounds' lengths, measured once for the many calls a search makes.
    const auto digits_of = [&](const char *bound) {
        return bound == b.min_magnitude ? b.min_digits : b.max_digits;
    };
    auto low = [&](const char *bound) { return compare_filled(low_head, d, '0', k, bound, digits_of(bound)); };
    auto high = [&](const char *bound) { return compare_filled(high_head, d, '9', k, bound, digits_of(bound)); };
    return b.meets(negative, low, high);
}

// Where a number out of range stops being the beginning of one in range:
// just after the longest run of its first digits that some number in range
// starts with, or where the digits start when none does.  The digits are digits[0, n); a
// leading 0 is a whole number and starts no longer one.
const char *out_of_range_at(const signed_bounds &unmeasured, bool negative, const char *value,
                            const char *digits, size_t n)
{
    const signed_bounds b = unmeasured.measured();
    // A number in range has no more digits than the longer bound: every
    // test of meets() asks a number to be at most as long as some bound.
    const size_t most = b.min_digits > b.max_digits ? b.min_digits : b.max_digits;
    for (size_t d = n; d >= 1; --d) {
        if (d > most)
            continue;
        const size_t longest = d == 1 && digits[0] == '0' ? 0 : most - d;
        for (size_t k = 0; k <= longest; ++k)
            if (some_in_range(b, negative, digits, digits, d, k))
                return digits + d;
    }
    // The caller has seen that the sign, if any, is a good beginning.
    return negative ? digits : value;
}

// Whether any negative number is in range, so that a '-' begins one.
bool negative_in_range(const signed_bounds &unmeasured)
{
    const signed_bounds b = unmeasured.measured();
    // As in out_of_range_at: no number in range is longer than both bounds.
    const size_t most = b.min_digits > b.max_digits ? b.min_digits : b.max_digits;
    for (size_t k = 0; k < most; ++k)
        if (some_in_range(b, true, "1", "9", 1, k))
            return true;
    return false;
}

// value [sign] digits suffix, lower and upper bounds as decimal strings, and
// a null-terminated list of the suffixes allowed after the digits.
template <class Report>
int check_int_range(Report &r, const char *value, const char *min, const char *max,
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
    // No negative number is in range unless the lower bound is negative too
    // (and, as the twins find out, not always then).
    if (negative && (!bounds.min_negative ||
                     (Report::looks_further && !negative_in_range(bounds))))
        return r.reject(PROBO_REASON_NUMBER_TOO_SMALL, value);

    // Digit run.  A leading '0' is the whole number ("0"), so "007" is the
    // number 0 with the suffix "07"; a negative number never starts with 0.
    size_t n = 1;
    if (negative || byte_at(digits) != '0') {
        if (!is_ascii_nonzero_digit(byte_at(digits)))
            return r.reject(*digits == '0' ? PROBO_REASON_NUMBER_LEADING_ZERO
                                           : PROBO_REASON_NUMBER_MISSING,
                            digits);
        while (is_ascii_digit(byte_at(digits + n)))
            ++n;
    }
    const char *suffix = digits + n;

    // Range, on magnitudes.
    auto order = [&](const char *bound) { return compare_magnitude(digits, n, bound); };
    if (!bounds.meets(negative, order, order)) {
        if (!Report::looks_further)
            return 0;
        const bool too_small =
            negative ? compare_magnitude(digits, n, bounds.min_magnitude) > 0
                     : !bounds.max_negative && !bounds.min_negative &&
                           compare_magnitude(digits, n, bounds.min_magnitude) < 0;
        return r.reject(too_small ? PROBO_REASON_NUMBER_TOO_SMALL : PROBO_REASON_NUMBER_TOO_LARGE,
                        out_of_range_at(bounds, negative, value, digits, n));
    }

    // Suffix: the whole rest of the text must equal one entry, case and all.
    size_t matched = 0;  // the longest start of the rest that an entry has
    for (const char *const *entry = suffixes; *entry != nullptr; ++entry) {
        if (strcmp(suffix, *entry) == 0)
            return r.accept();
        if (Report::looks_further) {
            size_t i = 0;
            while (suffix[i] != '\0' && suffix[i] == (*entry)[i])
                ++i;
            if (i > matched)
                matched = i;
        }
    }
    // "05": a digit right after a leading 0 reads as a leading zero.
    if (matched == 0 && digits[0] == '0' && is_ascii_digit(byte_at(suffix)))
        return r.reject(PROBO_REASON_NUMBER_LEADING_ZERO, suffix);
    return r.reject(PROBO_REASON_SUFFIX_NOT_ALLOWED, suffix + matched);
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
    if (!is_user_name_first(cls, byte_at(text)))
        return r.reject(*text == '\0' ? PROBO_REASON_USER_NAME_EMPTY
                                      : PROBO_REASON_USER_NAME_FIRST_BYTE,
                        text);
    const char *p = text + 1;
    while (is_user_name_byte(cls, byte_at(p)))
        ++p;
    // The plain checker's answer without a branch on where the name ended.
    if (!Report::looks_further)
        return (static_cast<size_t>(p - text) <= max_user_name) & (*p == '\0');
    if (static_cast<size_t>(p - text) > max_user_name)
        return r.reject(PROBO_REASON_USER_NAME_TOO_LONG, text + max_user_name);
    if (*p != '\0')
        return r.reject(PROBO_REASON_USER_NAME_BYTE_NOT_ALLOWED, p);
    return r.accept();
}

}  // namespace

PROBO_EXPORT int PROBO_CHECKER(fqdn)(const char *text PROBO_WHY)
{
    const report::bounded<max_host_name> bounded(text);
    report r(bounded.data());
    return r.finish(check_host_name(r, bounded.data()) PROBO_WHY_ARG);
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
