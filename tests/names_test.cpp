// SPDX-License-Identifier: MIT
// Host names, integers in a range with suffixes, and user names.
#include <ctype.h>
#include <stdint.h>
#include <string.h>

#include <probo-explain.h>
#include <probo.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support.h"

using probo_test::guarded;
using probo_test::text_case;

using probo_test::rep;

namespace {

// ---- Host names -------------------------------------------------------------

std::string labels(std::initializer_list<size_t> sizes)
{
    std::string name;
    for (size_t size : sizes) {
        if (!name.empty())
            name += '.';
        name += rep('a', size);
    }
    return name;
}

// The block roads read a text in aligned blocks of 16 and 64 bytes, so a
// text is cut differently at each place it may start.  Every row at each
// of the 64 places against a block, with hyphens before it and what the
// rows before left after it: the same answer, reason and offset.
template <class Check>
void expect_rows_at_every_place(const char *name, Check check, probo_test::twin_fn twin,
                                const std::vector<text_case> &rows)
{
    std::vector<char> space(2048, 'x');
    char *const block = space.data() + (64 - reinterpret_cast<uintptr_t>(space.data()) % 64);
    for (const auto &row : rows) {
        ASSERT_LT(row.text.size(), space.size() - 128);
        for (size_t at = 0; at < 64; ++at) {
            memset(block, '-', at);
            memcpy(block + at, row.text.c_str(), row.text.size() + 1);
            EXPECT_EQ(check(block + at), row.expected) << name << "(" << probo_test::c_literal(row.text) << ") at " << at;
            const probo_explanation why = probo_test::expect_twin_agrees(name, twin, block + at, row.expected);
            if (row.expected == 0)
                probo_test::expect_explained(name, why, row.text, row.reason, row.offset);
        }
    }
}

// Names whose ends, and faults, fall on every side of the blocks' edges.
std::vector<text_case> host_names_at_block_edges()
{
    std::vector<text_case> rows = {
        // labels too long across a block's edge, and faults beside them
        {rep('a', 62) + "." + rep('a', 64), 0, "label-too-long", 126},
        {labels({63, 63}) + "." + rep('a', 64), 0, "label-too-long", 191},
        {"a." + rep('a', 200), 0, "label-too-long", 65},
        {rep('a', 64) + "_", 0, "label-too-long", 63},
        {rep('a', 10) + "!" + rep('a', 100), 0, "name-byte-not-allowed", 10},
        {rep('a', 63) + "!" + rep('a', 100), 0, "name-byte-not-allowed", 63},
        {rep('a', 60) + "." + rep('a', 60) + "--" + rep('a', 3), 0, "name-double-hyphen", 122},
        {rep('a', 60) + "." + rep('a', 3) + ".." + rep('a', 3), 0, "label-empty", 65},
    };
    const std::string labels_of_nine = [] {
        std::string s;
        while (s.size() < 400)
            s += "aaaaaaaaa.";
        return s;
    }();
    // past 320 bytes a fault lies beyond the fifth chunk of 64, which the
    // rules never read: from the limit on, the limit explains
    for (size_t length : {15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 127, 128, 129, 191, 192, 193, 254,
                          255, 256, 257, 300, 319, 320, 321, 335, 336, 337, 385}) {
        std::string name = labels_of_nine.substr(0, length);
        if (name.back() == '.')
            name.back() = 'a';
        const bool fits = length <= 255, fits_one_more = length + 1 <= 255;
        const char *const too_long = "name-too-long";
        rows.push_back(fits ? text_case{name, 1} : text_case{name, 0, too_long, 255});
        rows.push_back(fits_one_more ? text_case{name + ".", 0, "name-ends-with-dot", length + 1}
                                     : text_case{name + ".", 0, too_long, 255});
        rows.push_back(fits_one_more ? text_case{name + "-", 0, "label-ends-with-hyphen", length + 1}
                                     : text_case{name + "-", 0, too_long, 255});
        std::string wrong = name;
        wrong[length - 1] = '!';
        rows.push_back(length - 1 < 255 ? text_case{wrong, 0, "name-byte-not-allowed", length - 1}
                                        : text_case{wrong, 0, too_long, 255});
    }
    return rows;
}

const std::vector<text_case> &host_name_rules()
{
    static const std::vector<text_case> cases = {
        // labels of any case, digits, hyphens inside
        {"a", 1}, {"A", 1}, {"0", 1}, {"ab.cd", 1}, {"a.b.c.d.e", 1},
        {"a-b", 1}, {"ab-cd-ef", 1}, {"Mail.Example.ORG", 1},
        // all-digit labels: no IPv4 rule here
        {"123", 1}, {"1.2.3.4", 1}, {"256.1.1.1", 1},
        // a label may begin with a hyphen
        {"-a", 1}, {"-a.b", 1}, {"a.-b", 1},
        // but not end with one, and two in a row are refused anywhere
        {"a-", 0, "label-ends-with-hyphen", 2}, {"a-.b", 0, "label-ends-with-hyphen", 2},
        {"a.b-", 0, "label-ends-with-hyphen", 4}, {"-", 0, "label-ends-with-hyphen", 1},
        {"-.a", 0, "label-ends-with-hyphen", 1}, {"a.-.b", 0, "label-ends-with-hyphen", 3},
        {"a--b", 0, "name-double-hyphen", 2}, {"a---b", 0, "name-double-hyphen", 2},
        {"xn--ab.cd", 0, "name-double-hyphen", 3}, {"--a", 0, "name-double-hyphen", 1},
        // empty labels and dots at either end
        {"", 0, "name-empty", 0}, {".", 0, "label-empty", 0}, {"..", 0, "label-empty", 0},
        {"a..b", 0, "label-empty", 2}, {"ab.cd.", 0, "name-ends-with-dot", 6},
        {".ab.cd", 0, "label-empty", 0},
        // bytes outside the class
        {"a_b", 0, "name-underscore", 1}, {"a b", 0, "name-byte-not-allowed", 1},
        {"a:b", 0, "name-byte-not-allowed", 1}, {"a/b", 0, "name-with-path", 1},
        {"a*b", 0, "name-wildcard", 1}, {"a%b", 0, "name-byte-not-allowed", 1},
        {"a\tb", 0, "control-character", 1}, {"a\x01" "b", 0, "control-character", 1},
        {"a\x7f" "b", 0, "control-character", 1}, {" a", 0, "leading-white-space", 0},
        {"a ", 0, "trailing-white-space", 1},
        {"a\x80" "b", 0, "name-not-ascii", 1}, {"a\xe9" "b", 0, "name-not-ascii", 1},
        {"a\xff" "b", 0, "name-not-ascii", 1}, {"\xe9", 0, "name-not-ascii", 0},
        // the bytes just outside each range, and the ranges' own ends
        {"a@b", 0, "name-with-user", 1}, {"a[b", 0, "name-byte-not-allowed", 1},
        {"a`b", 0, "name-byte-not-allowed", 1}, {"a{b", 0, "name-byte-not-allowed", 1},
        {"@", 0, "name-with-user", 0}, {"`", 0, "name-byte-not-allowed", 0},
        {"/", 0, "name-with-path", 0}, {":", 0, "name-byte-not-allowed", 0},
        {"a,b", 0, "name-byte-not-allowed", 1}, {"a\x0e" "b", 0, "control-character", 1},
        {"a\x8d" "b", 0, "name-not-ascii", 1}, {"a\xae" "b", 0, "name-not-ascii", 1},
        {"az.AZ.09", 1}, {"z", 1}, {"Z", 1}, {"9", 1},
    };
    return cases;
}

TEST(HostName, Rules)
{
    for (const auto &c : host_name_rules())
        probo_test::expect_row("probo_fqdn", probo_fqdn, probo_explain_fqdn, c);
}

// A hyphen at the start of the text has no byte before it to compare with:
// the check must not look before the text, where another hyphen may lie.
TEST(HostName, NothingBeforeTheTextIsRead)
{
    const guarded buffer("--a");
    const char *after_hyphen = static_cast<const char *>(buffer) + 1;
    EXPECT_EQ(probo_fqdn(after_hyphen), 1);  // "-a"
    const guarded dots("a.-b");
    EXPECT_EQ(probo_fqdn(static_cast<const char *>(dots) + 2), 1);  // "-b"
}

// Names that end one byte before, at and one byte after the end of a
// chunk of 64 (counted from the name's first byte, as the byte-by-byte road
// reads it), their last label 62, 63 or 64 bytes long: the NUL of a name
// that ends on the edge is the first byte of the next chunk, after a chunk
// that ends inside a label of 63 bytes.  The labels before are of 62 bytes
// and what is left.
std::vector<text_case> host_names_ending_at_chunk_edges()
{
    std::vector<text_case> rows;
    for (size_t k = 1; k <= 4; ++k) {
        for (size_t end : {64 * k - 1, 64 * k, 64 * k + 1}) {
            for (size_t last : {62, 63, 64}) {
                if (end < last + 2)
                    continue;
                std::string name;
                for (size_t left = end - last - 1; left > 0;) {
                    const size_t label = left > 63 ? 62 : left;
                    name += rep('a', label);
                    left -= label;
                    if (left > 0) {
                        name += '.';
                        --left;
                    }
                }
                name += "." + rep('a', last);
                if (last > 63 && end - 1 < 255)  // too long at the last label's 64th byte
                    rows.push_back({name, 0, "label-too-long", end - 1});
                else if (end > 255)
                    rows.push_back({name, 0, "name-too-long", 255});
                else
                    rows.push_back({name, 1});
            }
        }
    }
    return rows;
}

const std::vector<text_case> &host_name_lengths()
{
    static const std::vector<text_case> cases = [] {
        std::vector<text_case> rows = {
            // a label is too long from its 64th byte on
            {labels({63}), 1}, {labels({64}), 0, "label-too-long", 63},
            {labels({63, 1}), 1}, {labels({64, 1}), 0, "label-too-long", 63},
            {labels({1, 63, 1}), 1}, {labels({1, 64, 1}), 0, "label-too-long", 65},
            {labels({1, 63}), 1}, {labels({1, 64}), 0, "label-too-long", 65},
            // 255 bytes in all is the limit, whatever the labels
            {labels({63, 63, 63, 63}), 1},
            {labels({63, 63, 63, 61, 1}), 1},
            {labels({63, 63, 63, 62, 1}), 0, "name-too-long", 255},
            {labels({63, 63, 63, 63, 1}), 0, "name-too-long", 255},
            // a fault before the limit is the one reported
            {rep('a', 300), 0, "label-too-long", 63},
            // the limits count the dots
            {rep('a', 62) + "." + rep('a', 63), 1}, {"." + rep('a', 63), 0, "label-empty", 0},
        };
        for (text_case &row : host_names_ending_at_chunk_edges())
            rows.push_back(std::move(row));
        return rows;
    }();
    return cases;
}

TEST(HostName, LengthLimits)
{
    for (const auto &c : host_name_lengths())
        probo_test::expect_row("probo_fqdn", probo_fqdn, probo_explain_fqdn, c);

    std::string one_byte_labels = "a";
    for (int i = 1; i < 128; ++i)
        one_byte_labels += ".a";
    ASSERT_EQ(one_byte_labels.size(), 255u);
    probo_test::expect_row("probo_fqdn", probo_fqdn, probo_explain_fqdn, {one_byte_labels, 1});
    probo_test::expect_row("probo_fqdn", probo_fqdn, probo_explain_fqdn,
                           {one_byte_labels + "a", 0, "name-too-long", 255});
}

// Faults far apart (the rules may judge a long name by parts): the first
// is the one reported, whatever follows it.
TEST(HostName, TheFirstOfSeveralFaultsIsReported)
{
    // labels of nine bytes, so every tenth byte is a dot
    const std::string base = labels({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    struct row {
        std::vector<std::pair<size_t, const char *>> changes;
        const char *reason;
        size_t offset;
    };
    for (const row &r : std::vector<row>{
             {{{1, "_"}, {100, "!"}, {200, "!"}}, "name-underscore", 1},
             {{{70, "!"}, {140, "_"}}, "name-byte-not-allowed", 70},
             {{{3, "--"}, {130, "!"}}, "name-double-hyphen", 4},
             {{{5, "!"}, {150, "--"}}, "name-byte-not-allowed", 5},
             {{{66, "!"}, {67, "!"}, {128, "--"}, {192, "!"}}, "name-byte-not-allowed", 66},
         }) {
        std::string name = base;
        for (const auto &[at, bytes] : r.changes)
            name.replace(at, strlen(bytes), bytes);
        probo_test::expect_row("probo_fqdn", probo_fqdn, probo_explain_fqdn, {name, 0, r.reason, r.offset});
    }
}

TEST(HostName, NullPointer) { EXPECT_EQ(probo_fqdn(nullptr), 0); }

TEST(HostName, AnswersWhereverTheTextStarts)
{
    for (const auto &rows : {host_name_rules(), host_name_lengths(), host_names_at_block_edges()})
        expect_rows_at_every_place("probo_fqdn", probo_fqdn, probo_explain_fqdn, rows);
}

// Public vectors from an independent test suite.  Where its rules and ours
// part, ours hold: two hyphens in a row are refused (and with them every
// "xn--" label), while a label may start with a hyphen.
TEST(HostName, PublicVectors)
{
    int differences = 0;
    for (const auto &row : probo_test::read_vectors("hostname.tsv", 1)) {
        int expected = row.verdicts[0];
        if (row.text.find("--") != std::string::npos)
            expected = 0;
        else if (row.text == "-hostname")
            expected = 1;
        differences += expected != row.verdicts[0];
        EXPECT_EQ(probo_fqdn(guarded(row.text)), expected)
            << "line " << row.line << ": \"" << row.text << "\" (" << row.note << ")";
        probo_test::expect_twin_agrees("probo_fqdn", probo_explain_fqdn, guarded(row.text), expected);
    }
    EXPECT_EQ(differences, 17);  // the file is the one these exceptions were read from
}

// ---- Integers ---------------------------------------------------------------

struct int_case {
    std::string value, min, max;
    int expected;
    const char *reason = nullptr;  // for a rejected value, as in text_case
    size_t offset = 0;
};

void expect_int(const int_case &c)
{
    const std::string name = "probo_int[" + probo_test::c_literal(c.min) + ", " +
                             probo_test::c_literal(c.max) + "]";
    const guarded value(c.value), min(c.min), max(c.max);
    EXPECT_EQ(probo_int(value, min, max), c.expected) << name;
    probo_explanation why{};
    EXPECT_EQ(probo_explain_int(value, min, max, &why), c.expected) << name;
    EXPECT_EQ(probo_explain_int(value, min, max, nullptr), c.expected) << name;
    if (c.expected != 0)
        EXPECT_EQ(why.reason, PROBO_REASON_NONE) << name;
    else
        probo_test::expect_explained(name.c_str(), why, c.value, c.reason, c.offset);
    probo_test::expect_integer_parts_agree(value, min, max, nullptr);
}

TEST(Integer, Port)
{
    const std::vector<int_case> cases = {
        {"0", "0", "65535", 1}, {"1", "0", "65535", 1}, {"80", "0", "65535", 1},
        {"65535", "0", "65535", 1}, {"65536", "0", "65535", 0, "number-too-large", 4},
        {"99999", "0", "65535", 0, "number-too-large", 4},
        {"100000", "0", "65535", 0, "number-too-large", 5},
        // a leading zero is the whole number; the rest would be a suffix
        {"00", "0", "65535", 0, "number-leading-zero", 1},
        {"080", "0", "65535", 0, "number-leading-zero", 1},
        {"00080", "0", "65535", 0, "number-leading-zero", 1},
        // signs and stray bytes
        {"+80", "0", "65535", 0, "number-plus-sign", 0},
        {"-0", "0", "65535", 0, "number-too-small", 0},
        {"-1", "0", "65535", 0, "number-too-small", 0},
        {"80 ", "0", "65535", 0, "trailing-white-space", 2},
        {" 80", "0", "65535", 0, "leading-white-space", 0}, {"", "0", "65535", 0, "number-missing", 0},
        {"8o", "0", "65535", 0, "suffix-not-allowed", 1},
        {"0x50", "0", "65535", 0, "number-not-decimal", 1},
        {"\xb9", "0", "65535", 0, "number-missing", 0},
    };
    for (const auto &c : cases)
        expect_int(c);
}

// Every combination of the signs of value, lower and upper bound, each
// with the values at and just past both bounds, and magnitudes that equal
// the other bound's, so that each comparison is seen to be made against the
// right bound and to include it.
TEST(Integer, SignTable)
{
    const std::vector<int_case> cases = {
        // value >= 0, bounds >= 0
        {"7", "5", "10", 1}, {"5", "5", "10", 1}, {"10", "5", "10", 1},
        {"4", "5", "10", 0, "number-too-small", 0}, {"11", "5", "10", 0, "number-too-large", 1},
        {"0", "0", "0", 1}, {"1", "0", "0", 0, "number-too-large", 0},
        {"9", "10", "100", 0, "number-too-small", 1},
        {"101", "10", "100", 0, "number-too-large", 2},
        // value >= 0, lower bound >= 0, upper bound negative: never
        {"7", "5", "-1", 0, "number-too-large", 0}, {"5", "5", "-5", 0, "number-too-large", 0},
        {"0", "0", "-10", 0, "number-too-large", 0}, {"10", "5", "-10", 0, "number-too-large", 0},
        // value >= 0, lower bound negative, upper bound >= 0: only the upper
        // bound counts, at the bound's own magnitude and past it
        {"7", "-5", "10", 1}, {"0", "-5", "10", 1}, {"11", "-5", "10", 0, "number-too-large", 1},
        {"10", "-10", "10", 1}, {"9", "-10", "10", 1},
        {"11", "-10", "10", 0, "number-too-large", 1},
        {"5", "-10", "5", 1}, {"6", "-10", "5", 0, "number-too-large", 0}, {"0", "-1", "0", 1},
        {"1", "-1", "0", 0, "number-too-large", 0},
        {"100", "-5", "99", 0, "number-too-large", 2}, {"99", "-100", "99", 1},
        // value >= 0, both bounds negative: never
        {"0", "-5", "-1", 0, "number-too-large", 0}, {"5", "-10", "-5", 0, "number-too-large", 0},
        {"1", "-1", "-1", 0, "number-too-large", 0}, {"10", "-10", "-1", 0, "number-too-large", 0},
        // value negative, lower bound >= 0: never, whatever the magnitudes
        {"-1", "0", "10", 0, "number-too-small", 0}, {"-1", "5", "10", 0, "number-too-small", 0},
        {"-5", "5", "10", 0, "number-too-small", 0}, {"-10", "5", "10", 0, "number-too-small", 0},
        {"-1", "0", "-1", 0, "number-too-small", 0}, {"-1", "5", "-1", 0, "number-too-small", 0},
        {"-5", "5", "-5", 0, "number-too-small", 0}, {"-3", "5", "-10", 0, "number-too-small", 0},
        // value negative, lower bound negative, upper bound >= 0: only the
        // lower bound counts
        {"-5", "-5", "10", 1}, {"-1", "-5", "10", 1}, {"-6", "-5", "10", 0, "number-too-small", 1},
        {"-10", "-10", "10", 1}, {"-11", "-10", "10", 0, "number-too-small", 2},
        {"-10", "-5", "10", 0, "number-too-small", 2},
        {"-1", "-1", "0", 1}, {"-2", "-1", "0", 0, "number-too-small", 1},
        {"-100", "-99", "5", 0, "number-too-small", 3},
        // all negative
        {"-5", "-10", "-1", 1}, {"-10", "-10", "-1", 1}, {"-1", "-10", "-1", 1},
        {"-11", "-10", "-1", 0, "number-too-small", 2},
        {"-1", "-10", "-2", 0, "number-too-large", 2},
        {"-10", "-10", "-5", 1}, {"-5", "-10", "-5", 1},
        {"-4", "-10", "-5", 0, "number-too-large", 1},
        {"-11", "-10", "-5", 0, "number-too-small", 2},
        {"-9", "-10", "-10", 0, "number-too-large", 1}, {"-10", "-10", "-10", 1},
        // an empty range
        {"5", "10", "1", 0, "number-too-small", 0}, {"-5", "-1", "-10", 0, "number-too-small", 0},
        {"-5", "-5", "-6", 0, "number-too-large", 0},
        {"1", "15", "12", 0, "number-too-small", 0},
        {"5", "5", "4", 0, "number-too-large", 0}, {"3", "5", "-1", 0, "number-too-large", 0},
        // negative forms that are no number
        {"-0", "-5", "5", 0, "number-leading-zero", 1},
        {"-05", "-9", "9", 0, "number-leading-zero", 1}, {"-", "-5", "5", 0, "number-missing", 1},
        {"--5", "-9", "9", 0, "number-missing", 1},
    };
    for (const auto &c : cases)
        expect_int(c);
}

TEST(Integer, LongNumbersAndBoundsAsWritten)
{
    const std::string big = "123456789012345678901234567890";
    const std::vector<int_case> cases = {
        {big, "0", rep('9', 30), 1},
        {big, "0", rep('9', 20), 0, "number-too-large", 20},
        {big, big, big, 1},
        {big, "123456789012345678901234567891", rep('9', 40), 0, "number-too-small", 30},
        {"-" + rep('9', 20), "-1" + rep('0', 20), "0", 1},
        {"-" + rep('9', 21), "-1" + rep('0', 20), "0", 0, "number-too-small", 21},
        // "-0" as a lower bound acts as 0; as an upper bound it is negative
        {"0", "-0", "5", 1}, {"-1", "-0", "5", 0, "number-too-small", 0},
        {"0", "0", "-0", 0, "number-too-large", 0}, {"-3", "-5", "-0", 1},
        // a bound's magnitude is its byte count
        {"50", "007", "100", 0, "number-too-small", 0},
        // an empty lower bound is passed by every value >= 0, an empty upper
        // bound by none
        {"0", "", "5", 1}, {"5", "", "5", 1}, {"5", "0", "", 0, "number-too-large", 0},
        // and a lone '-' is a negative bound of no digits
        {"6", "-", "6", 1}, {"0", "-", "0", 1}, {"-1", "-", "5", 0, "number-too-small", 0},
        {"0", "0", "-", 0, "number-too-large", 0},
        // a bound that is no number is compared as its bytes, unsigned
        {"", "", "a", 0, "number-missing", 0}, {"0", "\xe9", "a", 0, "number-too-small", 0},
        {"4", "", "\xe9", 1}, {"9", "0", "\xe9", 1},
        {"5", "a", "9", 0, "number-too-small", 0}, {"5", "0", "a", 1}, {"-5", "-\xe9", "0", 1},
        {"-5", "-9", "-\xe9", 0, "number-too-large", 0},
    };
    for (const auto &c : cases)
        expect_int(c);
}

struct suffix_case {
    std::string value, min, max;
    std::vector<const char *> suffixes;  // without the closing null
    int expected;
    const char *reason = nullptr;  // for a rejected value, as in text_case
    size_t offset = 0;
};

TEST(Integer, Suffixes)
{
    const std::string long_unit = rep('u', 1000);
    const std::vector<suffix_case> cases = {
        {"10k", "0", "100", {"k", "M"}, 1},
        {"10M", "0", "100", {"k", "M"}, 1},
        {"10", "0", "100", {"k", "M"}, 0, "suffix-not-allowed", 2},
        {"10", "0", "100", {"", "k"}, 1},
        {"10K", "0", "100", {"k", "M"}, 0, "suffix-letter-case", 2},
        // the range applies to the digits alone
        {"200k", "0", "100", {"k"}, 0, "number-too-large", 2},
        {"-5k", "-10", "10", {"k"}, 1},
        // the suffix is whatever follows the digit run, matched whole
        {"0k", "0", "100", {"k"}, 1},
        {"00", "0", "100", {"0"}, 1},
        {"007", "0", "100", {"07"}, 1},
        {"1.5", "0", "10", {".5"}, 1},
        {"5 k", "0", "10", {"k"}, 0, "suffix-after-space", 1},
        {"5kk", "0", "10", {"k"}, 0, "suffix-not-allowed", 2},
        {"5kB", "0", "10", {"k"}, 0, "suffix-not-allowed", 2},
        {"5k", "0", "10", {"kB", "k"}, 1},
        {"5k", "0", "10", {"k", "kB"}, 1},
        {"5" + long_unit, "0", "10", {"k", long_unit.c_str()}, 1},
        {"5" + long_unit + "u", "0", "10", {long_unit.c_str()}, 0, "suffix-not-allowed", 1001},
        // an empty list refuses everything
        {"5", "0", "10", {}, 0, "suffix-not-allowed", 0},
        {"5k", "0", "10", {}, 0, "suffix-not-allowed", 0},
        // the suffix is reported after the longest start an entry shares
        {"5kC", "0", "10", {"kB", "x"}, 0, "suffix-not-allowed", 2},
        {"5kC", "0", "10", {"x", "kB"}, 0, "suffix-not-allowed", 2},
        {"5\x01" "a", "0", "10", {"\x01" "b"}, 0, "suffix-not-allowed", 2},
        {"05x", "0", "10", {"5"}, 0, "suffix-not-allowed", 2},
        {"05x", "0", "10", {"x"}, 0, "number-leading-zero", 1},
    };
    for (const auto &c : cases) {
        std::vector<const char *> list = c.suffixes;
        list.push_back(nullptr);
        const std::string name = "probo_int_with_suffix[" + c.min + ", " + c.max + ", " +
                                 std::to_string(c.suffixes.size()) + " suffixes]";
        const guarded value(c.value), min(c.min), max(c.max);
        EXPECT_EQ(probo_int_with_suffix(value, min, max, list.data()), c.expected) << name;
        probo_explanation why{};
        EXPECT_EQ(probo_explain_int_with_suffix(value, min, max, list.data(), &why), c.expected)
            << name;
        if (c.expected != 0)
            EXPECT_EQ(why.reason, PROBO_REASON_NONE) << name;
        else
            probo_test::expect_explained(name.c_str(), why, c.value, c.reason, c.offset);
        probo_test::expect_integer_parts_agree(value, min, max, list.data());
    }
}

// The mistakes people make with host names, numbers, sizes and user names
// (in CI files, shell profiles, container and installer settings), each
// with the reason that names it and the offset the rules define.
TEST(Mistakes, HostNames)
{
    for (const text_case &c : std::vector<text_case>{
             {" example.com", 0, "leading-white-space", 0},
             {"example.com ", 0, "trailing-white-space", 11},
             {"example.com \r\n", 0, "trailing-white-space", 11},
             {"example.com\r", 0, "control-character", 11},
             {"example.com\n", 0, "control-character", 11},
             {"\texample.com", 0, "control-character", 0},
             {"\"example.com\"", 0, "value-quoted", 0},
             {"HOST=example.com", 0, "value-with-setting-name", 4},
             {"'example.com'", 0, "value-quoted", 0},
             {"https://example.com", 0, "name-is-url", 5},
             {"http://example.com/", 0, "name-is-url", 4},
             {"example.com:8080", 0, "name-with-port", 11},
             {"192.0.2.1:443", 0, "name-with-port", 9},
             {"example.com/", 0, "name-with-path", 11},
             {"example.com/index.html", 0, "name-with-path", 11},
             {"admin@example.com", 0, "name-with-user", 5},
             {"my_host.example.com", 0, "name-underscore", 2},
             {"_sip._tcp.example.com", 0, "name-underscore", 0},
             {"*.example.com", 0, "name-wildcard", 0},
             {"b\xc3\xbc" "cher.example", 0, "name-not-ascii", 1},
             {"\xe4\xbe\x8b\xe5\xad\x90.example", 0, "name-not-ascii", 0},
             // what is no such mistake keeps the rules' own reason
             {"example com", 0, "name-byte-not-allowed", 7},
             {"example.com:", 0, "name-byte-not-allowed", 11},
             {"example..com", 0, "label-empty", 8},
             {"example.com.", 0, "name-ends-with-dot", 12},
         })
        probo_test::expect_row("probo_fqdn", probo_fqdn, probo_explain_fqdn, c);
}

TEST(Mistakes, PortsAndNumbers)
{
    for (const int_case &c : std::vector<int_case>{
             // a number other than 0 does not start with 0: "080" is the
             // number 0 and then no suffix, below the bound, at offset 0
             {"080", "1", "65535", 0, "number-leading-zero", 0},
             {"080", "0", "65535", 0, "number-leading-zero", 1},
             {" 8080", "1", "65535", 0, "leading-white-space", 0},
             {"8080 ", "1", "65535", 0, "trailing-white-space", 4},
             {"8080\r", "1", "65535", 0, "control-character", 4},
             {"\"8080\"", "1", "65535", 0, "value-quoted", 0},
             {"+8080", "1", "65535", 0, "number-plus-sign", 0},
             {"PORT=8080", "1", "65535", 0, "value-with-setting-name", 0},
             {"0x1F90", "1", "65535", 0, "number-not-decimal", 0},
             {"0x1F90", "0", "65535", 0, "number-not-decimal", 1},
             {"8,080", "1", "65535", 0, "number-digit-grouping", 1},
             {"1_000", "1", "65535", 0, "number-digit-grouping", 1},
             {"1,000", "5000", "65535", 0, "number-digit-grouping", 1},
             {"1.5", "1", "65535", 0, "number-fraction", 1},
             // out of range stays out of range
             {"65536", "1", "65535", 0, "number-too-large", 4},
             {"0", "1", "65535", 0, "number-too-small", 0},
         })
        expect_int(c);
}

TEST(Mistakes, Sizes)
{
    const std::vector<const char *> units = {"", "K", "M", "G"};
    for (const suffix_case &c : std::vector<suffix_case>{
             {"10 M", "0", "1024", units, 0, "suffix-after-space", 2},
             {"10  G", "0", "1024", units, 0, "suffix-after-space", 2},
             {"10m", "0", "1024", units, 0, "suffix-letter-case", 2},
             {"10Mb", "0", "1024", {"", "MB"}, 0, "suffix-letter-case", 3},
             {"10M ", "0", "1024", units, 0, "trailing-white-space", 3},
             {"10M\r", "0", "1024", units, 0, "control-character", 3},
             {"1.5G", "0", "1024", units, 0, "number-fraction", 1},
             {"10MB", "0", "1024", units, 0, "suffix-not-allowed", 3},
             {"10 MB", "0", "1024", units, 0, "suffix-after-space", 2},
             {"10 ", "0", "1024", units, 0, "trailing-white-space", 2},
             // a digit after a leading 0 is a leading zero, unless a suffix
             // of the list starts with it ("0" and the suffix "0k")
             {"05", "0", "1024", {"0k"}, 0, "number-leading-zero", 1},
             {"00", "0", "1024", {"0k"}, 0, "suffix-not-allowed", 2},
             {"00x", "0", "1024", {"0k"}, 0, "suffix-not-allowed", 2},
         }) {
        std::vector<const char *> list = c.suffixes;
        list.push_back(nullptr);
        const guarded value(c.value), min(c.min), max(c.max);
        probo_explanation why{};
        EXPECT_EQ(probo_explain_int_with_suffix(value, min, max, list.data(), &why), 0) << c.value;
        EXPECT_EQ(probo_int_with_suffix(value, min, max, list.data()), 0) << c.value;
        probo_test::expect_explained("probo_int_with_suffix", why, c.value, c.reason, c.offset);
    }
}

TEST(Mistakes, UserNames)
{
    for (const text_case &c : std::vector<text_case>{
             {"Alice", 0, "user-name-upper-case", 0},
             {"aLice", 0, "user-name-upper-case", 1},
             {"1alice", 0, "user-name-starts-with-digit", 0},
             {"alice@example.com", 0, "user-name-with-domain", 5},
             {"corp\\alice", 0, "user-name-with-domain", 4},
             {" alice", 0, "leading-white-space", 0},
             {"alice ", 0, "trailing-white-space", 5},
             {"alice\r", 0, "control-character", 5},
             {"'alice'", 0, "value-quoted", 0},
             {"user=alice", 0, "value-with-setting-name", 4},
             {"USER=alice", 0, "user-name-upper-case", 0},
             // what is no such mistake keeps the rules' own reason
             {"john doe", 0, "user-name-byte-not-allowed", 4},
             {"john.doe", 0, "user-name-byte-not-allowed", 4},
             {"-alice", 0, "user-name-first-byte", 0},
         })
        probo_test::expect_row("probo_user_name", probo_user_name, probo_explain_user_name, c);
}

// Where a number out of range is reported: after the longest start of it
// that some acceptable text starts with (or at its end, when all of it is
// such a start), checked against the list of acceptable texts itself:
// every number in range, written out, followed by each suffix of the list.
void expect_offsets_of_the_acceptable_texts(bool bounds_in_order)
{
    const int bounds[] = {-120, -100, -99, -10, -9, -1, 0, 1, 9, 10, 19, 99, 100, 120};
    const std::vector<std::vector<const char *>> lists = {{""}, {"", "k"}, {"kB", "k", "M"}, {"x"}};
    std::vector<std::string> values = {"", "-", "--1", "+1", "00", "007", "-0", "-05", "0x", "1.5",
                                       " 1", "1 ", "k", "-k"};
    std::vector<int> numbers;
    for (int n = -25; n <= 25; ++n)
        numbers.push_back(n);
    for (int n : {-130, -121, -120, -119, -101, -100, -99, -98, -50, 50, 98, 99, 100, 101, 110, 119,
                  120, 121, 130, 999, 1000, -1000})
        numbers.push_back(n);
    for (int n : numbers)
        for (const char *suffix : {"", "k", "kC", "x", "0"})
            values.push_back(std::to_string(n) + suffix);

    for (int min : bounds) {
        for (int max : bounds) {
            if ((min <= max) != bounds_in_order)
                continue;
            for (const auto &list : lists) {
                std::vector<std::string> acceptable;
                for (int n = min; n <= max; ++n)
                    for (const char *suffix : list)
                        acceptable.push_back(std::to_string(n) + suffix);
                std::vector<const char *> entries = list;
                entries.push_back(nullptr);
                const std::string lo = std::to_string(min), hi = std::to_string(max);
                for (const auto &v : values) {
                    probo_explanation why{};
                    const int answer = probo_explain_int_with_suffix(v.c_str(), lo.c_str(), hi.c_str(),
                                                                     entries.data(), &why);
                    const bool listed =
                        std::find(acceptable.begin(), acceptable.end(), v) != acceptable.end();
                    ASSERT_EQ(answer, listed ? 1 : 0) << '"' << v << "\" in [" << lo << ", " << hi << "]";
                    if (listed)
                        continue;
                    size_t start = 0;  // the longest start of v that an acceptable text has
                    for (const auto &a : acceptable) {
                        size_t i = 0;
                        while (i < v.size() && i < a.size() && v[i] == a[i])
                            ++i;
                        start = std::max(start, i);
                    }
                    EXPECT_EQ(why.offset, start)
                        << '"' << v << "\" in [" << lo << ", " << hi << "] with " << list.size()
                        << " suffixes, " << probo_reason_name(why.reason);
                }
            }
        }
    }
}

TEST(Integer, OffsetsAgreeWithTheAcceptableTexts) { expect_offsets_of_the_acceptable_texts(true); }

// The same for bounds taken as written, with bytes below '0' and above '9'
// and signs alone: the acceptable texts are found by asking the checker
// about every number of up to four digits (no longer one can pass bounds of
// three bytes), and each rejected value is reported after its longest start
// that one of them has.
void expect_offsets_for_bounds_as_written(bool some_acceptable)
{
    const std::vector<std::string> bounds = {"", "-", "0", "-0", "5", "-5", "1/", "1:", "-1/", "-1:",
                                             "/", ":", "5a", "\xe9", "-\xe9", "007", "99", "-99", "1",
                                             "10/", "19:", "-10/", "-19:", "1/0", "9:",
                                             // a byte above '9' after digits that are not all 9s
                                             "15:", "-15:", "109:", "1\xe9", "-25\xe9", "165",
                                             // a negative bound whose magnitude no digit begins
                                             "-:"};
    const char *const units[] = {"", "k", nullptr};
    std::vector<std::string> values = {"", "-", "0", "00", "-0", "1/", "1:", "/", "k", "0k", "5a"};
    for (int n = -120; n <= 120; n += 7)
        for (const char *suffix : {"", "k", "0", "/", ":"})
            values.push_back(std::to_string(n) + suffix);
    for (int n : {-1000, -999, -199, -100, -19, -15, -10, 10, 15, 19, 100, 199, 999, 1000})
        values.push_back(std::to_string(n));
    for (const auto &min : bounds) {
        for (const auto &max : bounds) {
            std::vector<std::string> acceptable;
            for (int n = -9999; n <= 9999; ++n)
                for (const char *const *u = units; *u != nullptr; ++u) {
                    const std::string text = std::to_string(n) + *u;
                    if (probo_int_with_suffix(text.c_str(), min.c_str(), max.c_str(), units))
                        acceptable.push_back(text);
                }
            if (acceptable.empty() == some_acceptable)
                continue;
            for (const auto &v : values) {
                probo_explanation why{};
                if (probo_explain_int_with_suffix(v.c_str(), min.c_str(), max.c_str(), units, &why))
                    continue;
                size_t start = 0;
                for (const auto &a : acceptable) {
                    size_t i = 0;
                    while (i < v.size() && i < a.size() && v[i] == a[i])
                        ++i;
                    start = std::max(start, i);
                }
                EXPECT_EQ(why.offset, start)
                    << '"' << v << "\" in [" << probo_test::c_literal(min) << ", "
                    << probo_test::c_literal(max) << "], " << probo_reason_name(why.reason);
            }
        }
    }
}

TEST(Integer, OffsetsAgreeWithTheAcceptableTextsForBoundsAsWritten)
{
    expect_offsets_for_bounds_as_written(true);
}

// Bounds in the wrong order allow no text: every offset is 0, even where
// the bounds' magnitudes would seem to leave room for a start ("1" in
// [15, 12], "-5" in [-5, -6]).
TEST(Integer, BoundsInTheWrongOrderAllowNoStart)
{
    expect_offsets_of_the_acceptable_texts(false);
    // and bounds as written that no number meets: "-1" in ["-1:", "-99"] at 1
    expect_offsets_for_bounds_as_written(false);
}

TEST(Integer, NullArguments)
{
    const char *const units[] = {"", nullptr};
    EXPECT_EQ(probo_int(nullptr, "0", "9"), 0);
    EXPECT_EQ(probo_int("1", nullptr, "9"), 0);
    EXPECT_EQ(probo_int("1", "0", nullptr), 0);
    EXPECT_EQ(probo_int_with_suffix(nullptr, "0", "9", units), 0);
    EXPECT_EQ(probo_int_with_suffix("1", nullptr, "9", units), 0);
    EXPECT_EQ(probo_int_with_suffix("1", "0", nullptr, units), 0);
    EXPECT_EQ(probo_int_with_suffix("1", "0", "9", nullptr), 0);
}

// ---- User names -------------------------------------------------------------

const std::vector<text_case> &user_name_rules()
{
    static const std::vector<text_case> cases = {
        {"a", 1}, {"_", 1}, {"root", 1}, {"_apt", 1}, {"user1", 1}, {"a0", 1},
        {"a-b", 1}, {"a_b", 1}, {"ab-", 1}, {"a--b", 1}, {"a__", 1}, {"__", 1},
        {"_-", 1}, {"_0", 1}, {"systemd-timesync", 1},
        // first byte: no hyphen, no digit
        {"", 0, "user-name-empty", 0}, {"-", 0, "user-name-first-byte", 0},
        {"-abc", 0, "user-name-first-byte", 0}, {"0", 0, "user-name-starts-with-digit", 0},
        {"0abc", 0, "user-name-starts-with-digit", 0},
        // no upper case anywhere
        {"A", 0, "user-name-upper-case", 0}, {"Root", 0, "user-name-upper-case", 0},
        {"rOot", 0, "user-name-upper-case", 1},
        // nothing else
        {"a.b", 0, "user-name-byte-not-allowed", 1}, {"a$", 0, "user-name-byte-not-allowed", 1},
        {"a b", 0, "user-name-byte-not-allowed", 1}, {"a\tb", 0, "control-character", 1},
        {"a\x7f", 0, "control-character", 1}, {"a@b", 0, "user-name-with-domain", 1},
        {"\xe9t\xe9", 0, "user-name-first-byte", 0}, {"a\xe9", 0, "user-name-byte-not-allowed", 1},
        {"\x80", 0, "user-name-first-byte", 0}, {"a\xff", 0, "user-name-byte-not-allowed", 1},
        // the bytes just outside each range: '`' and '{', '/' and ':', '^', ','
        {"a`", 0, "user-name-byte-not-allowed", 1}, {"a{", 0, "user-name-byte-not-allowed", 1},
        {"a/", 0, "user-name-byte-not-allowed", 1}, {"a:", 0, "user-name-byte-not-allowed", 1},
        {"a^", 0, "user-name-byte-not-allowed", 1}, {"a,", 0, "user-name-byte-not-allowed", 1},
        {rep('a', 20) + "{", 0, "user-name-byte-not-allowed", 20},
        {rep('a', 20) + ":", 0, "user-name-byte-not-allowed", 20},
        // 32 bytes, not 33
        {rep('a', 32), 1}, {"_" + rep('a', 31), 1}, {rep('a', 33), 0, "user-name-too-long", 32},
        {rep('a', 1000), 0, "user-name-too-long", 32},
        {rep('a', 32) + "A", 0, "user-name-upper-case", 32},
        {rep('a', 31) + "A", 0, "user-name-upper-case", 31},
    };
    return cases;
}

TEST(UserName, Rules)
{
    for (const auto &c : user_name_rules())
        probo_test::expect_row("probo_user_name", probo_user_name, probo_explain_user_name, c);
    EXPECT_EQ(probo_user_name(nullptr), 0);
}

// User names whose ends, and faults, fall on every side of the blocks'
// edges, wherever the text starts.
TEST(UserName, AnswersWhereverTheTextStarts)
{
    std::vector<text_case> rows;
    for (size_t length = 1; length <= 40; ++length) {
        std::string name = "_";
        while (name.size() < length)
            name += "a0-_b9z"[name.size() % 7];
        rows.push_back(length <= 32 ? text_case{name, 1} : text_case{name, 0, "user-name-too-long", 32});
        rows.push_back(length <= 32 ? text_case{name + "!", 0, "user-name-byte-not-allowed", length}
                                   : text_case{name + "!", 0, "user-name-too-long", 32});
        rows.push_back(length <= 32 ? text_case{name + "\xe9", 0, "user-name-byte-not-allowed", length}
                                    : text_case{name + "\xe9", 0, "user-name-too-long", 32});
    }
    expect_rows_at_every_place("probo_user_name", probo_user_name, probo_explain_user_name, rows);
}

// ---- The locale decides the classes -----------------------------------------

TEST(Locale, Latin1LettersAreNameBytes)
{
    PROBO_IN_LATIN1(latin1);
    // 0xE9 is a lower-case letter and 0xC9 an upper-case one there.
    EXPECT_EQ(probo_fqdn("caf\xe9.example"), 1);
    EXPECT_EQ(probo_fqdn("\xc9" "cole"), 1);
    EXPECT_EQ(probo_fqdn("a\xd7" "b"), 0);  // the multiplication sign
    EXPECT_EQ(probo_user_name("\xe9t\xe9"), 1);
    EXPECT_EQ(probo_user_name("r\xe9" "seau"), 1);
    EXPECT_EQ(probo_user_name("\xc9t\xe9"), 0);  // upper case
    EXPECT_EQ(probo_user_name("a\xd7"), 0);
    // 0xFF is a lower-case letter there too.  Handed on as a plain char it
    // would be -1 on x86_64, which the classification table reads as EOF,
    // no letter at all, while on AArch64 plain char is unsigned: these pass
    // on both only because every byte reaches the tests as unsigned.
    EXPECT_EQ(probo_user_name("\xff"), 1);
    EXPECT_EQ(probo_user_name("a\xff"), 1);
    EXPECT_EQ(probo_fqdn("a\xff.example"), 1);
    // a letter of 0x80 and above before a hyphen, after one, alone
    EXPECT_EQ(probo_fqdn("\xc9-a"), 1);
    EXPECT_EQ(probo_fqdn("a-\xc9"), 1);
    EXPECT_EQ(probo_fqdn("\xc9-"), 0);
    EXPECT_EQ(probo_fqdn("\xff"), 1);
    // digits of numbers are never taken from the locale: 0xB9 is superscript one
    EXPECT_EQ(probo_int("\xb9", "0", "9"), 0);
    // and the byte count, not the letter count, is limited
    EXPECT_EQ(probo_user_name(guarded(rep('\xe9', 32))), 1);
    EXPECT_EQ(probo_user_name(guarded(rep('\xe9', 33))), 0);
}

// Letters of 0x80 and above after runs of ASCII of every length, wherever
// the text starts: the block roads hand such a byte to the locale.
TEST(Locale, Latin1LettersWhereverTheTextStarts)
{
    PROBO_IN_LATIN1(latin1);
    std::vector<text_case> names, users;
    for (size_t length = 1; length <= 40; ++length) {
        const std::string ascii = rep('a', length);
        names.push_back({ascii + "\xe9.b", 1});
        names.push_back({ascii + "\xe9\xd7", 0, "name-not-ascii", length + 1});
        const bool fits = length + 1 <= 32;
        users.push_back(fits ? text_case{ascii + "\xe9", 1} : text_case{ascii + "\xe9", 0, "user-name-too-long", 32});
        users.push_back(fits ? text_case{"\xe9" + ascii, 1} : text_case{"\xe9" + ascii, 0, "user-name-too-long", 32});
        if (fits)
            users.push_back({ascii + "\xe9\xd7", 0, "user-name-byte-not-allowed", length + 1});
    }
    expect_rows_at_every_place("probo_fqdn", probo_fqdn, probo_explain_fqdn, names);
    expect_rows_at_every_place("probo_user_name", probo_user_name, probo_explain_user_name, users);
}

// After a letter of 0x80 and above the locale's table reads on: the
// hyphen, the underscore and the digits stay name bytes there, and the
// marks and the bytes just outside each range stay none.
TEST(Locale, UserNameBytesAfterALatin1Letter)
{
    PROBO_IN_LATIN1(latin1);
    const char *const wrong = "user-name-byte-not-allowed";
    std::vector<text_case> rows = {
        {"\xe9-", 1}, {"\xe9-a", 1}, {"\xe9_", 1}, {"\xe9" "0", 1}, {"\xe9" "9", 1},
        {"\xe9z", 1}, {"\xe9" "a-b_c9", 1}, {"a\xe9-", 1}, {"a\xe9-\xe9--", 1},
        {"\xe9-.", 0, wrong, 2}, {"\xe9" "0A", 0, "user-name-upper-case", 2},
        {"\xe9@", 0, "user-name-with-domain", 1}, {"\xe9 ", 0, "trailing-white-space", 1},
        {"\xe9 Z", 0, wrong, 1}, {"\xe9\x7f", 0, "control-character", 1},
        {"\xe9\t", 0, "control-character", 1},
    };
    for (const char c : std::string(".,`{/:^["))
        rows.push_back({std::string("\xe9") + c, 0, wrong, 1});
    for (const char c : std::string("AZ"))
        rows.push_back({std::string("\xe9") + c, 0, "user-name-upper-case", 1});
    for (const auto &c : rows)
        probo_test::expect_row("probo_user_name", probo_user_name, probo_explain_user_name, c);
    expect_rows_at_every_place("probo_user_name", probo_user_name, probo_explain_user_name, rows);
}

TEST(Locale, DefaultLocaleIsAscii)
{
    probo_test::thread_locale c_locale("C");
    ASSERT_TRUE(c_locale.ok());
    EXPECT_EQ(probo_fqdn("caf\xe9.example"), 0);
    EXPECT_EQ(probo_fqdn("\xc9-a"), 0);
    EXPECT_EQ(probo_user_name("\xe9t\xe9"), 0);
}

// The hyphen and the dot keep their own rules in a locale that calls them
// letters: every host name of the tables made of ASCII bytes gets the same
// answer there as in the C locale.  One locale makes only the hyphen a
// letter, the other the dot.
void expect_marks_keep_their_rules(int mark, const char *excluded)
{
    ASSERT_TRUE(isalnum(mark)) << "the locale was not made as tests/locales says";
    for (const auto *table : {&host_name_rules(), &host_name_lengths()}) {
        for (const auto &c : *table) {
            if (probo_test::ascii_without(c.text, excluded))
                probo_test::expect_row("probo_fqdn", probo_fqdn, probo_explain_fqdn, c);
        }
    }
    EXPECT_EQ(probo_fqdn("--a"), 0);
    EXPECT_EQ(probo_fqdn("."), 0);
    EXPECT_EQ(probo_fqdn("a"), 1);
    EXPECT_EQ(probo_fqdn("a-"), 0);
    EXPECT_EQ(probo_fqdn("a."), 0);
    EXPECT_EQ(probo_fqdn("a-b.c-d"), 1);
    const guarded buffer("--a");
    EXPECT_EQ(probo_fqdn(static_cast<const char *>(buffer) + 1), 1);
}

TEST(Locale, AnAsciiLetterTheLocaleDoesNotClassifyIsNoNameByte)
{
    PROBO_IN_LOCALE(noq, probo_test::noq_name);
    ASSERT_FALSE(isalnum('q')) << "the locale was not made as tests/locales says";
    for (const text_case &c : std::vector<text_case>{{"aqa", 0, "name-byte-not-allowed", 1},
                                                      {"q", 0, "name-byte-not-allowed", 0},
                                                      {"a-b.z", 1}})
        probo_test::expect_row("probo_fqdn", probo_fqdn, probo_explain_fqdn, c);
    for (const text_case &c : std::vector<text_case>{{"aqa", 0, "user-name-byte-not-allowed", 1},
                                                      {"q", 0, "user-name-first-byte", 0},
                                                      {"a_z", 1}})
        probo_test::expect_row("probo_user_name", probo_user_name, probo_explain_user_name, c);
    // Read byte by byte through the table there, the other ASCII rows of
    // the rules answer as in the C locale.
    for (const auto &c : user_name_rules())
        if (probo_test::ascii_without(c.text, "qQ"))
            probo_test::expect_row("probo_user_name", probo_user_name, probo_explain_user_name, c);
}

TEST(Locale, HyphenKeepsItsRulesWhereItIsALetter)
{
    PROBO_IN_LOCALE(hyphen, probo_test::hyphen_name);
    expect_marks_keep_their_rules('-', "");
}

TEST(Locale, DotKeepsItsRulesWhereItIsALetter)
{
    PROBO_IN_LOCALE(marks, probo_test::marks_name);
    // The bytes this locale makes letters besides the dot are name bytes
    // there: the rows that hold them are left out.
    expect_marks_keep_their_rules('.', " %\"'=\\\x01\x7f");
}

}  // namespace
