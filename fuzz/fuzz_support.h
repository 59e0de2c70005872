// SPDX-License-Identifier: MIT
// What the fuzz targets share: a NUL-terminated copy of the input, sized
// exactly so that AddressSanitizer catches a read past its end, and the
// checks every answer must pass.
#ifndef PROBO_FUZZ_SUPPORT_H
#define PROBO_FUZZ_SUPPORT_H

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <probo-explain.h>

// Stops the run with a finding; libFuzzer saves the input that caused it.
#define FUZZ_ASSERT(condition)                                                            \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            abort();                                                                      \
        }                                                                                 \
    } while (0)

// A text on the heap with nothing after its NUL, and a way to tell that a
// checker left it as it was.
class fuzz_text {
public:
    explicit fuzz_text(const std::string &text)
        : size_(text.size() + 1), data_(static_cast<char *>(malloc(size_))), original_(text)
    {
        memcpy(data_, text.c_str(), size_);
    }
    ~fuzz_text() { free(data_); }
    fuzz_text(const fuzz_text &) = delete;
    fuzz_text &operator=(const fuzz_text &) = delete;

    const char *c_str() const { return data_; }
    bool unchanged() const { return memcmp(data_, original_.c_str(), size_) == 0; }

private:
    size_t size_;
    char *data_;
    std::string original_;
};

// The input up to its first NUL, as a C caller would pass it.
inline std::string as_text(const uint8_t *data, size_t size)
{
    const std::string raw(reinterpret_cast<const char *>(data), size);
    return std::string(raw.c_str());
}

// An answer is exactly 0 or 1.  For bool answers the byte itself is read,
// so a stray value cannot hide behind a conversion.
inline int answer(int value)
{
    FUZZ_ASSERT(value == 0 || value == 1);
    return value;
}

inline int answer(bool value)
{
    unsigned char raw;
    memcpy(&raw, &value, 1);
    FUZZ_ASSERT(raw == 0 || raw == 1);
    return raw;
}

// An explaining twin answers as its checker, with or without an explanation
// to fill in; a rejection carries a named reason and an offset within the
// text (of `length` bytes), an acceptance no reason and offset 0.  Called
// with the checker's answer and the twin's arguments before the
// explanation; returns the answer.
template <class Twin, class... Args>
int explained(int checker_answer, size_t length, Twin twin, Args... args)
{
    probo_explanation why;
    why.offset = ~static_cast<size_t>(0);
    why.reason = PROBO_REASON_LONE_SURROGATE;
    FUZZ_ASSERT(answer(twin(args..., &why)) == checker_answer);
    FUZZ_ASSERT(answer(twin(args..., nullptr)) == checker_answer);
    FUZZ_ASSERT((why.reason == PROBO_REASON_NONE) == (checker_answer == 1));
    FUZZ_ASSERT(probo_reason_name(why.reason) != nullptr);
    FUZZ_ASSERT(why.offset <= length);
    if (checker_answer == 1)
        FUZZ_ASSERT(why.offset == 0);
    return checker_answer;
}


// ---- Parts ---------------------------------------------------------------------

// What a twin says of its arguments.
template <class Twin, class... Args>
probo_explanation why_of(Twin twin, Args... args)
{
    probo_explanation why;
    twin(args..., &why);
    return why;
}

// A parse function answers as its checker and explains as its twin does
// (`twin`); on a rejection it leaves the parts as they were.  Called with
// the checker's answer, the text's length and a parse that takes the parts
// and the explanation; answers whether the parts are filled.
template <class Parts, class Parse>
bool parsed(int checker_answer, const probo_explanation &twin, size_t length, Parts &parts, Parse parse)
{
    Parts before;
    memset(&before, 0xa5, sizeof before);
    parts = before;
    probo_explanation why;
    why.offset = ~static_cast<size_t>(0);
    why.reason = PROBO_REASON_LONE_SURROGATE;
    FUZZ_ASSERT(answer(parse(&parts, &why)) == checker_answer);
    FUZZ_ASSERT(answer(parse(nullptr, nullptr)) == checker_answer);
    FUZZ_ASSERT((why.reason == PROBO_REASON_NONE) == (checker_answer == 1));
    FUZZ_ASSERT(why.offset <= length);
    FUZZ_ASSERT(why.reason == twin.reason && why.offset == twin.offset);
    // Asked for no explanation: the same answer and the same parts.
    Parts quiet = before;
    FUZZ_ASSERT(answer(parse(&quiet, nullptr)) == checker_answer);
    FUZZ_ASSERT(memcmp(&quiet, &parts, sizeof parts) == 0);
    if (checker_answer == 0)
        FUZZ_ASSERT(memcmp(&parts, &before, sizeof parts) == 0);
    return checker_answer == 1;
}

