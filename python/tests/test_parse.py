# SPDX-License-Identifier: MIT
"""The parse_ functions: they reject exactly as the validators do, and the
parts of every accepted text agree with an independent reading: addresses
with Python's ipaddress, authorities, proxy URLs and no-proxy lists with the
cut their rules describe, integers with their digits."""
from __future__ import annotations

import ipaddress
import itertools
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

    plain = ["ipv4", "ipv4_with_cidr", "ipv4_allow_cidr", "ipv6", "ipv6_with_cidr", "ipv6_allow_cidr",
             "authority_and_path", "proxy_url", "no_proxy_list"]
    return [fixed(name) for name in plain] + [
        fixed("uri_authority"),
        fixed("uri_authority", require_port=True),
        fixed("int_in_range", min=-100, max="65535"),
        fixed("int_in_range", min=0, max=99, suffixes=("", "k", "M")),
    ]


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


# ---- Authorities, proxy URLs and lists, read by their rules ----------------------

def reference_authority(text: str) -> Optional[probo.Authority]:
    """The cut of an accepted authority: the user up to the first ':' or
    '@', the password from that ':' to the first '@', the host up to the ']'
    of a bracketed address or else the first ':', the port after it."""
    if text == "":
        return None
    user = password = None
    rest = text
    if "@" in text:
        info, rest = text.split("@", 1)
        user, colon, secret = info.partition(":")
        password = secret if colon else None
    address: Union[ipaddress.IPv4Address, ipaddress.IPv6Address, None] = None
    if rest.startswith("["):
        host, _, after = rest[1:].partition("]")
        kind = "ipv6"
        address = ipaddress.IPv6Address(host)
    else:
        host, colon, port_text = rest.partition(":")
        after = colon + port_text
        kind = "ipv4" if host[0].isdigit() else "name"
        if kind == "ipv4":
            address = ipaddress.IPv4Address(host)
    port = int(after[1:]) if after else None
    return probo.Authority(user, password, host, kind, address, port)  # type: ignore[arg-type]


USERS = ["", "u@", "U_1.x-y@", "-@", "u:p@", "u:[x]/?~@", "admin:s3cr!t(*)@", "u:a:b@", "u::b@"]
HOSTS = ["h", "Host", "host.example", "a-b", "1.2.3.4", "0.0.0.0", "[::1]", "[fe80::1%eth0]",
         "[::ffff:1.2.3.4]", "[2001:DB8::A]", "fe80"]
PORTS = ["", ":0", ":80", ":65535", ":1"]


def authorities() -> List[str]:
    return [u + h + p for u, h, p in itertools.product(USERS, HOSTS, PORTS)]


def test_authorities_are_cut_as_the_rules_say() -> None:
    wrong = []
    for text in authorities() + [""]:
        for require_port in (False, True):
            if not probo.uri_authority(text, require_port=require_port):
                continue
            expected = reference_authority(text)
            for given in (text, text.encode()):
                found = probo.parse_uri_authority(given, require_port=require_port)
                if found != expected or (found is not None and not same_host(found, expected)):
                    wrong.append(f"{given!r}: {tuple(found or ())}, the rules read {tuple(expected or ())}")
    assert not wrong, "\n".join(wrong)


def same_host(found: Union[probo.Authority, probo.ProxyURL], expected: Any) -> bool:
    if found.address is None or expected.address is None:
        return found.address is expected.address
    return same_address(found.address, expected.address)


def test_proxy_urls_are_read_as_scheme_and_authority() -> None:
    wrong = []
    for scheme, authority in itertools.product(["http", "HTTPS", "Socks4", "socks5"], authorities()):
        text = f"{scheme}://{authority}"
        if not probo.proxy_url(text):
            continue
        read = reference_authority(authority)
        assert read is not None
        expected = probo.ProxyURL(scheme.lower(), *read)  # type: ignore[arg-type]
        found = probo.parse_proxy_url(text)
        if found != expected or found is None or not same_host(found, expected) or found.authority != read:
            wrong.append(f"{text!r}: {tuple(found or ())}, the rules read {tuple(expected)}")
    assert not wrong, "\n".join(wrong)
    assert probo.parse_proxy_url("") is None


def test_an_authority_ends_at_the_first_slash() -> None:
    wrong = []
    for authority, path in itertools.product(authorities(), ["", "/", "/a/b", "/a%20c:@", "//x"]):
        text = authority + path
        if not probo.authority_and_path(text):
            continue
        cut = text.find("/")
        cut = len(text) if cut < 0 else cut
        expected = (reference_authority(text[:cut]), text[cut:])
        if probo.parse_authority_and_path(text) != expected:
            wrong.append(f"{text!r}: {probo.parse_authority_and_path(text)}, the rules read {expected}")
    assert not wrong, "\n".join(wrong)
    # A password may hold '/': there the authority ends.
    assert not probo.authority_and_path("u:a/b@h")


def reference_no_proxy(text: str) -> List[probo.NoProxyEntry]:
    """The entries between commas; an entry an address check accepts is that
    address, whether or not the host-name check accepts it too."""
    if text == "":
        return []
    entries = []
    for entry in text.split(","):
        name = entry[1:] if entry.startswith(".") else entry
        if probo.ipv4_allow_cidr(entry):
            kind = "ipv4"
        elif 1 <= len(entry.encode()) <= 255 and probo.fqdn(name):
            kind = "domain" if entry.startswith(".") else "name"
        else:
            kind = "ipv6"
        address = ipaddress.ip_interface(entry) if kind in ("ipv4", "ipv6") else None
        entries.append(probo.NoProxyEntry(entry, kind, address))  # type: ignore[arg-type]
    return entries


