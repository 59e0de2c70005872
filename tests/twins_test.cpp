// SPDX-License-Identifier: MIT
// Every explaining twin against its checker, over every text the suite
// holds outside its tables: the fuzzers' seeds and dictionaries, the public
// vectors and generated texts, in every locale the build makes.  A twin
// must answer as its checker, say nothing on acceptance, and give a reason
// and an offset within the text on rejection.
#include <probo-explain.h>
#include <probo.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support.h"

namespace {

// A file's bytes as a C caller would pass them: up to the first NUL.
std::string read_text(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function named raw.
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Building from c_str() stops at the first NUL, so the bytes "ab\0cd" give "ab". A file that
    // cannot be opened gives an empty text and no error.
    return std::string(raw.c_str());
}

// The quoted strings of a libFuzzer dictionary, with their \xNN escapes.
std::vector<std::string> read_dictionary(const std::filesystem::path &file)
{
    std::vector<std::string> words;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Searching for the closing quote from the end keeps escaped quotes inside the word. In
        // kw="a\"b" the outer quotes are found at 3 and 8, and the quote at 6 stays part of the
        // word.
        const size_t open = line.find('"');
        const size_t close = line.rfind('"');
        // A line with a single quote has open equal to close and is skipped like a comment. The
        // empty test comes first because line[0] is read right after it.
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open)
            continue;
        std::string word;
        for (size_t i = open + 1; i < close; ++i) {
            // Both digits must lie before the closing quote. In "\x41" the backslash is at 1 and
            // the quote at 5, so 1 + 3 < 5 holds; adding 3 and the loop's own step then land on
            // the quote. Two characters that are no hexadecimal number make stoi throw.
            if (line[i] == '\\' && i + 3 < close && line[i + 1] == 'x') {
                word += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
                i += 3;
            } else if (line[i] == '\\' && i + 1 < close) {
                // For any other escape the backslash is dropped and the byte after it is kept as
                // it stands, which covers an escaped quote and an escaped backslash.
                word += line[++i];
            } else {
                word += line[i];
            }
        }
        // The word is cut at a NUL, as in read_text, so a word that begins with \x00 becomes the
        // empty text.
        words.push_back(std::string(word.c_str()));
    }
    return words;
}

