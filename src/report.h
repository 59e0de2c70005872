// SPDX-License-Identifier: MIT
// How a checker reports.  Every rule is written once, as a function
// template over a report, and built twice:
//
//   quiet       libprobo.so.1: the plain checkers.  Every member is a
//               constant, so a rejection compiles to "return 0" and the
//               checker is the bare yes-or-no scanner.
//   explaining  libprobo-explain.so.1: the twins.  A rejection records why
//               and where, as an offset in the text the caller passed.
//   parsing     libprobo-explain.so.1 only: the probo_parse_ functions.  It
//               explains as `explaining` does, and also keeps the parts of
//               the value as the rules read them: the rules tell every
//               report where they read a part (the hooks of no_parts,
//               which do nothing in the other two).
//
// The source files are compiled once for each library; PROBO_EXPLAIN picks
// the report, the names of the exports and how a composite asks a simpler
// checker: the plain composites call the plain checkers by their exported
// names, the twins call the twins, and map the piece's offset back into the
// caller's text.
#ifndef PROBO_REPORT_H
#define PROBO_REPORT_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "probo-explain.h"

#ifdef PROBO_EXPLAIN
#define PROBO_BUILD explained
#else
#define PROBO_BUILD plain
#endif

namespace probo {
inline namespace PROBO_BUILD {

// A value the compiler may not reason about: a mask that selects between
// two values stays a mask, instead of becoming a branch around the work
// that only one of them needs (a branch the text would decide, and that
// no predictor can learn on cold input).
inline uintptr_t opaque(uintptr_t x)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__aarch64__))
    __asm__("" : "+r"(x));
#endif
    return x;
}

// Where the rules read a part of the value.  The plain checkers and the
// twins keep nothing: every hook is empty and compiles to nothing.  The
// parsing report's readings (src/parse.h) hide the hooks of their kind.
struct no_parts {
    static constexpr bool records_parts = false;

    // Addresses: an octet of a dotted quad (its index and value), the
    // dotted quad that ends an IPv6 address, an IPv6 group (its digits),
    // the "::" after the groups read so far, a prefix length and a zone.
    // The block roads hand over all the groups at once (address_reading).
    static constexpr void octet(int, unsigned) {}
    static constexpr void ipv4_tail() {}
    static constexpr void group(const char *, int) {}
    static constexpr void double_colon() {}
    static constexpr void prefix(unsigned) {}
    static constexpr void zone(const char *, int) {}
    // Where an acceptable address ends (its NUL).
    static constexpr void end(const char *) {}

    // Authorities, at offsets in the report's text: the user up to `colon`
    // and the password after it up to `at` (colon == at: none); the host
    // as it is written; the port's digits from `digits` to `end`, the end
    // of the text.
    static constexpr void userinfo(size_t, size_t) {}
    static constexpr void host(int, const char *, const char *) {}
    static constexpr void port(const char *, const char *) {}

    // Proxy URLs: the scheme of the list (its index) and its letters;
    // an authority with a path: where the path starts, or null.
    static constexpr void scheme(size_t, size_t) {}
    static constexpr void path(const char *) {}

    // No-proxy lists: an entry accepted as a host name (with its leading
    // dot when `dotted`), or as the address the entry's rule just read; the
    // entry is read from `entry`, and stands at `origin` in the caller's text.
    static constexpr void name_entry(const char *, const char *, size_t, bool) {}
    static constexpr void address_entry(const char *, size_t) {}

    // Integers: the sign, the digits and the suffix of the list that matched.
    static constexpr void integer(bool, const char *, size_t, size_t) {}
};

// The plain checkers' report: nothing is kept, nothing is looked at twice.
// Its core also serves the parsing report of a caller who asks for no
// explanation (src/parse.h), which keeps the parts and stops where the
// plain checker stops.
class quiet_core {
public:
    // Whether a checker goes on after the first rejection to find an earlier
    // one (a text over its length limit, a screened byte, a path rejected
    // before its authority was read).  The plain checkers stop at once.
    static constexpr bool looks_further = false;

    explicit constexpr quiet_core(const char *) {}

