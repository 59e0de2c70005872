# SPDX-License-Identifier: MIT
"""Nothing leaks: calls that accept, reject, raise Rejected or refuse their
arguments leave no memory behind, however many times they run."""
from __future__ import annotations

import gc
import tracemalloc
from typing import Callable, List

import probo


def calls() -> List[Callable[[], object]]:
    def swallow(call: Callable[[], object]) -> Callable[[], object]:
        def run() -> object:
            try:
                return call()
            except (probo.Rejected, TypeError, ValueError) as error:
                return type(error)

        return run

    wide = "b\xfccher.example"
    return [swallow(c) for c in (
        lambda: probo.fqdn("mail.example.org"),
        lambda: probo.fqdn(b"mail.example.org"),
        lambda: probo.fqdn("a\0b"),
        lambda: probo.fqdn("a\udc80b"),
        lambda: probo.fqdn(42),
        lambda: probo.validate_fqdn("mail.example.org"),
        lambda: probo.validate_fqdn(wide),
        lambda: probo.validate_fqdn("a\0b"),
        lambda: probo.validate_fqdn("a\udc80b"),
        lambda: probo.validate_ipv4(b"1.2.3.256"),
        lambda: probo.int_in_range("64M", 1, 512, suffixes=["", "k", "M"]),
        lambda: probo.int_in_range("5", 0, 10**5000),
        lambda: probo.validate_int_in_range("64X", "1", "512", suffixes=("k", b"M")),
        lambda: probo.int_in_range("5", 0, 10, suffixes=["k", 5]),
        lambda: probo.int_in_range("5", "0\0", 10),
        lambda: probo.int_in_range("5", 0.5, 10),
        lambda: probo.uri_authority("host", require_port=True),
        lambda: probo.validate_uri_authority("host:99999"),
        lambda: probo.validate_uri_authority("h\0", require_port=True),
        lambda: probo.validate_no_proxy_list("a,," + "b" * 5000),
        lambda: probo.parse_ipv6_allow_cidr("fe80::1%eth0/64"),
        lambda: probo.parse_ipv4(b"1.2.3.256"),
        lambda: probo.parse_proxy_url("http://u:p@[::1]:8080"),
        lambda: probo.parse_proxy_url("http://u:p@" + wide),
        lambda: probo.parse_authority_and_path(b"u@1.2.3.4:80/a"),
        lambda: probo.parse_no_proxy_list(",".join(["a", "10.0.0.0/8", "::1"] * 20)),
        lambda: probo.parse_no_proxy_list(wide + ",a"),
        lambda: probo.parse_int_in_range("-64k", -100, 100, ["k"]),
        lambda: probo.parse_int_in_range("5", 0, 10, suffixes=["k", 5]),
    )]


def test_repeated_calls_leave_nothing_behind() -> None:
    every = calls()
    for call in every:  # warm up caches, interned strings, free lists
        for _ in range(200):
            call()
    gc.collect()
    tracemalloc.start()
    try:
        before = tracemalloc.get_traced_memory()[0]
        for call in every:
            for _ in range(3000):
                call()
        gc.collect()
        grown = tracemalloc.get_traced_memory()[0] - before
    finally:
        tracemalloc.stop()
    # One leaked object per call would be 60000 objects, megabytes.
    assert grown < 64 * 1024, grown
