// SPDX-License-Identifier: MIT
// probo-check: the library's checkers on the command line, for shell scripts
// and configuration tooling.
//
//   probo-check KIND VALUE... [OPTIONS] [--] [VALUE...]
//
// Exit status 0 when every value is accepted, 1 when any is rejected, 2 on a
// usage error.  A rejected value is reported by its position, the byte where
// it goes wrong and the reason, never by its text, since values may hold
// passwords; for the same reason no usage error repeats an argument.
//
// Options are parsed with getopt_long and may stand anywhere, before or
// after the kind and the values, as with GNU tools; "--" ends them.  An
// option begins with "--" or with '-' and a letter: any other argument that
// begins with '-' is a value ('-' and a digit, a negative number), and '-'
// alone reads values from standard input.  Kinds are named as in the help
// text or with underscores, as the C functions spell them.
//
// --format=json gives the parts of each accepted value as the library's
// parse functions read them: byte spans into the value, with the decoded
// host kinds, addresses, ports, schemes and suffixes.  The parts are the
// caller's own data, but a password is given by its span alone, never its
// text, so that JSON logs never hold one.  --canonical prints the canonical
// text of each accepted address.
#include <getopt.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <probo-explain.h>

#include <string>
#include <vector>

namespace {

constexpr int exit_accepted = 0;
constexpr int exit_rejected = 1;
constexpr int exit_usage = 2;

const char *const program = "probo-check";

enum class output { text, json };

struct settings {
    std::string min, max;
    bool have_min = false, have_max = false;
    std::vector<std::string> suffixes;
    std::vector<const char *> suffix_list;  // suffixes as the library takes them
    bool require_port = false;
    bool quiet = false;
    bool canonical = false;
    output format = output::text;
};

// The parts of an accepted value, as the kind's parse function fills them.
struct parts {
    enum class shape { none, address, authority, proxy, authority_and_path, noproxy, integer };
    shape filled = shape::none;
    probo_address address;
    probo_authority authority;
    probo_proxy_parts proxy;
    probo_authority_and_path_parts with_path;
    std::vector<probo_noproxy_entry> entries;
    size_t entry_count = 0;
    probo_integer integer;
};

// Checks a value and explains a rejection; with parts, the kind's parse
// function also records the parts of an accepted value (kinds whose values
// have none leave parts alone).
using explainer = int (*)(const char *, const settings &, probo_explanation *, parts *);

struct kind {
    const char *name;
    const char *options;  // shown in the help text
    explainer explain;
    bool is_address;      // --canonical applies
};

int explain_int(const char *v, const settings &s, probo_explanation *why, parts *p)
{
    const char *min = s.min.c_str(), *max = s.max.c_str();
    probo_integer *integer = p ? &p->integer : nullptr;
    int accepted = s.suffixes.empty()
                       ? probo_parse_int(v, min, max, integer, why)
                       : probo_parse_int_with_suffix(v, min, max, s.suffix_list.data(), integer, why);
    if (accepted && p)
        p->filled = parts::shape::integer;
    return accepted;
}

int explain_noproxy(const char *v, const settings &, probo_explanation *why, parts *p)
{
    if (!p)
        return probo_explain_noproxy(v, why);
    // Most lists are short: a second pass only for a longer one.
    p->entries.resize(64);
    int accepted = probo_parse_noproxy(v, p->entries.data(), p->entries.size(), &p->entry_count, why);
    if (accepted && p->entry_count > p->entries.size()) {
        p->entries.resize(p->entry_count);
        accepted = probo_parse_noproxy(v, p->entries.data(), p->entries.size(), &p->entry_count, why);
    }
    if (accepted)
        p->filled = parts::shape::noproxy;
    return accepted;
}

#define PROBO_CHECK_PLAIN(function) \
    [](const char *v, const settings &, probo_explanation *why, parts *) { return int(function(v, why)); }
#define PROBO_CHECK_PARTS(function, member, shape_name)                                  \
    [](const char *v, const settings &, probo_explanation *why, parts *p) {              \
        int accepted = function(v, p ? &p->member : nullptr, why);                       \
        if (accepted && p)                                                               \
            p->filled = parts::shape::shape_name;                                        \
        return accepted;                                                                 \
    }
#define PROBO_CHECK_ADDRESS(function) PROBO_CHECK_PARTS(function, address, address), true

const kind kinds[] = {
    {"fqdn", "", PROBO_CHECK_PLAIN(probo_explain_fqdn), false},
    {"int", "--min=LO --max=HI [--suffix=S]...", explain_int, false},
    {"user-name", "", PROBO_CHECK_PLAIN(probo_explain_user_name), false},
    {"ipv4", "", PROBO_CHECK_ADDRESS(probo_parse_ipv4)},
    {"ipv4-with-cidr", "", PROBO_CHECK_ADDRESS(probo_parse_ipv4_with_cidr)},
    {"ipv4-allow-cidr", "", PROBO_CHECK_ADDRESS(probo_parse_ipv4_allow_cidr)},
    {"ipv6", "", PROBO_CHECK_ADDRESS(probo_parse_ipv6)},
    {"ipv6-with-cidr", "", PROBO_CHECK_ADDRESS(probo_parse_ipv6_with_cidr)},
    {"ipv6-allow-cidr", "", PROBO_CHECK_ADDRESS(probo_parse_ipv6_allow_cidr)},
    {"uri-authority", "[--require-port]",
     [](const char *v, const settings &s, probo_explanation *why, parts *p) {
         int accepted = probo_parse_uri_authority(v, s.require_port, p ? &p->authority : nullptr, why);
         if (accepted && p)
             p->filled = parts::shape::authority;
         return accepted;
     },
     false},
    {"uri-path-abempty", "", PROBO_CHECK_PLAIN(probo_explain_uri_path_abempty), false},
    {"path-abempty", "", PROBO_CHECK_PLAIN(probo_explain_path_abempty), false},
    {"authority-and-path", "",
     PROBO_CHECK_PARTS(probo_parse_authority_and_path, with_path, authority_and_path), false},
    {"proxy", "", PROBO_CHECK_PARTS(probo_parse_proxy, proxy, proxy), false},
    {"noproxy", "", explain_noproxy, false},
};

#undef PROBO_CHECK_ADDRESS
#undef PROBO_CHECK_PARTS
#undef PROBO_CHECK_PLAIN

std::string kind_list()
{
    std::string list;
    for (const auto &k : kinds)
        list += std::string(list.empty() ? "" : ", ") + k.name;
    return list;
}

void help()
{
    printf("Usage: %s [OPTIONS] KIND VALUE... [OPTIONS] [--] [VALUE...]\n"
           "Checks each VALUE as a value of KIND and says why a value is rejected.\n"
           "A VALUE of '-' reads values from standard input, one per line.\n\n"
           "Kinds (also written with underscores, as in user_name):\n",
           program);
    for (const auto &k : kinds)
        printf("  %s%s%s\n", k.name, k.options[0] ? " " : "", k.options);
    printf("\nOptions, before or after the values:\n"
           "  --min=LO, --max=HI  the bounds of kind int, both required, taken as written\n"
           "  --suffix=S          kind int: a suffix the number may carry (repeatable;\n"
           "                      the empty suffix allows the bare number)\n"
           "  --require-port      kind uri-authority: the port is mandatory\n"
           "  --format=FORMAT     'text' (default): a line on standard error for each\n"
           "                      rejected value; 'json': a JSON object on standard\n"
           "                      output for every value, with the parts of each\n"
           "                      accepted one (a password by its place alone)\n"
           "  --canonical         the address kinds: print the canonical text of each\n"
           "                      accepted address on standard output, one a line\n"
           "  -q, --quiet         print nothing; the exit status tells\n"
           "  -h, --help          show this help\n"
           "  -V, --version       show the version\n"
           "  --                  end of options: every argument after it is a value\n"
           "                      (or the KIND, when none came before)\n\n"
           "An argument that begins with '-' and a letter is an option: a VALUE that\n"
           "begins so goes after '--'.  '-' and a digit is a value (a negative number).\n"
           "Letters and digits in names follow the locale (LC_CTYPE).\n\n"
           "Exit status: 0 every value accepted, 1 some value rejected, 2 usage error.\n"
           "Values are reported by position, never by their text.\n");
}

int usage_error(const std::string &message)
{
    fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program, message.c_str(),
            program);
    return exit_usage;
}

