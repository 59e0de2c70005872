/* SPDX-License-Identifier: MIT */
/*
 * probo-explain.h - why a text is rejected: the explaining twins of the
 * libprobo checkers, in the companion library libprobo-explain.so.1.
 *
 * Each twin takes the arguments of its checker plus a pointer to a
 * struct probo_explanation (which may be NULL) and returns exactly what
 * the checker returns, for every input, in every locale, on every thread.
 * Both are built from the same rules.
 *
 * On a rejection the twin fills in *why:
 *   offset  the byte position in the text the caller passed where the text
 *           stops being the beginning of any acceptable value, or the
 *           text's length when it is a good beginning that ends too early;
 *   reason  what is wrong there, one value of enum probo_reason.
 * On acceptance it sets reason to PROBO_REASON_NONE and offset to 0.
 *
 * The probo_parse_ functions take the same arguments again, explain in the
 * same way and, on acceptance, also give the parts of the value as the
 * rules read them (byte spans into the text and decoded values);
 * probo_format_address() writes the canonical text of an address.
 *
 * probo_reason_name() and probo_reason_message() describe a reason; neither
 * ever holds any byte of a checked text (values may hold passwords).
 *
 * Valid C99 and C++.
 */
#ifndef PROBO_EXPLAIN_H
#define PROBO_EXPLAIN_H

#include <stddef.h>

#include "probo.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Why a text was rejected.  The numbers are stable: a reason keeps its
 * number and its name in every later version; new reasons get new numbers. */
enum probo_reason {
    PROBO_REASON_NONE = 0, /* accepted */

    /* Any checker */
    PROBO_REASON_NULL_ARGUMENT = 1, /* a text, bound or list is a null pointer */
    PROBO_REASON_OUT_OF_MEMORY = 2, /* a temporary copy could not be made */
    /* Never given by the C library, whose texts end at their NUL: the
     * bindings for languages whose strings may hold U+0000 or unpaired
     * UTF-16 surrogates report them with these. */
    PROBO_REASON_NUL_CHARACTER = 3,
    PROBO_REASON_LONE_SURROGATE = 4,
    /* The mistakes people make with any kind of value. */
    PROBO_REASON_LEADING_WHITE_SPACE = 5,
    PROBO_REASON_TRAILING_WHITE_SPACE = 6,
    PROBO_REASON_CONTROL_CHARACTER = 7,
    PROBO_REASON_VALUE_QUOTED = 8,
    PROBO_REASON_VALUE_WITH_SETTING_NAME = 9,

    /* Host names */
    PROBO_REASON_NAME_EMPTY = 10,
    PROBO_REASON_NAME_TOO_LONG = 11,
    PROBO_REASON_NAME_BYTE_NOT_ALLOWED = 12,
    PROBO_REASON_NAME_DOUBLE_HYPHEN = 13,
    PROBO_REASON_NAME_ENDS_WITH_DOT = 14,
    PROBO_REASON_LABEL_EMPTY = 15,
    PROBO_REASON_LABEL_TOO_LONG = 16,
    PROBO_REASON_LABEL_ENDS_WITH_HYPHEN = 17,
    PROBO_REASON_NAME_UNDERSCORE = 18,
    PROBO_REASON_NAME_NOT_ASCII = 19,
    PROBO_REASON_NAME_IS_URL = 20,
    PROBO_REASON_NAME_WITH_PORT = 21,
    PROBO_REASON_NAME_WITH_PATH = 22,
    PROBO_REASON_NAME_WILDCARD = 23,
    PROBO_REASON_NAME_WITH_USER = 24,

    /* Integers and their suffixes */
    PROBO_REASON_NUMBER_MISSING = 30,
    PROBO_REASON_NUMBER_LEADING_ZERO = 31,
    PROBO_REASON_NUMBER_TOO_SMALL = 32,
    PROBO_REASON_NUMBER_TOO_LARGE = 33,
    PROBO_REASON_SUFFIX_NOT_ALLOWED = 34,
    PROBO_REASON_SUFFIX_AFTER_SPACE = 35,
    PROBO_REASON_NUMBER_PLUS_SIGN = 36,
    PROBO_REASON_NUMBER_NOT_DECIMAL = 37,
    PROBO_REASON_NUMBER_DIGIT_GROUPING = 38,
    PROBO_REASON_NUMBER_FRACTION = 39,

    /* User names */
    PROBO_REASON_USER_NAME_EMPTY = 40,
    PROBO_REASON_USER_NAME_FIRST_BYTE = 41,
    PROBO_REASON_USER_NAME_BYTE_NOT_ALLOWED = 42,
    PROBO_REASON_USER_NAME_TOO_LONG = 43,
    PROBO_REASON_USER_NAME_UPPER_CASE = 44,
    PROBO_REASON_USER_NAME_STARTS_WITH_DIGIT = 45,
    PROBO_REASON_USER_NAME_WITH_DOMAIN = 46,

