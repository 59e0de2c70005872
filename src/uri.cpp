// SPDX-License-Identifier: MIT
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
//
// The twins call the twins along the same roads (PROBO_ASK), and report
// every offset in the text their caller passed.
#include <stddef.h>
#include <string.h>
#include <stdint.h>
#include <strings.h>

#include "blocks.h"
#include "cpu.h"
#include "internal.h"
#include "mistakes.h"
#include "parse.h"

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

// A port is a number of its own kind: the number check's reasons in the
// words of a port.
probo_reason port_reason(probo_reason number)
{
    switch (number) {
    case PROBO_REASON_NUMBER_LEADING_ZERO:
        return PROBO_REASON_PORT_LEADING_ZERO;
    case PROBO_REASON_NUMBER_TOO_LARGE:
        return PROBO_REASON_PORT_TOO_LARGE;
    default:  // no digit, a sign, or bytes after the digits
        return PROBO_REASON_PORT_BYTE_NOT_ALLOWED;
    }
}

// ---- Where the parts of an authority stand ---------------------------------
// The rules below ask a scan of the text where the first byte of a kind
// stands in [from, to): an offset from the text's first byte, or `to` when
// there is none.  Two scans answer alike: one reads the bytes as it is
// asked, with the thread's classes; the other reads the text once, in
// blocks, into bit masks, by the C locale's classes, and serves a locale
// that classifies ASCII as the C locale does.

// Byte by byte, with the thread's classes.
class byte_scan {
public:
    byte_scan(const locale_classes &cls, const char *text)
        : cls_(cls), text_(text), length_(strnlen(text, max_authority + 1))
    {
    }

    // The text's length, or max_authority + 1 when it is longer.
    size_t length() const { return length_; }

    size_t screened() const
    {
        size_t i = 0;
        while (i < length_ && !is_screened_out(cls_, byte_at(text_ + i)))
            ++i;
        return i;
    }
    size_t at() const { return find('@', 0, length_); }
    size_t colon(size_t from, size_t to) const { return find(':', from, to); }
    size_t close(size_t from, size_t to) const { return find(']', from, to); }
    size_t not_user(size_t from, size_t to) const
    {
        while (from < to && is_user_byte(cls_, byte_at(text_ + from)))
            ++from;
        return from;
    }
    // Neither a password byte nor ':'.
    size_t not_password(size_t from, size_t to) const
    {
        while (from < to && (text_[from] == ':' || is_password_byte(cls_, byte_at(text_ + from))))
            ++from;
        return from;
    }

private:
    size_t find(char c, size_t from, size_t to) const
    {
        const void *found = memchr(text_ + from, c, to - from);
        return found != nullptr ? static_cast<size_t>(static_cast<const char *>(found) - text_) : to;
    }

    const locale_classes &cls_;
    const char *text_;
    size_t length_;
};

#if PROBO_BLOCK_ROAD
// In bit masks, read in vectors of 16 (src/blocks.h): bit skip + i,
// counted across the 16-bit masks of the blocks, for the byte at offset i,
// the text's first byte standing `skip` bytes into the aligned block that
// holds it.  The authority's block road: every answer must be byte_scan's,
// its byte road.
class mask_scan {
public:
    explicit mask_scan(const char *text) { read(text); }

    size_t length() const { return length_; }
    size_t screened() const { return first(screened_, 0, length_); }
    size_t at() const { return first(at_, 0, length_); }
    size_t colon(size_t from, size_t to) const { return first(colon_, from, to); }
    size_t close(size_t from, size_t to) const { return first(close_, from, to); }
    // Read again when asked: only a text with user information asks.
    size_t not_user(size_t from, size_t to) const { return reread<user_bytes>(from, to); }
    size_t not_password(size_t from, size_t to) const { return reread<password_bytes>(from, to); }

private:
    // One 16-bit mask per block, the text's first byte `skip` bytes into
    // the first block; room for the blocks up to the one that holds offset
    // max_authority + 1, and three more, cleared, so that a 64-bit word
    // read from them is all known.
    static constexpr unsigned blocks = (15 + max_authority + 1) / 16 + 1 + 3;
    using mask = uint16_t[blocks];