// The argument is not repeated: it may be a value typed without its kind.
int unknown_kind(int index)
{
    return usage_error("unknown kind (command-line argument " + std::to_string(index) +
                       "); kinds are: " + kind_list());
}

// Whether name is the kind's name, or that name with '_' for every '-' (the
// spelling of the C function: user_name, ipv4_with_cidr).
bool names(const char *name, const char *kind_name)
{
    if (strcmp(name, kind_name) == 0)
        return true;
    for (; *name && *kind_name; ++name, ++kind_name)
        if (*name != (*kind_name == '-' ? '_' : *kind_name))
            return false;
    return *name == '\0' && *kind_name == '\0';
}

const kind *find_kind(const char *name)
{
    for (const auto &k : kinds)
        if (names(name, k.name))
            return &k;
    return nullptr;
}

// An argument is an option when it begins with "--" or with '-' and an ASCII
// letter (every short option is a letter).  Any other argument is the kind
// or a value: '-' itself (standard input), a negative number, '-' and any
// other byte.
bool is_option(const char *arg)
{
    const char c = arg[0] == '-' ? arg[1] : '\0';
    return c == '-' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Writes text as a JSON string.  The texts written are the library's reason
// names and messages and the parts of an accepted value, never a password.
void json_string(const char *text)
{
    putchar('"');
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
        if (*p == '"' || *p == '\\')
            printf("\\%c", *p);
        else if (*p < 0x20)
            printf("\\u%04x", *p);
        else
            putchar(*p);
    }
    putchar('"');
}

