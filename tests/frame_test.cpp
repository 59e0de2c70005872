// SPDX-License-Identifier: MIT
// The shared objects as a program sees them: their exports, their
// dependencies, and the conventions every checker keeps (answers of exactly
// 0 or 1, input never written).
#include <dlfcn.h>
#include <stdio.h>

#include <probo.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace {

// Names the first library must export, no more and no fewer. It is a set because the comparison
// must not depend on the order in which nm prints symbols. The hidden-routines test also looks up
// each name with dlsym, so a new checker has to be added here.
const std::set<std::string> expected_exports = {
    "probo_fqdn", "probo_int", "probo_int_with_suffix", "probo_user_name",
    "probo_ipv4", "probo_ipv4_with_cidr", "probo_ipv4_allow_cidr",
    "probo_ipv6", "probo_ipv6_with_cidr", "probo_ipv6_allow_cidr",
    "probo_uri_authority", "probo_uri_path_abempty", "probo_path_abempty",
    "probo_authority_and_path", "probo_proxy", "probo_noproxy",
};

// Holds one probo_explain_ twin for each checker above, plus the reason, parse and format
// functions. The plain checkers are absent, so the test fails if this library exports them as
// well.
const std::set<std::string> expected_explain_exports = {
    "probo_explain_fqdn", "probo_explain_int", "probo_explain_int_with_suffix",
    "probo_explain_user_name", "probo_explain_ipv4", "probo_explain_ipv4_with_cidr",
    "probo_explain_ipv4_allow_cidr", "probo_explain_ipv6", "probo_explain_ipv6_with_cidr",
    "probo_explain_ipv6_allow_cidr", "probo_explain_uri_authority",
    "probo_explain_uri_path_abempty", "probo_explain_path_abempty",
    "probo_explain_authority_and_path", "probo_explain_proxy", "probo_explain_noproxy",
    "probo_reason_name", "probo_reason_message",
    "probo_parse_ipv4", "probo_parse_ipv4_with_cidr", "probo_parse_ipv4_allow_cidr",
    "probo_parse_ipv6", "probo_parse_ipv6_with_cidr", "probo_parse_ipv6_allow_cidr",
    "probo_parse_uri_authority", "probo_parse_authority_and_path", "probo_parse_proxy",
    "probo_parse_noproxy", "probo_parse_int", "probo_parse_int_with_suffix",
    "probo_format_address",
};

// Each shared object the build makes, with what it must show.
struct shared_object {
    // Pasted between single quotes into shell commands, so the path must not contain a single
    // quote itself.
    const char *file;
    const char *soname;
    // Not owned: points at one of the sets above, which live as long as the program.
    const std::set<std::string> *exports;
};

const shared_object shared_objects[] = {
    {PROBO_LIBRARY_FILE, "libprobo.so.1", &expected_exports},
    {PROBO_EXPLAIN_LIBRARY_FILE, "libprobo-explain.so.1", &expected_explain_exports},
};

// Runs the command through the shell and returns its standard output, one entry per line without
// the newline. If the pipe cannot be opened the result is empty, and each caller then fails
// because the names or fields it expects are not there.
std::vector<std::string> run_lines(const std::string &command)
{
    std::vector<std::string> lines;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return lines;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string line(buffer);
        // The last line of output may end without a newline, so it is checked before one is
        // removed.
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        lines.push_back(line);
    }
    // pclose waits for the command and gives its exit status. A failing command is reported, but
    // the lines read so far are still returned; ASSERT_EQ could not be used in a function that
    // returns a value.
    EXPECT_EQ(pclose(pipe), 0) << command;
    return lines;
}

TEST(SharedObject, ExportsExactlyItsFunctionsWithoutVersions)
{
    for (const auto &object : shared_objects) {
        std::set<std::string> exported;
        // -D reads the dynamic symbol table, the one the loader uses. --defined-only drops
        // imported symbols, which have no address and would shift the three fields read below.
        for (const auto &line :
             run_lines(std::string(PROBO_NM) + " -D --defined-only '" + object.file + "'")) {
            std::istringstream fields(line);
            std::string address, type, name;
            fields >> address >> type >> name;
            // T marks a global symbol in the code section, so exported data or a weak symbol fails
            // here.
            EXPECT_EQ(type, "T") << line;
            // nm appends a version to the name after an @, as in name@@VERSION.
            EXPECT_EQ(name.find('@'), std::string::npos) << "versioned symbol: " << line;
            exported.insert(name);
        }
        EXPECT_EQ(exported, *object.exports) << object.file;
    }
}

