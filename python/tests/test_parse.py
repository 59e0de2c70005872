# SPDX-License-Identifier: MIT
"""The parse_ functions: they reject exactly as the validators do, and the
parts of every accepted text agree with an independent reading: addresses
with Python's ipaddress."""
from __future__ import annotations

import ipaddress
import random
from typing import Any, Callable, Iterator, List, NamedTuple, Optional, Tuple, Union

import pytest

import probo
from conftest import SAMPLES, read_vectors

Text = Union[str, bytes]


class Parser(NamedTuple):
    name: str
    parse: Callable[[Text], Any]
    validate: Callable[[Text], object]


def _parsers() -> List[Parser]:
    def fixed(name: str, **kwargs: Any) -> Parser:
        parse, validate = getattr(probo, "parse_" + name), getattr(probo, "validate_" + name)
        label = name + (repr(kwargs) if kwargs else "")
        return Parser(label, lambda text: parse(text, **kwargs), lambda text: validate(text, **kwargs))

    plain = ["ipv4", "ipv4_with_cidr", "ipv4_allow_cidr", "ipv6", "ipv6_with_cidr", "ipv6_allow_cidr"]
    return [fixed(name) for name in plain]


PARSERS = _parsers()


def vector_texts() -> List[bytes]:
    files = [("hostname.tsv", 1), ("ipv4.tsv", 1), ("ipv6.tsv", 1), ("ipv6-jsonschema.tsv", 1),
             ("inet_pton-glibc.tsv", 2)]
    return [row.text for name, columns in files for row in read_vectors(name, columns)]


def generated_addresses(count: int = 400) -> List[str]:
    """Addresses in the forms people write: IPv4 with and without a prefix
    length; IPv6 compressed, in full, in upper case, with a dotted-quad tail,
    link-local with a zone, each also with a prefix length."""
    rng = random.Random(23)
    texts: List[str] = []
    for _ in range(count):
        v4 = ipaddress.IPv4Address(rng.getrandbits(32))
        texts += [str(v4), f"{v4}/{rng.randrange(33)}"]
        groups = [rng.choice((0, 0, 0, 1, 0xffff, rng.getrandbits(16))) for _ in range(8)]
        v6 = ipaddress.IPv6Address(sum(g << (16 * (7 - i)) for i, g in enumerate(groups)))
        prefix = f"/{rng.randrange(129)}"
        mapped = ipaddress.IPv6Address(b"\0" * 10 + b"\xff\xff" + v4.packed)
        local = ipaddress.IPv6Address(b"\xfe\x80" + bytes(rng.getrandbits(8) for _ in range(14)))
        zone = "".join(rng.choice("abcdefXYZ0123456789") for _ in range(rng.randrange(1, 16)))
        for form in (v6.compressed, v6.exploded, v6.compressed.upper(), f"::ffff:{v4}", mapped.compressed,
                     f"64:ff9b::{v4}", f"{local.compressed}%{zone}"):
            texts += [form, form + prefix]
    return texts


def outcome(call: Callable[[Text], object], text: Text) -> Tuple[Any, ...]:
    try:
        return ("accepted", call(text))
    except probo.Rejected as error:
        return ("rejected", error.reason, error.offset, error.kind)


def both_forms(texts: List[bytes]) -> Iterator[Text]:
    for text in texts:
        yield text
        yield text.decode("utf-8", "surrogateescape")


@pytest.mark.parametrize("parser", PARSERS, ids=lambda p: p.name)
def test_parse_rejects_exactly_as_validate_does(parser: Parser) -> None:
    texts = [s.encode() for s in SAMPLES] + vector_texts() + [t.encode() for t in generated_addresses(20)]
    texts += [b"a\0b", b"10.0.0.1\0", b"http://h:1\0x", b"5\0", b"h\xe9", b"", b",", b"-0"]
    wrong = []
    for text in both_forms(texts):
        parsed, validated = outcome(parser.parse, text), outcome(parser.validate, text)
        if parsed[0] != validated[0] or (parsed[0] == "rejected" and parsed != validated):
            wrong.append(f"{text!r}: parse {parsed[:3]}, validate {validated}")
    assert not wrong, "\n".join(wrong)