// Whether bytes[0..size) is UTF-8 (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool is_utf8(const unsigned char *p, size_t size)
{
    const unsigned char *const end = p + size;
    while (p < end) {
        const unsigned c = *p++;
        if (c < 0x80)
            continue;
        size_t more;
        unsigned low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            low = c == 0xE0 ? 0xA0 : low;
            high = c == 0xED ? 0x9F : high;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            low = c == 0xF0 ? 0x90 : low;
            high = c == 0xF4 ? 0x8F : high;
        } else {
            return false;
        }
        if (size_t(end - p) < more)
            return false;
        for (size_t i = 0; i < more; ++i, low = 0x80, high = 0xBF)
            if (p[i] < low || p[i] > high)
                return false;
        p += more;
    }
    return true;
}

// Writes the bytes of a span of value as a JSON string, or null when they
// are not UTF-8 (a name in a Latin-1 locale), which no JSON string holds.
void json_text(const char *value, probo_span span)
{
    const std::string text(value + span.offset, span.length);
    if (is_utf8(reinterpret_cast<const unsigned char *>(text.data()), text.size()))
        json_string(text.c_str());
    else
        printf("null");
}

void json_span(probo_span span)
{
    printf("\"offset\":%zu,\"length\":%zu", span.offset, span.length);
}

// {"offset":..,"length":..,"text":..}
void json_part(const char *value, probo_span span)
{
    putchar('{');
    json_span(span);
    printf(",\"text\":");
    json_text(value, span);
    putchar('}');
}

// The canonical text of an address (RFC 5952 for IPv6), its zone and prefix
// length kept.
std::string canonical_text(const probo_address &address)
{
    char buffer[80];
    const int length = probo_format_address(&address, buffer, sizeof buffer);
    return length < 0 ? std::string() : std::string(buffer, size_t(length));
}