def test_no_proxy_entries_are_read_in_order_with_their_kinds() -> None:
    rng = random.Random(4)
    pool = ["localhost", ".example.com", "example.com", "10.0.0.1", "10.0.0.0/8", "10.0.0.5/8", ".10.0.0.1",
            "1.2.3", "::1", "fe80::1%eth0/64", "2001:db8::/32", "*", " h", "a" * 63, "x.y"]
    lists = [""] + [",".join(rng.choice(pool) for _ in range(rng.randrange(1, 12))) for _ in range(400)]
    # More entries than the C module keeps on its stack, and the longest list.
    lists += [",".join(f"10.0.{i // 256}.{i % 256}" for i in range(300)), ",".join(["a"] * 2048)]
    checked = 0
    wrong = []
    for text in lists:
        if not probo.no_proxy_list(text):
            continue
        checked += 1
        expected = reference_no_proxy(text)
        for given in (text, text.encode()):
            found = probo.parse_no_proxy_list(given)
            if found != expected or not all(same_entry(f, e) for f, e in zip(found, expected)):
                wrong.append(f"{given!r}: {found}, the rules read {expected}")
    assert checked > 100
    assert not wrong, "\n".join(wrong[:10])
    assert len(probo.parse_no_proxy_list(",".join(["a"] * 2048))) == 2048


def same_entry(found: probo.NoProxyEntry, expected: probo.NoProxyEntry) -> bool:
    if found.address is None or expected.address is None:
        return found.address is expected.address
    return same_address(found.address, expected.address)


def test_list_entries_are_slices_of_the_str(latin1: str) -> None:
    # 'ê' (C3 AA) is two letters in Latin-1: after it the str and its bytes
    # count differently, and each entry is still the str's own text.
    text = "f\xeate.example,10.0.0.1,.b\xeate"
    assert probo.parse_no_proxy_list(text) == [
        probo.NoProxyEntry("f\xeate.example", "name", None),
        probo.NoProxyEntry("10.0.0.1", "ipv4", ipaddress.IPv4Interface("10.0.0.1/32")),
        probo.NoProxyEntry(".b\xeate", "domain", None),
    ]
    assert [e.text for e in probo.parse_no_proxy_list(text.encode())] == text.split(",")
    # Bytes that are no UTF-8 come back as os.fsdecode gives them.
    assert probo.parse_no_proxy_list(b"b\xeate,x")[0].text == "b\udceate"


def test_the_password_is_a_part_but_never_shown() -> None:
    secret = "hunter2"
    proxy = probo.parse_proxy_url(f"socks5://admin:{secret}@[::1]:1080")
    assert proxy is not None and proxy.password == secret and proxy.authority.password == secret
    authority = probo.parse_uri_authority(f"admin:{secret}@h")
    assert authority is not None and authority.password == secret
    for shown in (repr(proxy), str(proxy), repr(proxy.authority), repr(authority)):
        assert secret not in shown and "'<hidden>'" in shown
    assert "password=None" in repr(probo.parse_uri_authority("admin@h"))


# ---- Integers, read by their digits ---------------------------------------------

def test_integers_are_their_digits_and_suffix() -> None:
    cases = [
        ("0", 0, 0, None, (0, "")),
        ("-17", -100, 100, None, (-17, "")),
        ("65535", 0, 65535, None, (65535, "")),
        ("64M", 1, 512, ["", "k", "M"], (64, "M")),
        ("64", 1, 512, ["", "k", "M"], (64, "")),
        ("-3kB", -5, 5, ["k", "kB"], (-3, "kB")),
        ("7", "1", "9" * 60, None, (7, "")),
    ]
    for text, low, high, suffixes, expected in cases:
        assert probo.parse_int_in_range(text, low, high, suffixes) == expected, text
        assert probo.parse_int_in_range(text.encode(), low, high, suffixes) == expected, text
    rng = random.Random(7)
    for _ in range(500):
        value = rng.randrange(-10**30, 10**30)
        suffix = rng.choice(["", "k", "Mi"])
        text = f"{value}{suffix}"
        assert probo.parse_int_in_range(text, -10**30, 10**30, ["", "k", "Mi"]) == (value, suffix)


def test_integers_beyond_pythons_digit_limit() -> None:
    # int(str) refuses more than 4300 digits; the bounds and the value may
    # have any number.
    digits = "7" + "3" * 9998
    value, suffix = probo.parse_int_in_range("-" + digits + "k", -10**10000, 10**10000, ["k"])
    assert (value, suffix) == (-(7 * 10**9998 + (10**9998 - 1) // 3), "k")


def test_the_readme_example_connects_to_the_proxy_it_checked(monkeypatch: pytest.MonkeyPatch) -> None:
    import pathlib
    import runpy
    import socket

    path = pathlib.Path(__file__).resolve().parents[1] / "examples" / "proxy_connect.py"
    connect_to_proxy = runpy.run_path(str(path), run_name="proxy_connect")["connect_to_proxy"]
    with socket.create_server(("127.0.0.1", 0)) as server:
        port = server.getsockname()[1]
        monkeypatch.setenv("https_proxy", f"http://user:hunter2@127.0.0.1:{port}")
        with connect_to_proxy() as connection:
            assert connection.getpeername() == ("127.0.0.1", port)
    for setting, words in ((f"http://user:hunter2@127.0.0.1:{10**6}", "port"), ("", "empty"),
                           ("socks5://user:hunter2@h:1080", "SOCKS")):
        monkeypatch.setenv("https_proxy", setting)
        with pytest.raises(SystemExit) as stopped:
            connect_to_proxy()
        assert words in str(stopped.value) and "hunter2" not in str(stopped.value)