// The spans of the parts of one value: each within the text, and no two of
// them sharing a byte.
class span_set {
public:
    explicit span_set(size_t length) : length_(length) {}
    void add(const probo_span &s)
    {
        FUZZ_ASSERT(s.offset <= length_ && s.length <= length_ - s.offset);
        for (const probo_span &o : spans_)
            FUZZ_ASSERT(s.length == 0 || o.length == 0 || s.offset + s.length <= o.offset ||
                        o.offset + o.length <= s.offset);
        spans_.push_back(s);
    }

private:
    size_t length_;
    std::vector<probo_span> spans_;
};

inline bool within(const probo_span &inner, const probo_span &outer)
{
    return inner.offset >= outer.offset && inner.offset + inner.length <= outer.offset + outer.length;
}

// An address's own spans (its zone lies within it), and its canonical text,
// which reads back as the same address.
inline void check_address(const probo_address &a, size_t length)
{
    FUZZ_ASSERT(a.family == PROBO_ADDRESS_IPV4 || a.family == PROBO_ADDRESS_IPV6);
    span_set spans(length);
    spans.add(a.span);
    if (a.has_zone) {
        FUZZ_ASSERT(a.family == PROBO_ADDRESS_IPV6 && within(a.zone, a.span) && a.zone.length == strlen(a.zone_text));
    }
    FUZZ_ASSERT(a.prefix_length <= (a.family == PROBO_ADDRESS_IPV4 ? 32u : 128u));
    char text[80];
    const int written = probo_format_address(&a, text, sizeof text);
    FUZZ_ASSERT(written > 0 && static_cast<size_t>(written) == strlen(text));
    probo_address again;
    const int reread = a.family == PROBO_ADDRESS_IPV4 ? probo_parse_ipv4_allow_cidr(text, &again, nullptr)
                                                      : probo_parse_ipv6_allow_cidr(text, &again, nullptr);
    FUZZ_ASSERT(reread == 1);
    FUZZ_ASSERT(again.family == a.family && memcmp(again.bytes, a.bytes, 16) == 0);
    FUZZ_ASSERT(again.has_prefix == a.has_prefix && again.prefix_length == a.prefix_length);
    FUZZ_ASSERT(again.has_zone == a.has_zone && strcmp(again.zone_text, a.zone_text) == 0);
    FUZZ_ASSERT(again.host_bits_set == a.host_bits_set);
    char twice[80];
    FUZZ_ASSERT(probo_format_address(&again, twice, sizeof twice) == written && strcmp(twice, text) == 0);
}

// An authority's parts: user, password, host and port side by side in the
// text, the host's address as written between them.
inline void check_authority(const probo_authority &a, span_set &spans, size_t length)
{
    if (!a.present)
        return;
    if (a.has_user)
        spans.add(a.user);
    if (a.has_password) {
        FUZZ_ASSERT(a.has_user && a.password.length > 0);
        spans.add(a.password);
    }
    spans.add(a.host);
    FUZZ_ASSERT(a.host.length > 0);
    if (a.has_port)
        spans.add(a.port);
    else
        FUZZ_ASSERT(a.port_number == 0);
    FUZZ_ASSERT(a.port_number <= 65535);
    if (a.host_kind == PROBO_HOST_IPV4 || a.host_kind == PROBO_HOST_IPV6) {
        FUZZ_ASSERT(a.address.family == (a.host_kind == PROBO_HOST_IPV4 ? PROBO_ADDRESS_IPV4 : PROBO_ADDRESS_IPV6));
        FUZZ_ASSERT(a.address.span.offset == a.host.offset && a.address.span.length == a.host.length);
        FUZZ_ASSERT(!a.address.has_prefix);
        check_address(a.address, length);
    } else {
        FUZZ_ASSERT(a.host_kind == PROBO_HOST_NAME && a.address.family == PROBO_ADDRESS_NONE);
    }
}

#endif  // PROBO_FUZZ_SUPPORT_H