void json_address(const char *value, const probo_address &a)
{
    probo_address bare = a;
    bare.has_prefix = bare.has_zone = false;
    bare.prefix_length = 0;
    printf("{");
    json_span(a.span);
    printf(",\"family\":\"%s\",\"address\":", a.family == PROBO_ADDRESS_IPV4 ? "ipv4" : "ipv6");
    json_string(canonical_text(bare).c_str());
    printf(",\"prefix_length\":");
    if (a.has_prefix)
        printf("%u", a.prefix_length);
    else
        printf("null");
    printf(",\"host_bits_set\":%s,\"zone\":", a.host_bits_set ? "true" : "false");
    if (a.has_zone)
        json_part(value, a.zone);
    else
        printf("null");
    printf(",\"canonical\":");
    json_string(canonical_text(a).c_str());
    putchar('}');
}

// The parts of an authority; null for an empty one.  The password by its
// span alone.
void json_authority(const char *value, const probo_authority &a)
{
    if (!a.present) {
        printf("null");
        return;
    }
    printf("{\"user\":");
    if (a.has_user)
        json_part(value, a.user);
    else
        printf("null");
    printf(",\"password\":");
    if (a.has_password) {
        putchar('{');
        json_span(a.password);
        putchar('}');
    } else {
        printf("null");
    }
    static const char *const host_kinds[] = {"none", "name", "ipv4", "ipv6"};
    printf(",\"host\":{");
    json_span(a.host);
    printf(",\"kind\":\"%s\",\"text\":", host_kinds[a.host_kind <= PROBO_HOST_IPV6 ? a.host_kind : 0]);
    json_text(value, a.host);
    printf(",\"address\":");
    if (a.host_kind == PROBO_HOST_IPV4 || a.host_kind == PROBO_HOST_IPV6)
        json_address(value, a.address);
    else
        printf("null");
    printf("},\"port\":");
    if (a.has_port) {
        putchar('{');
        json_span(a.port);
        printf(",\"number\":%u}", a.port_number);
    } else {
        printf("null");
    }
    putchar('}');
}

void json_parts(const char *value, const parts &p)
{
    static const char *const schemes[] = {"none", "http", "https", "socks4", "socks5"};
    static const char *const entry_kinds[] = {"none", "name", "domain", "ipv4", "ipv6"};
    switch (p.filled) {
    case parts::shape::none:
        printf("null");
        return;
    case parts::shape::address:
        json_address(value, p.address);
        return;
    case parts::shape::authority:
        json_authority(value, p.authority);
        return;
    case parts::shape::proxy:
        if (!p.proxy.present) {
            printf("null");
            return;
        }
        printf("{\"scheme\":{");
        json_span(p.proxy.scheme_span);
        printf(",\"name\":\"%s\"},\"authority\":",
               schemes[p.proxy.scheme <= PROBO_SCHEME_SOCKS5 ? p.proxy.scheme : 0]);
        json_authority(value, p.proxy.authority);
        putchar('}');
        return;
    case parts::shape::authority_and_path:
        printf("{\"authority\":");
        json_authority(value, p.with_path.authority);
        printf(",\"path\":");
        json_part(value, p.with_path.path);
        putchar('}');
        return;
    case parts::shape::noproxy:
        printf("{\"entries\":[");
        for (size_t i = 0; i < p.entry_count; ++i) {
            const probo_noproxy_entry &e = p.entries[i];
            printf("%s{", i ? "," : "");
            json_span(e.span);
            printf(",\"kind\":\"%s\",\"text\":", entry_kinds[e.kind <= PROBO_NOPROXY_IPV6 ? e.kind : 0]);
            json_text(value, e.span);
            printf(",\"address\":");
            if (e.kind == PROBO_NOPROXY_IPV4 || e.kind == PROBO_NOPROXY_IPV6)
                json_address(value, e.address);
            else
                printf("null");
            putchar('}');
        }
        printf("]}");
        return;
    case parts::shape::integer:
        printf("{\"negative\":%s,\"digits\":", p.integer.negative ? "true" : "false");
        json_part(value, p.integer.digits);
        printf(",\"suffix\":{");
        json_span(p.integer.suffix);
        printf(",\"text\":");
        json_text(value, p.integer.suffix);
        printf(",\"index\":");
        if (p.integer.suffix_index == PROBO_NO_SUFFIX)
            printf("null");
        else
            printf("%zu", p.integer.suffix_index);
        printf("}}");
        return;
    }
}