// The texts: seeds whole and line by line (the names fuzzer reads its
// input as lines), dictionary words alone and joined two by two, the
// vectors, well-formed and broken addresses, and texts put together from
// the bytes that matter to the grammars.
const std::vector<std::string> &corpus()
{
    // The lambda runs once, on the first call, and the tests that follow in the same process share
    // its list. If it throws, the list stays unbuilt and the next call tries again.
    static const std::vector<std::string> texts = [] {
        // The set drops the many duplicates that the sources below produce and leaves the texts in
        // sorted order.
        std::set<std::string> all;
        // The iterators over this directory throw when it is missing, so a wrong path stops the
        // test instead of quietly shrinking the corpus.
        const std::filesystem::path fuzz = std::filesystem::path(PROBO_SOURCE_DIR) / "fuzz";
        std::vector<std::string> words;
        for (const auto &entry : std::filesystem::directory_iterator(fuzz)) {
            if (entry.path().extension() == ".dict") {
                const auto more = read_dictionary(entry.path());
                words.insert(words.end(), more.begin(), more.end());
            }
        }
        // Seeds are expected two levels down, in one directory for each family; a plain file
        // directly under corpus would make the inner iterator throw.
        for (const auto &family : std::filesystem::directory_iterator(fuzz / "corpus")) {
            for (const auto &seed : std::filesystem::directory_iterator(family.path())) {
                const std::string text = read_text(seed.path());
                all.insert(text);
                size_t start = 0;
                // Each pass adds the text before one newline, and the insert after the loop adds
                // the rest. "a\nb" gives "a" and then "b"; a seed that ends in a newline also
                // gives the empty text.
                for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
                    all.insert(text.substr(start, nl - start));
                all.insert(text.substr(start));
            }
        }
        // Both orders of a pair are joined, and a word also with itself, so n words make up to n +
        // n * n texts. The cost grows with the square of the dictionaries' size.
        for (const auto &a : words) {
            all.insert(a);
            for (const auto &b : words)
                all.insert(a + b);
        }
        for (const char *file : {"hostname.tsv", "ipv4.tsv", "ipv6.tsv", "ipv6-jsonschema.tsv"})
            for (const auto &row : probo_test::read_vectors(file, 1))
                all.insert(row.text);
        // This file has two verdict columns where the ones above are read with one. The verdicts
        // are parsed but not used here, yet a row with too few columns still throws in
        // read_vectors.
        for (const auto &row : probo_test::read_vectors("inet_pton-glibc.tsv", 2))
            all.insert(row.text);

        // Addresses with and without prefix lengths, and the URLs, lists
        // and authorities made of them, each also broken a little.
        probo_test::address_generator gen(20261223);
        static const char *const schemes[] = {"http://", "HTTPS://", "socks4://", "Socks5://", "ftp://"};
        static const char *const hosts[] = {"h", "proxy.example", "a-b.c", "1host", "_h", ""};
        // Each round offers four texts and a mutated copy of each, so 24000 inserts in all before
        // duplicates fall away.
        for (int i = 0; i < 3000; ++i) {
            const bool v4 = gen.pick(0, 1) != 0;
            std::string address = v4 ? gen.ipv4() : gen.ipv6();
            // The ranges run past the longest prefixes, 32 for IPv4 and 128 for IPv6, so lengths
            // on both sides of the limit occur.
            if (gen.pick(0, 1) != 0)
                address += "/" + std::to_string(gen.pick(0, v4 ? 40 : 140));
            const std::string bare = address.substr(0, address.find('/'));
            // One round in three takes a fixed host, which may be the empty one. Otherwise the
            // address is the host, with IPv6 in brackets so that its colons cannot be taken for
            // the one before a port.
            std::string host = gen.pick(0, 2) == 0 ? hosts[gen.pick(0, 5)]
                               : v4                ? bare
                                                   : "[" + bare + "]";
            if (gen.pick(0, 3) == 0)
                host = "u" + std::string(gen.pick(0, 1) ? ":p" : "") + "@" + host;
            // Three authorities in four get a port, and numbers up to 70000 cross the limit of
            // 65535.
            const std::string authority =
                host + (gen.pick(0, 3) != 0 ? ":" + std::to_string(gen.pick(0, 70000)) : "");
            // The elements of a braced list are evaluated from left to right, so the draws from
            // gen come in a fixed order and the same seed gives the same texts with a given
            // standard library.
            for (const std::string &text :
                 {address, schemes[gen.pick(0, 4)] + authority, authority + "/p%41/q",
                  address + "," + bare + ",." + std::string(hosts[gen.pick(0, 5)])}) {
                all.insert(text);
                // mutate may draw zero edits and return the text unchanged; the set absorbs the
                // repeat.
                all.insert(gen.mutate(text));
            }
        }
        // Bytes of every rule: separators, marks, digits, letters on both
        // sides of the hexadecimal ones, bytes the locales make letters,
        // and bytes of 0x80 and above.
        static const char bytes[] = "aAzZfFgG019-._~:/@[]%,!$&'()*+;=?#<>\" \\\t\x01\x7f\x80\xb9\xc9\xe9\xff";
        // A separate engine with its own seed keeps these texts independent of how many draws the
        // address loop makes.
        std::mt19937 rng(17);
        // Gives an index from 0 to n - 1. n must be at least 1, since 0 - 1 wraps to the largest
        // size_t. The draw from bytes passes sizeof bytes - 1 to leave out the terminating NUL.
        auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
        const std::vector<std::string> pieces(words.begin(), words.end());
        for (int i = 0; i < 6000; ++i) {
            std::string text;
            // From 1 to 6 parts, so this loop adds no empty text of its own.
            const size_t parts = 1 + pick(6);
            for (size_t k = 0; k < parts; ++k) {
                // The test for empty must come first: it keeps pick from being called with 0 when
                // no dictionary gave a word.
                if (!pieces.empty() && pick(2) == 0)
                    text += pieces[pick(pieces.size())];
                else
                    text += bytes[pick(sizeof bytes - 1)];
            }
            all.insert(text);
        }
        return std::vector<std::string>(all.begin(), all.end());
    }();
    return texts;
}

// Runs under whatever locale the calling thread has, so a test must install its locale first and
// keep it alive until this returns. The checker's own answer is the expected one: this shows that
// the pair agree, not that either is right.
void expect_every_twin_agrees()
{
    for (const auto &text : corpus()) {
        // One guarded copy serves all checkers and their twins for this text, so a write to it or
        // a read past its NUL crashes the test. It is unmapped before the next text.
        const probo_test::guarded t(text);
        for (const auto &c : probo_test::all_checkers())
            probo_test::expect_twin_agrees(c.name, c.twin, t, c.check(t));
    }
}