    static uint64_t word(const mask &m, size_t block)
    {
        return uint64_t{m[block]} | uint64_t{m[block + 1]} << 16 | uint64_t{m[block + 2]} << 32 |
               uint64_t{m[block + 3]} << 48;
    }

    static void clear_after(mask &m, unsigned last) { m[last + 1] = m[last + 2] = m[last + 3] = 0; }

    // Sixty-four bits at a time, from the block that holds `from`.  A
    // window with no bit set answers its end, so the search has one exit
    // for the usual text, which one window holds whole.
    size_t first(const mask &m, size_t from, size_t to) const
    {
        const size_t end = skip_ + to;
        for (size_t bit = skip_ + from;;) {
            const unsigned shift = bit % 16;
            const uint64_t x = word(m, bit / 16) >> shift;
            const size_t window_end = bit - shift + 64;
            // (The top bit makes the count defined, and the choice a move.)
            const size_t hit = bit + lowest64(x | uint64_t{1} << 63);
            const size_t found = x != 0 ? hit : window_end;
            // The last window first: that test goes the same way for
            // every text one window holds.
            if (window_end >= end || x != 0)
                return (found < end ? found : end) - skip_;
            bit = window_end;
        }
    }

    // The blocks are read whole (blocks::read_block), from the one that
    // holds the first byte to the one that holds the NUL, or byte
    // max_authority + 1 of a longer text.  The bytes of the first block
    // before the text and of the last after the NUL play no part: their
    // bits are cleared.
    void read(const char *text)
    {
        using namespace blocks;
        base_ = reinterpret_cast<const char *>(reinterpret_cast<uintptr_t>(text) & ~uintptr_t{15});
        skip_ = static_cast<unsigned>(text - base_);
        unsigned valid = (0xffffu << skip_) & 0xffffu;
        for (unsigned b = 0;; ++b, valid = 0xffffu) {
            vec v;
            read_block(base_ + 16 * b, v);
            const unsigned nul = bits_of(is(v, '\0')) & valid;
            // The bytes before the NUL.  (Counted, not isolated with
            // nul & -nul: valgrind then knows the bits after it are clear.)
            if (nul != 0)
                valid &= (1u << lowest(nul)) - 1;
            // Bytes at or above 0x80 are below ' ' + 1 as signed bytes.
            const vec screened = either(either(below(v, ' ' + 1), is(v, 0x7f)),
                                        either(either(is(v, '"'), is(v, '\'')), either(is(v, '='), is(v, '\\'))));
            screened_[b] = static_cast<uint16_t>(bits_of(screened) & valid);
            at_[b] = static_cast<uint16_t>(bits_of(is(v, '@')) & valid);
            colon_[b] = static_cast<uint16_t>(bits_of(is(v, ':')) & valid);
            close_[b] = static_cast<uint16_t>(bits_of(is(v, ']')) & valid);
            if (nul != 0 || 16 * b + 16 > skip_ + max_authority + 1) {
                // No NUL up to offset max_authority + 1: a longer text.
                length_ = nul != 0 ? 16 * b + lowest(nul) - skip_ : max_authority + 1;
                clear_after(screened_, b);
                clear_after(at_, b);
                clear_after(colon_, b);
                clear_after(close_, b);
                return;
            }
        }
    }

    // The bytes a user may hold, by the C locale's classes.
    static blocks::vec user_bytes(blocks::vec v)
    {
        using namespace blocks;
        return either(either(is_digit(v), within(folded(v), 'a', 26)), either(is(v, '_'), within(v, '-', 2)));
    }

    // The bytes a password may hold, and ':'.  Of password_marks, '(' to
    // '/' are ( ) * + , - . / and '>' to '?' are > ?
    static blocks::vec password_bytes(blocks::vec v)
    {
        using namespace blocks;
        return either(either(either(user_bytes(v), is(v, ':')), either(is(v, ']'), within(v, '(', 8))),
                      either(either(either(is(v, '!'), is(v, '&')), either(is(v, '<'), within(v, '>', 2))),
                             either(is(v, '['), is(v, '~'))));
    }

