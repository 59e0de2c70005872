# SPDX-License-Identifier: MIT
"""The public test vectors, through both forms of each check and as both str
and bytes.  Where a source's rules and the library's part, the library's
hold, as in the C tests: two hyphens in a row are refused in a host name and
a leading hyphen is not, white space is never part of an address, a zone
index is allowed after "fe80:", "1::1.2.3.4" is an address, and a prefix
length needs a checker that allows one.  Unlike a C string, a text is never
cut at an embedded NUL."""
from __future__ import annotations

from typing import Callable, List, Optional, Union

import pytest

import probo
from conftest import Vector, read_vectors


def char_index(text: str, byte: int) -> int:
    """The index in text of the character that holds byte number byte of its
    UTF-8 form (len(text) at the end)."""
    position = 0
    for index, char in enumerate(text):
        position += len(char.encode("utf-8", "surrogatepass"))
        if byte < position:
            return index
    return len(text)


def outcome(validate: Callable[[Union[str, bytes]], object], text: Union[str, bytes]) -> Optional[probo.Rejected]:
    try:
        result = validate(text)
    except probo.Rejected as error:
        return error
    assert result is text
    return None


def check_rows(rows: List[Vector], predicate: Callable[[Union[str, bytes]], bool],
               validate: Callable[[Union[str, bytes]], object], expected_of: Callable[[Vector], int]) -> None:
    wrong = []
    for row in rows:
        expected = bool(expected_of(row))
        by_bytes = outcome(validate, row.text)
        if predicate(row.text) != expected or (by_bytes is None) != expected:
            wrong.append(f"line {row.line}: {row.text!r} as bytes ({row.note})")
        try:
            text = row.text.decode("utf-8")
        except UnicodeDecodeError:
            # Not UTF-8: as a str (the way os.environ hands such bytes over)
            # it holds lone surrogates and is never acceptable.
            text = row.text.decode("utf-8", "surrogateescape")
            expected = False
        by_str = outcome(validate, text)
        if predicate(text) != expected or (by_str is None) != expected:
            wrong.append(f"line {row.line}: {text!r} as str ({row.note})")
        # The same fault, counted in bytes for bytes and in characters for a str.
        if by_bytes is not None and by_str is not None and by_str.reason is not probo.Reason.LONE_SURROGATE:
            if (by_str.reason, by_str.offset) != (by_bytes.reason, char_index(text, by_bytes.offset)):
                wrong.append(f"line {row.line}: {text!r}: str gives {by_str.reason}@{by_str.offset}, "
                             f"bytes {by_bytes.reason}@{by_bytes.offset}")
    assert not wrong, "\n".join(wrong)


def test_host_names() -> None:
    rows = read_vectors("hostname.tsv", 1)

    def expected(row: Vector) -> int:
        if b"--" in row.text:
            return 0
        if row.text == b"-hostname":
            return 1
        return row.verdicts[0]

    assert sum(expected(row) != row.verdicts[0] for row in rows) == 17  # the exceptions above
    check_rows(rows, probo.fqdn, probo.validate_fqdn, expected)


def test_ipv4() -> None:
    rows = read_vectors("ipv4.tsv", 1)
    assert any(b"\0" in row.text for row in rows)
    check_rows([r for r in rows if b"/" not in r.text], probo.ipv4, probo.validate_ipv4, lambda row: row.verdicts[0])
    networks = [r for r in rows if b"/" in r.text]
    assert networks
    check_rows(networks, probo.ipv4, probo.validate_ipv4, lambda row: 0)
    check_rows(networks, probo.ipv4_with_cidr, probo.validate_ipv4_with_cidr, lambda row: 1)


def test_ipv4_with_a_nul_is_rejected_at_the_nul() -> None:
    text = "192.168.0.1\x00.evil.com"
    assert any(row.text == text.encode() for row in read_vectors("ipv4.tsv", 1))
    for value in (text, text.encode()):
        with pytest.raises(probo.Rejected) as caught:
            probo.validate_ipv4(value)
        assert (caught.value.reason, caught.value.offset) == (probo.Reason.NUL_CHARACTER, 11)


@pytest.mark.parametrize("name", ["ipv6.tsv", "ipv6-jsonschema.tsv"])
def test_ipv6(name: str) -> None:
    rows = read_vectors(name, 1)

    def expected(row: Vector) -> int:
        if b" " in row.text or b"/" in row.text:
            return 0
        if row.text in (b"1::1.2.3.4", b"fe80::a%eth1"):
            return 1
        return row.verdicts[0]

    check_rows(rows, probo.ipv6, probo.validate_ipv6, expected)


def test_glibc_inet_pton() -> None:
    rows = read_vectors("inet_pton-glibc.tsv", 2)
    check_rows(rows, probo.ipv4, probo.validate_ipv4, lambda row: row.verdicts[0])
    check_rows(rows, probo.ipv6, probo.validate_ipv6, lambda row: row.verdicts[1])
