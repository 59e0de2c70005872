// SPDX-License-Identifier: MIT
// The parsing report of the probo_parse_ functions (libprobo-explain.so.1
// only): it explains as the twins do, from the same core, and keeps the
// parts of the value where the rules say they read them (the hooks of
// no_parts in src/report.h).  One reading per kind of value hides the hooks
// it keeps; the rules are the checkers' own, so a part is whatever the
// rule read, and nothing here decides what a value is.
//
// Every reading keeps its parts aside while the rules run: the caller's
// struct is written only when the text is accepted.
#ifndef PROBO_PARSE_H
#define PROBO_PARSE_H

#ifdef PROBO_EXPLAIN

#include <stdlib.h>
#include <string.h>

#include "internal.h"

namespace probo {
inline namespace PROBO_BUILD {

// A report's core with the readings of a kind of value.  `parsing`
// explains as the twins do.  `quiet_parsing` serves a caller who asks for
// no explanation: on the plain checkers' core, which stops at the first
// fault as the checker does, so the parts cost what they cost and no more.
// An accepted text is read to its end either way, and the rules call the
// same hooks on it.
template <class Core, class Reading>
class parsing_on : public Core, public Reading {
public:
    static constexpr bool records_parts = true;

    template <class... Args>
    explicit parsing_on(const char *text, Args... args) : Core(text), Reading(text, args...)
    {
    }
};

template <class Reading>
using parsing = parsing_on<explaining_core, Reading>;
template <class Reading>
using quiet_parsing = parsing_on<quiet_core, Reading>;

// The caller's struct when the text was accepted and the caller gave one,
// else the scratch one: chosen without a branch the text decides (the
// compiler would otherwise branch on the answer where the plain core
// computes it without one).  On x86_64 a conditional move, written as an
// instruction, right after the answer: the stores wait for the choice,
// and the mask below takes four steps more; elsewhere that mask, hidden
// from the compiler.  Whether the caller gave a struct is the caller's,
// and may be a branch.
template <class Parts>
inline Parts *parts_or_scratch(int answer, Parts *parts, Parts *scratch)
{
#if defined(__GNUC__) && defined(__x86_64__)
    Parts *to = parts == nullptr ? scratch : parts;
    __asm__("test %2, %2\n\tcmove %1, %0" : "+r"(to) : "r"(scratch), "r"(answer) : "cc");
    return to;
#else
    const uintptr_t accepted = opaque(static_cast<uintptr_t>(answer != 0));
    const uintptr_t keep = opaque((uintptr_t{0} - accepted) & (uintptr_t{0} - static_cast<uintptr_t>(parts != nullptr)));
    return reinterpret_cast<Parts *>((reinterpret_cast<uintptr_t>(parts) & keep) |
                                     (reinterpret_cast<uintptr_t>(scratch) & ~keep));
#endif
}

// Runs parse(tag) with the parsing report the caller asks for, named by
// the tag's `report`: the explaining one when there is an explanation to
// fill, else the quiet one.
template <class Report>
struct report_tag {
    using report = Report;
};

// A build where size counts more than the time a rejection takes
// (the WebAssembly module) sets PROBO_QUIET_PARSING to 0: one report for
// every caller, with the same answers and parts.
#ifndef PROBO_QUIET_PARSING
#define PROBO_QUIET_PARSING 1
#endif

template <class Reading, class Parse>
__attribute__((always_inline)) inline int parse_with(probo_explanation *why, Parse parse)
{
    if (!PROBO_QUIET_PARSING || why != nullptr)
        return parse(report_tag<parsing<Reading>>{});
    return parse(report_tag<quiet_parsing<Reading>>{});
}

// Clears a struct of parts by copying a cleared one: a copy of a known
// size is a few vector moves, where a memset of these sizes may become a
// slow string instruction.

// Copies and clears of parts go in pieces of at most 64 bytes, each a few
// vector moves: one copy or memset of a whole struct over 128 bytes
// becomes a string instruction (rep movs, rep stos) or a call, whose
// start costs more than the bytes it moves.
template <size_t Size>
inline void copy_pieces(unsigned char *to, const unsigned char *from)
{
    if constexpr (Size > 64) {
        memcpy(to, from, 64);
        copy_pieces<Size - 64>(to + 64, from + 64);
    } else {
        memcpy(to, from, Size);
    }
}

template <size_t Size>
inline void clear_pieces(unsigned char *to)
{
    if constexpr (Size > 64) {
        memset(to, 0, 64);
        clear_pieces<Size - 64>(to + 64);
    } else {
        memset(to, 0, Size);
    }
}

template <class Parts>
inline void copy(Parts &to, const Parts &from)
{
    copy_pieces<sizeof(Parts)>(reinterpret_cast<unsigned char *>(&to), reinterpret_cast<const unsigned char *>(&from));
}

template <class Parts>
inline void clear(Parts &p)
{
    clear_pieces<sizeof(Parts)>(reinterpret_cast<unsigned char *>(&p));
}

// The address of a part that is none: family PROBO_ADDRESS_NONE, all 0.
inline constexpr probo_address no_address{};

// A span between two places of the text that starts at base.
inline probo_span span_of(const char *base, const char *from, const char *to)
{
    return {static_cast<size_t>(from - base), static_cast<size_t>(to - from)};
}

// A word into 8 bytes, the most significant first, whatever the machine's
// byte order (one store).
inline void put_big_endian(unsigned char *to, uint64_t word)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    memcpy(to, &word, sizeof word);
}

// Parts read from a piece that stands `by` bytes into the caller's text:
// the spans it has move, those it has not stay {0, 0}, chosen by masks, as
// what a piece has is the text's to decide.
inline size_t by_if(size_t by, bool has) { return by & (size_t{0} - static_cast<size_t>(has)); }

inline void move_by(probo_address &a, size_t by)
{
    a.span.offset += by;
    a.zone.offset += by_if(by, a.has_zone);
}

inline void move_by(probo_authority &a, size_t by)
{
    a.user.offset += by_if(by, a.has_user);
    a.password.offset += by_if(by, a.has_password);
    a.host.offset += by_if(by, a.present);
    a.port.offset += by_if(by, a.has_port);
    const bool address = a.host_kind == PROBO_HOST_IPV4 || a.host_kind == PROBO_HOST_IPV6;
    a.address.span.offset += by_if(by, address);
    a.address.zone.offset += by_if(by, address && a.address.has_zone);
}

// ---- Addresses ---------------------------------------------------------------
// An IPv6 address's groups are kept in order as a number of 128 bits, two
// words, the first group in the high bits, with their count and the count
// of those before the "::"; fill() moves those after it down past the zeros
// it stands for.
class address_reading : public no_parts {
public:
    // Whether the groups' values are read 32 bytes a vector (the wide
    // road's reading, src/address.cpp).
    static constexpr bool wide_groups = false;