    /* IPv4 and IPv6 addresses */
    PROBO_REASON_ADDRESS_EMPTY = 50,
    PROBO_REASON_ADDRESS_BYTE_NOT_ALLOWED = 51,
    PROBO_REASON_OCTET_MISSING = 52,
    PROBO_REASON_OCTET_LEADING_ZERO = 53,
    PROBO_REASON_OCTET_TOO_LARGE = 54,
    PROBO_REASON_IPV4_TOO_FEW_OCTETS = 55,
    PROBO_REASON_IPV4_TOO_MANY_OCTETS = 56,
    PROBO_REASON_GROUP_MISSING = 57,
    PROBO_REASON_GROUP_TOO_LONG = 58,
    PROBO_REASON_IPV6_TOO_FEW_GROUPS = 59,
    PROBO_REASON_IPV6_TOO_MANY_GROUPS = 60,
    PROBO_REASON_IPV6_SECOND_DOUBLE_COLON = 61,
    PROBO_REASON_IPV4_TAIL_MISPLACED = 62,
    PROBO_REASON_ZONE_NOT_ALLOWED = 63,
    PROBO_REASON_ZONE_EMPTY = 64,
    PROBO_REASON_ZONE_TOO_LONG = 65,
    PROBO_REASON_ZONE_BYTE_NOT_ALLOWED = 66,
    PROBO_REASON_IPV6_TRIPLE_COLON = 67,
    PROBO_REASON_ADDRESS_IN_BRACKETS = 68,
    PROBO_REASON_ADDRESS_WITH_PORT = 69,

    /* Prefix lengths */
    PROBO_REASON_PREFIX_REQUIRED = 70,
    PROBO_REASON_PREFIX_NOT_ALLOWED = 71,
    PROBO_REASON_PREFIX_MISSING = 72,
    PROBO_REASON_PREFIX_LEADING_ZERO = 73,
    PROBO_REASON_PREFIX_TOO_LARGE = 74,
    PROBO_REASON_PREFIX_BYTE_NOT_ALLOWED = 75,

    /* URI authorities */
    PROBO_REASON_AUTHORITY_TOO_LONG = 80,
    PROBO_REASON_AUTHORITY_BYTE_NOT_ALLOWED = 81,
    PROBO_REASON_AUTHORITY_MISSING = 82,
    PROBO_REASON_USER_EMPTY = 83,
    PROBO_REASON_USER_BYTE_NOT_ALLOWED = 84,
    PROBO_REASON_PASSWORD_EMPTY = 85,
    PROBO_REASON_PASSWORD_BYTE_NOT_ALLOWED = 86,
    PROBO_REASON_HOST_MISSING = 87,
    PROBO_REASON_HOST_FIRST_BYTE = 88,
    PROBO_REASON_HOST_BRACKET_UNCLOSED = 89,
    PROBO_REASON_HOST_TRAILING_BYTES = 90,
    PROBO_REASON_PORT_REQUIRED = 91,
    PROBO_REASON_PORT_EMPTY = 92,
    PROBO_REASON_PORT_BYTE_NOT_ALLOWED = 93,
    PROBO_REASON_PORT_LEADING_ZERO = 94,
    PROBO_REASON_PORT_TOO_LARGE = 95,
    PROBO_REASON_HOST_READ_AS_IPV4 = 96,
    PROBO_REASON_SECOND_AT = 97,
    PROBO_REASON_AUTHORITY_IS_URL = 98,
    PROBO_REASON_AUTHORITY_WITH_PATH = 99,

    /* Paths */
    PROBO_REASON_PATH_BYTE_NOT_ALLOWED = 100,
    PROBO_REASON_ESCAPE_TRUNCATED = 101,
    PROBO_REASON_ESCAPE_NOT_HEX = 102,

    /* Proxy URLs */
    PROBO_REASON_PROXY_TOO_LONG = 110,
    PROBO_REASON_SCHEME_NOT_SUPPORTED = 111,
    PROBO_REASON_PROXY_WITH_PATH = 112,
    PROBO_REASON_SCHEME_MISSING = 113,

    /* No-proxy lists */
    PROBO_REASON_LIST_TOO_LONG = 120,
    PROBO_REASON_ENTRY_EMPTY = 121,
    PROBO_REASON_LIST_SPACE = 122,
    PROBO_REASON_LIST_SEPARATOR = 123,
    PROBO_REASON_ENTRY_WILDCARD = 124,
    PROBO_REASON_ENTRY_IN_BRACKETS = 125,
    PROBO_REASON_ENTRY_WITH_PORT = 126,
    PROBO_REASON_ENTRY_IS_URL = 127,

