// SPDX-License-Identifier: MIT
// Temporary copies: the three checkers that cut their input work on a heap
// copy, answer 0 when it cannot be made, and free it on every path; the
// other checkers never allocate.  This program replaces strdup with its
// own, which counts the copies and can be told to fail, and (outside the
// sanitizer builds, whose runtimes own the allocator) malloc, calloc and
// realloc with counting forwarders to glibc's allocator.
#include <malloc.h>
#include <stdlib.h>
#include <string.h>

#include <probo-explain.h>
#include <probo.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {
bool fail_copies = false;
int copies = 0;
int allocations = 0;
}  // namespace

#ifndef PROBO_SANITIZED
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);

void *malloc(size_t size)
{
    ++allocations;
    return __libc_malloc(size);
}

void *calloc(size_t count, size_t size)
{
    ++allocations;
    return __libc_calloc(count, size);
}

void *realloc(void *old, size_t size)
{
    ++allocations;
    return __libc_realloc(old, size);
}
}  // extern "C"
#endif

extern "C" char *strdup(const char *text)
{
    ++copies;
    if (fail_copies)
        return nullptr;
    const size_t size = strlen(text) + 1;
    char *copy = static_cast<char *>(malloc(size));
    if (copy != nullptr)
        memcpy(copy, text, size);
    return copy;
}

namespace {

struct copying_checker {
    const char *name;
    std::function<int(const char *)> check;
    std::vector<std::string> accepted;  // texts that reach the copy and pass
    int copies_per_call;                // its own, and those of the authority check
};

const std::vector<copying_checker> copying = {
    {"probo_uri_authority", [](const char *t) { return probo_uri_authority(t, false); },
     {"h", "u:p@h:80", "[::1]:443", "1.2.3.4"}, 1},
    {"probo_authority_and_path", probo_authority_and_path, {"h", "h/p", "u@[::1]:80/a/b"}, 2},
    {"probo_noproxy", probo_noproxy, {"a", "a,b", ".example.com,10.0.0.0/8,::1"}, 1},
    // through probo_uri_authority
    {"probo_proxy", probo_proxy, {"http://h:80", "socks5://u:p@[::1]:1080"}, 1},
};

TEST(Copies, FailedCopyAnswersZero)
{
    for (const auto &c : copying) {
        for (const auto &text : c.accepted) {
            fail_copies = false;
            ASSERT_EQ(c.check(text.c_str()), 1) << c.name << "(\"" << text << "\")";
            fail_copies = true;
            copies = 0;
            EXPECT_EQ(c.check(text.c_str()), 0) << c.name << "(\"" << text << "\")";
            EXPECT_EQ(copies, 1) << c.name << "(\"" << text << "\")";
            fail_copies = false;
        }
    }
}

// The explaining twin says where the part it could not copy begins: for an
// authority, its host.
TEST(Copies, AFailedCopyIsExplainedAtThePartItHolds)
{
    const std::vector<std::pair<std::string, size_t>> texts = {
        {"h", 0}, {"u@h", 2}, {"u:p@h:80", 4}, {"u@[::1]:443", 2}};
    for (const auto &t : texts) {
        fail_copies = true;
        probo_explanation why;
        why.offset = 99999;
        EXPECT_EQ(probo_explain_uri_authority(t.first.c_str(), false, &why), 0) << t.first;
        fail_copies = false;
        EXPECT_EQ(why.reason, PROBO_REASON_OUT_OF_MEMORY) << t.first;
        EXPECT_EQ(why.offset, t.second) << t.first;
    }
}

TEST(Copies, EveryCopyIsFreed)
{
    const std::vector<std::string> texts = {
        "h", "u:p@h:80", "[::1]:443", "[::1", "u@h@x", "h/p", "h/p%zz", "/p", "a,b", "a,,b",
        "a,*", "http://h:80", "http://h", "u:@h", "[fe80::1%eth0]:80", "h:65536",
        std::string(600, 'a'), std::string(3000, ','),
    };
    // Warm up whatever the test framework allocates once.
    for (const auto &c : copying)
        c.check("h");
    const size_t in_use = mallinfo2().uordblks;
    int made = 0;
    for (int round = 0; round < 100; ++round) {
        for (const auto &c : copying) {
            for (const auto &text : texts) {
                copies = 0;
                c.check(text.c_str());
                made += copies;
            }
        }
    }
    EXPECT_GT(made, 0);
    EXPECT_EQ(mallinfo2().uordblks, in_use) << "heap grew: a copy was not freed";
}

TEST(Copies, OtherCheckersNeverCopy)
{
    const char *const units[] = {"", "k", nullptr};
    const std::vector<std::function<int(const char *)>> others = {
        probo_fqdn, probo_user_name, probo_ipv4, probo_ipv4_with_cidr, probo_ipv4_allow_cidr,
        probo_ipv6, probo_ipv6_with_cidr, probo_ipv6_allow_cidr,
        [](const char *t) { return probo_int(t, "0", "65535"); },
        [&units](const char *t) { return probo_int_with_suffix(t, "0", "99", units); },
        [](const char *t) { return static_cast<int>(probo_uri_path_abempty(t)); },
        [](const char *t) { return static_cast<int>(probo_path_abempty(t)); },
    };
    const std::vector<std::string> texts = {"a", "host.example", "1.2.3.4/8", "fe80::1%eth0",
                                            "80", "5k", "/a/b", std::string(5000, 'a')};
    copies = 0;
    allocations = 0;
    for (const auto &check : others)
        for (const auto &text : texts)
            check(text.c_str());
    EXPECT_EQ(copies, 0);
    EXPECT_EQ(allocations, 0);
    // An empty text, an overlong one, a screened-out byte and a bad user
    // are settled before any copy.
    probo_uri_authority("", false);
    probo_authority_and_path("");
    probo_noproxy("");
    probo_proxy("");
    probo_proxy("ftp://h:21");
    probo_noproxy(std::string(4097, 'a').c_str());
    probo_uri_authority(std::string(512, 'a').c_str(), false);
    probo_proxy(("http://" + std::string(505, 'a')).c_str());
    probo_uri_authority("h ", false);
    probo_uri_authority("u!@h", false);
    EXPECT_EQ(copies, 0);
}

TEST(Copies, OneAllocationPerCopy)
{
#ifdef PROBO_SANITIZED
    GTEST_SKIP() << "the sanitizer runtime owns malloc in this build";
#endif
    for (const auto &c : copying) {
        for (const auto &text : c.accepted) {
            copies = 0;
            allocations = 0;
            c.check(text.c_str());
            const int made = copies, allocated = allocations;
            EXPECT_EQ(made, c.copies_per_call) << c.name << "(\"" << text << "\")";
            EXPECT_EQ(allocated, made) << c.name << "(\"" << text << "\")";
        }
    }
}

}  // namespace
