# SPDX-License-Identifier: MIT
"""A few rejections per family, with the reason and the offset the library
gives, as Rejected carries them; and acceptance, which returns the text."""
from __future__ import annotations

from typing import Any, Callable, Dict

import pytest

import probo
from probo import Reason

R = Reason

# (check, text, keyword arguments, reason, offset)
CASES = [
    ("fqdn", "", {}, R.NAME_EMPTY, 0),
    ("fqdn", "a..b", {}, R.LABEL_EMPTY, 2),
    ("fqdn", "a" * 64, {}, R.LABEL_TOO_LONG, 63),
    ("fqdn", "a--b", {}, R.NAME_DOUBLE_HYPHEN, 2),
    ("fqdn", "host.", {}, R.NAME_ENDS_WITH_DOT, 5),
    ("fqdn", "x_y", {}, R.NAME_UNDERSCORE, 1),
    ("fqdn", "x!y", {}, R.NAME_BYTE_NOT_ALLOWED, 1),
    ("user_name", "Root", {}, R.USER_NAME_UPPER_CASE, 0),
    ("user_name", "-root", {}, R.USER_NAME_FIRST_BYTE, 0),
    ("user_name", "a" * 33, {}, R.USER_NAME_TOO_LONG, 32),
    ("int_in_range", "05", {"min": 0, "max": 10}, R.NUMBER_LEADING_ZERO, 1),
    ("int_in_range", "11", {"min": 0, "max": 10}, R.NUMBER_TOO_LARGE, 1),
    ("int_in_range", "-1", {"min": 0, "max": 10}, R.NUMBER_TOO_SMALL, 0),
    ("int_in_range", "5x", {"min": 0, "max": 10, "suffixes": ["k"]}, R.SUFFIX_NOT_ALLOWED, 1),
    ("int_in_range", "", {"min": 0, "max": 10}, R.NUMBER_MISSING, 0),
    ("ipv4", "192.0.2.256", {}, R.OCTET_TOO_LARGE, 10),
    ("ipv4", "1.2.3", {}, R.IPV4_TOO_FEW_OCTETS, 5),
    ("ipv4", "01.2.3.4", {}, R.OCTET_LEADING_ZERO, 1),
    ("ipv4", "1.2.3.4/8", {}, R.PREFIX_NOT_ALLOWED, 7),
    ("ipv4_with_cidr", "1.2.3.4", {}, R.PREFIX_REQUIRED, 7),
    ("ipv4_allow_cidr", "1.2.3.4/33", {}, R.PREFIX_TOO_LARGE, 9),
    ("ipv6", "1::2::3", {}, R.IPV6_SECOND_DOUBLE_COLON, 5),
    ("ipv6", "12345::", {}, R.GROUP_TOO_LONG, 4),
    ("ipv6", "::1%eth0", {}, R.ZONE_NOT_ALLOWED, 3),
    ("ipv6_with_cidr", "::/129", {}, R.PREFIX_TOO_LARGE, 5),
    ("ipv6_allow_cidr", "fe80::1%", {}, R.ZONE_EMPTY, 8),
    ("uri_authority", "user@", {}, R.HOST_MISSING, 5),
    ("uri_authority", "[::1", {}, R.HOST_BRACKET_UNCLOSED, 4),
    ("uri_authority", "host", {"require_port": True}, R.PORT_REQUIRED, 4),
    ("uri_authority", "host:080", {}, R.PORT_LEADING_ZERO, 6),
    ("uri_authority", ":pw@host", {}, R.USER_EMPTY, 0),
    ("uri_path_abempty", "/a%zz", {}, R.ESCAPE_NOT_HEX, 3),
    ("path_abempty", "/a%4", {}, R.ESCAPE_TRUNCATED, 4),
    ("path_abempty", "/a b", {}, R.PATH_BYTE_NOT_ALLOWED, 2),
    ("authority_and_path", "", {}, R.AUTHORITY_MISSING, 0),
    ("proxy_url", "ftp://h:1", {}, R.SCHEME_NOT_SUPPORTED, 0),
    ("proxy_url", "http://user:secret@h", {}, R.PORT_REQUIRED, 20),
    ("no_proxy_list", "a,,b", {}, R.ENTRY_EMPTY, 2),
    ("no_proxy_list", "a,b_c", {}, R.NAME_UNDERSCORE, 3),
    ("no_proxy_list", "a," * 2049, {}, R.LIST_TOO_LONG, 4096),
]


@pytest.mark.parametrize("kind, text, kwargs, reason, offset", CASES)
def test_rejections(kind: str, text: str, kwargs: Dict[str, Any], reason: Reason, offset: int) -> None:
    predicate: Callable[..., bool] = getattr(probo, kind)
    validate: Callable[..., Any] = getattr(probo, "validate_" + kind)
    assert predicate(text, **kwargs) is False
    for value in (text, text.encode()):  # ASCII: the same offsets
        with pytest.raises(probo.Rejected) as caught:
            validate(value, **kwargs)
        error = caught.value
        assert (error.reason, error.offset, error.kind) == (reason, offset, kind)
        assert str(error).endswith(f": {reason.message} (at offset {offset})")


@pytest.mark.parametrize("kind, text, kwargs", [
    ("fqdn", "mail.example.org", {}),
    ("int_in_range", "64M", {"min": 1, "max": 512, "suffixes": ["", "k", "M", "G"]}),
    ("user_name", "_apt", {}),
    ("ipv4_allow_cidr", "10.0.0.0/8", {}),
    ("ipv6", "fe80::1%eth0", {}),
    ("uri_authority", "user:pw@[::1]:443", {"require_port": True}),
    ("authority_and_path", "host:8080/a/b", {}),
    ("proxy_url", "SOCKS5://[::1]:1080", {}),
    ("no_proxy_list", "localhost,.example.com,10.0.0.0/8,::1", {}),
    ("path_abempty", "", {}),
])
def test_acceptance_returns_the_text(kind: str, text: str, kwargs: Dict[str, Any]) -> None:
    assert getattr(probo, kind)(text, **kwargs) is True
    for value in (text, text.encode()):
        assert getattr(probo, "validate_" + kind)(value, **kwargs) is value