    /* Integers and their suffixes, continued */
    PROBO_REASON_SUFFIX_LETTER_CASE = 130,
    /* URI authorities, continued */
    PROBO_REASON_HOST_IPV6_UNBRACKETED = 131
};

/* What a twin reports.  Callers may pass NULL where they want only the
 * answer. */
struct probo_explanation {
    size_t offset;             /* byte position in the caller's text */
    enum probo_reason reason;  /* PROBO_REASON_NONE on acceptance */
};

/* A stable lower-case identifier ("octet-too-large") for scripts and JSON,
 * or NULL for a number that is no reason. */
const char *probo_reason_name(enum probo_reason reason);

/* A short English sentence ("an IPv4 number is greater than 255"), or NULL
 * for a number that is no reason. */
const char *probo_reason_message(enum probo_reason reason);

/* ---- The twins, one for each checker of probo.h ----------------------- */

int probo_explain_fqdn(const char *text, struct probo_explanation *why);
int probo_explain_int(const char *value, const char *min, const char *max,
                      struct probo_explanation *why);
int probo_explain_int_with_suffix(const char *value, const char *min, const char *max,
                                  const char *const *suffixes, struct probo_explanation *why);
int probo_explain_user_name(const char *text, struct probo_explanation *why);

int probo_explain_ipv4(const char *text, struct probo_explanation *why);
int probo_explain_ipv4_with_cidr(const char *text, struct probo_explanation *why);
int probo_explain_ipv4_allow_cidr(const char *text, struct probo_explanation *why);
int probo_explain_ipv6(const char *text, struct probo_explanation *why);
int probo_explain_ipv6_with_cidr(const char *text, struct probo_explanation *why);
int probo_explain_ipv6_allow_cidr(const char *text, struct probo_explanation *why);

int probo_explain_uri_authority(const char *text, bool require_port,
                                struct probo_explanation *why);
bool probo_explain_uri_path_abempty(const char *text, struct probo_explanation *why);
bool probo_explain_path_abempty(const char *text, struct probo_explanation *why);
int probo_explain_authority_and_path(const char *text, struct probo_explanation *why);
int probo_explain_proxy(const char *text, struct probo_explanation *why);
int probo_explain_noproxy(const char *text, struct probo_explanation *why);

/* ---- Parts of an accepted value ------------------------------------------
 * Each probo_parse_<checker> takes the checker's arguments, a pointer to a
 * struct of parts and a struct probo_explanation * (either may be NULL).  It
 * returns exactly what the checker returns and explains exactly as the twin
 * does.  The parts are filled only when the text is accepted (on a
 * rejection the struct is left as it was).  Without an explanation to fill
 * (why NULL) a rejected text is given up where the checker gives it up, so
 * pass NULL when only the parts are wanted: it costs less.
 *
 * Spans are byte positions in the caller's text.  Every struct ends in
 * reserved bytes: later versions add members only there (set to 0 by this
 * version), so a struct keeps its size and old callers keep working. */

struct probo_span {
    size_t offset; /* first byte, counted from 0 in the text passed */
    size_t length; /* bytes */
};

enum probo_address_family {
    PROBO_ADDRESS_NONE = 0,
    PROBO_ADDRESS_IPV4 = 4,
    PROBO_ADDRESS_IPV6 = 6
};

struct probo_address {
    enum probo_address_family family;
    unsigned char bytes[16];   /* network order; IPv4 in bytes[0..3], the rest 0 */
    bool has_prefix;           /* a prefix length is written */
    bool has_zone;             /* a zone index is written (IPv6 only) */
    bool host_bits_set;        /* a bit beyond the prefix is 1 (false without a prefix) */
    unsigned prefix_length;    /* 0 to 32 or 0 to 128; 0 when has_prefix is false */
    struct probo_span span;    /* the whole address as written: prefix and zone included */
    struct probo_span zone;    /* the zone's bytes after the '%'; {0, 0} when none */
    char zone_text[16];        /* the same bytes, NUL-terminated (a zone has at most 15) */
    unsigned char reserved[32];
};

enum probo_host_kind {
    PROBO_HOST_NONE = 0,
    PROBO_HOST_NAME = 1,
    PROBO_HOST_IPV4 = 2,
    PROBO_HOST_IPV6 = 3
};

struct probo_authority {
    bool present;              /* false for an accepted empty authority: no parts */
    bool has_user;
    bool has_password;         /* a ':' and a password (1 or more bytes) follow the user */
    bool has_port;
    struct probo_span user;
    struct probo_span password;
    struct probo_span host;    /* the host as written; for IPv6 the bytes between the brackets */
    struct probo_span port;    /* the port's digits */
    enum probo_host_kind host_kind;
    unsigned port_number;      /* 0 to 65535; 0 when has_port is false */
    struct probo_address address; /* the host's address when host_kind is IPV4 or IPV6,
                                     family PROBO_ADDRESS_NONE otherwise */
    unsigned char reserved[32];
};