    // The first byte in [from, to) that is not of `Bytes`, read again
    // block by block from the aligned block that holds `from`; `to` is at
    // most the length, so no block past the NUL's is read.  The count that
    // finds it stops at a bit set past the block (16: none there), with no
    // test of the whole mask: the bits past the NUL are noise (and under
    // valgrind undefined), and the byte at `to`, the part's end, is never
    // of `Bytes`, so the count stops before them.
    template <blocks::vec (*Bytes)(blocks::vec)>
    size_t reread(size_t from, size_t to) const
    {
        using namespace blocks;
        const size_t end = skip_ + to;
        for (size_t bit = skip_ + from; bit < end; bit = (bit | 15) + 1) {
            vec v;
            read_block(base_ + bit / 16 * 16, v);
            const unsigned out = ~bits_of(Bytes(v)) & (0xffffu << (bit % 16));
            const unsigned at = lowest(out | 0x10000u);
            const size_t found = bit / 16 * 16 + at;
            if (at < 16 && found < end)
                return found - skip_;
        }
        return to;
    }

    const char *base_;
    unsigned skip_;
    size_t length_;
    mask screened_, at_, colon_, close_;
};
#endif

// userinfo = user [ ":" password ], ended by the '@' at offset `at`.
// The user runs to the first ':'; everything from there to the '@' is
// password bytes and ':', and the part after the last ':' is not empty.
template <class Report, class Scan>
int check_userinfo(Report &r, const Scan &scan, const char *text, size_t at)
{
    const size_t colon = scan.colon(0, at);  // 0 too when the '@' is first
    if (colon == 0)
        return r.reject(PROBO_REASON_USER_EMPTY, text);
    if (const size_t bad = scan.not_user(0, colon); bad < colon)
        return r.reject(PROBO_REASON_USER_BYTE_NOT_ALLOWED, text + bad);
    if (colon == at) {
        r.userinfo(colon, at);
        return 1;  // no password
    }
    if (const size_t bad = scan.not_password(colon + 1, at); bad < at)
        return r.reject(PROBO_REASON_PASSWORD_BYTE_NOT_ALLOWED, text + bad);
    if (text[at - 1] == ':')
        return r.reject(PROBO_REASON_PASSWORD_EMPTY, text + at);
    r.userinfo(colon, at);
    return 1;
}

// host = "[" IPv6 "]" / IPv4 / host name, from offset `host` of a text of
// `length` bytes, read from a copy that is cut at the end of the host.
// Answers where the port part begins in the text (at the end of the text
// when there is none), or null when the host is not acceptable or the copy
// cannot be made.
template <class Report, class Scan>
const char *check_host(Report &r, const locale_classes &cls, const Scan &scan, const char *text, size_t host,
                       size_t length)
{
    const text_copy copy(text + host);
    char *h = copy.data();
    if (h == nullptr) {
        r.reject(PROBO_REASON_OUT_OF_MEMORY, text + host);
        return nullptr;
    }

    if (h[0] == '[') {
        const size_t close = scan.close(host + 1, length);
        if (close == length) {
            // Unclosed: what was written may still be a good beginning.
            if (Report::looks_further) {
                r.cap(text + length, PROBO_REASON_HOST_BRACKET_UNCLOSED);
                if (PROBO_ASK(r, text + host + 1, ipv6, h + 1))
                    r.accept();
                else
                    r.pass_on();
            }
            return nullptr;
        }
        h[close - host] = '\0';
        if (!PROBO_ASK(r, text + host + 1, ipv6, h + 1)) {
            r.pass_on();
            return nullptr;
        }
        r.host(PROBO_HOST_IPV6, text + host + 1, text + close);
        return text + close + 1;
    }

    const size_t colon = scan.colon(host, length);
    h[colon - host] = '\0';  // at the copy's NUL when there is no port
    // The first byte alone chooses the rule: a name that starts with a digit
    // is read as an IPv4 address, so "1host" and "123" are refused.
    const unsigned char first = byte_at(h);
    int accepted;
    if (cls.digit(first)) {
        accepted = PROBO_ASK(r, text + host, ipv4, h);
    } else if (cls.alpha(first)) {
        accepted = PROBO_ASK(r, text + host, fqdn, h);
    } else {
        r.reject(first == '\0' ? PROBO_REASON_HOST_MISSING : PROBO_REASON_HOST_FIRST_BYTE, text + host);
        return nullptr;
    }
    if (accepted == 0) {
        r.pass_on();
        return nullptr;
    }
    r.host(cls.digit(first) ? PROBO_HOST_IPV4 : PROBO_HOST_NAME, text + host, text + colon);
    return text + colon;
}

