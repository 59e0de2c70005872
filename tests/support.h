// SPDX-License-Identifier: MIT
// Helpers shared by the test programs.
#ifndef PROBO_TESTS_SUPPORT_H
#define PROBO_TESTS_SUPPORT_H

#include <locale.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <probo-explain.h>
#include <probo.h>

#include "parts.h"

namespace probo_test {

// The locales the build generates (LOCPATH points at them; see
// tests/CMakeLists.txt).
// Latin-1, where 0xE9 is a lower-case letter and 0xC9 an upper-case one.
constexpr const char *latin1_name = "de_DE.ISO-8859-1";
// Windows Cyrillic, where 0x80 is a letter (an upper-case one).
constexpr const char *cp1251_name = "ru_RU.CP1251";
// Made for the tests: Latin-1 with the hyphen a letter.
constexpr const char *hyphen_name = "probo-hyphen.ISO-8859-1";
// Made for the tests: Latin-1 with the dot, '%', the quotes, '=', the
// backslash, the space, 0x01 and 0x7F letters, and 0xE9 a hexadecimal digit.
constexpr const char *marks_name = "probo-marks.ISO-8859-1";
// Made for the tests: ASCII classes in which 'q' and 'Q' are no letters.
constexpr const char *noq_name = "probo-noq.ISO-8859-1";

// Makes a locale the calling thread's own for the life of the object.
class thread_locale {
public:
    explicit thread_locale(const char *name)
        : locale_(newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0)))
    {
        if (locale_ != static_cast<locale_t>(0))
            previous_ = uselocale(locale_);
    }
    ~thread_locale()
    {
        if (locale_ != static_cast<locale_t>(0)) {
            uselocale(previous_);
            freelocale(locale_);
        }
    }
    thread_locale(const thread_locale &) = delete;
    thread_locale &operator=(const thread_locale &) = delete;

    bool ok() const { return locale_ != static_cast<locale_t>(0); }

private:
    locale_t locale_;
    locale_t previous_ = static_cast<locale_t>(0);
};

// Whether the build wrote a locale into LOCPATH.
inline bool locale_built(const char *name)
{
    const char *locpath = getenv("LOCPATH");
    if (locpath == nullptr)
        return false;
    const std::string table = std::string(locpath) + "/" + name + "/LC_CTYPE";
    return access(table.c_str(), R_OK) == 0;
}

// Makes one of the generated locales the thread's own for the rest of the
// test.  Skips the test when the build could not generate the locale, and
// fails it when the build did but glibc cannot load it (as a locale
// compiled in the wrong byte order).
#define PROBO_IN_LOCALE(scope, name)                                                  \
    probo_test::thread_locale scope(name);                                            \
    if (!scope.ok() && probo_test::locale_built(name))                                \
        FAIL() << "locale " << (name) << " was built but cannot be loaded";           \
    if (!scope.ok())                                                                  \
    GTEST_SKIP() << "locale " << (name)                                               \
                 << " not available (needs localedef and glibc's locale sources, "    \
                    "Debian package locales; "                                        \
                    "LOCPATH=" << (getenv("LOCPATH") ? getenv("LOCPATH") : "unset") << ")"

#define PROBO_IN_LATIN1(scope) PROBO_IN_LOCALE(scope, probo_test::latin1_name)

// Whether a text holds only ASCII bytes outside a set.
inline bool ascii_without(const std::string &text, const char *excluded = "")
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80 || strchr(excluded, c) != nullptr)
            return false;
    return true;
}

inline std::string rep(char c, size_t n) { return std::string(n, c); }

// One row of a table: a text, the answer expected for it and, for a
// rejected text, what its explaining twin says: the reason (by its stable
// name, as probo_reason_name gives it) and the byte offset.
struct text_case {
    std::string text;
    int expected;
    const char *reason = nullptr;
    size_t offset = 0;
};

// A bool answer as the byte the function returned, not a converted value,
// so that a stray value cannot hide.
inline int raw_bool(bool answer)
{
    unsigned char raw;
    memcpy(&raw, &answer, 1);
    return raw;
}

// A copy of a text placed at the very end of read-only pages that are
// followed by an inaccessible page: a checker that reads one byte past the
// terminating NUL, or writes to its input, crashes the test.
class guarded {
public:
    explicit guarded(const std::string &text)
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t needed = text.size() + 1;
        const size_t data = (needed + page - 1) / page * page;
        size_ = data + page;
        void *map = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) {
            ADD_FAILURE() << "mmap failed";
            return;
        }
        base_ = static_cast<char *>(map);
        text_ = base_ + data - needed;
        memcpy(text_, text.c_str(), needed);
        if (mprotect(base_, data, PROT_READ) != 0 || mprotect(base_ + data, page, PROT_NONE) != 0)
            ADD_FAILURE() << "mprotect failed";
    }
    ~guarded()
    {
        if (base_ != nullptr)
            munmap(base_, size_);
    }
    guarded(const guarded &) = delete;
    guarded &operator=(const guarded &) = delete;

    operator const char *() const { return text_; }