// Where a value came from: the N-th value argument, or line L of standard
// input read for the N-th value argument '-'.
struct place {
    unsigned long position;
    unsigned long line;  // 0 for a value given as an argument
};

void report(const settings &s, const place &where, const char *value, int accepted,
            const probo_explanation &why, const parts &p)
{
    if (s.quiet)
        return;
    const char *name = accepted ? nullptr : probo_reason_name(why.reason);
    const char *message = accepted ? nullptr : probo_reason_message(why.reason);
    if (s.format == output::json) {
        printf("{\"position\":%lu,", where.position);
        if (where.line != 0)
            printf("\"line\":%lu,", where.line);
        if (accepted) {
            printf("\"accepted\":true,\"offset\":null,\"reason\":null,\"message\":null,\"parts\":");
            json_parts(value, p);
            printf("}\n");
            return;
        }
        printf("\"accepted\":false,\"offset\":%zu,\"reason\":", why.offset);
        if (name)
            json_string(name);
        else
            printf("\"%d\"", int(why.reason));
        printf(",\"message\":");
        if (message)
            json_string(message);
        else
            printf("null");
        printf(",\"parts\":null}\n");
        return;
    }
    if (accepted) {
        if (s.canonical && p.filled == parts::shape::address)
            printf("%s\n", canonical_text(p.address).c_str());
        return;
    }
    if (where.line != 0)
        fprintf(stderr, "%s: line %lu: rejected at byte %zu: ", program, where.line, why.offset + 1);
    else
        fprintf(stderr, "%s: argument %lu: rejected at byte %zu: ", program, where.position,
                why.offset + 1);
    if (name && message)
        fprintf(stderr, "%s (%s)\n", message, name);
    else
        fprintf(stderr, "reason %d\n", int(why.reason));
}

// Checks one value; size is its length, which differs from strlen when a
// line of standard input holds a NUL byte.  A NUL is where such a line stops
// being a value, unless the text before it already went wrong.
bool check(const kind &k, const settings &s, parts &p, const place &where, const char *value,
           size_t size)
{
    probo_explanation why = {0, PROBO_REASON_NONE};
    const bool want_parts = !s.quiet && (s.format == output::json || s.canonical);
    p.filled = parts::shape::none;
    int accepted = k.explain(value, s, &why, want_parts ? &p : nullptr);
    const size_t length = strlen(value);
    if (length < size && (accepted || why.offset >= length)) {
        accepted = 0;
        why = {length, PROBO_REASON_NUL_CHARACTER};
    }
    report(s, where, value, accepted, why, p);
    return accepted != 0;
}

}  // namespace

