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

// value [sign] digits suffix, lower and upper bounds as decimal strings, and
// a null-terminated list of the suffixes allowed after the digits.
int check_int_range(const char *value, const char *min, const char *max,
                    const char *const *suffixes)
{
    if (value == nullptr || min == nullptr || max == nullptr || suffixes == nullptr)
        return 0;

    // Sign: only '-'.  A '+' is no digit and fails below.
    const bool negative = value[0] == '-';
    const char *digits = value + (negative ? 1 : 0);

    // Digit run.  A leading '0' is the whole number ("0"), so "007" is the
    // number 0 with the suffix "07"; a negative number never starts with 0.
    size_t n = 1;
    if (negative || byte_at(digits) != '0') {
        if (!is_ascii_nonzero_digit(byte_at(digits)))
            return 0;
        while (is_ascii_digit(byte_at(digits + n)))
            ++n;
    }
    const char *suffix = digits + n;

    // Range, on magnitudes.  A bound is negative when it starts with '-'
    // and is otherwise taken as written.
    const bool min_negative = min[0] == '-';
    const bool max_negative = max[0] == '-';
    const char *min_magnitude = min + (min_negative ? 1 : 0);
    const char *max_magnitude = max + (max_negative ? 1 : 0);
    bool in_range;
    if (!negative) {
        if (max_negative)
            in_range = false;
        else if (min_negative)
            in_range = compare_magnitude(digits, n, max_magnitude) <= 0;
        else
            in_range = compare_magnitude(digits, n, min_magnitude) >= 0 &&
                       compare_magnitude(digits, n, max_magnitude) <= 0;
    } else {
        // For negative numbers the larger magnitude is the smaller number.
        if (!min_negative)
            in_range = false;
        else if (!max_negative)
            in_range = compare_magnitude(digits, n, min_magnitude) <= 0;
        else
            in_range = compare_magnitude(digits, n, min_magnitude) <= 0 &&
                       compare_magnitude(digits, n, max_magnitude) >= 0;
    }
    if (!in_range)
        return 0;

    // Suffix: the whole rest of the text must equal one entry, case and all.
    for (const char *const *entry = suffixes; *entry != nullptr; ++entry)
        if (strcmp(suffix, *entry) == 0)
            return 1;
    return 0;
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

}  // namespace

PROBO_EXPORT int probo_fqdn(const char *text)
{
    if (text == nullptr)
        return 0;
    // Bounded: an overlong text is refused without reading all of it.
    const size_t length = strnlen(text, max_host_name + 1);
    if (length == 0 || length > max_host_name)
        return 0;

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
        if (*p == '-') {
            // A label may start with a hyphen; two in a row are refused,
            // which also keeps out the "xn--" form of encoded names.
            if (p != text && p[-1] == '-')
                return 0;
            ++p;
        } else if (*p == '.') {
            // Closes a label: it must hold something and not end in '-'.
            const size_t size = static_cast<size_t>(p - label);
            if (size == 0 || size > max_label || p[-1] == '-')
                return 0;
            label = ++p;
        } else if (*p == '\0') {
            break;
        } else {
            return 0;
        }
    }
    // The last label: not empty (no final dot), no final hyphen.
    const size_t size = static_cast<size_t>(p - label);
    return size != 0 && size <= max_label && p[-1] != '-';
}

PROBO_EXPORT int probo_int(const char *value, const char *min, const char *max)
{
    return check_int_range(value, min, max, plain_number);
}

PROBO_EXPORT int probo_int_with_suffix(const char *value, const char *min, const char *max,
                                       const char *const *suffixes)
{
    return check_int_range(value, min, max, suffixes);
}

PROBO_EXPORT int probo_user_name(const char *text)
{
    if (text == nullptr)
        return 0;
    // One pass: the empty text fails the first-byte test (NUL is no
    // letter), the later bytes run to the first one that is not a name
    // byte, which must be the end, and the length is checked there.
    const locale_classes cls;
    if (!is_user_name_first(cls, byte_at(text)))
        return 0;
    const char *p = text + 1;
    while (is_user_name_byte(cls, byte_at(p)))
        ++p;
    return *p == '\0' && static_cast<size_t>(p - text) <= max_user_name;
}
