# SPDX-License-Identifier: MIT
"""How texts cross into the library: str as UTF-8, bytes as they are, NUL
characters and lone surrogates rejected with their own reasons, offsets in
the caller's terms, other types refused."""
from __future__ import annotations

import locale
from typing import Any, Callable

import pytest

import probo
from conftest import CHECKERS, Checker


class Text(str):
    pass


class Data(bytes):
    pass


@pytest.mark.parametrize("checker", CHECKERS, ids=lambda c: c.name)
@pytest.mark.parametrize("value", [None, 42, 4.2, bytearray(b"a"), memoryview(b"a"), ["a"], object()],
                         ids=lambda v: type(v).__name__)
def test_other_types_raise_type_error(checker: Checker, value: object) -> None:
    with pytest.raises(TypeError, match="str or bytes"):
        checker.predicate(value)
    with pytest.raises(TypeError, match="str or bytes"):
        checker.validate(value)


def test_subclasses_of_str_and_bytes_are_texts() -> None:
    assert probo.ipv4(Text("192.0.2.1")) and probo.ipv4(Data(b"192.0.2.1"))
    value = Text("192.0.2.1")
    assert probo.validate_ipv4(value) is value


# (checker, text that it accepts): a NUL anywhere in it makes it unacceptable,
# whatever the checker thinks of the part before the NUL.
ACCEPTED = [
    (probo.fqdn, probo.validate_fqdn, "host.example"),
    (probo.ipv4, probo.validate_ipv4, "192.0.2.1"),
    (probo.uri_path_abempty, probo.validate_uri_path_abempty, "/a/b"),
    (probo.proxy_url, probo.validate_proxy_url, "http://p.example:3128"),
    (probo.no_proxy_list, probo.validate_no_proxy_list, "a,b"),
    (lambda t: probo.uri_authority(t, require_port=True),
     lambda t: probo.validate_uri_authority(t, require_port=True), "host:80"),
    (lambda t: probo.int_in_range(t, 0, 100, suffixes=["k"]),
     lambda t: probo.validate_int_in_range(t, 0, 100, suffixes=["k"]), "10k"),
]


