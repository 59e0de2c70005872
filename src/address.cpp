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
int check_prefix_length(const char *rest, cidr_mode mode, unsigned max_prefix)
{
    if (*rest != '/') {
        if (mode == CIDR_WITH)
            return 0;
        return *rest == '\0';
    }
    if (mode == CIDR_NONE)
        return 0;

    const char *digits = rest + 1;
    if (*digits == '0')  // "/0" is the one number that starts with 0
        return digits[1] == '\0';
    if (!is_ascii_nonzero_digit(byte_at(digits)))
        return 0;
    unsigned value = 0;
    int k = 0;
    while (k < max_prefix_digits && is_ascii_digit(byte_at(digits + k))) {
        value = value * 10 + static_cast<unsigned>(ascii_digit_value(byte_at(digits + k)));
        ++k;
    }
    if (value > max_prefix)
        return 0;
    return digits[k] == '\0';
}

// A dotted quad at the start of text, then what check_prefix_length allows.
int check_ipv4_address(const char *text, cidr_mode mode, unsigned max_prefix)
{
    const char *p = text;
    for (int octet = 0; octet < ipv4_octets; ++octet) {
        if (octet > 0) {
            if (*p != '.')
                return 0;
            ++p;
        }
        // An octet is "0", or 1 to 3 digits without a leading zero: "010"
        // is refused rather than guessed at as octal.
        if (*p == '0') {
            ++p;
            continue;
        }
        if (!is_ascii_nonzero_digit(byte_at(p)))
            return 0;
        unsigned value = 0;
        for (int k = 0; k < max_octet_digits && is_ascii_digit(byte_at(p)); ++k, ++p)
            value = value * 10 + static_cast<unsigned>(ascii_digit_value(byte_at(p)));
        if (value > max_octet)
            return 0;
    }
    return check_prefix_length(p, mode, max_prefix);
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
int check_ipv6_address(const char *text, cidr_mode mode)
{
    const char *p = text;
    int units = 0;              // groups read, plus one for the "::"
    bool compressed = false;    // a "::" has been read
    bool after_double = false;  // p is right after that "::"

    if (*p == ':') {
        if (p[1] != ':')
            return 0;  // a single leading ':'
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
            if (after_double && units <= ipv6_units)
                break;
            return 0;
        }
        if (c == '.') {
            // The group just read is the first octet of a dotted-quad tail,
            // which must fill the last two units exactly (or fewer, with a
            // "::" to stand for the rest).
            if (units == ipv6_units - ipv4_tail_units ||
                (compressed && units < ipv6_units - ipv4_tail_units))
                return check_ipv4_address(p, mode, max_prefix_ipv6);
            return 0;
        }
        ++units;
        if (c != ':') {
            p += k;
            if (units == ipv6_units || (compressed && units < ipv6_units))
                break;
            return 0;
        }
        if (p[k + 1] == ':') {
            if (compressed)
                return 0;  // a second "::"
            ++units;
            compressed = after_double = true;
            p += k + 2;
        } else {
            p += k + 1;
            after_double = false;
        }
        // Past eight units no form can succeed; stopping here also keeps
        // the count from growing with the length of a hostile text.
        if (units > ipv6_units)
            return 0;
    }

    if (*p != '%')
        return check_prefix_length(p, mode, max_prefix_ipv6);

    // Zone index: names an interface, so only a link-local address needs
    // one, and an interface name is short and alphanumeric.
    if (!starts_link_local(text))
        return 0;
    const locale_classes cls;
    const char *zone = p + 1;
    int length = 0;
    for (; zone[length] != '\0' && zone[length] != '/'; ++length)
        if (length == max_zone || !cls.alnum(byte_at(zone + length)))
            return 0;
    if (length == 0)
        return 0;
    return check_prefix_length(zone + length, mode, max_prefix_ipv6);
}

}  // namespace

PROBO_EXPORT int probo_ipv4(const char *text)
{
    return text != nullptr && check_ipv4_address(text, CIDR_NONE, max_prefix_ipv4);
}

PROBO_EXPORT int probo_ipv4_with_cidr(const char *text)
{
    return text != nullptr && check_ipv4_address(text, CIDR_WITH, max_prefix_ipv4);
}

PROBO_EXPORT int probo_ipv4_allow_cidr(const char *text)
{
    return text != nullptr && check_ipv4_address(text, CIDR_ALLOW, max_prefix_ipv4);
}

PROBO_EXPORT int probo_ipv6(const char *text)
{
    return text != nullptr && check_ipv6_address(text, CIDR_NONE);
}

PROBO_EXPORT int probo_ipv6_with_cidr(const char *text)
{
    return text != nullptr && check_ipv6_address(text, CIDR_WITH);
}

PROBO_EXPORT int probo_ipv6_allow_cidr(const char *text)
{
    return text != nullptr && check_ipv6_address(text, CIDR_ALLOW);
}