template <class Report, class Scan>
int judge_authority(Report &r, const locale_classes &cls, const Scan &scan, const char *text, bool require_port)
{
    const size_t length = scan.length();
    if (length > max_authority) {
        if (!Report::looks_further)
            return 0;
        r.cap(text + max_authority, PROBO_REASON_AUTHORITY_TOO_LONG);
    }

    if (const size_t screened = scan.screened(); screened < length) {
        if (!Report::looks_further)
            return 0;
        // The parts are still read, so that a fault before this byte is
        // the one reported.
        r.cap(text + screened, PROBO_REASON_AUTHORITY_BYTE_NOT_ALLOWED);
    }

    // Only the first '@' separates; a later one falls into the host or the
    // port, which refuse it.
    size_t host = 0;
    if (const size_t at = scan.at(); at < length) {
        if (!check_userinfo(r, scan, text, at))
            return 0;
        host = at + 1;
    }

    const char *port = check_host(r, cls, scan, text, host, length);
    if (port == nullptr)
        return 0;
    if (*port == '\0')
        return require_port ? r.reject(PROBO_REASON_PORT_REQUIRED, port) : r.accept();
    if (*port != ':')
        return r.reject(PROBO_REASON_HOST_TRAILING_BYTES, port);
    if (port[1] == '\0')
        return r.reject(PROBO_REASON_PORT_EMPTY, port + 1);
    if (!PROBO_ASK(r, port + 1, int, port + 1, min_port, max_port))
        return r.pass_on(port_reason);
    r.port(port + 1, text + length);
    return r.accept();
}

// Inline in the exported checker, which is then the whole of a call.
template <class Report>
inline __attribute__((always_inline)) int check_authority(Report &r, const char *text, bool require_port)
{
    if (text == nullptr)
        return r.reject(PROBO_REASON_NULL_ARGUMENT, text);
    if (*text == '\0')
        return r.accept();
    const locale_classes cls;
    int answer;
#if PROBO_BLOCK_ROAD
    if (cls.ascii_as_in_c_locale(_ISalnum | _ISspace | _IScntrl))
        answer = judge_authority(r, cls, mask_scan(text), text, require_port);
    else
#endif
        answer = judge_authority(r, cls, byte_scan(cls, text), text, require_port);
    if (Report::looks_further && answer == 0)
        r.rename([text](const char *at, probo_reason why) { return authority_mistake(text, at, why); });
    return answer;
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

// Why the '%' at p does not start an escape: the first of the two bytes
// after it that is no hexadecimal digit, or the end where it comes early.
template <class Report>
int reject_escape(Report &r, const locale_classes &cls, const char *p)
{
    const char *bad = is_escape_digit(cls, byte_at(p + 1)) ? p + 2 : p + 1;
    return r.reject(*bad == '\0' ? PROBO_REASON_ESCAPE_TRUNCATED : PROBO_REASON_ESCAPE_NOT_HEX, bad);
}

// A byte no path holds, at p.  The twins name a control character (the
// carriage return or tab of a line read from a file) and white space left
// at the start or end of the value for what they are.
template <class Report>
int reject_path_byte(Report &r, const char *p)
{
    probo_reason why = PROBO_REASON_PATH_BYTE_NOT_ALLOWED;
    if constexpr (Report::looks_further)
        why = stray_byte(r.base(), p, why);
    return r.reject(why, p);
}

// One step of the path rule at p: past a plain byte or an escape, answering
// path_goes_on, or the verdict at the end of the text or at a fault.
constexpr int path_goes_on = -1;

template <class Report>
int path_step(Report &r, const locale_classes &cls, const char *&p)
{
    const unsigned char c = byte_at(p);
    if (c == '\0')
        return r.accept();
    if (c == '%') {
        if (!is_escape(cls, p))
            return reject_escape(r, cls, p);
        p += 3;
    } else if (is_plain_path_byte(cls, c)) {
        ++p;
    } else {
        return reject_path_byte(r, p);
    }
    return path_goes_on;
}

// Past this many bytes a path is checked in blocks (src/blocks.h), or, in a
// locale that classifies ASCII otherwise or on a processor without a block
// road, with a table made for the call: setting up either costs about as
// much as checking that many bytes one by one.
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

    template <class Report>
    bool accepts(Report &r, const char *p) const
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
                return r.accept();
            if (c != '%')
                return reject_path_byte(r, p);
            if (!is_escape(cls_, p))
                return reject_escape(r, cls_, p);
            p += 3;
        }
    }

