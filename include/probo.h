/* SPDX-License-Identifier: MIT */
/*
 * probo.h - text checkers for network and system configuration values.
 *
 * Every checker reads a NUL-terminated byte string, never changes it, and
 * answers exactly 1 when the text is acceptable for its kind and 0 when it
 * is not.  The library keeps no state: any function may be called at any
 * time, from any number of threads.  Character classes (letters, digits)
 * follow the calling thread's current locale; the digits of numbers and
 * addresses are always the ASCII digits.  A null pointer answers 0, except
 * for the two path checks, which accept it as an empty path.
 *
 * Valid C99 and C++.
 */
#ifndef PROBO_H
#define PROBO_H

#ifndef __cplusplus
#include <stdbool.h>
#endif

/* The library's version: 1.2.0, soname libprobo.so.1. */
#define PROBO_VERSION_MAJOR 1
#define PROBO_VERSION_MINOR 2
#define PROBO_VERSION_PATCH 0

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Names and numbers ------------------------------------------------ */

/* A host name: dot-separated labels of letters, digits and '-', each 1 to
 * 63 bytes, 255 bytes in all, no final dot. */
int probo_fqdn(const char *text);

/* A decimal integer between the decimal-string bounds min and max
 * (inclusive, any number of digits), with nothing after it. */
int probo_int(const char *value, const char *min, const char *max);

/* As probo_int, but the number is followed by one of the suffixes of the
 * NULL-terminated list ("" allows a bare number). */
int probo_int_with_suffix(const char *value, const char *min, const char *max,
                          const char *const *suffixes);

/* A login user name: 1 to 32 bytes of lower-case letters, digits, '_' and
 * '-', starting with a lower-case letter or '_'. */
int probo_user_name(const char *text);

/* ---- IP addresses ------------------------------------------------------- */

/* A dotted-quad IPv4 address ("192.0.2.1"), no leading zeros. */
int probo_ipv4(const char *text);

/* An IPv4 address followed by a prefix length from /0 to /32. */
int probo_ipv4_with_cidr(const char *text);

/* An IPv4 address with or without a prefix length. */
int probo_ipv4_allow_cidr(const char *text);

/* An IPv6 address ("2001:db8::1", "::ffff:192.0.2.1"), with a zone index
 * ("%eth0") allowed after an address that starts with "fe80:". */
int probo_ipv6(const char *text);

/* An IPv6 address followed by a prefix length from /0 to /128. */
int probo_ipv6_with_cidr(const char *text);

/* An IPv6 address with or without a prefix length. */
int probo_ipv6_allow_cidr(const char *text);

/* ---- URIs and proxies --------------------------------------------------- */

/* A URI authority: [user[:password]@]host[:port], the host a host name, an
 * IPv4 address or a bracketed IPv6 address; require_port makes the port
 * mandatory.  The empty text answers 1. */
int probo_uri_authority(const char *text, bool require_port);

/* A URI path-abempty: path characters, '/' and %XX escapes, in any
 * order.  NULL and the empty text answer 1. */
bool probo_uri_path_abempty(const char *text);

/* The same check as probo_uri_path_abempty. */
bool probo_path_abempty(const char *text);

/* An authority followed by an optional path ("host:8080/a/b").  The
 * empty text answers 0. */
int probo_authority_and_path(const char *text);

/* A proxy URL: http://, https://, socks4:// or socks5:// (any case), then
 * an authority with a port.  The empty text answers 1. */
int probo_proxy(const char *text);

/* A comma-separated list of host names (one leading '.' allowed), IPv4 and
 * IPv6 addresses and networks, at most 4096 bytes.  The empty list answers
 * 1. */
int probo_noproxy(const char *text);

#ifdef __cplusplus
}
#endif

#endif /* PROBO_H */