    explicit address_reading(const char *text) : text_(text), end_(text) {}

    // The block road on a processor that gathers bits fast hands over the
    // four octets at once (gathers_by_pext), in the order they are written.
    static constexpr bool gathers_by_pext = false;
    void octet(int index, unsigned value) { quad_[index & 3] = static_cast<unsigned char>(value); }
    void octets(const unsigned char (&quad)[4]) { memcpy(quad_, quad, sizeof quad_); }
    void ipv4_tail() { tail_ = true; }
    // The byte road: one group at a time, and the "::" after those read.
    void group(const char *digits, int count)
    {
        unsigned value = 0;
        for (int i = 0; i < count; ++i) {
            const unsigned c = byte_at(digits + i);
            value = value * 16 + (is_ascii_digit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        if (groups_ < 8)
            group_[groups_ / 4] |= uint64_t{value} << (16 * (3 - groups_ % 4));
        ++groups_;
    }
    void double_colon() { before_ = groups_; }
    // The block road: all the groups at once, their count and the count of
    // those before the "::" (all of them when there is none).
    void groups(uint64_t high, uint64_t low, unsigned count, unsigned before)
    {
        group_[0] = high;
        group_[1] = low;
        groups_ = count;
        before_ = before;
    }
    void prefix(unsigned length)
    {
        has_prefix_ = true;
        prefix_ = length;
    }
    void zone(const char *zone, int length)
    {
        zone_ = zone;
        zone_length_ = length;
    }
    void end(const char *at) { end_ = at; }

    // The parts of the address the whole text is, if it was accepted (else
    // whatever the rules read).  Placed: the groups were handed over in
    // their places already, those after the "::" moved past its zeros.
    template <bool Placed = false>
    void fill(probo_address *out, probo_address_family family) const;

private:
    const char *text_;
    unsigned char quad_[4] = {0, 0, 0, 0};
    bool tail_ = false;
    uint64_t group_[2] = {0, 0};  // the high word first
    unsigned groups_ = 0;
    unsigned before_ = 8;  // the groups before the "::" (8, or all: none)
    bool has_prefix_ = false;
    unsigned prefix_ = 0;
    const char *zone_ = nullptr;
    int zone_length_ = 0;
    const char *end_;
};

// The same reading for the road that gathers a dotted quad's octets with
// pext (x86_64 with BMI2, chosen when the library is loaded).
class address_reading_by_pext : public address_reading {
public:
    using address_reading::address_reading;
    static constexpr bool gathers_by_pext = true;
};

template <bool Placed>
inline void address_reading::fill(probo_address *out, probo_address_family family) const
{
    probo_address &a = *out;
    clear(a);
    a.family = family;
    a.has_prefix = has_prefix_;
    a.prefix_length = prefix_;
    // A bit set past the prefix, read a word at a time.  Without a prefix,
    // none.
    const unsigned prefix = has_prefix_ ? prefix_ : 128;
    const uint32_t quad = uint32_t{quad_[0]} << 24 | uint32_t{quad_[1]} << 16 | uint32_t{quad_[2]} << 8 | quad_[3];
    if (family == PROBO_ADDRESS_IPV4) {
        memcpy(a.bytes, quad_, 4);
        a.host_bits_set = (quad & (prefix >= 32 ? 0u : ~uint32_t{0} >> prefix)) != 0;
    } else {
        // The groups from the "::" on moved down past the zeros it stands
        // for, and a dotted quad's two units last, where the groups leave
        // zeros: by masks and shifts of the 128 bits, not by branches on
        // where the "::" stands.  Without a "::" the groups fill all eight
        // units and move by 0, so no choice is needed; the counts are cut to
        // the shifts' range, so what a rejected text left stays defined.
        __extension__ typedef unsigned __int128 u128;
        const u128 ones = ~u128{0};
        const u128 groups = u128{group_[0]} << 64 | group_[1];
        u128 placed = groups;
        if constexpr (!Placed) {
            const unsigned units = groups_ + 2 * static_cast<unsigned>(tail_);
            const u128 after = groups & (ones >> ((16 * before_) & 127));
            placed = (groups ^ after) | (after >> ((16 * (8 - units)) & 127));
        }
        const uint64_t high = static_cast<uint64_t>(placed >> 64);
        const uint64_t low = static_cast<uint64_t>(placed) | (quad & (uint64_t{0} - static_cast<uint64_t>(tail_)));
        put_big_endian(a.bytes, high);
        put_big_endian(a.bytes + 8, low);
        if (zone_ != nullptr) {
            a.has_zone = true;
            a.zone = {static_cast<size_t>(zone_ - text_), static_cast<size_t>(zone_length_)};
            memcpy(a.zone_text, zone_, static_cast<size_t>(zone_length_));
        }
        const u128 beyond = (ones >> (prefix & 127)) & (u128{0} - static_cast<u128>(prefix < 128));
        a.host_bits_set = ((u128{high} << 64 | low) & beyond) != 0;
    }
    a.span = {0, static_cast<size_t>(end_ - text_)};
}

// ---- Authorities -------------------------------------------------------------
// The hooks write the parts before the address where the caller's struct
// has them, in a struct of the same kind, and the caller's struct is
// written once, whole, by fill(): those bytes by a few vector moves.
class authority_reading : public no_parts {
public:
    explicit authority_reading(const char *text) : text_(text) { clear_pieces<head>(bytes(parts_)); }

    void userinfo(size_t colon, size_t at)
    {
        parts_.has_user = true;
        parts_.has_password = colon < at;
        parts_.user = {0, colon};
        const size_t password = by_if(~size_t{0}, colon < at);
        parts_.password = {(colon + 1) & password, (at - colon - 1) & password};
    }
    void host(int kind, const char *from, const char *to)
    {
        parts_.host_kind = static_cast<probo_host_kind>(kind);
        parts_.host = span_of(text_, from, to);
    }
    // The digits run to `end`: 1 to 5 of them, as the port's rule allows.
    // Their number is read in five steps whatever their count, each past
    // the count rereading the first digit and left out by a select, so no
    // branch waits on how many there are.
    void port(const char *digits, const char *end)
    {
        const size_t length = static_cast<size_t>(end - digits);
        parts_.has_port = true;
        parts_.port = {static_cast<size_t>(digits - text_), length};
        unsigned number = 0;
        for (size_t i = 0; i < 5; ++i) {
            const bool in = i < length;
            const unsigned digit = static_cast<unsigned>(ascii_digit_value(byte_at(digits + (in ? i : 0))));
            number = in ? number * 10 + digit : number;
        }
        parts_.port_number = number;
    }
    // Where the host's address is read to (PROBO_ASK_PARTS), and the
    // address read there.
    probo_address &piece(probo_address *) { return parts_.address; }
    void asked(const probo_address &, const char *origin)
    {
        move_by(parts_.address, static_cast<size_t>(origin - text_));
    }

    // An accepted empty authority has no parts.
    void fill(probo_authority *out) const
    {
        if (out != nullptr)
            put(*out);
    }

    // The parts into `a`, every byte of it written.
    void put(probo_authority &a) const
    {
        copy_pieces<head>(bytes(a), bytes(parts_));
        a.present = *text_ != '\0';
        const bool address = parts_.host_kind == PROBO_HOST_IPV4 || parts_.host_kind == PROBO_HOST_IPV6;
        copy(a.address, *(address ? &parts_.address : &no_address));
        clear(a.reserved);
    }

private:
    static constexpr size_t head = offsetof(probo_authority, address);
    static unsigned char *bytes(probo_authority &a) { return reinterpret_cast<unsigned char *>(&a); }
    static const unsigned char *bytes(const probo_authority &a) { return reinterpret_cast<const unsigned char *>(&a); }

    const char *text_;
    // The bytes before the address, cleared, then set by the hooks; the
    // address when the host is one (asked for it); the rest unused.
    probo_authority parts_;
};

// ---- Proxy URLs and authorities with a path ----------------------------------
// The authority's parts, as its parse function gave them, are moved to
// where it stands when they are written to the caller's struct.
class proxy_reading : public no_parts {
public:
    explicit proxy_reading(const char *text) : text_(text) {}

    void scheme(size_t index, size_t letters)
    {
        scheme_ = static_cast<probo_scheme>(PROBO_SCHEME_HTTP + static_cast<int>(index));
        letters_ = letters;
    }
    // Where the authority's parts are read to, and the authority read.
    probo_authority &piece(probo_authority *) { return authority_; }
    void asked(const probo_authority &, const char *origin) { by_ = static_cast<size_t>(origin - text_); }

    // An accepted empty setting has no parts (and asked for none).
    void fill(probo_proxy_parts *out) const
    {
        if (out == nullptr)
            return;
        probo_proxy_parts &p = *out;
        if (*text_ == '\0') {
            clear(p);
            return;
        }
        clear_pieces<offsetof(probo_proxy_parts, authority)>(reinterpret_cast<unsigned char *>(&p));
        p.present = true;
        p.scheme = scheme_;
        p.scheme_span = {0, letters_};
        copy(p.authority, authority_);
        move_by(p.authority, by_);
        clear(p.reserved);
    }

private:
    const char *text_;
    probo_scheme scheme_ = PROBO_SCHEME_NONE;
    size_t letters_ = 0;
    size_t by_ = 0;
    probo_authority authority_;
};

class authority_and_path_reading : public no_parts {
public:
    explicit authority_and_path_reading(const char *text) : text_(text) {}

    void path(const char *slash)
    {
        const char *end = slash != nullptr ? slash + strlen(slash) : text_ + strlen(text_);
        path_ = span_of(text_, slash != nullptr ? slash : end, end);
    }
    // Where the authority's parts are read to; the authority stands at the
    // start of the text.
    probo_authority &piece(probo_authority *) { return authority_; }
    static constexpr void asked(const probo_authority &, const char *) {}

    // Only an accepted text is filled, and its authority was asked.
    void fill(probo_authority_and_path_parts *out) const
    {
        if (out == nullptr)
            return;
        copy(out->authority, authority_);
        out->path = path_;
        clear(out->reserved);
    }

private:
    const char *text_;
    probo_span path_ = {0, 0};
    probo_authority authority_;
};

// ---- No-proxy lists ------------------------------------------------------------
// Items kept aside in blocks that never move: the first 16 in place, then
// blocks of 32, 64, 128 and so on from the heap, so that an item keeps its
// place and a longer list copies nothing to grow.
template <class Item>
class kept_aside {
public:
    kept_aside() = default;
    ~kept_aside()
    {
        for (unsigned b = 0; b < blocks_; ++b)
            free(heap_[b]);
    }
    kept_aside(const kept_aside &) = delete;
    kept_aside &operator=(const kept_aside &) = delete;

    // Item i, the items before it asked for already; null when its block
    // cannot be had.
    Item *at(size_t i)
    {
        const size_t j = i + first;
        const unsigned block = static_cast<unsigned>(63 - __builtin_clzll(j)) - first_bits;
        if (block == 0)
            return &local_[i];
        if (block > blocks_) {
            heap_[block - 1] = static_cast<Item *>(malloc((first << block) * sizeof(Item)));
            if (heap_[block - 1] == nullptr)
                return nullptr;
            blocks_ = block;
        }
        return &heap_[block - 1][j - (first << block)];
    }

private:
    static constexpr unsigned first_bits = 4;
    static constexpr size_t first = size_t{1} << first_bits;
    Item local_[first];
    unsigned blocks_ = 0;  // heap_[0, blocks_) are there
    Item *heap_[sizeof(size_t) * 8 - first_bits];
};

// An entry kept until the list is accepted: where it stands, its kind,
// and the address its rule read (a cleared one for a name).  The text
// read has at most 4097 bytes, so 16 bits hold its offsets.
struct noproxy_kept {
    const probo_address *address;
    uint16_t offset, length;
    uint8_t kind;
};

// The entries up to the caller's capacity are kept aside: the first 64 in
// place, the rest in one block, for as many as a list can have; every entry
// is counted.  The address an entry's rule reads is written straight to
// where the entry points to it (piece()), and copied once, to the caller.
class noproxy_reading : public no_parts {
public:
    noproxy_reading(const char *text, probo_noproxy_entry *entries, size_t capacity)
        : text_(text), capacity_(entries != nullptr ? capacity : 0)
    {
    }
    ~noproxy_reading() { free(more_); }
    noproxy_reading(const noproxy_reading &) = delete;
    noproxy_reading &operator=(const noproxy_reading &) = delete;

    // Where an entry's address is read to: the next place kept aside, or a
    // spare one past the caller's capacity or when no place can be had.
    probo_address &piece(probo_address *)
    {
        probo_address *a = count_ < capacity_ ? addresses_.at(addresses_count_) : nullptr;
        asked_ = a != nullptr ? a : &spare_;
        return *asked_;
    }
    void asked(const probo_address &, const char *origin) { move_by(*asked_, static_cast<size_t>(origin - text_)); }
    // The address asked just before is this entry's.
    void address_entry(const char *origin, size_t length)
    {
        if (noproxy_kept *e = next(origin, length)) {
            if (asked_ == &spare_) {
                failed_ = true;  // no place could be had for it
                return;
            }
            e->kind = asked_->family == PROBO_ADDRESS_IPV4 ? PROBO_NOPROXY_IPV4 : PROBO_NOPROXY_IPV6;
            e->address = asked_;
            ++addresses_count_;
        }
    }
    // A name that is also a dotted quad (the host-name rule takes digits)
    // never comes here: the IPv4 rule was asked first (check_noproxy_entry).
    void name_entry(const char *, const char *origin, size_t length, bool dotted)
    {
        if (noproxy_kept *e = next(origin, length)) {
            e->kind = dotted ? PROBO_NOPROXY_DOMAIN : PROBO_NOPROXY_NAME;
            e->address = &no_address;
        }
    }

    // Whether the entries kept are all there (else a block could not be had).
    bool complete() const { return !failed_; }
    // Each entry written whole, its address copied from where it was kept
    // or from the cleared one: no branch on the entry's kind.
    void fill(probo_noproxy_entry *entries, size_t *count) const
    {
        const size_t kept = count_ < capacity_ ? count_ : capacity_;
        for (size_t i = 0; i < kept; ++i) {
            const noproxy_kept &k = i < local ? local_[i] : more_[i - local];
            probo_noproxy_entry &e = entries[i];
            clear_pieces<offsetof(probo_noproxy_entry, address)>(reinterpret_cast<unsigned char *>(&e));
            e.span = {k.offset, k.length};
            e.kind = static_cast<probo_noproxy_kind>(k.kind);
            copy(e.address, *k.address);
            clear(e.reserved);
        }
        if (count != nullptr)
            *count = count_;
    }

private:
    static constexpr size_t local = 64;
    // The most entries a text read can have: the longest list has 2048,
    // and the text read stops one byte past it (src/report.h's bounded),
    // room for one more.  A list read further is rejected anyway.
    static constexpr size_t most = PROBO_NOPROXY_MAX_ENTRIES + 1;

    // The next entry to keep, or null past the caller's capacity.
    noproxy_kept *next(const char *origin, size_t length)
    {
        const size_t i = count_++;
        if (i >= capacity_ || i >= most || failed_)
            return nullptr;
        noproxy_kept *e;
        if (i < local) {
            e = &local_[i];
        } else {
            if (more_ == nullptr) {
                more_ = static_cast<noproxy_kept *>(malloc((most - local) * sizeof *more_));
                if (more_ == nullptr) {
                    failed_ = true;
                    return nullptr;
                }
            }
            e = &more_[i - local];
        }
        e->offset = static_cast<uint16_t>(origin - text_);
        e->length = static_cast<uint16_t>(length);
        return e;
    }

    const char *text_;
    size_t capacity_;
    size_t count_ = 0;
    bool failed_ = false;
    size_t addresses_count_ = 0;
    probo_address *asked_ = &spare_;
    probo_address spare_;
    noproxy_kept local_[local];
    noproxy_kept *more_ = nullptr;
    kept_aside<probo_address> addresses_;
};

// ---- Integers ------------------------------------------------------------------
class integer_reading : public no_parts {
public:
    explicit integer_reading(const char *text) : text_(text) {}

    void integer(bool negative, const char *digits, size_t count, size_t suffix_index)
    {
        negative_ = negative;
        digits_ = {static_cast<size_t>(digits - text_), count};
        suffix_ = digits + count;
        suffix_index_ = suffix_index;
    }

    // The parts read, if the value was accepted (else zeros).  The suffix
    // runs to the end of the text; without a list of suffixes, the only
    // one is the empty one, and its length is known.
    void fill(probo_integer *out, bool with_suffixes) const
    {
        probo_integer &n = *out;
        clear_pieces<offsetof(probo_integer, digits)>(reinterpret_cast<unsigned char *>(&n));
        n.negative = negative_;
        n.digits = digits_;
        n.suffix = {digits_.offset + digits_.length, with_suffixes ? strlen(suffix_) : 0};
        n.suffix_index = with_suffixes ? suffix_index_ : PROBO_NO_SUFFIX;
        clear(n.reserved);
    }

private:
    const char *text_;
    bool negative_ = false;
    probo_span digits_ = {0, 0};
    const char *suffix_ = "";
    size_t suffix_index_ = 0;
};

}  // namespace PROBO_BUILD
}  // namespace probo

#endif  // PROBO_EXPLAIN
#endif  // PROBO_PARSE_H