private:
    const locale_classes &cls_;
    bool plain_[256];
};

#if PROBO_BLOCK_ROAD
#if defined(__x86_64__)
using path_road = const char *(*)(const char *);

__attribute__((flatten)) const char *path_run_sse2(const char *p)
{
    return blocks::good_run<blocks::sse2>(p);
}

__attribute__((flatten, target("ssse3"))) const char *path_run_ssse3(const char *p)
{
    return blocks::vector_run<blocks::ssse3>(p);
}

__attribute__((flatten, target("avx2"))) const char *path_run_avx2(const char *p)
{
    return blocks::vector_run<blocks::avx2>(p);
}

}  // namespace

// The road is chosen once, by the dynamic loader, through glibc's IFUNC:
// nothing is stored, nothing changes after the library is loaded.  glibc
// says whether the processor has AVX2 (and the kernel keeps its registers)
// or SSSE3, as for its own string functions; its tunable glibc.cpu.hwcaps
// sets a narrower road: -AVX2 the SSSE3 one, -AVX2,-SSSE3 the SSE2 one
// (the tests use it to run all three).
//
// The resolver runs before a sanitizer's runtime is ready, uninstrumented,
// and does the work of the header's x86_cpu_active itself (src/cpu.h).  Its name is
// the build's own, so that both static archives can be linked into one
// program.
#define PROBO_PATH_ROAD_CHOOSER PROBO_JOIN(probo_choose_path_road_, PROBO_BUILD)
extern "C" __attribute__((visibility("hidden"), no_sanitize("address", "thread", "undefined"))) path_road
PROBO_PATH_ROAD_CHOOSER()
{
    return cpu_feature_active(x86_cpu_AVX2) ? path_run_avx2
           : cpu_feature_active(x86_cpu_SSSE3) ? path_run_ssse3
                                               : path_run_sse2;
}

// In the build's namespace, not a file's own: clang gives an IFUNC symbol
// global binding, and its name must differ between the two builds.
namespace probo {
inline namespace PROBO_BUILD {
namespace blocks {
const char *path_run(const char *p) __attribute__((ifunc(PROBO_QUOTE(PROBO_PATH_ROAD_CHOOSER))));
}  // namespace blocks
}  // namespace PROBO_BUILD
}  // namespace probo