enum probo_scheme {
    PROBO_SCHEME_NONE = 0,
    PROBO_SCHEME_HTTP = 1,
    PROBO_SCHEME_HTTPS = 2,
    PROBO_SCHEME_SOCKS4 = 3,
    PROBO_SCHEME_SOCKS5 = 4
};

struct probo_proxy_parts {
    bool present;              /* false for an accepted empty setting: no parts */
    enum probo_scheme scheme;  /* whatever the case it is written in */
    struct probo_span scheme_span; /* the scheme's letters, without "://" */
    struct probo_authority authority;
    unsigned char reserved[32];
};

struct probo_authority_and_path_parts {
    struct probo_authority authority; /* authority.present is false when it is empty */
    struct probo_span path;    /* from the first '/' to the end; {length of text, 0} when none */
    unsigned char reserved[32];
};

enum probo_noproxy_kind {
    PROBO_NOPROXY_NAME = 1,    /* a host name */
    PROBO_NOPROXY_DOMAIN = 2,  /* a host name with its one leading '.' (the span holds the dot) */
    PROBO_NOPROXY_IPV4 = 3,    /* an IPv4 address or network */
    PROBO_NOPROXY_IPV6 = 4     /* an IPv6 address or network */
};

struct probo_noproxy_entry {
    struct probo_span span;
    enum probo_noproxy_kind kind;
    struct probo_address address; /* for IPV4 and IPV6 entries; family NONE otherwise */
    unsigned char reserved[32];
};

struct probo_integer {
    bool negative;             /* the value is written with a '-' */
    struct probo_span digits;  /* the digit run */
    struct probo_span suffix;  /* the suffix after the digits (length 0 when none) */
    size_t suffix_index;       /* index in the list of the first suffix that matched;
                                  PROBO_NO_SUFFIX for probo_parse_int */
    unsigned char reserved[32];
};
#define PROBO_NO_SUFFIX ((size_t)-1)

int probo_parse_ipv4(const char *text, struct probo_address *parts, struct probo_explanation *why);
int probo_parse_ipv4_with_cidr(const char *text, struct probo_address *parts, struct probo_explanation *why);
int probo_parse_ipv4_allow_cidr(const char *text, struct probo_address *parts, struct probo_explanation *why);
int probo_parse_ipv6(const char *text, struct probo_address *parts, struct probo_explanation *why);
int probo_parse_ipv6_with_cidr(const char *text, struct probo_address *parts, struct probo_explanation *why);
int probo_parse_ipv6_allow_cidr(const char *text, struct probo_address *parts, struct probo_explanation *why);
int probo_parse_uri_authority(const char *text, bool require_port, struct probo_authority *parts,
                              struct probo_explanation *why);
int probo_parse_authority_and_path(const char *text, struct probo_authority_and_path_parts *parts,
                                   struct probo_explanation *why);
int probo_parse_proxy(const char *text, struct probo_proxy_parts *parts, struct probo_explanation *why);
/* Fills entries[0 .. min(count, capacity) - 1]; *count (may be NULL) is set
 * to the number of entries of an accepted list, whatever the capacity (an
 * empty list has none).  entries may be NULL when capacity is 0.  A list of
 * 4096 bytes has at most 2048 entries (PROBO_NOPROXY_MAX_ENTRIES). */
#define PROBO_NOPROXY_MAX_ENTRIES 2048
int probo_parse_noproxy(const char *text, struct probo_noproxy_entry *entries, size_t capacity,
                        size_t *count, struct probo_explanation *why);
int probo_parse_int(const char *value, const char *min, const char *max, struct probo_integer *parts,
                    struct probo_explanation *why);
int probo_parse_int_with_suffix(const char *value, const char *min, const char *max,
                                const char *const *suffixes, struct probo_integer *parts,
                                struct probo_explanation *why);

/* The canonical text of an address: IPv4 as a dotted quad; IPv6 as RFC 5952
 * writes it (lower case, no leading zeros, the longest run of two or more
 * zero groups as "::", the first on a tie, an IPv4-mapped address as
 * ::ffff:a.b.c.d); then "%zone" and "/prefix" where the address has them.
 * Like snprintf: writes at most size bytes including the NUL (nothing when
 * size is 0), returns the length of the whole text, or -1 for a NULL
 * address or one of family PROBO_ADDRESS_NONE. */
int probo_format_address(const struct probo_address *address, char *buffer, size_t size);

#ifdef __cplusplus
}
#endif

#endif /* PROBO_EXPLAIN_H */