    static constexpr int reject(probo_reason, const char *) { return 0; }
    static constexpr int accept() { return 1; }
    static constexpr int verdict(bool ok, probo_reason, const char *) { return ok ? 1 : 0; }
    static constexpr void cap(const char *, probo_reason) {}
    static constexpr const char *floor(const char *) { return nullptr; }
    static constexpr void unfloor(const char *) {}

    static constexpr int pass_on(probo_reason (*)(probo_reason) = nullptr) { return 0; }
    static constexpr void limit_last(const char *, probo_reason) {}
    static constexpr void begin_choice() {}
    static constexpr void keep_furthest() {}
    static constexpr int reject_furthest() { return 0; }
    template <class Choose>
    static constexpr void rename(Choose) {}

    template <class Answer>
    static constexpr Answer finish(Answer answer) { return answer; }
    // With nothing to explain (the parsing report of a caller who asks for
    // no explanation, src/parse.h).
    template <class Answer>
    static constexpr Answer finish(Answer answer, probo_explanation *) { return answer; }

    // A composite of the explaining library asks a simpler checker with
    // nothing to explain (PROBO_ASK), and keeps only its answer.
    static constexpr probo_explanation *scratch() { return nullptr; }
    static constexpr int take(int answer, const char *) { return answer; }

    // The text a checker with a length limit reads: the caller's own.
    template <size_t Limit>
    class bounded {
    public:
        explicit constexpr bounded(const char *text, char = '\0') : text_(text) {}
        constexpr const char *data() const { return text_; }

    private:
        const char *text_;
    };
};

class quiet : public quiet_core, public no_parts {
public:
    using quiet_core::quiet_core;
};

// The twins' report: the earliest rejection wins, so a checker that looks
// further reports the first place where the text went wrong.  The parsing
// report explains the same way: it is built on this core too.
class explaining_core {
public:
    static constexpr bool looks_further = true;

    explicit explaining_core(const char *text) : base_(text) {}

    // The text the report explains, where offsets count from.
    const char *base() const { return base_; }

    int reject(probo_reason reason, const char *at)
    {
        if (cap_ != nullptr && at >= cap_) {
            reason = cap_reason_;
            at = cap_;
        }
        if (at < floor_)
            at = floor_;
        if (reason_ == PROBO_REASON_NONE || at < at_) {
            reason_ = reason;
            at_ = at;
        }
        return 0;
    }

    // An acceptance stands unless a cap was set: the text was already
    // known to be wrong from there on (too long, a screened byte).
    int accept() { return cap_ != nullptr ? reject(cap_reason_, cap_) : 1; }

    // accept() if ok, else reject(reason, at), for a checker that reached
    // its verdict without branching on the text: the choice is made here by
    // selecting values, not by a branch the text decides.
    int verdict(bool ok, probo_reason reason, const char *at)
    {
        if (cap_ != nullptr || floor_ != nullptr || reason_ != PROBO_REASON_NONE)
            return ok ? accept() : reject(reason, at);
        // Nothing to weigh a rejection against: its reason is kept, or none
        // (finish() reports the place only for an answer of 0).
        const uintptr_t rejected = opaque(uintptr_t{0} - static_cast<uintptr_t>(!ok));
        reason_ = static_cast<probo_reason>(static_cast<uintptr_t>(reason) & rejected);
        at_ = at;
        return ok ? 1 : 0;
    }

    // Nothing from `at` on can be acceptable; a rejection found further on
    // is reported here instead.
    void cap(const char *at, probo_reason reason)
    {
        if (cap_ == nullptr || at < cap_) {
            cap_ = at;
            cap_reason_ = reason;
        }
    }

    // Nothing before `at` can be where the text went wrong (the bytes are
    // good beginnings whatever the rule that read them next says); until
    // unfloor, an earlier rejection is moved up to `at`.
    const char *floor(const char *at)
    {
        const char *old = floor_;
        floor_ = at;
        return old;
    }
    void unfloor(const char *old) { floor_ = old; }

    // ---- Asking a simpler checker: see PROBO_ASK --------------------------
    probo_explanation *scratch() { return &sub_; }