# ---- Addresses, read by ipaddress ---------------------------------------------

ADDRESS_PARSERS = ["ipv4", "ipv4_with_cidr", "ipv4_allow_cidr", "ipv6", "ipv6_with_cidr", "ipv6_allow_cidr"]


def reference_address(text: str) -> Any:
    """What ipaddress reads: an interface when a prefix length is written."""
    return ipaddress.ip_interface(text) if "/" in text else ipaddress.ip_address(text)


def same_address(found: Any, expected: Any) -> bool:
    return (type(found) is type(expected) and found == expected and str(found) == str(expected)
            and found.packed == expected.packed
            and getattr(found, "scope_id", None) == getattr(expected, "scope_id", None))


@pytest.mark.parametrize("name", ADDRESS_PARSERS)
def test_addresses_are_what_ipaddress_reads(name: str) -> None:
    check, parse = getattr(probo, name), getattr(probo, "parse_" + name)
    texts = [t.decode() for t in vector_texts() if t.isascii()] + generated_addresses()
    accepted = [t for t in texts if check(t)]
    assert len(accepted) > 300
    wrong = []
    for text in accepted:
        expected = reference_address(text)
        for given in (text, text.encode()):
            found = parse(given)
            if not same_address(found, expected):
                wrong.append(f"{given!r}: {found!r}, ipaddress reads {expected!r}")
    assert not wrong, "\n".join(wrong[:20])


def test_address_forms_and_their_types() -> None:
    cases = [
        (probo.parse_ipv4, "192.0.2.1", ipaddress.IPv4Address("192.0.2.1")),
        (probo.parse_ipv4_with_cidr, "10.0.0.5/8", ipaddress.IPv4Interface("10.0.0.5/8")),
        (probo.parse_ipv4_allow_cidr, "10.0.0.5", ipaddress.IPv4Address("10.0.0.5")),
        (probo.parse_ipv4_allow_cidr, "0.0.0.0/0", ipaddress.IPv4Interface("0.0.0.0/0")),
        (probo.parse_ipv6, "FE80::1%eth0", ipaddress.IPv6Address("fe80::1%eth0")),
        (probo.parse_ipv6, "::ffff:192.0.2.1", ipaddress.IPv6Address("::ffff:c000:201")),
        (probo.parse_ipv6_with_cidr, "fe80::1%25/64", ipaddress.IPv6Interface("fe80::1%25/64")),
        (probo.parse_ipv6_allow_cidr, "2001:db8::", ipaddress.IPv6Address("2001:db8::")),
        (probo.parse_ipv6_allow_cidr, "2001:db8::1/32", ipaddress.IPv6Interface("2001:db8::1/32")),
    ]
    for parse, text, expected in cases:
        assert same_address(parse(text), expected), text
    # Host bits beyond the prefix are kept; the network masks them.
    network = probo.parse_ipv4_with_cidr("10.0.0.5/8")
    assert (network.ip, network.network) == (ipaddress.IPv4Address("10.0.0.5"), ipaddress.IPv4Network("10.0.0.0/8"))
    assert probo.parse_ipv6_with_cidr("fe80::1%eth0/64").scope_id == "eth0"


def test_a_zone_in_a_latin1_locale_is_a_slice_of_the_str(latin1: str) -> None:
    # 'ê' is C3 AA in UTF-8, two letters in Latin-1: the zone is 5 bytes but
    # 4 characters, and the str gives the zone as the str holds it.
    assert probo.parse_ipv6("fe80::1%f\xeate").scope_id == "f\xeate"
    assert probo.parse_ipv6(b"fe80::1%f\xeate").scope_id == "f\udceate"  # surrogateescape
