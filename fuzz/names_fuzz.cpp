// SPDX-License-Identifier: MIT
// Host names, user names and integers.  The input is split at newlines into
// the value, the two bounds and the suffixes of the integer checks; the
// whole input (up to a NUL) is also a host name and a user name.
#include <stdio.h>

#include <probo.h>

#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input = as_text(data, size);
    {
        const fuzz_text text(input);
        explained(answer(probo_fqdn(text.c_str())), input.size(), probo_explain_fqdn, text.c_str());
        explained(answer(probo_user_name(text.c_str())), input.size(), probo_explain_user_name,
                  text.c_str());
        FUZZ_ASSERT(text.unchanged());
    }

    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t newline = input.find('\n', start);
        fields.push_back(input.substr(start, newline - start));
        if (newline == std::string::npos)
            break;
        start = newline + 1;
    }
    while (fields.size() < 3)
        fields.push_back(fields.size() == 1 ? "0" : "65535");

    const fuzz_text value(fields[0]), min(fields[1]), max(fields[2]);
    std::vector<fuzz_text *> suffix_texts;
    std::vector<const char *> suffixes;
    for (size_t i = 3; i < fields.size(); ++i) {
        suffix_texts.push_back(new fuzz_text(fields[i]));
        suffixes.push_back(suffix_texts.back()->c_str());
    }
    suffixes.push_back(nullptr);
    const char *const plain[] = {"", nullptr};

    // The plain check is the suffix check with only the empty suffix.
    const int plain_answer = answer(probo_int(value.c_str(), min.c_str(), max.c_str()));
    FUZZ_ASSERT(plain_answer ==
                answer(probo_int_with_suffix(value.c_str(), min.c_str(), max.c_str(), plain)));
    const int with_suffixes =
        answer(probo_int_with_suffix(value.c_str(), min.c_str(), max.c_str(), suffixes.data()));
    // The twins answer as the checkers.
    const size_t length = fields[0].size();
    explained(plain_answer, length, probo_explain_int, value.c_str(), min.c_str(), max.c_str());
    explained(plain_answer, length, probo_explain_int_with_suffix, value.c_str(), min.c_str(),
              max.c_str(), plain);
    explained(with_suffixes, length, probo_explain_int_with_suffix, value.c_str(), min.c_str(),
              max.c_str(), static_cast<const char *const *>(suffixes.data()));

    // The parse functions too; the digits and the suffix make the value.
    for (int with = 0; with < 2; ++with) {
        probo_integer parts;
        const int expected = with ? with_suffixes : plain_answer;
        const probo_explanation twin =
            with ? why_of(probo_explain_int_with_suffix, value.c_str(), min.c_str(), max.c_str(),
                          static_cast<const char *const *>(suffixes.data()))
                 : why_of(probo_explain_int, value.c_str(), min.c_str(), max.c_str());
        if (parsed(expected, twin, length, parts, [&](probo_integer *p, probo_explanation *w) {
                return with ? probo_parse_int_with_suffix(value.c_str(), min.c_str(), max.c_str(), suffixes.data(), p, w)
                            : probo_parse_int(value.c_str(), min.c_str(), max.c_str(), p, w);
            })) {
            FUZZ_ASSERT(parts.digits.offset == (parts.negative ? 1u : 0u) && parts.digits.length > 0);
            FUZZ_ASSERT(parts.suffix.offset == parts.digits.offset + parts.digits.length);
            FUZZ_ASSERT(parts.suffix.offset + parts.suffix.length == length);
            if (with)
                FUZZ_ASSERT(parts.suffix_index < suffixes.size() - 1 &&
                            strcmp(suffixes[parts.suffix_index], value.c_str() + parts.suffix.offset) == 0);
            else
                FUZZ_ASSERT(parts.suffix_index == PROBO_NO_SUFFIX && parts.suffix.length == 0);
        }
    }

    FUZZ_ASSERT(value.unchanged() && min.unchanged() && max.unchanged());
    for (fuzz_text *t : suffix_texts) {
        FUZZ_ASSERT(t->unchanged());
        delete t;
    }
    return 0;
}