private:
    char *base_ = nullptr;
    char *text_ = nullptr;
    size_t size_ = 0;
};

// A byte string as it reads in C source, for messages.
inline std::string c_literal(const std::string &text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c >= 0x20 && c < 0x7f) {
            out += ch;
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
            out += "\" \"";  // ends the escape, as in "\x80" "b"
        }
    }
    const std::string open = "\" \"";
    if (out.size() >= open.size() && out.compare(out.size() - open.size(), open.size(), open) == 0)
        out.erase(out.size() - open.size());
    return out + "\"";
}

// A checker's explaining twin, as a function of one text.
using twin_fn = int (*)(const char *, probo_explanation *);

// What every twin keeps, for any text: its answer is the checker's, with
// or without an explanation to fill in; an acceptance carries no reason;
// a rejection carries a reason and an offset within the text.  Returns the
// explanation.
inline probo_explanation expect_twin_agrees(const char *name, twin_fn twin, const char *text,
                                            int answer)
{
    probo_explanation why;
    why.offset = 99999;
    why.reason = PROBO_REASON_LONE_SURROGATE;  // no twin of the C library gives it
    EXPECT_EQ(twin(text, &why), answer) << name << "'s twin(" << c_literal(text) << ")";
    EXPECT_EQ(twin(text, nullptr), answer) << name << "'s twin(" << c_literal(text) << ", NULL)";
    if (answer != 0) {
        EXPECT_EQ(why.reason, PROBO_REASON_NONE) << name << "(" << c_literal(text) << ")";
        EXPECT_EQ(why.offset, 0u) << name << "(" << c_literal(text) << ")";
    } else {
        EXPECT_NE(why.reason, PROBO_REASON_NONE) << name << "(" << c_literal(text) << ")";
        EXPECT_NE(probo_reason_name(why.reason), nullptr) << name << "(" << c_literal(text) << ")";
        EXPECT_LE(why.offset, strlen(text)) << name << "(" << c_literal(text) << ")";
    }
    expect_parts_agree(name, text, answer, why);
    return why;
}

// The twin's explanation of a rejected row is the row's.  A rejected row
// without a reason fails, naming what the twin says, so that no rejection
// in the tables goes unexplained.
inline void expect_explained(const char *name, const probo_explanation &why,
                             const std::string &text, const char *reason, size_t offset)
{
    const char *got = probo_reason_name(why.reason);
    if (got == nullptr)
        got = "(none)";
    if (reason == nullptr) {
        ADD_FAILURE() << name << "(" << c_literal(text) << "): the table gives no reason; the twin says "
                      << got << " at " << why.offset;
        return;
    }
    EXPECT_TRUE(strcmp(got, reason) == 0 && why.offset == offset)
        << name << "(" << c_literal(text) << "): rejected as " << got << " at " << why.offset
        << ", expected as " << reason << " at " << offset;
}

// One row through a checker and its twin, the text at the end of a page.
template <class Check>
void expect_row(const char *name, Check check, twin_fn twin, const text_case &row)
{
    const guarded text(row.text);
    EXPECT_EQ(check(text), row.expected) << name << "(" << c_literal(row.text) << ")";
    const probo_explanation why = expect_twin_agrees(name, twin, text, row.expected);
    if (row.expected == 0)
        expect_explained(name, why, row.text, row.reason, row.offset);
}

// Every checker as a function of one text, with fixed bounds and flags, and
// its twin with the same bounds and flags.
struct checker {
    const char *name;
    int (*check)(const char *);
    twin_fn twin;
};

inline const std::vector<checker> &all_checkers()
{
    static const char *const units[] = {"", "k", "M", nullptr};
    static const std::vector<checker> list = {
        {"probo_fqdn", probo_fqdn, probo_explain_fqdn},
        {"probo_int", [](const char *t) { return probo_int(t, "-100", "65535"); },
         [](const char *t, probo_explanation *w) { return probo_explain_int(t, "-100", "65535", w); }},
        {"probo_int_with_suffix", [](const char *t) { return probo_int_with_suffix(t, "0", "99", units); },
         [](const char *t, probo_explanation *w) {
             return probo_explain_int_with_suffix(t, "0", "99", units, w);
         }},
        {"probo_user_name", probo_user_name, probo_explain_user_name},
        {"probo_ipv4", probo_ipv4, probo_explain_ipv4},
        {"probo_ipv4_with_cidr", probo_ipv4_with_cidr, probo_explain_ipv4_with_cidr},
        {"probo_ipv4_allow_cidr", probo_ipv4_allow_cidr, probo_explain_ipv4_allow_cidr},
        {"probo_ipv6", probo_ipv6, probo_explain_ipv6},
        {"probo_ipv6_with_cidr", probo_ipv6_with_cidr, probo_explain_ipv6_with_cidr},
        {"probo_ipv6_allow_cidr", probo_ipv6_allow_cidr, probo_explain_ipv6_allow_cidr},
        {"probo_uri_authority(false)", [](const char *t) { return probo_uri_authority(t, false); },
         [](const char *t, probo_explanation *w) { return probo_explain_uri_authority(t, false, w); }},
        {"probo_uri_authority(true)", [](const char *t) { return probo_uri_authority(t, true); },
         [](const char *t, probo_explanation *w) { return probo_explain_uri_authority(t, true, w); }},
        {"probo_uri_path_abempty", [](const char *t) { return raw_bool(probo_uri_path_abempty(t)); },
         [](const char *t, probo_explanation *w) {
             return raw_bool(probo_explain_uri_path_abempty(t, w));
         }},
        {"probo_path_abempty", [](const char *t) { return raw_bool(probo_path_abempty(t)); },
         [](const char *t, probo_explanation *w) { return raw_bool(probo_explain_path_abempty(t, w)); }},
        {"probo_authority_and_path", probo_authority_and_path, probo_explain_authority_and_path},
        {"probo_proxy", probo_proxy, probo_explain_proxy},
        {"probo_noproxy", probo_noproxy, probo_explain_noproxy},
    };
    return list;
}

