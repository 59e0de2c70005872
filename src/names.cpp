// SPDX-License-Identifier: MIT
// Name and number checks: host names, integers in a range with an optional
// unit suffix, and login user names.
#include <stddef.h>
#include <string.h>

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
    // The hyphen and the dot keep their own rules even in a locale that
    // calls them alphanumeric.  No real locale does, so the bulk of a name,
    // its letters and digits, is skipped with the class test alone unless
    // this one is such a locale.
    const bool marks_are_alnum = cls.alnum('-') || cls.alnum('.');
    const char *label = text;  // first byte of the label being read
    const char *p = text;
    for (;;) {
        if (!marks_are_alnum) {
            while (cls.alnum(byte_at(p)))
                ++p;
        } else {
            while (cls.alnum(byte_at(p)) && *p != '-' && *p != '.')
                ++p;
        }
        // A label is too long from its 64th byte on, whatever ends it.
        if (static_cast<size_t>(p - label) > max_label)
            return r.reject(PROBO_REASON_LABEL_TOO_LONG, label + max_label);
        if (*p == '-') {
            // A label may start with a hyphen; two in a row are refused,
            // which also keeps out the "xn--" form of encoded names.
            if (p != text && p[-1] == '-')
                return r.reject(PROBO_REASON_NAME_DOUBLE_HYPHEN, p);
            ++p;
        } else if (*p == '.') {
            // Closes a label: it must hold something and not end in '-'.
            if (p == label)
                return r.reject(PROBO_REASON_LABEL_EMPTY, p);
            if (p[-1] == '-')
                return r.reject(PROBO_REASON_LABEL_ENDS_WITH_HYPHEN, p);
            label = ++p;
        } else if (*p == '\0') {
            break;
        } else {
            return r.reject(PROBO_REASON_NAME_BYTE_NOT_ALLOWED, p);
        }
    }
    // The last label: not empty (no final dot), no final hyphen.
    if (p == label)
        return r.reject(PROBO_REASON_NAME_ENDS_WITH_DOT, p);
    if (p[-1] == '-')
        return r.reject(PROBO_REASON_LABEL_ENDS_WITH_HYPHEN, p);
    return r.accept();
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
int compare_filled(const char *head, size_t d, char fill, size_t k, const char *bound)
{
    const size_t bound_digits = strlen(bound);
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
    auto low = [&](const char *bound) { return compare_filled(low_head, d, '0', k, bound); };
    auto high = [&](const char *bound) { return compare_filled(high_head, d, '9', k, bound); };
    return b.meets(negative, low, high);
}

// Where a number out of range stops being the beginning of one in range:
// just after the longest run of its first digits that some number in range
// starts with, or where the digits start when none does.  The digits are digits[0, n); a
// leading 0 is a whole number and starts no longer one.
const char *out_of_range_at(const signed_bounds &b, bool negative, const char *value,
                            const char *digits, size_t n)
{
    // A number in range has no more digits than the longer bound.
    const size_t most = strlen(b.min_magnitude) + strlen(b.max_magnitude) + 1;
    for (size_t d = n; d >= 1; --d) {
        const size_t longest = d == 1 && digits[0] == '0' ? 0 : most;
        for (size_t k = 0; k <= longest; ++k)
            if (some_in_range(b, negative, digits, digits, d, k))
                return digits + d;
    }
    // The caller has seen that the sign, if any, is a good beginning.
    return negative ? digits : value;
}

// Whether any negative number is in range, so that a '-' begins one.
bool negative_in_range(const signed_bounds &b)
{
    const size_t most = strlen(b.min_magnitude) + strlen(b.max_magnitude) + 1;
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