int main(int argc, char **argv)
{
    enum { opt_min = 256, opt_max, opt_suffix, opt_require_port, opt_format, opt_canonical };
    static const option long_options[] = {
        {"min", required_argument, nullptr, opt_min},
        {"max", required_argument, nullptr, opt_max},
        {"suffix", required_argument, nullptr, opt_suffix},
        {"require-port", no_argument, nullptr, opt_require_port},
        {"format", required_argument, nullptr, opt_format},
        {"canonical", no_argument, nullptr, opt_canonical},
        {"quiet", no_argument, nullptr, 'q'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    // Letters and digits in names follow the locale, as in any C program.
    setlocale(LC_ALL, "");
    // '+': getopt_long is handed only the options (the loop below keeps the
    // kind and the values); ':': a missing argument is reported as ':', and
    // getopt prints nothing itself (it would repeat the argument, which may
    // be a mistyped value).
    static const char short_options[] = "+:qhV";
    opterr = 0;

    settings s;
    // The kind and the values, by their places in argv, in their order.
    std::vector<int> operands;
    bool options_done = false;
    optind = 1;
    while (optind < argc) {
        const int element = optind;
        if (options_done || !is_option(argv[optind])) {
            operands.push_back(optind++);
            continue;
        }
        if (strcmp(argv[optind], "--") == 0) {
            options_done = true;
            ++optind;
            continue;
        }
        const int c = getopt_long(argc, argv, short_options, long_options, nullptr);
        switch (c) {
        case 'h':
            help();
            return exit_accepted;
        case 'V':
            printf("%s %d.%d.%d\n", program, PROBO_VERSION_MAJOR, PROBO_VERSION_MINOR,
                   PROBO_VERSION_PATCH);
            return exit_accepted;
        case 'q':
            s.quiet = true;
            break;
        case opt_require_port:
            s.require_port = true;
            break;
        case opt_canonical:
            s.canonical = true;
            break;
        case opt_min:
            s.min = optarg;
            s.have_min = true;
            break;
        case opt_max:
            s.max = optarg;
            s.have_max = true;
            break;
        case opt_suffix:
            s.suffixes.push_back(optarg);
            break;
        case opt_format:
            if (strcmp(optarg, "text") == 0)
                s.format = output::text;
            else if (strcmp(optarg, "json") == 0)
                s.format = output::json;
            else
                return usage_error("--format takes 'text' or 'json'");
            break;
        case ':':
            for (const option *o = long_options; o->name; ++o)
                if (o->val == optopt)
                    return usage_error(std::string("option --") + o->name + " needs a value");
            return usage_error("an option needs a value");
        default:
            return usage_error("command-line argument " + std::to_string(element) +
                               " is an unknown or ambiguous option, or gives a value to an "
                               "option that takes none (a value that begins with '-' and a "
                               "letter goes after '--')");
        }
    }
    const kind *k = nullptr;
    if (!operands.empty()) {
        k = find_kind(argv[operands[0]]);
        if (k == nullptr)
            return unknown_kind(operands[0]);
    }

    if (k == nullptr)
        return usage_error("no kind given; kinds are: " + kind_list());
    const bool is_int = strcmp(k->name, "int") == 0;
    if (is_int && !(s.have_min && s.have_max))
        return usage_error("kind int needs both --min and --max");
    if (!is_int && (s.have_min || s.have_max || !s.suffixes.empty()))
        return usage_error("--min, --max and --suffix are only for kind int");
    if (strcmp(k->name, "uri-authority") != 0 && s.require_port)
        return usage_error("--require-port is only for kind uri-authority");
    if (s.canonical && !k->is_address)
        return usage_error("--canonical is only for the address kinds (ipv4, ipv6 and their cidr forms)");
    if (s.canonical && s.format == output::json)
        return usage_error("--canonical and --format=json do not go together (the JSON holds the canonical text)");
    if (operands.size() < 2)
        return usage_error("no values given");
    for (const auto &suffix : s.suffixes)
        s.suffix_list.push_back(suffix.c_str());
    s.suffix_list.push_back(nullptr);

    int status = exit_accepted;
    parts p;
    bool stdin_read = false;
    char *line = nullptr;
    size_t capacity = 0;
    for (size_t n = 1; n < operands.size(); ++n) {
        const char *const value = argv[operands[n]];
        const place where = {static_cast<unsigned long>(n), 0};
        if (strcmp(value, "-") != 0) {
            if (!check(*k, s, p, where, value, strlen(value)))
                status = exit_rejected;
            continue;
        }
        if (stdin_read)
            continue;
        stdin_read = true;
        unsigned long number = 0;
        ssize_t got;
        while ((got = getline(&line, &capacity, stdin)) >= 0) {
            size_t size = static_cast<size_t>(got);
            if (size > 0 && line[size - 1] == '\n')
                line[--size] = '\0';
            if (!check(*k, s, p, {where.position, ++number}, line, size))
                status = exit_rejected;
        }
        if (ferror(stdin)) {
            fprintf(stderr, "%s: cannot read standard input\n", program);
            free(line);
            return exit_usage;
        }
    }
    free(line);
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "%s: cannot write standard output\n", program);
        return exit_usage;
    }
    return status;
}