namespace {

using ::probo::PROBO_BUILD::blocks::path_run;
#else
const char *path_run(const char *p)
{
    return blocks::good_run<blocks::neon>(p);
}
#endif

// The bulk of a long path: the block road carries the text as far as its
// bytes are certainly good, and the rules read the last few bytes up to the
// verdict, which must be that of the byte road, path_alphabet::accepts.
// The rules have read path_table_after good bytes before p, more than the
// vector roads need (see vector_run).
static_assert(path_table_after >= 32, "a vector road reads the vector that holds p whole, from the text's bytes");

template <class Report>
bool check_path_in_blocks(Report &r, const locale_classes &cls, const char *p)
{
    p = path_run(p);
    for (;;)
        if (const int verdict = path_step(r, cls, p); verdict != path_goes_on)
            return verdict != 0;
}
#endif

template <class Report>
bool check_path(Report &r, const char *text)
{
    if (text == nullptr)
        return r.accept();  // no path: the empty path
    const locale_classes cls;
    const char *p = text;
    for (size_t scanned = 0;; ++scanned) {
        if (scanned == path_table_after) {
            // A long path: go on in blocks, or with a table of the path
            // alphabet made for this call, one load per byte.
#if PROBO_BLOCK_ROAD
            // The roads judge by the C locale's classes; they serve a locale
            // that classifies ASCII as it does (every locale glibc ships).
            if (cls.ascii_as_in_c_locale(_ISalnum | _ISxdigit))
                return check_path_in_blocks(r, cls, p);
#endif
            path_alphabet alphabet(cls);
            return alphabet.accepts(r, p);
        }
        if (const int verdict = path_step(r, cls, p); verdict != path_goes_on)
            return verdict != 0;
    }
}

template <class Report>
int check_authority_and_path(Report &r, const char *text)
{
    if (text == nullptr)
        return r.reject(PROBO_REASON_NULL_ARGUMENT, text);
    if (*text == '\0')
        return r.reject(PROBO_REASON_AUTHORITY_MISSING, text);
    const text_copy copy(text);
    char *authority = copy.data();
    if (authority == nullptr)
        return r.reject(PROBO_REASON_OUT_OF_MEMORY, text);

    // The authority ends at the first '/', and the path starts there.
    char *slash = strchr(authority, '/');
    if (slash == authority)
        return r.reject(PROBO_REASON_AUTHORITY_MISSING, text);
    bool path_ok = true;
    if (slash != nullptr) {
        path_ok = PROBO_ASK(r, text + (slash - authority), uri_path_abempty, slash);
        if (!path_ok) {
            r.pass_on();
            // The authority comes first in the text: a fault there is the
            // one to report.
            if (!Report::looks_further)
                return 0;
        }
        *slash = '\0';
    }
    if (!PROBO_ASK(r, text, uri_authority, authority, false))
        return r.pass_on();
    r.path(slash != nullptr ? text + (slash - authority) : nullptr);
    return path_ok ? r.accept() : 0;
}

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

// How far the text goes along the scheme prefix it shares most with,
// comparing as strncasecmp does, through the thread's lower-case table.
const char *scheme_stop(const char *text)
{
    const int32_t *lower = *__ctype_tolower_loc();
    size_t furthest = 0;
    for (const scheme &s : proxy_schemes) {
        size_t i = 0;
        while (i < s.length && lower[byte_at(text + i)] == static_cast<unsigned char>(s.prefix[i]))
            ++i;
        if (i > furthest)
            furthest = i;
    }
    return text + furthest;
}

template <class Report>
int check_proxy(Report &r, const char *text)
{
    if (text == nullptr)
        return r.reject(PROBO_REASON_NULL_ARGUMENT, text);
    const size_t length = strnlen(text, max_proxy + 1);
    if (length == 0)
        return r.accept();  // an empty setting: no proxy
    if (length > max_proxy) {
        if (!Report::looks_further)
            return 0;
        r.cap(text + max_proxy, PROBO_REASON_PROXY_TOO_LONG);
    }

    for (const scheme &s : proxy_schemes) {
        if (strncasecmp(text, s.prefix, s.length) != 0)
            continue;
        const char *authority = text + s.length;
        if (*authority == '\0')
            return r.reject(PROBO_REASON_HOST_MISSING, authority);
        // A proxy has no default port: the setting must name it.
        if (!PROBO_ASK(r, authority, uri_authority, authority, true)) {
            r.pass_on();
            r.rename([](const char *, probo_reason why) { return proxy_mistake(nullptr, 0, nullptr, why); });
            return 0;
        }
        r.scheme(static_cast<size_t>(&s - proxy_schemes), s.length - 3);
        return r.accept();
    }
    if (!Report::looks_further)
        return 0;
    r.reject(PROBO_REASON_SCHEME_NOT_SUPPORTED, scheme_stop(text));
    r.rename([&](const char *at, probo_reason why) { return proxy_mistake(text, length, at, why); });
    return 0;
}

// ---- No-proxy lists ---------------------------------------------------------

constexpr size_t max_noproxy = 4096;
constexpr char noproxy_separator = ',';
// Entries longer than a host name skip the host name test; the count
// includes a leading dot.
constexpr size_t max_noproxy_host = 255;

// entry = [ "." ] host name / IPv6 [ prefix ] / IPv4 [ prefix ], the entry
// standing at `origin` in the caller's text.
template <class Report>
bool check_noproxy_entry(Report &r, const char *entry, size_t length, const char *origin)
{
    r.begin_choice();
    if constexpr (Report::records_parts) {
        // An entry that is a dotted quad is one whatever the host-name rule
        // says of it, and the entry is good either way: the parsing report
        // asks the IPv4 rule first, and keeps what it read.
        if (is_ascii_digit(byte_at(entry)) && PROBO_ASK(r, origin, ipv4_allow_cidr, entry)) {
            r.address_entry(origin, length);
            return true;
        }
    }
    if (length >= 1 && (length <= max_noproxy_host || Report::looks_further)) {
        // ".example.com" matches the domain and every name below it.
        const bool dotted = entry[0] == '.';
        const int named = PROBO_ASK(r, origin + (dotted ? 1 : 0), fqdn, entry + (dotted ? 1 : 0));
        if (length > max_noproxy_host)
            r.limit_last(origin + max_noproxy_host, PROBO_REASON_NAME_TOO_LONG);
        else if (named != 0) {
            r.name_entry(entry, origin, length, dotted);
            return true;
        }
        r.keep_furthest();
    }
    if (PROBO_ASK(r, origin, ipv6_allow_cidr, entry)) {
        r.address_entry(origin, length);
        return true;
    }
    r.keep_furthest();
    if (PROBO_ASK(r, origin, ipv4_allow_cidr, entry)) {
        r.address_entry(origin, length);
        return true;
    }
    if (length == 0)
        return r.reject(PROBO_REASON_ENTRY_EMPTY, origin);
    r.keep_furthest();
    return r.reject_furthest();
}

template <class Report>
int check_noproxy(Report &r, const char *text)
{
    if (text == nullptr)
        return r.reject(PROBO_REASON_NULL_ARGUMENT, text);
    // The twins' text is bounded to one byte past the limit, so this is
    // its whole length in both reports.
    const size_t size = strnlen(text, max_noproxy + 1);
    if (size > max_noproxy) {
        if (!Report::looks_further)
            return 0;
        r.cap(text + max_noproxy, PROBO_REASON_LIST_TOO_LONG);
    }
    if (*text == '\0')
        return r.accept();  // an empty list: nothing bypasses the proxy
    const text_copy copy(text);
    char *entry = copy.data();
    if (entry == nullptr)
        return r.reject(PROBO_REASON_OUT_OF_MEMORY, text);

    // Each separator is cut to a NUL, as strsep would cut it, all of them
    // in one pass over the length already known.  n separators make n + 1
    // entries, empty ones included, and an empty entry fails every test.
    uint64_t separators[max_noproxy / 64 + 1];
    blocks::cut_at_byte(entry, size, noproxy_separator, separators);
    size_t word = 0;
    uint64_t left = separators[0];
    for (;;) {
        while (left == 0 && word < size / 64)
            left = separators[++word];
        const bool last = left == 0;
        const size_t at = last ? size : word * 64 + lowest64(left);
        char *const stop = copy.data() + at;
        left &= left - 1;
        if (!check_noproxy_entry(r, entry, static_cast<size_t>(stop - entry), text + (entry - copy.data()))) {
            r.rename([text](const char *where, probo_reason why) { return list_mistake(text, where, why); });
            return 0;
        }
        if (last)
            return r.accept();
        entry = stop + 1;
    }
}

}  // namespace

