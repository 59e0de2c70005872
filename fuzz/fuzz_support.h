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

#endif  // PROBO_FUZZ_SUPPORT_H