// The tests below loop over the corpus and would pass without checking anything if it were empty,
// so its size and mix are checked here.
TEST(Twins, CorpusIsLargeAndMixed)
{
    const auto &texts = corpus();
    EXPECT_GT(texts.size(), 10000u);
    // Both answers occur for each checker, so the agreement below is not
    // about rejections alone.
    for (const auto &c : probo_test::all_checkers()) {
        const auto accepted = std::count_if(texts.begin(), texts.end(),
                                            [&](const std::string &t) { return c.check(t.c_str()) != 0; });
        EXPECT_GT(accepted, 10) << c.name;
        // At least one text must be rejected. The cast is there because count_if returns a signed
        // count.
        EXPECT_LT(static_cast<size_t>(accepted), texts.size()) << c.name;
    }
}

TEST(Twins, AnswerAsTheCheckersInTheCLocale)
{
    probo_test::thread_locale c_locale("C");
    // When newlocale fails, thread_locale leaves the previous locale in force, so going on would
    // test the wrong one.
    ASSERT_TRUE(c_locale.ok());
    expect_every_twin_agrees();
}

TEST(Twins, AnswerAsTheCheckersInLatin1)
{
    // The macro declares the locale object in this scope, where it lasts to the end of the test.
    // It has to stand in the test body itself, because its skip and failure branches return from
    // the enclosing function.
    PROBO_IN_LATIN1(latin1);
    expect_every_twin_agrees();
}

TEST(Twins, AnswerAsTheCheckersInCp1251)
{
    // The generated texts draw 0x80, which is a letter here but a control character in Latin-1.
    PROBO_IN_LOCALE(cp1251, probo_test::cp1251_name);
    expect_every_twin_agrees();
}

TEST(Twins, AnswerAsTheCheckersWhereTheHyphenIsALetter)
{
    // Hyphens reach the checkers through hosts such as "a-b.c" as well as through the random
    // bytes.
    PROBO_IN_LOCALE(hyphen, probo_test::hyphen_name);
    expect_every_twin_agrees();
}

TEST(Twins, AnswerAsTheCheckersWhereMarksAreLetters)
{
    // 0xE9, a hexadecimal digit in this locale, gets into addresses through mutate and into the
    // random texts through their byte set.
    PROBO_IN_LOCALE(marks, probo_test::marks_name);
    expect_every_twin_agrees();
}

TEST(Twins, AnswerAsTheCheckersWhereQIsNoLetter)
{
    // Neither random byte set holds a 'q'; the generated paths that end in "/p%41/q" make sure
    // that the corpus does.
    PROBO_IN_LOCALE(noq, probo_test::noq_name);
    expect_every_twin_agrees();
}

// The integer twins with bounds and suffix lists of every kind, not only
// the fixed ones of the checker list.
TEST(Twins, IntegerTwinsAnswerAsTheCheckersForAnyBounds)
{
    // The values sit on and beside the bounds, as 9, 10 and 11 do around 10. The 30-digit one does
    // not fit in 64 bits, and neither does the 20-digit bound below.
    const std::vector<std::string> values = {"", "0", "00", "5", "9", "10", "11", "99", "100", "-", "-0",
                                             "-1", "-5", "-10", "-11", "+1", "5k", "5kB", "07", "1.5", "\xe9",
                                             "123456789012345678901234567890"};
    // Malformed bounds are included, and every pairing is tried, so a minimum above its maximum
    // occurs too. The twin has to agree with the checker there as well.
    const std::vector<std::string> bounds = {"", "0", "-0", "1", "5", "10", "-1", "-5", "-10", "-",
                                             "007", "a", "\xe9", "-\xe9", "99999999999999999999"};
    const char *const units[] = {"", "k", "kB", ".5", nullptr};
    // A list with nothing but its terminator is an empty list, which is not the same case as the
    // null list pointer in NullPointers.
    const char *const none[] = {nullptr};
    for (const auto &v : values) {
        for (const auto &min : bounds) {
            for (const auto &max : bounds) {
                const std::string name = "probo_int[" + probo_test::c_literal(min) + ", " +
                                         probo_test::c_literal(max) + "]";
                probo_explanation why{};
                const int plain = probo_int(v.c_str(), min.c_str(), max.c_str());
                ASSERT_EQ(probo_explain_int(v.c_str(), min.c_str(), max.c_str(), &why), plain)
                    << name << "(" << probo_test::c_literal(v) << ")";
                // Ties a missing reason to an answer of exactly 1, so any other non-zero answer
                // without a reason fails too.
                ASSERT_EQ(why.reason == PROBO_REASON_NONE, plain == 1) << name << probo_test::c_literal(v);
                // The offset may equal the length, which points at the terminating NUL, as for a
                // text that ends too early.
                ASSERT_LE(why.offset, v.size()) << name << probo_test::c_literal(v);
                probo_test::expect_integer_parts_agree(v.c_str(), min.c_str(), max.c_str(), nullptr);
                // why is not cleared between these calls, so each twin has to overwrite what the
                // one before it left there.
                for (const char *const *list : {units, none}) {
                    probo_test::expect_integer_parts_agree(v.c_str(), min.c_str(), max.c_str(), list);
                    const int with = probo_int_with_suffix(v.c_str(), min.c_str(), max.c_str(), list);
                    ASSERT_EQ(probo_explain_int_with_suffix(v.c_str(), min.c_str(), max.c_str(), list,
                                                            &why),
                              with)
                        << name << "(" << probo_test::c_literal(v) << ")";
                    ASSERT_EQ(why.reason == PROBO_REASON_NONE, with == 1) << name << probo_test::c_literal(v);
                    ASSERT_LE(why.offset, v.size()) << name << probo_test::c_literal(v);
                }
            }
        }
    }
}

