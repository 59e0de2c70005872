// SPDX-License-Identifier: MIT
// Many threads at once, each under its own locale: every thread must get the
// answers of its own locale, call after call, and the same explanations.  And
// a thread with a small stack: the checkers keep their stack use small.
#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <probo.h>
#include <probo-explain.h>

#include <algorithm>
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

answers answers_of(const std::vector<std::string> &of)
{
    answers result;
    for (const auto &c : probo_test::all_checkers())
        for (const auto &t : of) {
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
        expected_c = answers_of(texts);
    }
    {
        PROBO_IN_LATIN1(latin1);
        expected_latin1 = answers_of(texts);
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
                if (!own.ok() || answers_of(texts) != expected)
                    wrong.fetch_add(1);
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// The longest texts each checker reads whole, and longer ones.
const std::vector<std::string> long_texts = {
    probo_test::rep('a', 63) + "." + probo_test::rep('b', 191),
    "u:" + probo_test::rep('p', 500) + "@h:80",
    probo_test::rep('h', 600),
    "/" + probo_test::rep('p', 70000),
    "http://u:p@" + probo_test::rep('h', 480) + ":80",
    [] {
        std::string list = "a";
        while (list.size() < 4090)
            list += ",10.0.0.0/8";
        return list;
    }(),
    probo_test::rep('a', 5000),
};

TEST(Threads, AThreadWithASmallStackGetsTheSameAnswers)
{
    const answers expected = answers_of(long_texts);
    // 64 KiB, or the least stack the system allows where that is more
    // (128 KiB on AArch64).
    const long least = sysconf(_SC_THREAD_STACK_MIN);
    const size_t stack = std::max<size_t>(64 * 1024, least > 0 ? static_cast<size_t>(least) : PTHREAD_STACK_MIN);
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, stack), 0);
    answers got;
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void *out) -> void * {
                      *static_cast<answers *>(out) = answers_of(long_texts);
                      return nullptr;
                  },
                  &got),
              0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(got, expected);
}

}  // namespace
