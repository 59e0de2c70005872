// SPDX-License-Identifier: MIT
// probo_explain(3) lists every reason with its number, name and message,
// and an example text with the offset it is reported at.  The page is read
// here and held to what the explaining library does, so that it cannot
// drift from it.
#include <probo-explain.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct documented_reason {
    std::string name, message;
    std::string function;           // of the example; empty when told in words
    std::vector<std::string> args;  // the example's arguments, as C texts
    long offset = -1;
};

std::string replace_all(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The few roff escapes the page uses.
std::string unescape(std::string text)
{
    text = replace_all(text, "\\(dq", "\"");
    text = replace_all(text, "\\(aq", "'");
    return replace_all(text, "\\e", "\\");
}

// Splits the arguments of a .Fn line: words, or "quoted" words.
std::vector<std::string> macro_args(const std::string &line)
{
    std::vector<std::string> args;
    for (size_t i = 0; i < line.size();) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        const bool quoted = line[i] == '"';
        const size_t start = quoted ? i + 1 : i;
        size_t end = line.find(quoted ? '"' : ' ', start);
        if (end == std::string::npos)
            end = line.size();
        args.push_back(unescape(line.substr(start, end - start)));
        i = end + 1;
    }
    return args;
}

// The C text of an argument: "..." loses its quotes; true and false stay.
std::string c_text(const std::string &arg)
{
    if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"')
        return arg.substr(1, arg.size() - 2);
    return arg;
}

std::map<int, documented_reason> read_page()
{
    std::ifstream page(PROBO_EXPLAIN_PAGE);
    EXPECT_TRUE(page) << PROBO_EXPLAIN_PAGE;
    std::map<int, documented_reason> reasons;
    documented_reason *current = nullptr;
    std::string line;
    while (std::getline(page, line)) {
        int number = 0;
        char name[64];
        if (sscanf(line.c_str(), ".It Li %63s Pq %d", name, &number) == 2) {
            current = &reasons[number];
            current->name = name;
        } else if (current == nullptr) {
            continue;
        } else if (line.rfind("\\(lq", 0) == 0 && line.find("\\(rq") != std::string::npos) {
            current->message = unescape(line.substr(4, line.find("\\(rq") - 4));
        } else if (line.rfind(".Fn probo_explain_", 0) == 0) {
            std::vector<std::string> args = macro_args(line.substr(4));
            current->function = args.front();
            for (size_t i = 1; i < args.size(); ++i)
                current->args.push_back(c_text(args[i]));
        } else if (line.rfind("at offset ", 0) == 0) {
            current->offset = std::stol(line.substr(10));
        } else if (line.rfind(".Sh ", 0) == 0) {
            current = nullptr;  // the list of reasons has ended
        }
    }
    return reasons;
}

// A suffix list as the page writes it: {"k", "M", NULL}.
std::vector<std::string> suffixes_of(const std::string &list)
{
    std::vector<std::string> suffixes;
    for (size_t open = list.find('"'); open != std::string::npos;) {
        const size_t close = list.find('"', open + 1);
        suffixes.push_back(list.substr(open + 1, close - open - 1));
        open = list.find('"', close + 1);
    }
    return suffixes;
}

// Runs a documented example through its twin; false for an unknown twin.
bool run(const documented_reason &r, probo_explanation *why, int *answer)
{
    using plain = int (*)(const char *, probo_explanation *);
    static const std::map<std::string, plain> plain_twins = {
        {"probo_explain_fqdn", probo_explain_fqdn},
        {"probo_explain_user_name", probo_explain_user_name},
        {"probo_explain_ipv4", probo_explain_ipv4},
        {"probo_explain_ipv4_with_cidr", probo_explain_ipv4_with_cidr},
        {"probo_explain_ipv4_allow_cidr", probo_explain_ipv4_allow_cidr},
        {"probo_explain_ipv6", probo_explain_ipv6},
        {"probo_explain_ipv6_with_cidr", probo_explain_ipv6_with_cidr},
        {"probo_explain_ipv6_allow_cidr", probo_explain_ipv6_allow_cidr},
        {"probo_explain_authority_and_path", probo_explain_authority_and_path},
        {"probo_explain_proxy", probo_explain_proxy},
        {"probo_explain_noproxy", probo_explain_noproxy},
    };
    const std::vector<std::string> &a = r.args;
    const auto found = plain_twins.find(r.function);
    if (found != plain_twins.end() && a.size() == 1) {
        *answer = found->second(a[0].c_str(), why);
    } else if (r.function == "probo_explain_uri_path_abempty" && a.size() == 1) {
        *answer = probo_explain_uri_path_abempty(a[0].c_str(), why);
    } else if (r.function == "probo_explain_path_abempty" && a.size() == 1) {
        *answer = probo_explain_path_abempty(a[0].c_str(), why);
    } else if (r.function == "probo_explain_uri_authority" && a.size() == 2) {
        *answer = probo_explain_uri_authority(a[0].c_str(), a[1] == "true", why);
    } else if (r.function == "probo_explain_int" && a.size() == 3) {
        *answer = probo_explain_int(a[0].c_str(), a[1].c_str(), a[2].c_str(), why);
    } else if (r.function == "probo_explain_int_with_suffix" && a.size() == 4) {
        const std::vector<std::string> suffixes = suffixes_of(a[3]);
        std::vector<const char *> list;
        for (const std::string &suffix : suffixes)
            list.push_back(suffix.c_str());
        list.push_back(nullptr);
        *answer = probo_explain_int_with_suffix(a[0].c_str(), a[1].c_str(), a[2].c_str(),
                                                list.data(), why);
    } else {
        return false;
    }
    return true;
}

TEST(ExplainPage, ListsEveryReasonWithTheLibrarysNumberNameAndMessage)
{
    const std::map<int, documented_reason> page = read_page();
    for (int number = 0; number < 1024; ++number) {
        const auto reason = static_cast<probo_reason>(number);
        const char *name = probo_reason_name(reason);
        const auto entry = page.find(number);
        if (name == nullptr) {
            EXPECT_TRUE(entry == page.end()) << "the page lists " << number << ", no reason";
            continue;
        }
        ASSERT_TRUE(entry != page.end()) << "the page does not list " << name;
        EXPECT_EQ(entry->second.name, name) << number;
        EXPECT_EQ(entry->second.message, probo_reason_message(reason)) << name;
    }
}

TEST(ExplainPage, EachExampleIsRejectedForItsReasonAtItsOffset)
{
    int examples = 0;
    for (const auto &[number, r] : read_page()) {
        if (r.function.empty())
            continue;
        ++examples;
        probo_explanation why = {12345, PROBO_REASON_NONE};
        int answer = 1;
        ASSERT_TRUE(run(r, &why, &answer)) << r.name << ": cannot run " << r.function;
        EXPECT_EQ(answer, 0) << r.name;
        EXPECT_EQ(why.reason, number) << r.name << ": " << probo_reason_name(why.reason);
        EXPECT_EQ(static_cast<long>(why.offset), r.offset) << r.name;
    }
    // The examples were found: most reasons have one; the others are told
    // in words.
    EXPECT_GT(examples, 50);
}

}  // namespace