PROBO_EXPORT int PROBO_CHECKER(uri_authority)(const char *text, bool require_port PROBO_WHY)
{
    // Only the first '@' separates, wherever it stands.
    const report::bounded<max_authority> bounded(text, '@');
    report r(bounded.data());
    return r.finish(check_authority(r, bounded.data(), require_port) PROBO_WHY_ARG);
}

PROBO_EXPORT bool PROBO_CHECKER(uri_path_abempty)(const char *text PROBO_WHY)
{
    report r(text);
    return r.finish(check_path(r, text) PROBO_WHY_ARG);
}

PROBO_EXPORT bool PROBO_CHECKER(path_abempty)(const char *text PROBO_WHY)
{
    return PROBO_CHECKER(uri_path_abempty)(text PROBO_WHY_ARG);
}

PROBO_EXPORT int PROBO_CHECKER(authority_and_path)(const char *text PROBO_WHY)
{
    report r(text);
    return r.finish(check_authority_and_path(r, text) PROBO_WHY_ARG);
}

PROBO_EXPORT int PROBO_CHECKER(proxy)(const char *text PROBO_WHY)
{
    report r(text);
    return r.finish(check_proxy(r, text) PROBO_WHY_ARG);
}

PROBO_EXPORT int PROBO_CHECKER(noproxy)(const char *text PROBO_WHY)
{
    const report::bounded<max_noproxy> bounded(text);
    report r(bounded.data());
    return r.finish(check_noproxy(r, bounded.data()) PROBO_WHY_ARG);
}

