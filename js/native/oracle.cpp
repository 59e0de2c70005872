// SPDX-License-Identifier: MIT
// The native answers for the tests of the WebAssembly module: the explaining
// twins, built for this machine from the same sources, run on each line of
// standard input and print what they found.
//
// A line is a checker's C name (without "probo_explain_") and its arguments,
// TAB-separated, each text written as 'x' and its bytes in hexadecimal:
//   fqdn TEXT | uri_authority TEXT 0|1 | int VALUE MIN MAX |
//   int_with_suffix VALUE MIN MAX SUFFIX...
// and the answer line is "ANSWER<TAB>REASON-NAME<TAB>BYTE-OFFSET".
#include <probo-explain.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string unhex(const std::string &hex)
{
    std::string bytes;
    for (size_t i = 1; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

using text_twin = int (*)(const char *, probo_explanation *);

int bool_twin(bool (*twin)(const char *, probo_explanation *), const char *text, probo_explanation *why)
{
    return twin(text, why) ? 1 : 0;
}

}  // namespace

int main()
{
    const struct {
        const char *name;
        text_twin twin;
    } text_twins[] = {
        {"fqdn", probo_explain_fqdn},
        {"user_name", probo_explain_user_name},
        {"ipv4", probo_explain_ipv4},
        {"ipv4_with_cidr", probo_explain_ipv4_with_cidr},
        {"ipv4_allow_cidr", probo_explain_ipv4_allow_cidr},
        {"ipv6", probo_explain_ipv6},
        {"ipv6_with_cidr", probo_explain_ipv6_with_cidr},
        {"ipv6_allow_cidr", probo_explain_ipv6_allow_cidr},
        {"authority_and_path", probo_explain_authority_and_path},
        {"proxy", probo_explain_proxy},
        {"noproxy", probo_explain_noproxy},
    };

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream fields(line);
        std::string name;
        std::getline(fields, name, '\t');
        std::vector<std::string> args;
        for (std::string field; std::getline(fields, field, '\t');)
            args.push_back(unhex(field));

        probo_explanation why{};
        int answer = -1;
        for (const auto &t : text_twins)
            if (name == t.name)
                answer = t.twin(args.at(0).c_str(), &why);
        if (name == "uri_path_abempty")
            answer = bool_twin(probo_explain_uri_path_abempty, args.at(0).c_str(), &why);
        else if (name == "path_abempty")
            answer = bool_twin(probo_explain_path_abempty, args.at(0).c_str(), &why);
        else if (name == "uri_authority")
            answer = probo_explain_uri_authority(args.at(0).c_str(), args.at(1) == "1", &why);
        else if (name == "int")
            answer = probo_explain_int(args.at(0).c_str(), args.at(1).c_str(), args.at(2).c_str(), &why);
        else if (name == "int_with_suffix") {
            std::vector<const char *> suffixes;
            for (size_t i = 3; i < args.size(); ++i)
                suffixes.push_back(args[i].c_str());
            suffixes.push_back(nullptr);
            answer = probo_explain_int_with_suffix(args.at(0).c_str(), args.at(1).c_str(),
                                                   args.at(2).c_str(), suffixes.data(), &why);
        }
        if (answer < 0) {
            std::cerr << "oracle: no checker " << name << '\n';
            return 2;
        }
        const char *reason = probo_reason_name(why.reason);
        std::cout << answer << '\t' << (reason != nullptr ? reason : "?") << '\t' << why.offset << '\n';
    }
    return 0;
}