    // Keeps the callee's answer; its offset counted in the piece it read,
    // which stands at `origin` in the caller's text.
    int take(int answer, const char *origin)
    {
        last_ok_ = answer != 0;
        if (!last_ok_) {
            last_reason_ = sub_.reason;
            last_at_ = origin + sub_.offset;
        }
        return answer;
    }

    // Rejects for the callee's reason, in the caller's words if it has its
    // own for the piece (a port is a number of its own kind).
    int pass_on(probo_reason (*translate)(probo_reason) = nullptr)
    {
        return reject(translate != nullptr ? translate(last_reason_) : last_reason_, last_at_);
    }

    // The callee read more than the caller allows: from `at` on, its answer
    // is the caller's limit.
    void limit_last(const char *at, probo_reason reason)
    {
        if (last_ok_ || last_at_ >= at) {
            last_ok_ = false;
            last_reason_ = reason;
            last_at_ = at;
        }
    }

    // Several forms tried in turn: a text that fits none is explained by
    // the form that read furthest, the first of them on a tie.
    void begin_choice() { best_reason_ = PROBO_REASON_NONE; }
    void keep_furthest()
    {
        if (!last_ok_ && (best_reason_ == PROBO_REASON_NONE || last_at_ > best_at_)) {
            best_reason_ = last_reason_;
            best_at_ = last_at_;
        }
    }
    int reject_furthest() { return reject(best_reason_, best_at_); }

    // Names the person's mistake (src/mistakes.h): the rejection recorded
    // so far keeps its place, and its reason becomes choose(at, reason).
    template <class Choose>
    void rename(Choose choose)
    {
        if (reason_ != PROBO_REASON_NONE)
            reason_ = choose(at_, reason_);
    }

    // The text a checker with a length limit reads.  A text over the limit
    // is rejected at the limit unless something before it is wrong, so only
    // its first Limit + 1 bytes matter: they are read from a copy on the
    // stack, and the work stays bounded whatever the caller passed.  The
    // copy starts where the text does, so offsets are the same in both.
    // A `separator` that the whole text holds only past the limit (the '@'
    // of an authority) is kept, as the copy's last byte: how the text is
    // read before the limit may hang on it, and nothing from the limit on
    // is reported but the limit.
    template <size_t Limit>
    class bounded {
    public:
        explicit bounded(const char *text, char separator = '\0') : text_(text)
        {
            if (text != nullptr && strnlen(text, Limit + 1) > Limit) {
                memcpy(head_, text, Limit + 1);
                head_[Limit + 1] = '\0';
                if (separator != '\0' && memchr(head_, separator, Limit + 1) == nullptr &&
                    strchr(text + Limit + 1, separator) != nullptr)
                    head_[Limit] = separator;
                text_ = head_;
            }
        }
        bounded(const bounded &) = delete;
        bounded &operator=(const bounded &) = delete;
        const char *data() const { return text_; }

    private:
        const char *text_;
        char head_[Limit + 2];
    };

    template <class Answer>
    Answer finish(Answer answer, probo_explanation *why) const
    {
        if (why != nullptr) {
            // Selected by masks, not by a branch on the answer, which is the
            // text's to decide (reason_ and at_ are set when it is 0).
            const uintptr_t rejected = opaque(uintptr_t{0} - static_cast<uintptr_t>(!answer));
            why->reason = static_cast<probo_reason>(static_cast<uintptr_t>(reason_) & rejected);
            why->offset = static_cast<size_t>((reinterpret_cast<uintptr_t>(at_) - reinterpret_cast<uintptr_t>(base_)) &
                                              rejected);
        }
        return answer;
    }

private:
    const char *base_;
    probo_reason reason_ = PROBO_REASON_NONE;
    const char *at_ = nullptr;
    const char *cap_ = nullptr;
    probo_reason cap_reason_ = PROBO_REASON_NONE;
    const char *floor_ = nullptr;

    // What a composite asks: written by the callee and take() before any
    // read, and begin_choice() before keep_furthest(), so the checkers that
    // ask nothing pay nothing for them.
    probo_explanation sub_;
    bool last_ok_;
    probo_reason last_reason_;
    const char *last_at_;
    probo_reason best_reason_;
    const char *best_at_;
};

