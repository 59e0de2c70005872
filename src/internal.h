// SPDX-License-Identifier: MIT
// What the checkers share: the export marker, the byte classes, the
// temporary copy and the two ways a checker reports.  Nothing here is
// visible outside the shared objects.
#ifndef PROBO_INTERNAL_H
#define PROBO_INTERNAL_H

#include <ctype.h>
#include <locale.h>
#include <stddef.h>

#include "probo.h"
#include "probo-explain.h"
#include "report.h"

// The build hides every symbol by default; only the checkers marked with
// this, and named in the version script, are exported.
#define PROBO_EXPORT extern "C" __attribute__((visibility("default")))

namespace probo {
inline namespace PROBO_BUILD {

// Every byte test starts from the byte's unsigned value.  Plain char is
// signed on x86_64 and unsigned on AArch64, and glibc's classification
// functions are undefined for negative arguments other than EOF, so no
// byte reaches a test as a plain char.
inline unsigned char byte_at(const char *p) { return static_cast<unsigned char>(*p); }

// ---- Fixed byte ranges: the same in every locale --------------------------
// Digits of numbers, octets, prefix lengths and IPv6 groups.

constexpr bool is_ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_nonzero_digit(unsigned char c) { return c >= '1' && c <= '9'; }
constexpr int ascii_digit_value(unsigned char c) { return c - '0'; }
constexpr bool is_ascii_hex_digit(unsigned char c)
{
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr bool is_ascii(unsigned char c) { return c < 0x80; }

// ---- Fixed byte sets -------------------------------------------------------
// A set of bytes written out as a string literal, so the set reads in the
// source as it reads in the grammar; membership is one table load.
class byte_set {
public:
    constexpr explicit byte_set(const char *bytes) : member_{}
    {
        for (; *bytes != '\0'; ++bytes)
            member_[static_cast<unsigned char>(*bytes)] = true;
    }
    constexpr bool contains(unsigned char c) const { return member_[c]; }

private:
    bool member_[256];
};

// ---- The calling thread's locale ------------------------------------------
// Letters, digits and the other named classes are whatever the current
// locale says they are; in the C locale they are the ASCII classes.
//
// The classes are read from glibc's classification table for the calling
// thread, the table that isalnum() and its siblings consult.  A checker
// takes the table once when it starts, so a byte test in a scanning loop
// is a load and a mask instead of a function call.  The table has an entry
// for every unsigned byte value, which is all these tests ever see.
// The C locale's alnum, xdigit, space, cntrl, lower and digit bits of the
// ASCII bytes, as its classification table holds them.
struct ascii_class_bits {
    unsigned short bits[0x80];
};
constexpr ascii_class_bits c_locale_ascii_of()
{
    ascii_class_bits t{};
    for (unsigned c = 0; c < 0x80; ++c) {
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
        const bool hex_letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'f';
        const bool space = (c >= '\t' && c <= '\r') || c == ' ';
        const bool cntrl = c < 0x20 || c == 0x7f;
        const bool lower = c >= 'a' && c <= 'z';
        t.bits[c] = static_cast<unsigned short>((digit || letter ? _ISalnum : 0) |
                                                (digit || hex_letter ? _ISxdigit : 0) |
                                                (space ? _ISspace : 0) | (cntrl ? _IScntrl : 0) |
                                                (lower ? _ISlower : 0) | (digit ? _ISdigit : 0));
    }
    return t;
}
constexpr ascii_class_bits c_locale_ascii = c_locale_ascii_of();

#ifdef __GLIBC__
// glibc's classification table of the C locale, the one every thread has
// until a program sets a locale: a fixed object of the C library, the same
// for the life of the process, so taken once when the library is loaded
// (null only in code run before that).  Asked for the C locale alone,
// newlocale hands back glibc's own object for it, allocating nothing, and
// freeing that does nothing.
inline const unsigned short *c_locale_table_of()
{
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (c == static_cast<locale_t>(0))
        return nullptr;
    const unsigned short *const table = c->__ctype_b;
    freelocale(c);
    return table;
}
inline const unsigned short *const c_locale_table = c_locale_table_of();
#endif

class locale_classes {
public:
    locale_classes() : table_(*__ctype_b_loc()) {}

    bool alnum(unsigned char c) const { return has(c, _ISalnum); }
    bool alpha(unsigned char c) const { return has(c, _ISalpha); }
    bool digit(unsigned char c) const { return has(c, _ISdigit); }
    bool lower(unsigned char c) const { return has(c, _ISlower); }
    bool xdigit(unsigned char c) const { return has(c, _ISxdigit); }
    bool space(unsigned char c) const { return has(c, _ISspace); }
    bool cntrl(unsigned char c) const { return has(c, _IScntrl); }
    // Either class, in one table load.
    bool lower_or_digit(unsigned char c) const { return has(c, _ISlower | _ISdigit); }

    // Whether this locale gives every ASCII byte the classes of `mask`
    // (of alnum, xdigit, space, cntrl, lower and digit) exactly as the C
    // locale does: then the block roads, which know the C locale's classes,
    // may judge ASCII bytes.  One pass over 128 table entries, which the
    // compiler does a vector at a time.
    bool ascii_as_in_c_locale(int mask) const
    {
#ifdef __GLIBC__
        if (table_ == c_locale_table)
            return true;
#endif
        unsigned short differ = 0;
        for (unsigned c = 0; c < 0x80; ++c)
            differ = static_cast<unsigned short>(differ | ((table_[c] ^ c_locale_ascii.bits[c]) & mask));
        return differ == 0;
    }

private:
    bool has(unsigned char c, int mask) const { return (table_[c] & mask) != 0; }


    const unsigned short *table_;
};

// The locale's lower-case mapping of one byte.
inline unsigned char to_lower(unsigned char c) { return static_cast<unsigned char>(tolower(c)); }

// ---- Temporary copies -----------------------------------------------------
// A checker that has to cut its input cuts a heap copy of it instead.  The
// copy is freed when the owner goes out of scope, so every return path
// releases it; a failed copy leaves data() null and the checker answers 0.
class text_copy {
public:
    explicit text_copy(const char *text);
    ~text_copy();
    text_copy(const text_copy &) = delete;
    text_copy &operator=(const text_copy &) = delete;

    char *data() const { return data_; }

private:
    char *data_;
};

}  // namespace PROBO_BUILD
}  // namespace probo

#endif  // PROBO_INTERNAL_H