// A null pointer is rejected as such, at offset 0, by every twin whose
// checker rejects it; the path twins take it as the empty path.
TEST(Twins, NullPointers)
{
    for (const auto &c : probo_test::all_checkers()) {
        probo_explanation why{};
        // A starting value other than 0 exposes a twin that returns without writing the offset.
        why.offset = 7;
        const int answer = c.twin(nullptr, &why);
        EXPECT_EQ(answer, c.check(nullptr)) << c.name;
        // With both pointers null the twin must still answer, so it cannot write an explanation
        // without testing the pointer.
        EXPECT_EQ(c.twin(nullptr, nullptr), answer) << c.name;
        EXPECT_EQ(why.reason, answer ? PROBO_REASON_NONE : PROBO_REASON_NULL_ARGUMENT) << c.name;
        EXPECT_EQ(why.offset, 0u) << c.name;
    }
    const char *const units[] = {"", nullptr};
    // Each round makes exactly one argument null: the value, the minimum, the maximum, then the
    // suffix list.
    for (int which = 0; which < 4; ++which) {
        const char *value = which == 0 ? nullptr : "1";
        const char *min = which == 1 ? nullptr : "0";
        const char *max = which == 2 ? nullptr : "9";
        const char *const *list = which == 3 ? nullptr : units;
        probo_explanation why{};
        EXPECT_EQ(probo_explain_int_with_suffix(value, min, max, list, &why), 0) << which;
        EXPECT_EQ(why.reason, PROBO_REASON_NULL_ARGUMENT) << which;
        EXPECT_EQ(why.offset, 0u) << which;
        // probo_explain_int takes no list, so in round 3 none of its arguments would be null.
        if (which < 3) {
            // Clears the reason that the call above left, which would otherwise satisfy the check
            // even if this twin wrote nothing.
            why = probo_explanation{};
            EXPECT_EQ(probo_explain_int(value, min, max, &why), 0) << which;
            EXPECT_EQ(why.reason, PROBO_REASON_NULL_ARGUMENT) << which;
            EXPECT_EQ(why.offset, 0u) << which;
        }
    }
}