class explaining : public explaining_core, public no_parts {
public:
    using explaining_core::explaining_core;
};

}  // namespace PROBO_BUILD
}  // namespace probo

// ---- The names of this build -------------------------------------------------
// PROBO_CHECKER(fqdn) is the exported name of a checker in this build, and
// PROBO_WHY the explanation argument the twins take after the checker's own:
//
//   PROBO_EXPORT int PROBO_CHECKER(fqdn)(const char *text PROBO_WHY)
//   {
//       report r(text);
//       return r.finish(check_host_name(r, text) PROBO_WHY_ARG);
//   }
//
// PROBO_ASK(r, origin, ipv6, piece) asks a simpler checker about a piece
// whose first byte stands at `origin` in the caller's text, and answers as
// that checker does.  The twins ask the twins; the parsing report asks the
// parse function where the piece has parts it keeps (src/parse.h).
#ifdef PROBO_EXPLAIN
#define PROBO_CHECKER(kind) probo_explain_##kind
#define PROBO_WHY , probo_explanation *why
#define PROBO_WHY_ARG , why
#define PROBO_ASK(r, origin, kind, ...) \
    (r).take(::probo::PROBO_BUILD::ask_##kind((r), (origin), __VA_ARGS__), (origin))
namespace probo {
inline namespace PROBO_BUILD {
using report = explaining;

// The plain checkers of the pieces without parts, built into this library
// too for the parsing report of a caller who asks for no explanation.
int quiet_fqdn(const char *text);
int quiet_int(const char *value, const char *min, const char *max);
bool quiet_uri_path_abempty(const char *text);

// What a piece without parts to keep is asked: the twin, or the plain
// checker by a report that explains nothing.
#define PROBO_ASK_TWIN(kind)                                                          \
    template <class Report, class... Args>                                            \
    inline int ask_##kind(Report &r, const char *, Args... args)                      \
    {                                                                                 \
        if constexpr (Report::looks_further)                                          \
            return probo_explain_##kind(args..., r.scratch());                        \
        else                                                                          \
            return quiet_##kind(args...);                                             \
    }
PROBO_ASK_TWIN(fqdn)
PROBO_ASK_TWIN(int)
PROBO_ASK_TWIN(uri_path_abempty)
#undef PROBO_ASK_TWIN

// A piece with parts: the parsing report asks its parse function (with an
// explanation when it explains) and is given the parts, standing at
// `origin`; the twins ask the twin.  The parse function writes the parts
// where the reading will keep them (its piece()), so they are not copied
// on the way in; it writes them only when the piece is accepted.
#define PROBO_ASK_PARTS(kind, parts)                                                  \
    template <class Report, class... Args>                                            \
    inline int ask_##kind(Report &r, const char *origin, Args... args)                \
    {                                                                                 \
        if constexpr (Report::records_parts) {                                        \
            parts &piece = r.piece(static_cast<parts *>(nullptr));                    \
            const int answer = probo_parse_##kind(args..., &piece, r.scratch());      \
            if (answer != 0)                                                          \
                r.asked(piece, origin);                                               \
            return answer;                                                            \
        } else {                                                                      \
            (void)origin;                                                             \
            return probo_explain_##kind(args..., r.scratch());                        \
        }                                                                             \
    }
PROBO_ASK_PARTS(ipv4, probo_address)
PROBO_ASK_PARTS(ipv6, probo_address)
PROBO_ASK_PARTS(ipv4_allow_cidr, probo_address)
PROBO_ASK_PARTS(ipv6_allow_cidr, probo_address)
PROBO_ASK_PARTS(uri_authority, probo_authority)
#undef PROBO_ASK_PARTS
}  // namespace PROBO_BUILD
}  // namespace probo
#else
#define PROBO_CHECKER(kind) probo_##kind
#define PROBO_WHY
#define PROBO_WHY_ARG
#define PROBO_ASK(r, origin, kind, ...) ((void)(origin), probo_##kind(__VA_ARGS__))
namespace probo {
inline namespace PROBO_BUILD {
using report = quiet;
}
}  // namespace probo
#endif

#endif  // PROBO_REPORT_H
