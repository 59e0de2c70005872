// SPDX-License-Identifier: MIT
// The reasons a text is rejected: one table of stable names and short
// sentences, read by the explaining library and its bindings.  No entry
// holds any part of a checked text, so a message may be shown or logged
// even when the value was a password.
#include <string.h>

#include "internal.h"

namespace {

// Turns a reason code into fixed English text. Both exported functions hand the code to find(),
// which walks a constant table and returns the matching entry or null; one then gives out the
// entry's name, the other its message. Nothing here is written at run time, so calls need no
// set-up, no order and no lock. The texts are string literals, which live as long as the library
// stays loaded: a caller may keep the pointer and must not free it. A code without an entry gives
// null, not a substitute text.
struct reason_text {
    // The key of the entry. find() compares it by value, so an entry's position in the table
    // carries no meaning and entries may be grouped by subject. The keys must differ: with two
    // entries of the same value the first would answer and the second would never be reached.
    probo_reason reason;
    // Lower-case words and digits joined by hyphens, without spaces, as in "ipv4-too-few-octets".
    // A program may compare this text or store it, so rewording one changes what callers see,
    // while a message can be reworded more freely.
    const char *name;
    // A phrase that starts in lower case (unless a caller's own words come first) and has no
    // closing full stop, so that it can stand after a prefix in a longer line, as in "port: the
    // port is greater than 65535". A new message should keep that form.
    const char *message;
};

// Built by the compiler, so it is ready before any constructor of a static object runs. A new
// reason needs an entry here, or both lookups answer null for it. The limits in the messages (255
// and 63 bytes for names, 511 for an authority, 4096 for a list) are plain text, not taken from
// the constants of the checkers: a changed limit has to be changed here by hand. Where a message
// is split over lines, the compiler joins the pieces as they are, so the space before the closing
// quote must stay.
constexpr reason_text reasons[] = {
    {PROBO_REASON_NONE, "none", "the value is accepted"},

    {PROBO_REASON_NULL_ARGUMENT, "null-argument", "a required argument is a null pointer"},
    {PROBO_REASON_OUT_OF_MEMORY, "out-of-memory", "there was not enough memory to check the value"},
    {PROBO_REASON_NUL_CHARACTER, "nul-character", "the value holds a NUL character"},
    {PROBO_REASON_LONE_SURROGATE, "lone-surrogate", "the value holds an unpaired UTF-16 surrogate"},
    {PROBO_REASON_LEADING_WHITE_SPACE, "leading-white-space",
     "the value starts with white space, often left by copy and paste; remove it"},
    {PROBO_REASON_TRAILING_WHITE_SPACE, "trailing-white-space",
     "the value ends with white space, often left by copy and paste; remove it"},
    {PROBO_REASON_CONTROL_CHARACTER, "control-character",
     "the value holds a control character (a carriage return, a tab or a line feed), often the "
     "end of a line read from a file"},
    {PROBO_REASON_VALUE_QUOTED, "value-quoted",
     "the value is in quotes; the quotes belong to the shell or the file, not to the value"},
    {PROBO_REASON_VALUE_WITH_SETTING_NAME, "value-with-setting-name",
     "the value starts with the name of its setting: write only what follows '='"},

    {PROBO_REASON_NAME_EMPTY, "name-empty", "the host name is empty"},
    {PROBO_REASON_NAME_TOO_LONG, "name-too-long", "the host name is longer than 255 bytes"},
    {PROBO_REASON_NAME_BYTE_NOT_ALLOWED, "name-byte-not-allowed",
     "a host name holds only letters, digits, hyphens and dots"},
    {PROBO_REASON_NAME_DOUBLE_HYPHEN, "name-double-hyphen",
     "a host name may not hold two hyphens in a row"},
    {PROBO_REASON_NAME_ENDS_WITH_DOT, "name-ends-with-dot", "a host name may not end with a dot"},
    {PROBO_REASON_LABEL_EMPTY, "label-empty",
     "a label of the host name is empty (a dot at the start or two dots in a row)"},
    {PROBO_REASON_LABEL_TOO_LONG, "label-too-long",
     "a label of the host name is longer than 63 bytes"},
    {PROBO_REASON_LABEL_ENDS_WITH_HYPHEN, "label-ends-with-hyphen",
     "a label of the host name ends with a hyphen"},
    {PROBO_REASON_NAME_UNDERSCORE, "name-underscore",
     "a host name may not hold an underscore; a hyphen is allowed"},
    {PROBO_REASON_NAME_NOT_ASCII, "name-not-ascii",
     "a host name is written in its ASCII form: a name with other letters in its xn-- form"},
    {PROBO_REASON_NAME_IS_URL, "name-is-url",
     "a URL is given where a host name is wanted: write the host name alone, without a scheme "
     "such as http://"},
    {PROBO_REASON_NAME_WITH_PORT, "name-with-port",
     "a host name is given with a port: write it without ':' and the port"},
    {PROBO_REASON_NAME_WITH_PATH, "name-with-path",
     "a host name has no path: write it without '/' and what follows"},
    {PROBO_REASON_NAME_WILDCARD, "name-wildcard", "a host name may not hold a '*' wildcard"},
    {PROBO_REASON_NAME_WITH_USER, "name-with-user",
     "a host name is given with a user: write it without the user and '@'"},

    {PROBO_REASON_NUMBER_MISSING, "number-missing", "a decimal number is missing"},
    {PROBO_REASON_NUMBER_LEADING_ZERO, "number-leading-zero",
     "a number other than 0 starts with the digit 0"},
    {PROBO_REASON_NUMBER_TOO_SMALL, "number-too-small", "the number is less than the lower bound"},
    {PROBO_REASON_NUMBER_TOO_LARGE, "number-too-large",
     "the number is greater than the upper bound"},
    {PROBO_REASON_SUFFIX_NOT_ALLOWED, "suffix-not-allowed",
     "what follows the number is not one of the allowed suffixes"},
    {PROBO_REASON_SUFFIX_AFTER_SPACE, "suffix-after-space",
     "a space stands between the number and its suffix; write them together, as in 10M"},
    {PROBO_REASON_NUMBER_PLUS_SIGN, "number-plus-sign", "a number is written without a '+' sign"},
    {PROBO_REASON_NUMBER_NOT_DECIMAL, "number-not-decimal",
     "a number is written in decimal digits, without a 0x prefix"},
    {PROBO_REASON_NUMBER_DIGIT_GROUPING, "number-digit-grouping",
     "a number is written without separators between its digits (',', '_' or a quote)"},
    {PROBO_REASON_NUMBER_FRACTION, "number-fraction",
     "a number is a whole number, written without a decimal point"},
    {PROBO_REASON_SUFFIX_LETTER_CASE, "suffix-letter-case",
     "the suffix is allowed only in another letter case: suffixes are matched exactly"},

    {PROBO_REASON_USER_NAME_EMPTY, "user-name-empty", "the user name is empty"},
    {PROBO_REASON_USER_NAME_FIRST_BYTE, "user-name-first-byte",
     "a user name starts with a lower-case letter or an underscore"},
    {PROBO_REASON_USER_NAME_BYTE_NOT_ALLOWED, "user-name-byte-not-allowed",
     "a user name holds only lower-case letters, digits, underscores and hyphens"},
    {PROBO_REASON_USER_NAME_TOO_LONG, "user-name-too-long",
     "the user name is longer than 32 bytes"},
    {PROBO_REASON_USER_NAME_UPPER_CASE, "user-name-upper-case",
     "a user name is written in lower case"},
    {PROBO_REASON_USER_NAME_STARTS_WITH_DIGIT, "user-name-starts-with-digit",
     "a user name starts with a lower-case letter or an underscore, not a digit"},
    {PROBO_REASON_USER_NAME_WITH_DOMAIN, "user-name-with-domain",
     "a user name is the login name alone, without a domain (user@domain or DOMAIN\\user)"},

    {PROBO_REASON_ADDRESS_EMPTY, "address-empty", "the address is empty"},
    {PROBO_REASON_ADDRESS_BYTE_NOT_ALLOWED, "address-byte-not-allowed",
     "a byte is not allowed at this place in the address"},
    {PROBO_REASON_OCTET_MISSING, "octet-missing", "an IPv4 number is missing"},
    {PROBO_REASON_OCTET_LEADING_ZERO, "octet-leading-zero",
     "an IPv4 number other than 0 starts with the digit 0"},
    {PROBO_REASON_OCTET_TOO_LARGE, "octet-too-large", "an IPv4 number is greater than 255"},
    {PROBO_REASON_IPV4_TOO_FEW_OCTETS, "ipv4-too-few-octets",
     "an IPv4 address has fewer than four numbers"},
    {PROBO_REASON_IPV4_TOO_MANY_OCTETS, "ipv4-too-many-octets",
     "an IPv4 address has more than four numbers"},
    {PROBO_REASON_GROUP_MISSING, "group-missing",
     "a group of hexadecimal digits is missing from the IPv6 address"},
    {PROBO_REASON_GROUP_TOO_LONG, "group-too-long",
     "an IPv6 group has more than four hexadecimal digits"},
    {PROBO_REASON_IPV6_TOO_FEW_GROUPS, "ipv6-too-few-groups",
     "an IPv6 address without \"::\" has fewer than eight groups"},
    {PROBO_REASON_IPV6_TOO_MANY_GROUPS, "ipv6-too-many-groups",
     "an IPv6 address has more than eight groups"},
    {PROBO_REASON_IPV6_SECOND_DOUBLE_COLON, "ipv6-second-double-colon",
     "an IPv6 address may hold only one \"::\""},
    {PROBO_REASON_IPV4_TAIL_MISPLACED, "ipv4-tail-misplaced",
     "a dotted-quad part may stand only for the last 32 bits of an IPv6 address"},
    {PROBO_REASON_ZONE_NOT_ALLOWED, "zone-not-allowed",
     "only a link-local address (fe80:...) may carry a zone index"},
    {PROBO_REASON_ZONE_EMPTY, "zone-empty", "the zone index after '%' is empty"},
    {PROBO_REASON_ZONE_TOO_LONG, "zone-too-long", "the zone index is longer than 15 bytes"},
    {PROBO_REASON_ZONE_BYTE_NOT_ALLOWED, "zone-byte-not-allowed",
     "a zone index holds only letters and digits"},
    {PROBO_REASON_IPV6_TRIPLE_COLON, "ipv6-triple-colon",
     "three colons in a row: an IPv6 address holds at most one \"::\" and no \":::\""},
    {PROBO_REASON_ADDRESS_IN_BRACKETS, "address-in-brackets",
     "the address is written without brackets here: [ and ] enclose an IPv6 address only in a URL "
     "or an authority"},
    {PROBO_REASON_ADDRESS_WITH_PORT, "address-with-port",
     "an address is given with a port: write it without ':' and the port"},

    {PROBO_REASON_PREFIX_REQUIRED, "prefix-required",
     "the address must be followed by '/' and a prefix length"},
    {PROBO_REASON_PREFIX_NOT_ALLOWED, "prefix-not-allowed",
     "the address may not carry a prefix length"},
    {PROBO_REASON_PREFIX_MISSING, "prefix-missing", "the prefix length after '/' is missing"},
    {PROBO_REASON_PREFIX_LEADING_ZERO, "prefix-leading-zero",
     "a prefix length other than 0 starts with the digit 0"},
    {PROBO_REASON_PREFIX_TOO_LARGE, "prefix-too-large",
     "the prefix length is greater than 32 for IPv4 or 128 for IPv6"},
    {PROBO_REASON_PREFIX_BYTE_NOT_ALLOWED, "prefix-byte-not-allowed",
     "nothing may follow the prefix length"},

    {PROBO_REASON_AUTHORITY_TOO_LONG, "authority-too-long",
     "the authority is longer than 511 bytes"},
    {PROBO_REASON_AUTHORITY_BYTE_NOT_ALLOWED, "authority-byte-not-allowed",
     "white space, control bytes, quotes, '=', '\\' and bytes above 0x7f may not stand in an "
     "authority"},
    {PROBO_REASON_AUTHORITY_MISSING, "authority-missing",
     "the authority before the path is missing"},
    {PROBO_REASON_USER_EMPTY, "user-empty", "the user before ':' or '@' is empty"},
    {PROBO_REASON_USER_BYTE_NOT_ALLOWED, "user-byte-not-allowed",
     "a user holds only letters, digits, '_', '-' and '.'"},
    {PROBO_REASON_PASSWORD_EMPTY, "password-empty", "the password before '@' is empty"},
    {PROBO_REASON_PASSWORD_BYTE_NOT_ALLOWED, "password-byte-not-allowed",
     "a password holds only letters, digits and the marks _-.!&()*+,/<>?[]~:"},
    {PROBO_REASON_HOST_MISSING, "host-missing", "the host is missing"},
    {PROBO_REASON_HOST_FIRST_BYTE, "host-first-byte",
     "a host starts with a letter, a digit or '['"},
    {PROBO_REASON_HOST_BRACKET_UNCLOSED, "host-bracket-unclosed",
     "the ']' closing the IPv6 address is missing"},
    {PROBO_REASON_HOST_TRAILING_BYTES, "host-trailing-bytes",
     "only ':' and a port may follow the host"},
    {PROBO_REASON_PORT_REQUIRED, "port-required", "a port is required after the host"},
    {PROBO_REASON_PORT_EMPTY, "port-empty", "the port after ':' is empty"},
    {PROBO_REASON_PORT_BYTE_NOT_ALLOWED, "port-byte-not-allowed",
     "a port holds only decimal digits"},
    {PROBO_REASON_PORT_LEADING_ZERO, "port-leading-zero",
     "a port other than 0 starts with the digit 0"},
    {PROBO_REASON_PORT_TOO_LARGE, "port-too-large", "the port is greater than 65535"},
    {PROBO_REASON_HOST_READ_AS_IPV4, "host-read-as-ipv4",
     "a host that begins with a digit is read as an IPv4 address; a host name that begins with a "
     "digit is not accepted here"},
    {PROBO_REASON_SECOND_AT, "second-at",
     "an authority holds one '@', the one that ends the user and the password; a second '@' is "
     "not allowed"},
    {PROBO_REASON_AUTHORITY_IS_URL, "authority-is-url",
     "a URL is given where an authority is wanted: write host:port alone, without a scheme such "
     "as http://"},
    {PROBO_REASON_AUTHORITY_WITH_PATH, "authority-with-path",
     "an authority ends after its host and port: no path, not even '/'"},
    {PROBO_REASON_HOST_IPV6_UNBRACKETED, "host-ipv6-unbracketed",
     "an IPv6 address as a host is written in brackets, as in [2001:db8::1]:8080"},

    {PROBO_REASON_PATH_BYTE_NOT_ALLOWED, "path-byte-not-allowed",
     "a byte is not allowed in a path; write it as '%' and two hexadecimal digits"},
    {PROBO_REASON_ESCAPE_TRUNCATED, "escape-truncated",
     "a '%' must be followed by two hexadecimal digits"},
    {PROBO_REASON_ESCAPE_NOT_HEX, "escape-not-hex",
     "a byte after '%' is not a hexadecimal digit"},

    {PROBO_REASON_PROXY_TOO_LONG, "proxy-too-long", "the proxy URL is longer than 511 bytes"},
    {PROBO_REASON_SCHEME_NOT_SUPPORTED, "scheme-not-supported",
     "a proxy URL starts with http://, https://, socks4:// or socks5://"},
    {PROBO_REASON_PROXY_WITH_PATH, "proxy-with-path",
     "a proxy URL ends after its port: no path, not even '/'"},
    {PROBO_REASON_SCHEME_MISSING, "scheme-missing",
     "a proxy URL starts with its scheme (http://, https://, socks4:// or socks5://), then the "
     "host and the port"},

    {PROBO_REASON_LIST_TOO_LONG, "list-too-long", "the list is longer than 4096 bytes"},
    {PROBO_REASON_ENTRY_EMPTY, "entry-empty",
     "an entry of the list is empty (a comma at the start or end, or two in a row)"},
    {PROBO_REASON_LIST_SPACE, "list-space",
     "entries are separated by commas alone, without spaces"},
    {PROBO_REASON_LIST_SEPARATOR, "list-separator",
     "entries are separated by commas, not by ';' or spaces"},
    {PROBO_REASON_ENTRY_WILDCARD, "entry-wildcard",
     "a '*' wildcard is not allowed; the accepted form of a domain entry starts with '.' "
     "(.example.com matches every name below it)"},
    {PROBO_REASON_ENTRY_IN_BRACKETS, "entry-in-brackets",
     "an IPv6 entry is written without brackets"},
    {PROBO_REASON_ENTRY_WITH_PORT, "entry-with-port",
     "an entry is a host name, a domain or an address, without ':' and a port"},
    {PROBO_REASON_ENTRY_IS_URL, "entry-is-url",
     "an entry is a host name, a domain or an address, without a scheme such as http://"},
};

// A caller in C may pass any int as a reason: its bytes are read as one,
// not as an enumerator, which C++ would take to be one of the list.
static_assert(sizeof(probo_reason) == sizeof(int), "a reason is passed as an int");
// Looks an entry up by the number of its reason, one entry after the other, and returns a pointer
// into the table, or null when no entry has that number. The parameter is a reference because
// binding one does not read the enumerator: the first read of the argument is the byte copy below,
// which is valid for whatever int a C caller passed.
const reason_text *find(const probo_reason &reason)
{
    // Holds no value until the copy fills it. The size check above ensures that the copy sets all
    // of its bytes.
    int value;
    // A cast of `reason` to int would first read it as an enumerator, and the compiler could then
    // assume a value within the enumeration's range and drop the path that finds nothing. The copy
    // makes no such promise, so an unlisted number stays an ordinary int that simply matches no
    // entry. With a smaller enumeration it would read past the argument, with a larger one lose
    // part of it, hence the size check.
    memcpy(&value, &reason, sizeof value);
    // Here the cast to int is sound, since the table holds only real enumerators. The search
    // compares rather than using the number as an index, so gaps in the numbering or entries in
    // another order do no harm, and no range check is needed. The cost is at most one pass over
    // the table.
    for (const reason_text &entry : reasons)
        if (static_cast<int>(entry.reason) == value)
            return &entry;
    // Reached for a number outside the enumeration and equally for an enumerator that was given no
    // entry. Both callers test for null before they touch the entry.
    return nullptr;
}

}  // namespace

// Answers "port-too-large" for PROBO_REASON_PORT_TOO_LARGE and null for a number without an entry,
// so a caller must test the result before printing it. PROBO_REASON_NONE has an entry of its own
// and answers "none": a result that is not null means a known reason, not a rejection.
PROBO_EXPORT const char *probo_reason_name(probo_reason reason)
{
    // The argument goes on untouched. Comparing it or switching on it here would read it as an
    // enumerator before find() has copied its bytes.
    const reason_text *entry = find(reason);
    // The test must come before the member is read, as find() returns null for an unknown number.
    return entry != nullptr ? entry->name : nullptr;
}

// Uses the same lookup as probo_reason_name, so for one reason both texts come from the same
// entry, or both are null. PROBO_REASON_OCTET_TOO_LARGE gives "an IPv4 number is greater than
// 255". The message says what is wrong but not where: the place is kept apart, as the offset in a
// probo_explanation, and a caller who wants both has to put them together.
PROBO_EXPORT const char *probo_reason_message(probo_reason reason)
{
    const reason_text *entry = find(reason);
    // Null is passed on instead of a general sentence, which lets the caller tell an unknown
    // number from a known reason and choose its own wording.
    return entry != nullptr ? entry->message : nullptr;
}
