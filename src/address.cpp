// SPDX-License-Identifier: MIT
// IP address checks: the prefix-length suffix shared by both families, the
// IPv4 dotted quad and the IPv6 text forms with dotted-quad tail and zone.
//
// Each parser is one forward pass over the text with a few local counters.
// Digit loops are capped (three decimal digits, four hexadecimal digits),
// so no value can overflow, and every byte is tested before the next one
// is read, so no scan passes the terminating NUL.
#include "internal.h"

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
// Enough for 128; a longer number is refused by the byte after it.
constexpr int max_prefix_digits = 3;

constexpr int ipv4_octets = 4;
constexpr int max_octet_digits = 3;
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
            return r.reject(PROBO_REASON_ADDRESS_BYTE_NOT_ALLOWED, rest);
        if (mode == CIDR_WITH)
            return r.reject(PROBO_REASON_PREFIX_REQUIRED, rest);
        return r.accept();
    }
    if (mode == CIDR_NONE)
        return r.reject(PROBO_REASON_PREFIX_NOT_ALLOWED, rest);

    const char *digits = rest + 1;
    if (*digits == '0') {  // "/0" is the one number that starts with 0
        if (digits[1] == '\0')
            return r.accept();
        return r.reject(is_ascii_digit(byte_at(digits + 1)) ? PROBO_REASON_PREFIX_LEADING_ZERO
                                                            : PROBO_REASON_PREFIX_BYTE_NOT_ALLOWED,
                        digits + 1);
    }
    if (!is_ascii_nonzero_digit(byte_at(digits)))
        return r.reject(PROBO_REASON_PREFIX_MISSING, digits);
    unsigned value = 0;
    int k = 0;
    while (k < max_prefix_digits && is_ascii_digit(byte_at(digits + k))) {
        value = value * 10 + static_cast<unsigned>(ascii_digit_value(byte_at(digits + k)));
        if (value > max_prefix)
            return r.reject(PROBO_REASON_PREFIX_TOO_LARGE, digits + k);
        ++k;
    }
    if (digits[k] != '\0')
        return r.reject(is_ascii_digit(byte_at(digits + k)) ? PROBO_REASON_PREFIX_TOO_LARGE
                                                            : PROBO_REASON_PREFIX_BYTE_NOT_ALLOWED,
                        digits + k);
    return r.accept();
}

// What stands where a '.' or the end of the address should: a digit says
// the number before it is too large, or has a leading zero.
template <class Report>
int reject_after_octet(Report &r, const char *p, const char *octet)
{
    if (!is_ascii_digit(byte_at(p)))
        return r.reject(PROBO_REASON_ADDRESS_BYTE_NOT_ALLOWED, p);
    return r.reject(*octet == '0' ? PROBO_REASON_OCTET_LEADING_ZERO : PROBO_REASON_OCTET_TOO_LARGE,
                    p);
}

// A dotted quad at the start of text, then what check_prefix_length allows.
template <class Report>
int check_ipv4_address(Report &r, const char *text, cidr_mode mode, unsigned max_prefix)
{
    if (*text == '\0')
        return r.reject(PROBO_REASON_ADDRESS_EMPTY, text);
    const char *p = text;
    const char *octet = text;  // first byte of the octet last read
    for (int count = 0; count < ipv4_octets; ++count) {
        if (count > 0) {
            if (*p != '.') {
                if (*p == '\0')
                    return r.reject(PROBO_REASON_IPV4_TOO_FEW_OCTETS, p);
                return reject_after_octet(r, p, octet);
            }
            ++p;
        }
        octet = p;
        // An octet is "0", or 1 to 3 digits without a leading zero: "010"
        // is refused rather than guessed at as octal.
        if (*p == '0') {
            ++p;
            continue;
        }
        if (!is_ascii_nonzero_digit(byte_at(p)))
            return r.reject(PROBO_REASON_OCTET_MISSING, p);
        unsigned value = 0;
        for (int k = 0; k < max_octet_digits && is_ascii_digit(byte_at(p)); ++k, ++p) {
            value = value * 10 + static_cast<unsigned>(ascii_digit_value(byte_at(p)));
            if (value > max_octet)
                return r.reject(PROBO_REASON_OCTET_TOO_LARGE, p);
        }
    }
    if (*p == '.')
        return r.reject(PROBO_REASON_IPV4_TOO_MANY_OCTETS, p);
    if (is_ascii_digit(byte_at(p)))
        return reject_after_octet(r, p, octet);
    return check_prefix_length(r, p, mode, max_prefix);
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
int check_ipv6_address(Report &r, const char *text, cidr_mode mode)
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
            return r.reject(PROBO_REASON_GROUP_MISSING, p);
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
                const char *floor = r.floor(p + k);
                const int answer = check_ipv4_address(r, p, mode, max_prefix_ipv6);
                r.unfloor(floor);
                return answer;
            }
            return r.reject(PROBO_REASON_IPV4_TAIL_MISPLACED, p + k);
        }
        ++units;
        if (c != ':') {
            p += k;
            if (units == ipv6_units || (compressed && units < ipv6_units))
                break;
            if (c == '\0' || c == '%' || c == '/')
                return r.reject(PROBO_REASON_IPV6_TOO_FEW_GROUPS, p);
            return r.reject(PROBO_REASON_ADDRESS_BYTE_NOT_ALLOWED, p);
        }
        if (units == ipv6_units)
            return r.reject(PROBO_REASON_IPV6_TOO_MANY_GROUPS, p + k);
        if (p[k + 1] == ':') {
            if (compressed)
                return r.reject(PROBO_REASON_IPV6_SECOND_DOUBLE_COLON, p + k + 1);
            ++units;
            compressed = after_double = true;
            p += k + 2;
        } else {
            p += k + 1;
            after_double = false;
        }
    }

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
            return r.reject(PROBO_REASON_ZONE_BYTE_NOT_ALLOWED, zone + length);
    }
    if (length == 0)
        return r.reject(PROBO_REASON_ZONE_EMPTY, zone);
    return check_prefix_length(r, zone + length, mode, max_prefix_ipv6);
}

template <class Report>
int check_ipv4(Report &r, const char *text, cidr_mode mode)
{
    if (text == nullptr)
        return r.reject(PROBO_REASON_NULL_ARGUMENT, text);
    return check_ipv4_address(r, text, mode, max_prefix_ipv4);
}

template <class Report>
int check_ipv6(Report &r, const char *text, cidr_mode mode)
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