TEST(SharedObject, IsBuiltForTheTarget)
{
    for (const auto &object : shared_objects) {
        std::string machine, data;
        for (const auto &line :
             run_lines(std::string(PROBO_READELF) + " -h '" + object.file + "'")) {
            // The value keeps the padding that follows the colon, which is why the checks below
            // search for a substring instead of comparing whole texts.
            if (line.find("Machine:") != std::string::npos)
                machine = line.substr(line.find(':') + 1);
            else if (line.find("Data:") != std::string::npos)
                data = line.substr(line.find(':') + 1);
        }
        EXPECT_NE(machine.find(PROBO_ELF_MACHINE), std::string::npos) << machine;
        // The object is in the byte order of the program that runs these tests
        // (big-endian on s390x), so the suite proves the checkers in that order.
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        EXPECT_NE(data.find("big endian"), std::string::npos) << data;
#else
        EXPECT_NE(data.find("little endian"), std::string::npos) << data;
#endif
    }
}

TEST(SharedObject, NeedsOnlyGlibcAndHasItsSoname)
{
#ifdef PROBO_SANITIZED
    // GTEST_SKIP returns from the test, so the rest is compiled but not run in such a build.
    GTEST_SKIP() << "a sanitizer build links the sanitizer runtimes into the library";
#endif
    for (const auto &object : shared_objects) {
        std::vector<std::string> needed;
        std::string soname;
        for (const auto &line :
             run_lines(std::string(PROBO_READELF) + " -d '" + object.file + "'")) {
            // A line such as "(NEEDED) Shared library: [libc.so.6]" yields libc.so.6. Lines
            // without brackets carry no library name and are skipped.
            const auto open = line.find('[');
            const auto close = line.rfind(']');
            if (open == std::string::npos || close == std::string::npos)
                continue;
            const std::string value = line.substr(open + 1, close - open - 1);
            if (line.find("(NEEDED)") != std::string::npos)
                needed.push_back(value);
            else if (line.find("(SONAME)") != std::string::npos)
                soname = value;
        }
        EXPECT_EQ(soname, object.soname);
        EXPECT_NE(std::find(needed.begin(), needed.end(), "libc.so.6"), needed.end())
            << object.file;
        // The dynamic loader is allowed but not required, whereas libc.so.6 must be present.
        for (const auto &library : needed)
            EXPECT_TRUE(library == "libc.so.6" || library == PROBO_DYNAMIC_LOADER)
                << object.file << " needs " << library;
    }
}

TEST(SharedObject, InternalRoutinesAreHidden)
{
    void *handle = dlopen(PROBO_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    // Must stop the test here: in glibc a null handle equals RTLD_DEFAULT, and dlsym would then
    // search the whole program instead of this library.
    ASSERT_NE(handle, nullptr) << dlerror();
    for (const auto &name : expected_exports)
        EXPECT_NE(dlsym(handle, name.c_str()), nullptr) << name;
    // dlsym sees only dynamic symbols, so a null result shows that the routine cannot be reached
    // by name from outside.
    for (const char *name : {"check_int_range", "check_prefix_length", "check_ipv4_address",
                             "check_ipv6_address", "compare_magnitude"})
        EXPECT_EQ(dlsym(handle, name), nullptr) << name;
    dlclose(handle);
}

// Texts that reach the deeper paths of several checkers, accepted and not.
const std::vector<std::string> samples = {
    "", "a", "-", "0", "65535", "-5", "10k", "root", "_apt", "host.example.com",
    "a.b.", "1.2.3.4", "1.2.3.4/24", "::1", "fe80::1%eth0", "::ffff:1.2.3.4/96",
    "u:p@h:80", "[::1]:443", "http://h:80", "socks5://u:p@[fe80::1%eth0]:1080",
    "h/p%41", "localhost,.example.com,10.0.0.0/8", "a,,b", "\xe9", "a\tb",
    std::string(300, 'a'), std::string(5000, ','),
};

TEST(Conventions, AnswersAreZeroOrOneAndInputIsUnchanged)
{
    for (const auto &c : probo_test::all_checkers()) {
        for (const auto &sample : samples) {
            // The checker gets a writable buffer, so a stray write shows up as a difference
            // instead of a crash on read-only memory.
            std::vector<char> text(sample.begin(), sample.end());
            text.push_back('\0');
            // Copied after the terminator is added, so overwriting the final zero byte is noticed
            // too.
            const std::vector<char> before = text;
            const int answer = c.check(text.data());
            EXPECT_TRUE(answer == 0 || answer == 1) << c.name << " answered " << answer;
            EXPECT_EQ(text, before) << c.name << " changed its input";
        }
    }
}

}  // namespace
