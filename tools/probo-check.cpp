// probo-check: the library's checkers on the command line, for shell scripts
// and configuration tooling.
//
//   probo-check KIND [OPTIONS] VALUE...
//
// Exit status 0 when every value is accepted, 1 when any is rejected, 2 on a
// usage error.  A rejected value is reported by its position only, never by
// its text, since values may hold passwords.
#include <stdio.h>
#include <string.h>

#include <probo.h>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int exit_accepted = 0;
constexpr int exit_rejected = 1;
constexpr int exit_usage = 2;

const char *const program = "probo-check";

struct settings {
    std::string min, max;
    bool have_min = false, have_max = false;
    std::vector<std::string> suffixes;
    bool require_port = false;
    bool quiet = false;
};

using checker = std::function<int(const char *, const settings &)>;

struct kind {
    const char *name;
    const char *options;  // shown in the help text
    checker check;
};

const std::vector<kind> &kinds()
{
    static const std::vector<kind> all = {
        {"fqdn", "", [](const char *v, const settings &) { return probo_fqdn(v); }},
        {"int", "--min LO --max HI [--suffix S]...",
         [](const char *v, const settings &s) {
             if (s.suffixes.empty())
                 return probo_int(v, s.min.c_str(), s.max.c_str());
             std::vector<const char *> list;
             for (const auto &suffix : s.suffixes)
                 list.push_back(suffix.c_str());
             list.push_back(nullptr);
             return probo_int_with_suffix(v, s.min.c_str(), s.max.c_str(), list.data());
         }},
        {"user-name", "", [](const char *v, const settings &) { return probo_user_name(v); }},
        {"ipv4", "", [](const char *v, const settings &) { return probo_ipv4(v); }},
        {"ipv4-with-cidr", "", [](const char *v, const settings &) { return probo_ipv4_with_cidr(v); }},
        {"ipv4-allow-cidr", "", [](const char *v, const settings &) { return probo_ipv4_allow_cidr(v); }},
        {"ipv6", "", [](const char *v, const settings &) { return probo_ipv6(v); }},
        {"ipv6-with-cidr", "", [](const char *v, const settings &) { return probo_ipv6_with_cidr(v); }},
        {"ipv6-allow-cidr", "", [](const char *v, const settings &) { return probo_ipv6_allow_cidr(v); }},
        {"uri-authority", "[--require-port]",
         [](const char *v, const settings &s) { return probo_uri_authority(v, s.require_port); }},
        {"uri-path-abempty", "",
         [](const char *v, const settings &) { return probo_uri_path_abempty(v) ? 1 : 0; }},
        {"path-abempty", "",
         [](const char *v, const settings &) { return probo_path_abempty(v) ? 1 : 0; }},
        {"authority-and-path", "",
         [](const char *v, const settings &) { return probo_authority_and_path(v); }},
        {"proxy", "", [](const char *v, const settings &) { return probo_proxy(v); }},
        {"noproxy", "", [](const char *v, const settings &) { return probo_noproxy(v); }},
    };
    return all;
}

std::string kind_list()
{
    std::string list;
    for (const auto &k : kinds())
        list += std::string(list.empty() ? "" : ", ") + k.name;
    return list;
}

void help()
{
    std::cout << "Usage: " << program << " KIND [OPTIONS] VALUE...\n"
              << "Checks each VALUE as a value of KIND; '-' reads values from standard input,\n"
              << "one per line.\n\n"
              << "Kinds:\n";
    for (const auto &k : kinds())
        std::cout << "  " << k.name << (k.options[0] ? " " : "") << k.options << "\n";
    std::cout << "\nOptions:\n"
              << "  -q, --quiet     print nothing; the exit status tells\n"
              << "  -h, --help      show this help\n"
              << "  -V, --version   show the version\n"
              << "  --              end of options: the next arguments are values\n\n"
              << "Exit status: 0 every value accepted, 1 some value rejected, 2 usage error.\n"
              << "Rejected values are reported by position, never by their text.\n";
}

int usage_error(const std::string &message)
{
    std::cerr << program << ": " << message << "\n"
              << "Try '" << program << " --help' for more information.\n";
    return exit_usage;
}

const kind *find_kind(const std::string &name)
{
    for (const auto &k : kinds())
        if (name == k.name)
            return &k;
    return nullptr;
}

// An argument before the values is an option when it starts with '-' and
// is not '-' itself (standard input) or a negative number.
bool looks_like_option(const char *arg)
{
    return arg[0] == '-' && arg[1] != '\0' && !(arg[1] >= '0' && arg[1] <= '9');
}

void report(const settings &s, const char *where, unsigned long position)
{
    if (!s.quiet)
        std::cerr << program << ": " << where << " " << position << ": rejected\n";
}

}  // namespace

int main(int argc, char **argv)
{
    settings s;
    const kind *k = nullptr;
    std::vector<const char *> values;
    bool options_done = false;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options_done || !looks_like_option(argv[i])) {
            if (k == nullptr) {
                k = find_kind(arg);
                if (k == nullptr)
                    return usage_error("unknown kind '" + arg + "'; kinds are: " + kind_list());
                continue;
            }
            values.push_back(argv[i]);
            options_done = true;  // options stop at the first value
            continue;
        }
        if (arg == "--") {
            options_done = true;
        } else if (arg == "-h" || arg == "--help") {
            help();
            return exit_accepted;
        } else if (arg == "-V" || arg == "--version") {
            std::cout << program << " " << PROBO_VERSION_MAJOR << "." << PROBO_VERSION_MINOR << "."
                      << PROBO_VERSION_PATCH << "\n";
            return exit_accepted;
        } else if (arg == "-q" || arg == "--quiet") {
            s.quiet = true;
        } else if (arg == "--require-port") {
            s.require_port = true;
        } else if (arg == "--min" || arg == "--max" || arg == "--suffix") {
            if (i + 1 >= argc)
                return usage_error("option " + arg + " needs a value");
            const std::string value = argv[++i];
            if (arg == "--min") {
                s.min = value;
                s.have_min = true;
            } else if (arg == "--max") {
                s.max = value;
                s.have_max = true;
            } else {
                s.suffixes.push_back(value);
            }
        } else {
            return usage_error("unknown option '" + arg + "'");
        }
    }

    if (k == nullptr)
        return usage_error("no kind given; kinds are: " + kind_list());
    const std::string name = k->name;
    if (name == "int" && !(s.have_min && s.have_max))
        return usage_error("kind int needs both --min and --max");
    if (name != "int" && (s.have_min || s.have_max || !s.suffixes.empty()))
        return usage_error("--min, --max and --suffix are only for kind int");
    if (name != "uri-authority" && s.require_port)
        return usage_error("--require-port is only for kind uri-authority");
    if (values.empty())
        return usage_error("no values given");

    int status = exit_accepted;
    bool stdin_read = false;
    for (size_t i = 0; i < values.size(); ++i) {
        if (strcmp(values[i], "-") != 0) {
            if (k->check(values[i], s) == 0) {
                report(s, "argument", i + 1);
                status = exit_rejected;
            }
            continue;
        }
        if (stdin_read)
            continue;
        stdin_read = true;
        std::string line;
        unsigned long number = 0;
        while (std::getline(std::cin, line)) {
            ++number;
            if (k->check(line.c_str(), s) == 0) {
                report(s, "line", number);
                status = exit_rejected;
            }
        }
    }
    return status;
}
