/* SPDX-License-Identifier: MIT */
/* probo-demo: asks the library about a few configuration values and prints
 * its answers. */
#include <stdio.h>

#include <probo.h>

/* Prints one aligned line per sample value; main writes each literal twice, once to display and
   once to check, so both copies must change together. */
static void show(const char *kind, const char *text, int accepted)
{
    printf("%-22s %-40s %s\n", kind, text, accepted ? "accepted" : "rejected");
}

int main(void)
{
    /* NULL ends the list; the empty string lets a bare number such as "64" pass. */
    static const char *const sizes[] = {"", "k", "M", "G", NULL};

    show("host name", "mail.example.org", probo_fqdn("mail.example.org"));
    show("host name", "bad_name.example", probo_fqdn("bad_name.example"));
    show("port (0..65535)", "8080", probo_int("8080", "0", "65535"));
    /* Rejected for its leading zero, although 80 lies within the bounds. */
    show("port (0..65535)", "080", probo_int("080", "0", "65535"));
    /* The bounds apply to the number before the suffix: 64 is compared with 1 and 512, and M is
       not multiplied in. */
    show("size (1..512, k/M/G)", "64M", probo_int_with_suffix("64M", "1", "512", sizes));
    show("user name", "_apt", probo_user_name("_apt"));
    show("user name", "Root", probo_user_name("Root"));
    show("IPv4 address", "192.0.2.1", probo_ipv4("192.0.2.1"));
    show("IPv4 network", "10.0.0.0/8", probo_ipv4_with_cidr("10.0.0.0/8"));
    /* The zone index passes because the address starts with "fe80:". */
    show("IPv6 address", "fe80::1%eth0", probo_ipv6("fe80::1%eth0"));
    show("IPv6 address", "1::2::3", probo_ipv6("1::2::3"));
    show("proxy URL", "socks5://[::1]:1080", probo_proxy("socks5://[::1]:1080"));
    /* Rejected because a proxy URL must name a port. */
    show("proxy URL", "http://proxy", probo_proxy("http://proxy"));
    show("no-proxy list", "localhost,.example.com,10.0.0.0/8",
         probo_noproxy("localhost,.example.com,10.0.0.0/8"));
    show("authority and path", "user@host:8080/a/b", probo_authority_and_path("user@host:8080/a/b"));
    /* Rejected samples do not affect the exit status. */
    return 0;
}
