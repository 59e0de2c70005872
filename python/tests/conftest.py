# SPDX-License-Identifier: MIT
"""Shared helpers: the public vectors, every checker as a function of one
text, and the Latin-1 locale."""
from __future__ import annotations

import locale
import os
import pathlib
import shutil
import subprocess
from typing import Callable, Iterator, List, NamedTuple, Tuple

import pytest

import probo

VECTORS = pathlib.Path(os.environ.get("PROBO_VECTORS_DIR", pathlib.Path(__file__).resolve().parents[2] / "tests" / "vectors"))
LATIN1 = "de_DE.ISO-8859-1"


class Vector(NamedTuple):
    text: bytes
    verdicts: Tuple[int, ...]
    line: int
    note: str


def unescape(field: str) -> bytes:
    """A field of a vector file: \\xNN stands for a byte, \\\\ for a backslash."""
    out = bytearray()
    i = 0
    while i < len(field):
        if field[i] == "\\" and field[i + 1] == "x":
            out.append(int(field[i + 2 : i + 4], 16))
            i += 4
        elif field[i] == "\\":
            out.append(ord(field[i + 1]))
            i += 2
        else:
            out.append(ord(field[i]))
            i += 1
    return bytes(out)


def read_vectors(name: str, verdicts: int) -> List[Vector]:
    rows = []
    with open(VECTORS / name, encoding="ascii", newline="\n") as lines:
        next(lines)
        for number, line in enumerate(lines, start=2):
            fields = line.rstrip("\n").split("\t")
            rows.append(Vector(unescape(fields[0]), tuple(int(v) for v in fields[1 : 1 + verdicts]), number, fields[-1]))
    return rows


# Every checker as a predicate and a validator of one text, with fixed
# bounds and flags, for the tests that treat all of them alike.
class Checker(NamedTuple):
    name: str
    predicate: Callable[[object], bool]
    validate: Callable[[object], object]


def _checkers() -> List[Checker]:
    def fixed(name: str, **kwargs: object) -> Checker:
        predicate = getattr(probo, name)
        validate = getattr(probo, "validate_" + name)
        label = name + ("(" + ", ".join(f"{k}={v!r}" for k, v in kwargs.items()) + ")" if kwargs else "")
        return Checker(label, lambda text: predicate(text, **kwargs), lambda text: validate(text, **kwargs))

    plain = ["fqdn", "user_name", "ipv4", "ipv4_with_cidr", "ipv4_allow_cidr", "ipv6", "ipv6_with_cidr",
             "ipv6_allow_cidr", "uri_path_abempty", "path_abempty", "authority_and_path", "proxy_url", "no_proxy_list"]
    return [fixed(name) for name in plain] + [
        fixed("int_in_range", min=-100, max="65535"),
        fixed("int_in_range", min=0, max=99, suffixes=("", "k", "M")),
        fixed("uri_authority", require_port=False),
        fixed("uri_authority", require_port=True),
    ]


CHECKERS = _checkers()

# Texts that each checker accepts or refuses in some way, and a few that all
# refuse; a mix for the tests that run every checker over every text.
SAMPLES = [
    "", "a", "host.example", "-5", "42", "42k", "99M", "_apt", "root", "192.0.2.1", "10.0.0.0/8",
    "256.1.1.1", "1.2.3", "::1", "fe80::1%eth0", "2001:db8::/32", "1::2::3", "user:secret@host:8080",
    "[::1]:443", "host:8080/a/b", "/a/b%20c", "/a%zz", "http://proxy.example:3128", "socks5://[::1]:1080",
    "ftp://x:1", "localhost,.example.com,10.0.0.0/8", "a,,b", "bücher.example", "x" * 300,
]


def _locale_exists(name: str) -> bool:
    saved = locale.setlocale(locale.LC_CTYPE)
    try:
        locale.setlocale(locale.LC_CTYPE, name)
        return True
    except locale.Error:
        return False
    finally:
        locale.setlocale(locale.LC_CTYPE, saved)


@pytest.fixture(scope="session")
def latin1_locpath(tmp_path_factory: pytest.TempPathFactory) -> Iterator[None]:
    """Makes the Latin-1 locale findable: the one the C tests generate into
    the build tree (LOCPATH), an installed one, or one made here with
    localedef."""
    if _locale_exists(LATIN1):
        yield
        return
    localedef = shutil.which("localedef")
    if localedef is None:
        pytest.skip(f"locale {LATIN1} not available and no localedef to make it")
    directory = tmp_path_factory.mktemp("locale")
    # localedef exits with 1 on mere warnings; the table is what counts.
    subprocess.run([localedef, "-i", "de_DE", "-f", "ISO-8859-1", str(directory / LATIN1)],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    if not (directory / LATIN1 / "LC_CTYPE").exists():
        pytest.skip(f"locale {LATIN1} could not be made with localedef")
    previous = os.environ.get("LOCPATH")
    os.environ["LOCPATH"] = str(directory)  # glibc reads it at each setlocale
    yield
    if previous is None:
        del os.environ["LOCPATH"]
    else:
        os.environ["LOCPATH"] = previous


@pytest.fixture
def latin1(latin1_locpath: None) -> Iterator[str]:
    """Runs a test with LC_CTYPE set to a Latin-1 locale, where the bytes 0xC0
    to 0xFF but 0xD7 and 0xF7 are letters."""
    saved = locale.setlocale(locale.LC_CTYPE)
    locale.setlocale(locale.LC_CTYPE, LATIN1)
    try:
        yield LATIN1
    finally:
        locale.setlocale(locale.LC_CTYPE, saved)