@pytest.mark.parametrize("predicate, validate, text", ACCEPTED)
def test_a_nul_character_is_rejected_where_it_stands(predicate: Callable[[Any], bool],
                                                     validate: Callable[[Any], Any], text: str) -> None:
    for at in (0, len(text) // 2, len(text)):
        with_nul = text[:at] + "\0" + text[at:]
        for value in (with_nul, with_nul.encode()):
            assert predicate(value) is False
            with pytest.raises(probo.Rejected) as caught:
                validate(value)
            assert (caught.value.reason, caught.value.offset) == (probo.Reason.NUL_CHARACTER, at)
            assert caught.value.reason == "nul-character"


def test_an_earlier_fault_comes_before_the_nul() -> None:
    # "300" is no octet: the fault is at its last digit, before the NUL.
    with pytest.raises(probo.Rejected) as caught:
        probo.validate_ipv4("300.1.1.1\0")
    assert caught.value.reason is probo.Reason.OCTET_TOO_LARGE
    assert caught.value.offset < 9
    # A good beginning cut short by the NUL: the NUL is the fault.
    with pytest.raises(probo.Rejected) as caught:
        probo.validate_ipv4(b"1.2\0.3.4")
    assert (caught.value.reason, caught.value.offset) == (probo.Reason.NUL_CHARACTER, 3)


def test_the_nul_offset_counts_characters_in_a_str(latin1: str) -> None:
    # U+00F5 is C3 B5 in UTF-8, both letters in Latin-1: three characters,
    # six bytes, before the NUL.
    for text, offset in [("\xf5\xf5\xf5\0", 3), ("\xf5\xf5\xf5\0".encode(), 6)]:
        with pytest.raises(probo.Rejected) as caught:
            probo.validate_fqdn(text)
        assert (caught.value.reason, caught.value.offset) == (probo.Reason.NUL_CHARACTER, offset)


def test_a_lone_surrogate_is_rejected_where_it_stands() -> None:
    # As os.environ gives an undecodable byte: "host\xff.example" in bytes.
    text = b"host\xff.example".decode("utf-8", "surrogateescape")
    assert text[4] == "\udcff"
    assert probo.fqdn(text) is False
    with pytest.raises(probo.Rejected) as caught:
        probo.validate_fqdn(text)
    assert (caught.value.reason, caught.value.offset) == (probo.Reason.LONE_SURROGATE, 4)
    # The bytes themselves are the library's to judge.
    assert probo.fqdn(text.encode("utf-8", "surrogateescape")) is False
    # A NUL before the surrogate is the first fault; after it, the surrogate is.
    for value, expected in [("a\0b\ud800", (probo.Reason.NUL_CHARACTER, 1)),
                            ("a\ud800b\0", (probo.Reason.LONE_SURROGATE, 1))]:
        with pytest.raises(probo.Rejected) as caught:
            probo.validate_uri_path_abempty(value)
        assert (caught.value.reason, caught.value.offset) == expected


def test_an_earlier_fault_comes_before_the_surrogate() -> None:
    with pytest.raises(probo.Rejected) as caught:
        probo.validate_ipv4("1.2.3.999\udc80")
    assert caught.value.reason is probo.Reason.OCTET_TOO_LARGE


@pytest.mark.parametrize("text, offset", [
    ("b\xfccher.example", 1),         # U+00FC, two bytes: the fault is the character
    ("\u20acuro.example", 0),         # three bytes at the start
    ("ok.\U0001f600.example", 3),     # four bytes
])
def test_offsets_in_a_str_count_characters(text: str, offset: int) -> None:
    with pytest.raises(probo.Rejected) as caught:
        probo.validate_fqdn(text)
    assert caught.value.offset == offset
    with pytest.raises(probo.Rejected) as caught:
        probo.validate_fqdn(text.encode())
    assert caught.value.offset == len(text[:offset].encode())


def test_offsets_after_wide_characters_count_characters(latin1: str) -> None:
    # U+00F5 is C3 B5 in UTF-8, and both bytes are letters in Latin-1, so the
    # fault is the '_' after six bytes: index 6 of the str, byte 9.
    text = "\xf5\xf5\xf5.ex_ample"
    with pytest.raises(probo.Rejected) as caught:
        probo.validate_fqdn(text)
    assert caught.value.offset == 6
    with pytest.raises(probo.Rejected) as caught:
        probo.validate_fqdn(text.encode())
    assert caught.value.offset == 9


def test_a_str_is_its_utf8_bytes_whatever_the_locale(latin1: str) -> None:
    # In Latin-1, 0xE9 is a letter, so the byte passes in a host name; the str
    # "\xe9" is the two bytes C3 A9, and 0xA9 (the copyright sign) is no letter.
    assert probo.fqdn(b"caf\xe9.example") is True
    assert probo.fqdn("caf\xe9.example") is False
    with pytest.raises(probo.Rejected) as caught:
        probo.validate_fqdn("caf\xe9.example")
    # The fault is the second byte of the character at index 3: index 3.
    assert caught.value.offset == 3
    assert caught.value.reason is probo.Reason.NAME_NOT_ASCII


def test_the_c_locale_letters_are_ascii() -> None:
    saved = locale.setlocale(locale.LC_CTYPE)
    try:
        locale.setlocale(locale.LC_CTYPE, "C")
        assert probo.fqdn(b"caf\xe9.example") is False
        assert probo.ipv6(b"fe80::1%eth\xe9") is False
        assert probo.fqdn(b"cafe.example") is True
    finally:
        locale.setlocale(locale.LC_CTYPE, saved)


def test_latin1_letters_follow_the_locale(latin1: str) -> None:
    assert probo.ipv6(b"fe80::1%eth\xe9") is True     # a letter in the zone
    assert probo.ipv6(b"fe80::1%eth\xd7") is False    # the multiplication sign is not
    assert probo.ipv4(b"1.2.3.\xb9") is False         # octets are ASCII digits only
    assert probo.user_name(b"\xe9mile") is True       # a lower-case letter there
