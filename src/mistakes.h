// SPDX-License-Identifier: MIT
// The mistakes people make.  Where a text goes wrong at a byte that the
// rules refuse for a reason of their own ("a host name holds only letters,
// digits, hyphens and dots"), the twins name what the person did instead:
// a space that copy and paste left at the end, the carriage return of a
// line read from a file, a port written after a host name.  Only the reason
// is chosen here, from the text and the place where it went wrong; the
// place itself, and every answer, stay the rules' own.  The choice is made
// on a rejection only, by the explaining report (Report::looks_further).
#ifndef PROBO_MISTAKES_H
#define PROBO_MISTAKES_H

#include <ctype.h>

#include "internal.h"

namespace probo {
inline namespace PROBO_BUILD {

// Control bytes: the tab, the line feed and the carriage return a line of a
// file brings with it, and their kin.  The NUL ends a text and is none.
constexpr bool is_control_byte(unsigned char c) { return (c < 0x20 && c != '\0') || c == 0x7f; }
constexpr bool is_quote(unsigned char c) { return c == '"' || c == '\''; }
// ASCII letters and digits, in every locale: the mistakes are named alike
// wherever the rules run.
constexpr bool is_ascii_letter(unsigned char c) { return static_cast<unsigned>((c | 0x20) - 'a') < 26u; }

// Whether only white space (spaces, tabs, line ends) stands from p to the
// end of the text.
inline bool only_white_space_from(const char *p)
{
    for (; *p != '\0'; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            return false;
    return true;
}

// Whether the value starts with the name of the setting that holds it, as
// a line of a shell profile, an environment file or a Dockerfile writes it
// ("http_proxy=...", "export PORT=..."), and the rules refuse it at `at`,
// in that name or at its '='.
constexpr bool is_name_byte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
inline bool names_its_setting(const char *start, const char *at)
{
    if (start == nullptr)
        return false;
    const char *p = start[0] == 'e' && strncmp(start, "export ", 7) == 0 ? start + 7 : start;
    if (!is_name_byte(byte_at(p)) || is_ascii_digit(byte_at(p)))
        return false;
    while (is_name_byte(byte_at(p)))
        ++p;
    return *p == '=' && at <= p;
}

// What a byte the rules refuse at `at` says of the whole value: a control
// character anywhere; a space at its start, or one that only white space
// follows; a quote that opens it.  `start` is the value's first byte.
// Otherwise the rules' own reason stands.
inline probo_reason stray_byte(const char *start, const char *at, probo_reason otherwise)
{
    const unsigned char c = byte_at(at);
    if (is_control_byte(c))
        return PROBO_REASON_CONTROL_CHARACTER;
    if (c == ' ')
        return at == start             ? PROBO_REASON_LEADING_WHITE_SPACE
               : only_white_space_from(at) ? PROBO_REASON_TRAILING_WHITE_SPACE
                                           : otherwise;
    if (is_quote(c) && at == start)
        return PROBO_REASON_VALUE_QUOTED;
    return otherwise;
}

// A host name that holds a byte no name holds, at `at`: what else the text
// was written as (a URL, a name with a port, a path or a user), or what
// stands in it that names never hold (an underscore, a '*' wildcard, a
// letter outside ASCII).
inline probo_reason host_name_mistake(const char *text, const char *at, probo_reason why)
{
    if (why != PROBO_REASON_NAME_BYTE_NOT_ALLOWED)
        return why;
    if (names_its_setting(text, at))
        return PROBO_REASON_VALUE_WITH_SETTING_NAME;
    const unsigned char c = byte_at(at);
    switch (c) {
    case '_':
        return PROBO_REASON_NAME_UNDERSCORE;
    case '*':
        return PROBO_REASON_NAME_WILDCARD;
    case '/':
        return PROBO_REASON_NAME_WITH_PATH;
    case '@':
        return PROBO_REASON_NAME_WITH_USER;
    case ':':
        if (at[1] == '/' && at[2] == '/')
            return PROBO_REASON_NAME_IS_URL;
        return is_ascii_digit(byte_at(at + 1)) ? PROBO_REASON_NAME_WITH_PORT : why;
    default:
        break;
    }
    if (!is_ascii(c))
        return PROBO_REASON_NAME_NOT_ASCII;
    return stray_byte(text, at, why);
}

// A set of bytes that may name a mistake, one table load: where a checker
// reaches its verdict without a branch, or on a rejection as common as it
// is cheap, only a byte of the set asks for the mistake to be named.
struct mistake_bytes {
    bool of[256];
};
// The bytes that, first after a number's digits, may name a mistake other
// than a suffix's letter case: one table load where no suffix is allowed.
constexpr mistake_bytes number_mistake_bytes_of()
{
    mistake_bytes t{};
    for (unsigned c = 1; c < 256; ++c)
        t.of[c] = is_control_byte(static_cast<unsigned char>(c)) || is_quote(static_cast<unsigned char>(c)) ||
                  (c >= '0' && c <= '9') || c == ' ' || c == ',' || c == '_' || c == '.' || c == 'x' || c == 'X';
    return t;
}
constexpr mistake_bytes number_mistake_bytes = number_mistake_bytes_of();

// Whether the rest after a number's digits, which starts with a letter, is
// one of the suffixes but for the letter case of ASCII letters.
inline bool suffix_in_other_case(const char *suffix, const char *const *suffixes)
{
    const auto fold = [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c | 0x20) : c;
    };
    const unsigned char first = fold(byte_at(suffix));
    if (first < 'a' || first > 'z')
        return false;
    for (const char *const *entry = suffixes; *entry != nullptr; ++entry) {
        size_t i = 0;
        while (suffix[i] != '\0' && fold(byte_at(suffix + i)) == fold(byte_at(*entry + i)))
            ++i;
        if (suffix[i] == '\0' && (*entry)[i] == '\0')
            return true;
    }
    return false;
}

// A number with what stands after its digits, refused at `at`: the number
// "0" before more digits ("080"), a base prefix ("0x50"), a thousands
// separator ("1,000"), a decimal point ("1.5"); and, where the rest is no
// allowed suffix (`suffixes` is null where the number itself is out of
// range), a suffix in the wrong letter case, a space before a suffix
// ("10 M"), or a byte that stray_byte names.
__attribute__((noinline)) inline probo_reason number_mistake(const char *value, const char *digits, const char *suffix,
                                   const char *const *suffixes, const char *at, probo_reason why)
{
    const unsigned char c = byte_at(suffix);
    if (suffixes != nullptr && at != suffix) {
        // Part of an allowed suffix was read: the rest is the suffix's.
        if (suffix_in_other_case(suffix, suffixes))
            return PROBO_REASON_SUFFIX_LETTER_CASE;
        return stray_byte(value, at, why);
    }
    const bool then_digit = c != '\0' && is_ascii_digit(byte_at(suffix + 1));
    if (suffix == digits + 1 && digits[0] == '0') {
        if (is_ascii_digit(c))
            return PROBO_REASON_NUMBER_LEADING_ZERO;
        if ((c == 'x' || c == 'X') && is_ascii_hex_digit(byte_at(suffix + 1)))
            return PROBO_REASON_NUMBER_NOT_DECIMAL;
    }
    if ((c == ',' || c == '_' || c == '\'') && then_digit)
        return PROBO_REASON_NUMBER_DIGIT_GROUPING;
    if (c == '.' && then_digit)
        return PROBO_REASON_NUMBER_FRACTION;
    if (suffixes == nullptr)
        return why;
    if (suffix_in_other_case(suffix, suffixes))
        return PROBO_REASON_SUFFIX_LETTER_CASE;
    if (at == suffix && c == ' ') {
        const char *p = suffix;
        while (*p == ' ')
            ++p;
        if (is_ascii_letter(byte_at(p)))
            return PROBO_REASON_SUFFIX_AFTER_SPACE;
    }
    return stray_byte(value, at, why);
}

// A number missing where the digits should start, at `at`: a '+' sign, the
// setting's name before it (PORT=), or a byte that stray_byte names.
__attribute__((noinline)) inline probo_reason missing_number_mistake(const char *value, const char *at)
{
    if (*at == '+')
        return PROBO_REASON_NUMBER_PLUS_SIGN;
    if (names_its_setting(value, at))
        return PROBO_REASON_VALUE_WITH_SETTING_NAME;
    return stray_byte(value, at, PROBO_REASON_NUMBER_MISSING);
}

// A user name refused at `at`: a capital letter, a digit first, a domain
// with the name (user@example.org, DOMAIN\user), the setting's name before
// it (USER=, where the rules stop at the '='), or a byte that stray_byte
// names.  By byte, from tables: the few bytes whose mistake depends on more
// than the byte are looked at again.
constexpr uint8_t look_further = 0xff;
struct user_name_mistake_table {
    uint8_t first[256], later[256];
};
constexpr user_name_mistake_table user_name_mistakes_of()
{
    user_name_mistake_table t{};
    for (unsigned c = 1; c < 256; ++c) {
        const bool upper = c >= 'A' && c <= 'Z', control = is_control_byte(static_cast<unsigned char>(c));
        t.first[c] = upper ? PROBO_REASON_USER_NAME_UPPER_CASE
                     : c >= '0' && c <= '9' ? PROBO_REASON_USER_NAME_STARTS_WITH_DIGIT
                     : control ? PROBO_REASON_CONTROL_CHARACTER
                     : c == ' ' ? PROBO_REASON_LEADING_WHITE_SPACE
                     : is_quote(static_cast<unsigned char>(c)) ? PROBO_REASON_VALUE_QUOTED
                                                                : 0;
        t.later[c] = upper ? PROBO_REASON_USER_NAME_UPPER_CASE
                     : c == '@' || c == '\\' ? PROBO_REASON_USER_NAME_WITH_DOMAIN
                     : control ? PROBO_REASON_CONTROL_CHARACTER
                     : c == ' ' || c == '=' ? look_further
                                            : 0;
    }
    return t;
}
constexpr user_name_mistake_table user_name_mistakes = user_name_mistakes_of();

inline probo_reason user_name_mistake(const char *text, const char *at, probo_reason why)
{
    const unsigned char c = byte_at(at);
    const uint8_t named = (at == text ? user_name_mistakes.first : user_name_mistakes.later)[c];
    if (named == 0)
        return why;
    if (named != look_further)
        return static_cast<probo_reason>(named);
    if (c == '=')
        return names_its_setting(text, at) ? PROBO_REASON_VALUE_WITH_SETTING_NAME : why;
    return stray_byte(text, at, why);
}

// The bytes that may name a mistake in an address.
constexpr mistake_bytes address_mistake_bytes_of()
{
    mistake_bytes t{};
    for (unsigned c = 1; c < 256; ++c)
        t.of[c] = is_control_byte(static_cast<unsigned char>(c)) || c == ' ' || c == ':' || c == '[' ||
                  is_quote(static_cast<unsigned char>(c));
    return t;
}
constexpr mistake_bytes address_mistake_bytes = address_mistake_bytes_of();

// An address refused at `at` for a byte out of place, or at its first
// byte: brackets around it, a third colon after "::", a port after it, or
// a byte that stray_byte names.  `start` is the address's first byte, or
// null where `at` cannot be it (past a whole address).
inline probo_reason address_mistake(const char *start, const char *at, probo_reason why)
{
    const bool first = at == start;
    if (why != PROBO_REASON_ADDRESS_BYTE_NOT_ALLOWED && !first)
        return why;
    const unsigned char c = byte_at(at);
    if (c == '[' && first)
        return PROBO_REASON_ADDRESS_IN_BRACKETS;
    if (c == ':' && !first && why == PROBO_REASON_ADDRESS_BYTE_NOT_ALLOWED) {
        if (at[-1] == ':')
            return PROBO_REASON_IPV6_TRIPLE_COLON;
        if (is_ascii_digit(byte_at(at + 1)))
            return PROBO_REASON_ADDRESS_WITH_PORT;
    }
    return stray_byte(start, at, why);
}

// Where a text starts with a URL's scheme and "://" (http://, ftp://, any
// name of letters, digits, '+', '-' and '.' that starts with a letter): its
// ':', or null.
inline const char *scheme_colon(const char *text)
{
    if (!is_ascii_letter(byte_at(text)))
        return nullptr;
    const char *p = text + 1;
    while (is_ascii_letter(byte_at(p)) || is_ascii_digit(byte_at(p)) || *p == '+' || *p == '-' || *p == '.')
        ++p;
    return p[0] == ':' && p[1] == '/' && p[2] == '/' ? p : nullptr;
}

// An authority refused at `at`: a URL written in its place, a second '@',
// a path after the host or the port, an IPv6 address without its brackets,
// a host name that starts with a digit (read as an IPv4 address), or a
// screened byte that stray_byte names.
inline probo_reason authority_mistake(const char *text, const char *at, probo_reason why)
{
    const unsigned char c = byte_at(at);
    const char *colon = scheme_colon(text);
    if (colon != nullptr && at >= colon)
        return PROBO_REASON_AUTHORITY_IS_URL;
    const char *first_at = strchr(text, '@');
    if (c == '@' && first_at != nullptr && first_at < at)
        return PROBO_REASON_SECOND_AT;
    if (c == '/' && (why == PROBO_REASON_PORT_BYTE_NOT_ALLOWED || why == PROBO_REASON_NAME_WITH_PATH ||
                     why == PROBO_REASON_HOST_TRAILING_BYTES ||
                     (why == PROBO_REASON_PREFIX_NOT_ALLOWED && !is_ascii_digit(byte_at(at + 1)))))
        return PROBO_REASON_AUTHORITY_WITH_PATH;
    if (why == PROBO_REASON_AUTHORITY_BYTE_NOT_ALLOWED)
        return stray_byte(text, at, why);
    // The host, from after the user information.
    const char *host = first_at != nullptr && first_at < at ? first_at + 1 : text;
    if (first_at != nullptr && first_at >= at)
        return why;  // at the user or the password
    if (*host != '[') {
        size_t colons = 0;
        const char *p = host;
        for (; *p != '\0' && *p != '/'; ++p) {
            if (*p == ':')
                ++colons;
            else if (!is_ascii_hex_digit(byte_at(p)) && *p != '.')
                break;
        }
        if (colons >= 2 && (*p == '\0' || *p == '/'))
            return PROBO_REASON_HOST_IPV6_UNBRACKETED;
    }
    if (is_ascii_digit(byte_at(host)) && at > host &&
        (why == PROBO_REASON_ADDRESS_BYTE_NOT_ALLOWED || why == PROBO_REASON_OCTET_MISSING) &&
        (is_ascii_letter(c) || c == '-' || c == '_'))
        return PROBO_REASON_HOST_READ_AS_IPV4;
    return why;
}

// A proxy URL refused at `at`: white space or quotes before its scheme, no
// scheme at all (a bare host and port), or a path after the port.
inline probo_reason proxy_mistake(const char *text, size_t length, const char *at, probo_reason why)
{
    if (why == PROBO_REASON_AUTHORITY_WITH_PATH)
        return PROBO_REASON_PROXY_WITH_PATH;
    if (why != PROBO_REASON_SCHEME_NOT_SUPPORTED)
        return why;
    if (names_its_setting(text, at))
        return PROBO_REASON_VALUE_WITH_SETTING_NAME;
    const probo_reason stray = stray_byte(text, at, why);
    if (stray != why)
        return stray;
    for (size_t i = 0; i + 1 < length; ++i)
        if (text[i] == ':' && text[i + 1] == '/')
            return why;  // a scheme, misspelt or of another kind
    return PROBO_REASON_SCHEME_MISSING;
}

// A no-proxy list refused at `at`: white space next to a comma, or a space
// or ';' where a comma belongs; in an entry, a '*' wildcard, brackets, a
// port or a URL.
inline probo_reason list_mistake(const char *text, const char *at, probo_reason why)
{
    if (names_its_setting(text, at))
        return PROBO_REASON_VALUE_WITH_SETTING_NAME;
    const unsigned char c = byte_at(at);
    if ((c == ' ' || c == '\t') && at != text) {
        const char *p = at;
        while (*p == ' ' || *p == '\t')
            ++p;
        const bool after_comma = at[-1] == ',';
        if (*p == '\0' && !after_comma)
            return stray_byte(text, at, why);
        return after_comma || *p == ',' || *p == '\0' ? PROBO_REASON_LIST_SPACE : PROBO_REASON_LIST_SEPARATOR;
    }
    if (c == ';')
        return PROBO_REASON_LIST_SEPARATOR;
    switch (why) {
    case PROBO_REASON_NAME_WILDCARD:
        return PROBO_REASON_ENTRY_WILDCARD;
    case PROBO_REASON_NAME_WITH_PORT:
    case PROBO_REASON_ADDRESS_WITH_PORT:
        return PROBO_REASON_ENTRY_WITH_PORT;
    case PROBO_REASON_NAME_IS_URL:
        return PROBO_REASON_ENTRY_IS_URL;
    case PROBO_REASON_ADDRESS_IN_BRACKETS:
        return PROBO_REASON_ENTRY_IN_BRACKETS;
    default:
        break;
    }
    if (c == '*')
        return PROBO_REASON_ENTRY_WILDCARD;
    if (c == '[' || c == ']')
        return PROBO_REASON_ENTRY_IN_BRACKETS;
    return why;
}

}  // namespace PROBO_BUILD
}  // namespace probo

#endif  // PROBO_MISTAKES_H
