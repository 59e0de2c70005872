// URI and proxy checks: authorities, paths, proxy URLs and no-proxy lists.
//
// These checkers judge only the shape of the whole text; each component is
// handed to the checker that owns its rule, called by its exported name so
// that a program that replaces one checker sees it used everywhere:
//
//   probo_proxy              -> probo_uri_authority (port required)
//   probo_authority_and_path -> probo_uri_path_abempty, probo_uri_authority
//   probo_uri_authority      -> probo_ipv6 | probo_ipv4 | probo_fqdn, probo_int
//   probo_noproxy            -> probo_fqdn, probo_ipv6_allow_cidr, probo_ipv4_allow_cidr
#include <stddef.h>
#include <string.h>
#include <strings.h>

#include "internal.h"

using namespace probo;

namespace {

// ---- Authority --------------------------------------------------------------

// Whole authority.  Long enough for any real user, password and host; the
// bound keeps the work of one call small whatever the caller passes.
constexpr size_t max_authority = 511;

// Printable bytes that may stand nowhere in an authority: quotes, '=' and
// backslash are what breaks the shell, INI and URL-parser code that such
// settings end up in.  Non-ASCII, white space and control bytes are
// screened out with them.
constexpr byte_set screened_printable{"\"'=\\"};

// Beyond the alphanumerics: the bytes a user may hold, and the further ones
// a password may hold.  No percent-encoding: '%' is in neither set.
constexpr byte_set user_marks{"_-."};
constexpr byte_set password_marks{"_-.!&()*+,/<>?[]~"};

// The port is any decimal number a TCP or UDP port can be.
constexpr const char *min_port = "0";
constexpr const char *max_port = "65535";

bool is_screened_out(const locale_classes &cls, unsigned char c)
{
    return !is_ascii(c) || cls.space(c) || cls.cntrl(c) || screened_printable.contains(c);
}

bool is_user_byte(const locale_classes &cls, unsigned char c)
{
    return cls.alnum(c) || user_marks.contains(c);
}

bool is_password_byte(const locale_classes &cls, unsigned char c)
{
    return cls.alnum(c) || password_marks.contains(c);
}

// userinfo = user [ ":" password ], ended by the '@' at `at`.
// The user runs to the first ':'; everything from there to the '@' is
// password bytes and ':', and the part after the last ':' is not empty.
bool check_userinfo(const locale_classes &cls, const char *text, const char *at)
{
    const char *p = text;
    if (p == at || *p == ':')
        return false;  // empty user
    for (; p < at && *p != ':'; ++p)
        if (!is_user_byte(cls, byte_at(p)))
            return false;
    if (p == at)
        return true;  // no password
    const char *last_colon = p;
    for (++p; p < at; ++p) {
        if (*p == ':')
            last_colon = p;
        else if (!is_password_byte(cls, byte_at(p)))
            return false;
    }
    return last_colon + 1 < at;  // empty password
}

// host = "[" IPv6 "]" / IPv4 / host name, read from a copy that is cut at
// the end of the host.  Answers where the port part begins in the text
// (at `end`, the end of the text, when there is none), or null when the
// host is not acceptable or the copy cannot be made.
const char *check_host(const locale_classes &cls, const char *host, const char *end)
{
    const text_copy copy(host);
    char *h = copy.data();
    if (h == nullptr)
        return nullptr;

    if (h[0] == '[') {
        char *close = strchr(h, ']');
        if (close == nullptr)
            return nullptr;
        *close = '\0';
        if (probo_ipv6(h + 1) == 0)
            return nullptr;
        return host + (close - h) + 1;
    }

    char *colon = strchr(h, ':');
    if (colon != nullptr)
        *colon = '\0';
    // The first byte alone chooses the rule: a name that starts with a digit
    // is read as an IPv4 address, so "1host" and "123" are refused.
    const unsigned char first = byte_at(h);
    int accepted;
    if (cls.digit(first))
        accepted = probo_ipv4(h);
    else if (cls.alpha(first))
        accepted = probo_fqdn(h);
    else
        return nullptr;
    if (accepted == 0)
        return nullptr;
    return colon != nullptr ? host + (colon - h) : end;
}

// ---- Paths ------------------------------------------------------------------

// pchar without the alphanumerics and '%', plus the segment separator:
// unreserved marks, sub-delims, ':' and '@', and '/'.
constexpr byte_set path_marks{"-._~" "!$&'()*+,;=" ":@" "/"};

// A percent-encoded octet: two hexadecimal digits, both ASCII.
bool is_escape_digit(const locale_classes &cls, unsigned char c)
{
    return is_ascii(c) && cls.xdigit(c);
}

// A path byte that stands for itself: a letter or digit of the locale or a
// mark, never '%' and never a byte at or above 0x80, whatever the locale
// says of it.
bool is_plain_path_byte(const locale_classes &cls, unsigned char c)
{
    return is_ascii(c) && c != '%' && (cls.alnum(c) || path_marks.contains(c));
}

// The two bytes after a '%' at p: both must be there and be hexadecimal
// digits.  The first test stops at the NUL, so the second byte is read only
// when the first one exists.
bool is_escape(const locale_classes &cls, const char *p)
{
    return is_escape_digit(cls, byte_at(p + 1)) && is_escape_digit(cls, byte_at(p + 2));
}

// Past this many bytes a path is checked with a table made for the call:
// building it costs about as much as checking that many bytes one by one.
constexpr size_t path_table_after = 256;

// The path alphabet of the calling thread's locale as one table, so that the
// bulk of a long path costs one load and one test per byte.
class path_alphabet {
public:
    explicit path_alphabet(const locale_classes &cls) : cls_(cls), plain_{}
    {
        for (unsigned c = 1; c < 0x80; ++c)
            plain_[c] = is_plain_path_byte(cls, static_cast<unsigned char>(c));
    }