// The names and messages of the reasons are part of the interface: each
// reason has both, each name is its own, and no number that is no reason
// has either.
TEST(Twins, EveryReasonHasItsOwnNameAndAMessage)
{
    std::set<std::string> names;
    int reasons = 0;
    for (int n = 0; n < 256; ++n) {
        const auto reason = static_cast<probo_reason>(n);
        const char *name = probo_reason_name(reason);
        const char *message = probo_reason_message(reason);
        EXPECT_EQ(name == nullptr, message == nullptr) << n;
        // The numbering has gaps, so a number without a name is skipped, not failed.
        if (name == nullptr)
            continue;
        ++reasons;
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_GT(strlen(message), 10u) << name;
        // Comparing with ASCII ranges instead of calling islower keeps this check independent of
        // the locale.
        for (const char *c = name; *c != '\0'; ++c)
            EXPECT_TRUE((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '-') << name;
    }
    // Each keeps its number and its name in every later version.
    const std::vector<std::pair<int, std::string>> stable = {
        {0, "none"}, {1, "null-argument"}, {2, "out-of-memory"}, {3, "nul-character"},
        {4, "lone-surrogate"}, {10, "name-empty"}, {11, "name-too-long"},
        {12, "name-byte-not-allowed"}, {13, "name-double-hyphen"}, {14, "name-ends-with-dot"},
        {15, "label-empty"}, {16, "label-too-long"}, {17, "label-ends-with-hyphen"},
        {30, "number-missing"}, {31, "number-leading-zero"}, {32, "number-too-small"},
        {33, "number-too-large"}, {34, "suffix-not-allowed"}, {40, "user-name-empty"},
        {41, "user-name-first-byte"}, {42, "user-name-byte-not-allowed"},
        {43, "user-name-too-long"}, {50, "address-empty"}, {51, "address-byte-not-allowed"},
        {52, "octet-missing"}, {53, "octet-leading-zero"}, {54, "octet-too-large"},
        {55, "ipv4-too-few-octets"}, {56, "ipv4-too-many-octets"}, {57, "group-missing"},
        {58, "group-too-long"}, {59, "ipv6-too-few-groups"}, {60, "ipv6-too-many-groups"},
        {61, "ipv6-second-double-colon"}, {62, "ipv4-tail-misplaced"}, {63, "zone-not-allowed"},
        {64, "zone-empty"}, {65, "zone-too-long"}, {66, "zone-byte-not-allowed"},
        {70, "prefix-required"}, {71, "prefix-not-allowed"}, {72, "prefix-missing"},
        {73, "prefix-leading-zero"}, {74, "prefix-too-large"}, {75, "prefix-byte-not-allowed"},
        {80, "authority-too-long"}, {81, "authority-byte-not-allowed"}, {82, "authority-missing"},
        {83, "user-empty"}, {84, "user-byte-not-allowed"}, {85, "password-empty"},
        {86, "password-byte-not-allowed"}, {87, "host-missing"}, {88, "host-first-byte"},
        {89, "host-bracket-unclosed"}, {90, "host-trailing-bytes"}, {91, "port-required"},
        {92, "port-empty"}, {93, "port-byte-not-allowed"}, {94, "port-leading-zero"},
        {95, "port-too-large"}, {100, "path-byte-not-allowed"}, {101, "escape-truncated"},
        {102, "escape-not-hex"}, {110, "proxy-too-long"}, {111, "scheme-not-supported"},
        {120, "list-too-long"}, {121, "entry-empty"},
        // the mistakes people make
        {5, "leading-white-space"},
        {6, "trailing-white-space"},
        {7, "control-character"},
        {8, "value-quoted"},
        {9, "value-with-setting-name"},
        {18, "name-underscore"},
        {19, "name-not-ascii"},
        {20, "name-is-url"},
        {21, "name-with-port"},
        {22, "name-with-path"},
        {23, "name-wildcard"},
        {24, "name-with-user"},
        {35, "suffix-after-space"},
        {36, "number-plus-sign"},
        {37, "number-not-decimal"},
        {38, "number-digit-grouping"},
        {39, "number-fraction"},
        {44, "user-name-upper-case"},
        {45, "user-name-starts-with-digit"},
        {46, "user-name-with-domain"},
        {130, "suffix-letter-case"},
        {67, "ipv6-triple-colon"},
        {68, "address-in-brackets"},
        {69, "address-with-port"},
        {96, "host-read-as-ipv4"},
        {97, "second-at"},
        {98, "authority-is-url"},
        {99, "authority-with-path"},
        {112, "proxy-with-path"},
        {113, "scheme-missing"},
        {122, "list-space"},
        {123, "list-separator"},
        {124, "entry-wildcard"},
        {125, "entry-in-brackets"},
        {126, "entry-with-port"},
        {127, "entry-is-url"},
        {131, "host-ipv6-unbracketed"},
    };
    // Together with the loop below this makes the table complete for 0 to 255: a new reason
    // without a row raises the count and fails here.
    EXPECT_EQ(static_cast<size_t>(reasons), stable.size());
    // EXPECT_STREQ accepts a null pointer, so a reason that lost its name is reported as a failure
    // and does not crash.
    for (const auto &r : stable)
        EXPECT_STREQ(probo_reason_name(static_cast<probo_reason>(r.first)), r.second.c_str()) << r.first;
    // The loop above works with bare numbers; these lines tie the enumerators themselves to their
    // names and pin one message word for word.
    EXPECT_STREQ(probo_reason_name(PROBO_REASON_NONE), "none");
    EXPECT_STREQ(probo_reason_name(PROBO_REASON_OCTET_TOO_LARGE), "octet-too-large");
    EXPECT_STREQ(probo_reason_message(PROBO_REASON_OCTET_TOO_LARGE), "an IPv4 number is greater than 255");
    EXPECT_STREQ(probo_reason_name(PROBO_REASON_ENTRY_EMPTY), "entry-empty");
    // -1 lies below the range scanned above and must give null as well.
    EXPECT_EQ(probo_reason_name(static_cast<probo_reason>(-1)), nullptr);
}

}  // namespace
