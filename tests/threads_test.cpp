// SPDX-License-Identifier: MIT
// Many threads at once, each under its own locale: every thread must get the
// answers of its own locale, call after call, and the same explanations.
#include <probo.h>
#include <probo-explain.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support.h"

namespace {

// Texts whose answers differ between the C and the Latin-1 locale, and
// some whose answers do not.
const std::vector<std::string> texts = {
    "caf\xe9.example", "\xe9t\xe9", "fe80::1%eth\xe9", "fe80::1%eth\xe9/64", "h\xe9",
    "a,caf\xe9", "/caf\xe9", "host:80/p", "u:p@h:80", "http://h:80", "10k", "-5", "::1",
    "1.2.3.4/8", "root", "localhost,.example.com",
};

// Each checker's answer, then its twin's answer, reason and offset.
using answers = std::vector<size_t>;

answers answers_now()
{
    answers result;
    for (const auto &c : probo_test::all_checkers())
        for (const auto &t : texts) {
            probo_explanation why{};
            result.push_back(static_cast<size_t>(c.check(t.c_str())));
            result.push_back(static_cast<size_t>(c.twin(t.c_str(), &why)));
            result.push_back(static_cast<size_t>(why.reason));
            result.push_back(why.offset);
        }
    return result;
}

TEST(Threads, EachThreadGetsTheAnswersOfItsOwnLocale)
{
    answers expected_c, expected_latin1;
    {
        probo_test::thread_locale c_locale("C");
        ASSERT_TRUE(c_locale.ok());
        expected_c = answers_now();
    }
    {
        PROBO_IN_LATIN1(latin1);
        expected_latin1 = answers_now();
    }
    ASSERT_NE(expected_c, expected_latin1) << "the texts must tell the locales apart";

    constexpr int thread_count = 8;
    constexpr int iterations = 300;
    std::atomic<int> wrong{0};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < thread_count; ++i) {
        threads.emplace_back([&, i] {
            const bool latin1 = i % 2 == 1;
            probo_test::thread_locale own(latin1 ? probo_test::latin1_name : "C");
            const answers &expected = latin1 ? expected_latin1 : expected_c;
            // Start together so the calls overlap.
            ready.fetch_add(1);
            while (ready.load() < thread_count)
                std::this_thread::yield();
            for (int n = 0; n < iterations; ++n)
                if (!own.ok() || answers_now() != expected)
                    wrong.fetch_add(1);
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