    bool accepts(const char *p) const
    {
        for (;;) {
            // Four bytes at a time while all of them are plain path bytes;
            // each test stops at the first byte that is not, so nothing past
            // the terminating NUL (which is not plain) is read.
            while (plain_[byte_at(p)] && plain_[byte_at(p + 1)] && plain_[byte_at(p + 2)] &&
                   plain_[byte_at(p + 3)])
                p += 4;
            while (plain_[byte_at(p)])
                ++p;
            const unsigned char c = byte_at(p);
            if (c == '\0')
                return true;
            if (c != '%' || !is_escape(cls_, p))
                return false;
            p += 3;
        }
    }

private:
    const locale_classes &cls_;
    bool plain_[256];
};

// ---- Proxy URLs -------------------------------------------------------------

constexpr size_t max_proxy = 511;

struct scheme {
    const char *prefix;  // scheme name, ':' and the two slashes of the authority
    size_t length;
};

// The schemes proxy settings use, tried in this order.
constexpr scheme proxy_schemes[] = {
    {"http://", 7},
    {"https://", 8},
    {"socks4://", 9},
    {"socks5://", 9},
};

// ---- No-proxy lists ---------------------------------------------------------

constexpr size_t max_noproxy = 4096;
constexpr char noproxy_separator[] = ",";
// Entries longer than a host name skip the host name test; the count
// includes a leading dot.
constexpr size_t max_noproxy_host = 255;

// entry = [ "." ] host name / IPv6 [ prefix ] / IPv4 [ prefix ]
bool check_noproxy_entry(const char *entry, size_t length)
{
    if (length >= 1 && length <= max_noproxy_host) {
        // ".example.com" matches the domain and every name below it.
        const char *name = entry[0] == '.' ? entry + 1 : entry;
        if (probo_fqdn(name) != 0)
            return true;
    }
    return probo_ipv6_allow_cidr(entry) != 0 || probo_ipv4_allow_cidr(entry) != 0;
}

}  // namespace

