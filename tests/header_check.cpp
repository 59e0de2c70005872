// SPDX-License-Identifier: MIT
// Compiled as C++17 with -Wall -Wextra -Werror -pedantic: the public header
// must stand alone in C++ and give the checkers C linkage.
#include <probo.h>

#include <type_traits>

static_assert(std::is_same<decltype(&probo_fqdn), int (*)(const char *)>::value, "");
static_assert(std::is_same<decltype(&probo_uri_authority), int (*)(const char *, bool)>::value, "");
static_assert(std::is_same<decltype(&probo_path_abempty), bool (*)(const char *)>::value, "");
static_assert(std::is_same<decltype(&probo_int_with_suffix),
                           int (*)(const char *, const char *, const char *,
                                   const char *const *)>::value,
              "");

extern "C" int header_check_cxx(void) { return probo_proxy("http://h:1"); }