// One row of a public test vector file: the text and its verdict columns.
struct vector_row {
    std::string text;
    std::vector<int> verdicts;
    std::string note;
    int line;
    bool cut_at_nul;  // the source text went on after a NUL byte
};

// Reads a vector file: TAB-separated, header line first, the text column
// with \xNN and \\ escapes.  An embedded NUL cuts the text where a C string
// would end.
inline std::vector<vector_row> read_vectors(const std::string &file, size_t verdict_columns)
{
    std::vector<vector_row> rows;
    std::ifstream in(std::string(PROBO_VECTORS_DIR) + "/" + file);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        if (++number == 1)
            continue;
        std::vector<std::string> fields;
        size_t start = 0;
        for (;;) {
            const size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        vector_row row;
        const std::string &raw = fields[0];
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '\\') {
                row.text += '\\';
                ++i;
            } else if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x') {
                row.text += static_cast<char>(std::stoi(raw.substr(i + 2, 2), nullptr, 16));
                i += 3;
            } else {
                row.text += raw[i];
            }
        }
        row.cut_at_nul = row.text.find('\0') != std::string::npos;
        row.text = row.text.c_str();  // what a C caller sees
        for (size_t v = 0; v < verdict_columns; ++v)
            row.verdicts.push_back(std::stoi(fields.at(1 + v)));
        if (fields.size() > 1 + verdict_columns)
            row.note = fields[1 + verdict_columns];
        row.line = number;
        rows.push_back(row);
    }
    return rows;
}

// Generated texts: well-formed addresses of every shape, then mutated by
// deleting, inserting, replacing or doubling bytes, so most texts sit right
// at the edge of the grammar.
class address_generator {
public:
    explicit address_generator(unsigned seed) : rng_(seed) {}

    std::string ipv4()
    {
        std::string s;
        for (int i = 0; i < 4; ++i) {
            if (i)
                s += '.';
            s += std::to_string(pick(0, 3) == 0 ? pick(0, 9) : pick(0, 300));
        }
        return s;
    }

    std::string group()
    {
        static const char hex[] = "0123456789abcdefABCDEF";
        std::string g;
        const int digits = pick(1, 4);
        for (int i = 0; i < digits; ++i)
            g += hex[pick(0, 21)];
        return g;
    }

    std::string ipv6()
    {
        const bool tail = pick(0, 3) == 0;
        const int total = tail ? 6 : 8;
        std::vector<std::string> groups;
        const bool compress = pick(0, 2) != 0;
        const int written = compress ? pick(0, total - 1) : total;
        for (int i = 0; i < written; ++i)
            groups.push_back(group());
        std::string s;
        const int gap = compress ? pick(0, written) : -1;
        for (int i = 0; i <= written; ++i) {
            if (i == gap)
                s += "::";
            else if (i > 0 && i < written + (tail ? 1 : 0) && !(i - 1 == gap))
                s += ':';
            if (i < written)
                s += groups[i];
        }
        if (tail) {
            if (s.empty() || (s.back() != ':'))
                s += ':';
            s += ipv4();
        }
        return s;
    }

    std::string mutate(std::string s)
    {
        static const char bytes[] = "0123456789abcdefgABCDEFG:.::.. x-+\t\xe9";
        const int edits = pick(0, 3);
        for (int e = 0; e < edits; ++e) {
            const size_t at = s.empty() ? 0 : static_cast<size_t>(pick(0, static_cast<int>(s.size())));
            const char b = bytes[pick(0, sizeof bytes - 2)];
            switch (pick(0, 3)) {
            case 0:
                if (at < s.size())
                    s.erase(at, 1);
                break;
            case 1:
                s.insert(at, 1, b);
                break;
            case 2:
                if (at < s.size())
                    s[at] = b;
                break;
            default:
                if (at < s.size())
                    s.insert(at, s.substr(at, static_cast<size_t>(pick(1, 5))));
                break;
            }
        }
        return s;
    }

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

private:
    std::mt19937 rng_;
};

}  // namespace probo_test

#endif  // PROBO_TESTS_SUPPORT_H