PROBO_EXPORT int probo_uri_authority(const char *text, bool require_port)
{
    if (text == nullptr)
        return 0;
    const size_t length = strnlen(text, max_authority + 1);
    if (length == 0)
        return 1;
    if (length > max_authority)
        return 0;

    const locale_classes cls;
    for (const char *p = text; *p != '\0'; ++p)
        if (is_screened_out(cls, byte_at(p)))
            return 0;

    // Only the first '@' separates; a later one falls into the host or the
    // port, which refuse it.
    const char *host = text;
    if (const char *at = strchr(text, '@')) {
        if (!check_userinfo(cls, text, at))
            return 0;
        host = at + 1;
    }

    const char *port = check_host(cls, host, text + length);
    if (port == nullptr)
        return 0;
    if (*port == '\0')
        return require_port ? 0 : 1;
    if (*port != ':' || port[1] == '\0')
        return 0;
    return probo_int(port + 1, min_port, max_port) != 0;
}

PROBO_EXPORT bool probo_uri_path_abempty(const char *text)
{
    if (text == nullptr)
        return true;
    const locale_classes cls;
    const char *p = text;
    for (size_t scanned = 0;; ++scanned) {
        if (scanned == path_table_after) {
            // A long path: go on with a table of the path alphabet made for
            // this call, one load per byte.
            path_alphabet alphabet(cls);
            return alphabet.accepts(p);
        }
        const unsigned char c = byte_at(p);
        if (c == '\0')
            return true;
        if (c == '%') {
            if (!is_escape(cls, p))
                return false;
            p += 3;
        } else if (is_plain_path_byte(cls, c)) {
            ++p;
        } else {
            return false;
        }
    }
}

PROBO_EXPORT bool probo_path_abempty(const char *text)
{
    return probo_uri_path_abempty(text);
}

PROBO_EXPORT int probo_authority_and_path(const char *text)
{
    if (text == nullptr || *text == '\0')
        return 0;
    const text_copy copy(text);
    char *authority = copy.data();
    if (authority == nullptr)
        return 0;

    // The authority ends at the first '/', and the path starts there.
    char *slash = strchr(authority, '/');
    if (slash == authority)
        return 0;  // no authority
    if (slash != nullptr) {
        if (!probo_uri_path_abempty(slash))
            return 0;
        *slash = '\0';
    }
    return probo_uri_authority(authority, false) != 0;
}

PROBO_EXPORT int probo_proxy(const char *text)
{
    if (text == nullptr)
        return 0;
    const size_t length = strnlen(text, max_proxy + 1);
    if (length == 0)
        return 1;  // an empty setting: no proxy
    if (length > max_proxy)
        return 0;

    for (const scheme &s : proxy_schemes) {
        if (strncasecmp(text, s.prefix, s.length) != 0)
            continue;
        const char *authority = text + s.length;
        if (*authority == '\0')
            return 0;
        // A proxy has no default port: the setting must name it.
        return probo_uri_authority(authority, true) != 0;
    }
    return 0;
}

PROBO_EXPORT int probo_noproxy(const char *text)
{
    if (text == nullptr)
        return 0;
    if (strnlen(text, max_noproxy + 1) > max_noproxy)
        return 0;
    if (*text == '\0')
        return 1;  // an empty list: nothing bypasses the proxy
    const text_copy copy(text);
    char *rest = copy.data();
    if (rest == nullptr)
        return 0;

    // strsep yields n + 1 entries for n separators, empty ones included,
    // and an empty entry fails every test.
    while (rest != nullptr) {
        char *entry = strsep(&rest, noproxy_separator);
        const size_t length = rest != nullptr ? static_cast<size_t>(rest - entry - 1) : strlen(entry);
        if (!check_noproxy_entry(entry, length))
            return 0;
    }
    return 1;
}