#ifdef PROBO_EXPLAIN
// ---- Parts -------------------------------------------------------------------

PROBO_EXPORT int probo_parse_uri_authority(const char *text, bool require_port, probo_authority *parts,
                                           probo_explanation *why)
{
    return parse_with<authority_reading>(why, [&](auto tag) __attribute__((always_inline)) {
        using parsing_report = typename decltype(tag)::report;
        const typename parsing_report::template bounded<max_authority> bounded(text, '@');
        parsing_report r(bounded.data());
        const int answer = r.finish(check_authority(r, bounded.data(), require_port), why);
        if (answer != 0)
            r.fill(parts);
        return answer;
    });
}

PROBO_EXPORT int probo_parse_authority_and_path(const char *text, probo_authority_and_path_parts *parts,
                                                probo_explanation *why)
{
    return parse_with<authority_and_path_reading>(why, [&](auto tag) __attribute__((always_inline)) {
        typename decltype(tag)::report r(text);
        const int answer = r.finish(check_authority_and_path(r, text), why);
        if (answer != 0)
            r.fill(parts);
        return answer;
    });
}

PROBO_EXPORT int probo_parse_proxy(const char *text, probo_proxy_parts *parts, probo_explanation *why)
{
    return parse_with<proxy_reading>(why, [&](auto tag) __attribute__((always_inline)) {
        typename decltype(tag)::report r(text);
        const int answer = r.finish(check_proxy(r, text), why);
        if (answer != 0)
            r.fill(parts);
        return answer;
    });
}

PROBO_EXPORT int probo_parse_noproxy(const char *text, probo_noproxy_entry *entries, size_t capacity,
                                     size_t *count, probo_explanation *why)
{
    return parse_with<noproxy_reading>(why, [&](auto tag) __attribute__((always_inline)) {
        using parsing_report = typename decltype(tag)::report;
        const typename parsing_report::template bounded<max_noproxy> bounded(text);
        parsing_report r(bounded.data(), entries, capacity);
        int answer = check_noproxy(r, bounded.data());
        // The entries kept aside could not all be copied.
        if (answer != 0 && !r.complete())
            answer = r.reject(PROBO_REASON_OUT_OF_MEMORY, bounded.data());
        answer = r.finish(answer, why);
        if (answer != 0)
            r.fill(entries, count);
        return answer;
    });
}

// The plain checker of a path, for the parsing report that explains nothing.
bool probo::PROBO_BUILD::quiet_uri_path_abempty(const char *text)
{
    quiet r(text);
    return check_path(r, text);
}
#endif
