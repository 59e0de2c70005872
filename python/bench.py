#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Times the probo package beside what a Python program would otherwise use,
and writes the table into README.md (beside this script).

    python3 bench.py [--print-only]

Run it with the interpreter the package is installed for (see README.md).
Pairs, all in one run, each over the same mix of accepted and rejected texts:

* probo.ipv4 against ipaddress.ip_address in try/except;
* probo.fqdn against re.fullmatch with a compiled host name pattern;
* each validate_* form against its predicate.

Each figure is the best of several rounds of timeit, in nanoseconds per call.
"""
from __future__ import annotations

import ipaddress
import pathlib
import platform
import re
import sys
import timeit
from typing import Callable, List, Sequence, Tuple

import probo

IPV4_TEXTS = ["192.0.2.1", "10.0.0.254", "255.255.255.255", "172.16.31.7",
              "256.1.1.1", "1.2.3", "01.2.3.4", "192.0.2.1 "]
HOST_TEXTS = ["mail.example.org", "localhost", "a-b.c-d.example", "host01.internal.example.com",
              "bad_name.example", "x-", "a..b", "example."]

# The library's host name rules as a pattern: labels of ASCII letters, digits
# and '-', 1 to 63 long, not ending with '-', no "--", 255 in all.
HOST_PATTERN = re.compile(r"(?=[^\n]{1,255}\Z)(?!.*--)[A-Za-z0-9-]{0,62}[A-Za-z0-9](?:\.[A-Za-z0-9-]{0,62}[A-Za-z0-9])*",
                          re.ASCII)


def ip_address_accepts(text: str) -> bool:
    try:
        ipaddress.ip_address(text)
        return True
    except ValueError:
        return False


def regex_accepts(text: str) -> bool:
    return HOST_PATTERN.fullmatch(text) is not None


def validate_accepts(validate: Callable[[str], str]) -> Callable[[str], bool]:
    def accepts(text: str) -> bool:
        try:
            validate(text)
            return True
        except probo.Rejected:
            return False

    return accepts


def per_call(statement: str, texts: Sequence[str], namespace: dict[str, object]) -> float:
    """Nanoseconds per call of statement (over `t`), best of 7 rounds."""
    loop = f"for t in texts:\n    {statement}"
    namespace = dict(namespace, texts=texts)
    timer = timeit.Timer(loop, globals=namespace)
    number, _ = timer.autorange()
    number = max(number, 2000)
    best = min(timer.repeat(repeat=7, number=number))
    return best / number / len(texts) * 1e9


def main(argv: List[str]) -> int:
    # The peers must give the same answers, or the comparison is void.
    for text in IPV4_TEXTS:
        assert probo.ipv4(text) == ip_address_accepts(text), text
    for text in HOST_TEXTS:
        assert probo.fqdn(text) == regex_accepts(text), text

    namespace: dict[str, object] = {"probo": probo, "ipaddress": ipaddress, "HOST_PATTERN": HOST_PATTERN}
    rows: List[Tuple[str, str, float, float]] = []

    def pair(label: str, ours: str, peer_label: str, peer: str, texts: Sequence[str]) -> None:
        rows.append((label, peer_label, per_call(ours, texts, namespace), per_call(peer, texts, namespace)))

    pair("`probo.ipv4(t)`", "probo.ipv4(t)",
         "`ipaddress.ip_address(t)` in try/except",
         "try:\n        ipaddress.ip_address(t)\n    except ValueError:\n        pass", IPV4_TEXTS)
    pair("`probo.fqdn(t)`", "probo.fqdn(t)",
         "`HOST_PATTERN.fullmatch(t)`", "HOST_PATTERN.fullmatch(t)", HOST_TEXTS)
    pair("`probo.validate_ipv4(t)` in try/except",
         "try:\n        probo.validate_ipv4(t)\n    except probo.Rejected:\n        pass",
         "`probo.ipv4(t)`", "probo.ipv4(t)", IPV4_TEXTS)
    pair("`probo.validate_fqdn(t)` in try/except",
         "try:\n        probo.validate_fqdn(t)\n    except probo.Rejected:\n        pass",
         "`probo.fqdn(t)`", "probo.fqdn(t)", HOST_TEXTS)
    accepted = [t for t in IPV4_TEXTS if probo.ipv4(t)]
    pair("`probo.validate_ipv4(t)`, accepted texts only", "probo.validate_ipv4(t)",
         "`probo.ipv4(t)`", "probo.ipv4(t)", accepted)

    cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo", encoding="utf-8")
                if line.startswith("model name")), platform.machine())
    lines = [
        f"Measured with CPython {platform.python_version()} on {cpu}, {len(IPV4_TEXTS)} IPv4 texts "
        f"and {len(HOST_TEXTS)} host names, half of them rejected; nanoseconds per call, best of 7 rounds.",
        "",
        "| Call | ns | Compared with | ns | Ratio |",
        "|---|---:|---|---:|---:|",
    ]
    for label, peer_label, ours, peer in rows:
        lines.append(f"| {label} | {ours:.0f} | {peer_label} | {peer:.0f} | {ours / peer:.2f}× |")
    table = "\n".join(lines)
    print(table)

    if "--print-only" not in argv:
        readme = pathlib.Path(__file__).resolve().with_name("README.md")
        text = readme.read_text(encoding="utf-8")
        begin, end = "<!-- benchmark table: written by bench.py -->", "<!-- end of benchmark table -->"
        head, _, rest = text.partition(begin)
        _, found, tail = rest.partition(end)
        if not found:
            print(f"{readme}: no benchmark table markers", file=sys.stderr)
            return 1
        readme.write_text(f"{head}{begin}\n{table}\n{end}{tail}", encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
