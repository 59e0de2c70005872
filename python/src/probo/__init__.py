# SPDX-License-Identifier: MIT
"""Checks for network and system configuration values.

The checkers of libprobo for Python: host names, integers in a range with
unit suffixes, login user names, IPv4 and IPv6 addresses with prefix lengths
and zone indexes, URI authorities and paths, proxy URLs and no-proxy lists.

Each check comes in two forms:

* a predicate, ``probo.ipv4(text) -> bool``, that answers whether the text
  is acceptable and never raises for a str or bytes text;
* a validator, ``probo.validate_ipv4(text)``, that returns the text unchanged
  when it is acceptable and otherwise raises :class:`Rejected`, a
  :class:`ValueError` that says where the text went wrong (``.offset``) and
  why (``.reason``, a :class:`Reason`), in a message that never quotes the
  text, since values may hold passwords.

Both forms give the same answer for every text: they are the C library's
checker and its explaining twin, built from the same rules.

A check whose value has parts has a third form, a parser,
``probo.parse_proxy_url(text)``, that raises :class:`Rejected` exactly as the
validator does and otherwise returns the parts of the value as the library's
rules read them in that same pass: ``ipaddress`` objects for addresses,
:class:`Authority`, :class:`ProxyURL` and :class:`NoProxyEntry` for the rest,
so that a program connects to the very host that was checked and never
parses the text a second time with another parser that may read it
otherwise. The texts of the parts are slices of a ``str`` text; for a
``bytes`` text they are its bytes decoded as UTF-8 with ``surrogateescape``,
as ``os.fsdecode`` does (encode them the same way to get the bytes back).

Texts: a ``str`` is checked as its UTF-8 bytes, ``bytes`` as they are. A text
holding a NUL character is rejected (never cut at the NUL as a C string
would be), with the reason ``Reason.NUL_CHARACTER``; a ``str`` holding a lone
surrogate (as ``os.environ`` gives for undecodable bytes; use
``os.environb`` to check those bytes) is rejected with
``Reason.LONE_SURROGATE``. Any other type raises :class:`TypeError`.

Offsets count in the caller's terms: for ``bytes`` a byte index, for a
``str`` an index into the str (the character that holds the offending
byte).

Locale: letters and digits in names follow the process's ``LC_CTYPE``
locale, as the C library's classification functions do (Python sets it from
the environment at start-up; ``locale.setlocale`` changes it). The digits of
numbers and addresses are always ``0`` to ``9``.

The checks are purely textual: nothing is resolved and nothing touches the
network. All functions may be called from any number of threads.
"""
from __future__ import annotations

import enum
from ipaddress import IPv4Address, IPv4Interface, IPv6Address, IPv6Interface
from typing import TYPE_CHECKING, Dict, List, NamedTuple, Optional, Tuple, Union

if TYPE_CHECKING:
    from typing import Iterable, Literal

try:
    from . import _probo
except ImportError as error:
    if "libprobo" not in str(error):
        raise
    # Built against libraries the dynamic loader does not find on its own.
    raise ImportError(
        f"{error}. The probo module needs libprobo-explain.so.1 and libprobo.so.1 at run time: "
        "after installing them into /usr/local, run ldconfig; for another prefix, set LD_LIBRARY_PATH "
        "to their directory, or reinstall the package with PROBO_PREFIX set to that prefix, which "
        "records the directory in the module"
    ) from error
from ._probo import (
    authority_and_path,
    fqdn,
    int_in_range,
    ipv4,
    ipv4_allow_cidr,
    ipv4_with_cidr,
    ipv6,
    ipv6_allow_cidr,
    ipv6_with_cidr,
    no_proxy_list,
    path_abempty,
    proxy_url,
    uri_authority,
    uri_path_abempty,
    user_name,
    validate_authority_and_path,
    validate_fqdn,
    validate_int_in_range,
    validate_ipv4,
    validate_ipv4_allow_cidr,
    validate_ipv4_with_cidr,
    validate_ipv6,
    validate_ipv6_allow_cidr,
    validate_ipv6_with_cidr,
    validate_no_proxy_list,
    validate_path_abempty,
    validate_proxy_url,
    validate_uri_authority,
    validate_uri_path_abempty,
    validate_user_name,
)

__version__ = "1.2.0"

__all__ = [
    "Authority",
    "NoProxyEntry",
    "ProxyURL",
    "Reason",
    "Rejected",
    "authority_and_path",
    "fqdn",
    "int_in_range",
    "ipv4",
    "ipv4_allow_cidr",
    "ipv4_with_cidr",
    "ipv6",
    "ipv6_allow_cidr",
    "ipv6_with_cidr",
    "no_proxy_list",
    "parse_authority_and_path",
    "parse_int_in_range",
    "parse_ipv4",
    "parse_ipv4_allow_cidr",
    "parse_ipv4_with_cidr",
    "parse_ipv6",
    "parse_ipv6_allow_cidr",
    "parse_ipv6_with_cidr",
    "parse_no_proxy_list",
    "parse_proxy_url",
    "parse_uri_authority",
    "path_abempty",
    "proxy_url",
    "uri_authority",
    "uri_path_abempty",
    "user_name",
    "validate_authority_and_path",
    "validate_fqdn",
    "validate_int_in_range",
    "validate_ipv4",
    "validate_ipv4_allow_cidr",
    "validate_ipv4_with_cidr",
    "validate_ipv6",
    "validate_ipv6_allow_cidr",
    "validate_ipv6_with_cidr",
    "validate_no_proxy_list",
    "validate_path_abempty",
    "validate_proxy_url",
    "validate_uri_authority",
    "validate_uri_path_abempty",
    "validate_user_name",
]

# The library's reasons: number, name and message, as libprobo-explain gives them.
_REASONS = _probo._reasons()
_MESSAGES: Dict[str, str] = {name: message for _, name, message in _REASONS}


class _ReasonBase(str, enum.Enum):
    """Why a text was rejected.

    The value of each member is the library's stable name for the reason
    ("octet-too-large"), so a member compares equal to that str; the member
    names are those names in upper case with '_' for '-'
    (``Reason.OCTET_TOO_LARGE``). ``.message`` is a short English sentence
    that never holds any part of the checked text.
    """

    @property
    def message(self) -> str:
        """A short English sentence saying what is wrong."""
        return _MESSAGES[self.value]

    def __str__(self) -> str:
        return str(self.value)


if TYPE_CHECKING:
    # For type checkers; at run time the members come from the library
    # (tests/test_reasons.py keeps the two lists the same).
    class Reason(_ReasonBase):
        NULL_ARGUMENT = "null-argument"
        OUT_OF_MEMORY = "out-of-memory"
        NUL_CHARACTER = "nul-character"
        LONE_SURROGATE = "lone-surrogate"
        LEADING_WHITE_SPACE = "leading-white-space"
        TRAILING_WHITE_SPACE = "trailing-white-space"
        CONTROL_CHARACTER = "control-character"
        VALUE_QUOTED = "value-quoted"
        VALUE_WITH_SETTING_NAME = "value-with-setting-name"
        NAME_EMPTY = "name-empty"
        NAME_TOO_LONG = "name-too-long"
        NAME_BYTE_NOT_ALLOWED = "name-byte-not-allowed"
        NAME_DOUBLE_HYPHEN = "name-double-hyphen"
        NAME_ENDS_WITH_DOT = "name-ends-with-dot"
        LABEL_EMPTY = "label-empty"
        LABEL_TOO_LONG = "label-too-long"
        LABEL_ENDS_WITH_HYPHEN = "label-ends-with-hyphen"
        NAME_UNDERSCORE = "name-underscore"
        NAME_NOT_ASCII = "name-not-ascii"
        NAME_IS_URL = "name-is-url"
        NAME_WITH_PORT = "name-with-port"
        NAME_WITH_PATH = "name-with-path"
        NAME_WILDCARD = "name-wildcard"
        NAME_WITH_USER = "name-with-user"
        NUMBER_MISSING = "number-missing"
        NUMBER_LEADING_ZERO = "number-leading-zero"
        NUMBER_TOO_SMALL = "number-too-small"
        NUMBER_TOO_LARGE = "number-too-large"
        SUFFIX_NOT_ALLOWED = "suffix-not-allowed"
        SUFFIX_AFTER_SPACE = "suffix-after-space"
        NUMBER_PLUS_SIGN = "number-plus-sign"
        NUMBER_NOT_DECIMAL = "number-not-decimal"
        NUMBER_DIGIT_GROUPING = "number-digit-grouping"
        NUMBER_FRACTION = "number-fraction"
        USER_NAME_EMPTY = "user-name-empty"
        USER_NAME_FIRST_BYTE = "user-name-first-byte"
        USER_NAME_BYTE_NOT_ALLOWED = "user-name-byte-not-allowed"
        USER_NAME_TOO_LONG = "user-name-too-long"
        USER_NAME_UPPER_CASE = "user-name-upper-case"
        USER_NAME_STARTS_WITH_DIGIT = "user-name-starts-with-digit"
        USER_NAME_WITH_DOMAIN = "user-name-with-domain"
        ADDRESS_EMPTY = "address-empty"
        ADDRESS_BYTE_NOT_ALLOWED = "address-byte-not-allowed"
        OCTET_MISSING = "octet-missing"
        OCTET_LEADING_ZERO = "octet-leading-zero"
        OCTET_TOO_LARGE = "octet-too-large"
        IPV4_TOO_FEW_OCTETS = "ipv4-too-few-octets"
        IPV4_TOO_MANY_OCTETS = "ipv4-too-many-octets"
        GROUP_MISSING = "group-missing"
        GROUP_TOO_LONG = "group-too-long"
        IPV6_TOO_FEW_GROUPS = "ipv6-too-few-groups"
        IPV6_TOO_MANY_GROUPS = "ipv6-too-many-groups"
        IPV6_SECOND_DOUBLE_COLON = "ipv6-second-double-colon"
        IPV4_TAIL_MISPLACED = "ipv4-tail-misplaced"
        ZONE_NOT_ALLOWED = "zone-not-allowed"
        ZONE_EMPTY = "zone-empty"
        ZONE_TOO_LONG = "zone-too-long"
        ZONE_BYTE_NOT_ALLOWED = "zone-byte-not-allowed"
        IPV6_TRIPLE_COLON = "ipv6-triple-colon"
        ADDRESS_IN_BRACKETS = "address-in-brackets"
        ADDRESS_WITH_PORT = "address-with-port"
        PREFIX_REQUIRED = "prefix-required"
        PREFIX_NOT_ALLOWED = "prefix-not-allowed"
        PREFIX_MISSING = "prefix-missing"
        PREFIX_LEADING_ZERO = "prefix-leading-zero"
        PREFIX_TOO_LARGE = "prefix-too-large"
        PREFIX_BYTE_NOT_ALLOWED = "prefix-byte-not-allowed"
        AUTHORITY_TOO_LONG = "authority-too-long"
        AUTHORITY_BYTE_NOT_ALLOWED = "authority-byte-not-allowed"
        AUTHORITY_MISSING = "authority-missing"
        USER_EMPTY = "user-empty"
        USER_BYTE_NOT_ALLOWED = "user-byte-not-allowed"
        PASSWORD_EMPTY = "password-empty"
        PASSWORD_BYTE_NOT_ALLOWED = "password-byte-not-allowed"
        HOST_MISSING = "host-missing"
        HOST_FIRST_BYTE = "host-first-byte"
        HOST_BRACKET_UNCLOSED = "host-bracket-unclosed"
        HOST_TRAILING_BYTES = "host-trailing-bytes"
        PORT_REQUIRED = "port-required"
        PORT_EMPTY = "port-empty"
        PORT_BYTE_NOT_ALLOWED = "port-byte-not-allowed"
        PORT_LEADING_ZERO = "port-leading-zero"
        PORT_TOO_LARGE = "port-too-large"
        HOST_READ_AS_IPV4 = "host-read-as-ipv4"
        SECOND_AT = "second-at"
        AUTHORITY_IS_URL = "authority-is-url"
        AUTHORITY_WITH_PATH = "authority-with-path"
        PATH_BYTE_NOT_ALLOWED = "path-byte-not-allowed"
        ESCAPE_TRUNCATED = "escape-truncated"
        ESCAPE_NOT_HEX = "escape-not-hex"
        PROXY_TOO_LONG = "proxy-too-long"
        SCHEME_NOT_SUPPORTED = "scheme-not-supported"
        PROXY_WITH_PATH = "proxy-with-path"
        SCHEME_MISSING = "scheme-missing"
        LIST_TOO_LONG = "list-too-long"
        ENTRY_EMPTY = "entry-empty"
        LIST_SPACE = "list-space"
        LIST_SEPARATOR = "list-separator"
        ENTRY_WILDCARD = "entry-wildcard"
        ENTRY_IN_BRACKETS = "entry-in-brackets"
        ENTRY_WITH_PORT = "entry-with-port"
        ENTRY_IS_URL = "entry-is-url"
        SUFFIX_LETTER_CASE = "suffix-letter-case"
        HOST_IPV6_UNBRACKETED = "host-ipv6-unbracketed"

else:
    Reason = _ReasonBase(
        "Reason",
        [(name.upper().replace("-", "_"), name) for _, name, _ in _REASONS],
        module=__name__,
        qualname="Reason",
    )
    Reason.__doc__ = _ReasonBase.__doc__

# What each checker accepts, for the first words of a Rejected message.
_KINDS = {
    "fqdn": "a host name",
    "int_in_range": "an integer in range",
    "user_name": "a user name",
    "ipv4": "an IPv4 address",
    "ipv4_with_cidr": "an IPv4 network",
    "ipv4_allow_cidr": "an IPv4 address or network",
    "ipv6": "an IPv6 address",
    "ipv6_with_cidr": "an IPv6 network",
    "ipv6_allow_cidr": "an IPv6 address or network",
    "uri_authority": "a URI authority",
    "uri_path_abempty": "a URI path",
    "path_abempty": "a URI path",
    "authority_and_path": "an authority and path",
    "proxy_url": "a proxy URL",
    "no_proxy_list": "a no-proxy list",
}


class Rejected(ValueError):
    """A text was rejected; raised by the ``validate_*`` functions.

    Attributes:
        offset: where the text stops being the beginning of any acceptable
            value, or its length when it is a good beginning that ends too
            early: a byte index for a ``bytes`` text, an index into the str
            for a ``str`` (the library reports bytes of the UTF-8 form; the
            package converts the position back to the character holding
            that byte).
        reason: what is wrong there, a :class:`Reason`.
        kind: the name of the check that rejected the text ("ipv4").

    The message (``str(error)``) says the same in English and never holds
    any part of the text: values may hold passwords.
    """

    # The arguments stay in args, (reason, offset, kind): raising one runs no
    # Python code, pickling needs nothing more, and the message is made only
    # when it is asked for.
    if TYPE_CHECKING:

        def __init__(self, reason: Reason, offset: int, kind: str) -> None:
            ...

    @property
    def reason(self) -> Reason:
        """What is wrong, a :class:`Reason`."""
        reason: Reason = self.args[0]
        return reason

    @property
    def offset(self) -> int:
        """Where the text goes wrong, in the caller's terms."""
        offset: int = self.args[1]
        return offset

    @property
    def kind(self) -> str:
        """The name of the check that rejected the text."""
        kind: str = self.args[2]
        return kind

    def __str__(self) -> str:
        what = _KINDS.get(self.kind, self.kind)
        return f"not {what}: {self.reason.message} (at offset {self.offset})"


def _reasons_by_number() -> List[Optional[Reason]]:
    table: List[Optional[Reason]] = [None] * (max(n for n, _, _ in _REASONS) + 1)
    for number, name, _ in _REASONS:
        table[number] = Reason(name)
    return table


# The C module raises Rejected with these.
_probo._bind(Rejected, _reasons_by_number())


# ---- The parts of an accepted value ------------------------------------------
# The C module hands over the parts as plain tuples (see _probo.pyi); these
# make them into the types the package promises.

if TYPE_CHECKING:
    HostKind = Literal["name", "ipv4", "ipv6"]
    Scheme = Literal["http", "https", "socks4", "socks5"]
    EntryKind = Literal["name", "domain", "ipv4", "ipv6"]
else:
    HostKind = Scheme = EntryKind = str

_HOST_KINDS: Tuple["HostKind", ...] = ("name", "ipv4", "ipv6")
_SCHEMES: Tuple["Scheme", ...] = ("http", "https", "socks4", "socks5")
_ENTRY_KINDS: Tuple["EntryKind", ...] = ("name", "domain", "ipv4", "ipv6")


def _hidden(password: Optional[str]) -> str:
    return "None" if password is None else "'<hidden>'"


class Authority(NamedTuple):
    """The parts of an accepted URI authority, ``[user[:password]@]host[:port]``.

    Attributes:
        user: the user name, or None when the authority has no ``@``.
        password: the password after the user's ``:``, or None.
        host: the host as written; for an IPv6 address the text between the
            brackets (its zone index included).
        host_kind: "name", "ipv4" or "ipv6".
        address: the host's address, an ``ipaddress.IPv4Address`` or
            ``IPv6Address`` (the zone index as its ``scope_id``), or None for
            a host name.
        port: the port number, or None when no port is written.

    ``repr()`` shows ``'<hidden>'`` for a password, so that the parts can be
    logged; the field itself holds the password.
    """

    user: Optional[str]
    password: Optional[str]
    host: str
    host_kind: HostKind
    address: Union[IPv4Address, IPv6Address, None]
    port: Optional[int]

    def __repr__(self) -> str:
        return (f"Authority(user={self.user!r}, password={_hidden(self.password)}, host={self.host!r}, "
                f"host_kind={self.host_kind!r}, address={self.address!r}, port={self.port!r})")


class ProxyURL(NamedTuple):
    """The parts of an accepted proxy URL, ``scheme://[user[:password]@]host:port``.

    ``scheme`` is "http", "https", "socks4" or "socks5", in lower case
    whatever case it is written in; the other fields are those of
    :class:`Authority` (``.authority`` gives them as one), and ``port`` is
    always there, since a proxy URL must have one. ``repr()`` hides the
    password as :class:`Authority` does.
    """

    scheme: Scheme
    user: Optional[str]
    password: Optional[str]
    host: str
    host_kind: HostKind
    address: Union[IPv4Address, IPv6Address, None]
    port: int

    @property
    def authority(self) -> Authority:
        """The URL's authority."""
        return Authority(self.user, self.password, self.host, self.host_kind, self.address, self.port)

    def __repr__(self) -> str:
        return (f"ProxyURL(scheme={self.scheme!r}, user={self.user!r}, password={_hidden(self.password)}, "
                f"host={self.host!r}, host_kind={self.host_kind!r}, address={self.address!r}, port={self.port!r})")


class NoProxyEntry(NamedTuple):
    """One entry of an accepted no-proxy list.

    Attributes:
        text: the entry as written.
        kind: "name" for a host name, "domain" for a host name written with
            its one leading dot (kept in ``text``), "ipv4" or "ipv6" for an
            address or a network. An entry that is both a host name and an
            IPv4 address (``10.0.0.1``) is the address.
        address: for "ipv4" and "ipv6", an ``ipaddress.IPv4Interface`` or
            ``IPv6Interface`` (a prefix of 32 or 128 when none is written;
            ``.network`` is the network, host bits masked); None for names.
    """

    text: str
    kind: EntryKind
    address: Union[IPv4Interface, IPv6Interface, None]


_RawAddress = Tuple[int, bytes, Optional[int], Optional[str]]


def _address(raw: _RawAddress) -> Union[IPv4Address, IPv4Interface, IPv6Address, IPv6Interface]:
    """An address as written: an interface when it has a prefix length."""
    family, packed, prefix, zone = raw
    if family == 4:
        return IPv4Address(packed) if prefix is None else IPv4Interface((packed, prefix))
    if zone is None:
        return IPv6Address(packed) if prefix is None else IPv6Interface((packed, prefix))
    # A zone index is alphanumeric, so the text form reads back unchanged.
    scoped = f"{IPv6Address(packed)}%{zone}"
    return IPv6Address(scoped) if prefix is None else IPv6Interface(f"{scoped}/{prefix}")


def _interface(raw: _RawAddress) -> Union[IPv4Interface, IPv6Interface]:
    """An address as a network interface: the whole address when no prefix is written."""
    family, packed, prefix, zone = raw
    bits = 32 if family == 4 else 128
    found = _address((family, packed, bits if prefix is None else prefix, zone))
    assert isinstance(found, (IPv4Interface, IPv6Interface))
    return found


def _ipv4(raw: _RawAddress) -> IPv4Address:
    found = _address(raw)
    assert isinstance(found, IPv4Address)
    return found


def _ipv6(raw: _RawAddress) -> IPv6Address:
    found = _address(raw)
    assert isinstance(found, IPv6Address)
    return found


def _authority(raw: Optional[_probo.RawAuthority]) -> Optional[Authority]:
    if raw is None:
        return None
    user, password, host, kind, address, port = raw
    return Authority(user, password, host, _HOST_KINDS[kind - 1], None if address is None else _host(address), port)


def _host(raw: _RawAddress) -> Union[IPv4Address, IPv6Address]:
    found = _address(raw)
    assert not isinstance(found, (IPv4Interface, IPv6Interface))
    return found


def parse_ipv4(text: Union[str, bytes], /) -> IPv4Address:
    """Return the address if ipv4() accepts text; otherwise raise
    :class:`Rejected` as validate_ipv4() does."""
    return _ipv4(_probo.parse_ipv4(text))


def parse_ipv4_with_cidr(text: Union[str, bytes], /) -> IPv4Interface:
    """Return the address and its prefix length as an ``ipaddress.IPv4Interface``
    if ipv4_with_cidr() accepts text (``.network`` masks the host bits; a text
    such as '10.0.0.5/8' is accepted with them set); otherwise raise
    :class:`Rejected` as validate_ipv4_with_cidr() does."""
    found = _address(_probo.parse_ipv4_with_cidr(text))
    assert isinstance(found, IPv4Interface)
    return found


def parse_ipv4_allow_cidr(text: Union[str, bytes], /) -> Union[IPv4Address, IPv4Interface]:
    """Return an ``ipaddress.IPv4Interface`` when text has a prefix length and
    an ``IPv4Address`` when it has none, if ipv4_allow_cidr() accepts text;
    otherwise raise :class:`Rejected` as validate_ipv4_allow_cidr() does."""
    return _ipv4(_probo.parse_ipv4_allow_cidr(text))


def parse_ipv6(text: Union[str, bytes], /) -> IPv6Address:
    """Return the address, its zone index as ``scope_id``, if ipv6() accepts
    text; otherwise raise :class:`Rejected` as validate_ipv6() does."""
    return _ipv6(_probo.parse_ipv6(text))


def parse_ipv6_with_cidr(text: Union[str, bytes], /) -> IPv6Interface:
    """Return the address and its prefix length as an ``ipaddress.IPv6Interface``
    (the zone index as ``scope_id``) if ipv6_with_cidr() accepts text;
    otherwise raise :class:`Rejected` as validate_ipv6_with_cidr() does."""
    found = _address(_probo.parse_ipv6_with_cidr(text))
    assert isinstance(found, IPv6Interface)
    return found


def parse_ipv6_allow_cidr(text: Union[str, bytes], /) -> Union[IPv6Address, IPv6Interface]:
    """Return an ``ipaddress.IPv6Interface`` when text has a prefix length and
    an ``IPv6Address`` when it has none, if ipv6_allow_cidr() accepts text;
    otherwise raise :class:`Rejected` as validate_ipv6_allow_cidr() does."""
    return _ipv6(_probo.parse_ipv6_allow_cidr(text))


def parse_uri_authority(text: Union[str, bytes], /, *, require_port: bool = False) -> Optional[Authority]:
    """Return the parts as an :class:`Authority` if uri_authority() accepts
    text, None for the empty text (accepted, it has no parts); otherwise raise
    :class:`Rejected` as validate_uri_authority() does."""
    return _authority(_probo.parse_uri_authority(text, require_port=require_port))


def parse_authority_and_path(text: Union[str, bytes], /) -> Tuple[Authority, str]:
    """Return ``(authority, path)`` if authority_and_path() accepts text: the
    :class:`Authority` before the first '/' and the path from there on (''
    when there is none); otherwise raise :class:`Rejected` as
    validate_authority_and_path() does."""
    raw, path = _probo.parse_authority_and_path(text)
    authority = _authority(raw)
    assert authority is not None  # an empty authority is rejected
    return authority, path


def parse_proxy_url(text: Union[str, bytes], /) -> Optional[ProxyURL]:
    """Return the parts as a :class:`ProxyURL` if proxy_url() accepts text,
    None for the empty text (accepted: no proxy); otherwise raise
    :class:`Rejected` as validate_proxy_url() does."""
    raw = _probo.parse_proxy_url(text)
    if raw is None:
        return None
    scheme, authority = raw
    user, password, host, kind, address, port = authority
    assert port is not None
    return ProxyURL(_SCHEMES[scheme - 1], user, password, host, _HOST_KINDS[kind - 1],
                    None if address is None else _host(address), port)


def parse_no_proxy_list(text: Union[str, bytes], /) -> List[NoProxyEntry]:
    """Return the entries, in order, as :class:`NoProxyEntry` tuples if
    no_proxy_list() accepts text (none for the empty list); otherwise raise
    :class:`Rejected` as validate_no_proxy_list() does."""
    return [NoProxyEntry(entry, _ENTRY_KINDS[kind - 1], None if address is None else _interface(address))
            for entry, kind, address in _probo.parse_no_proxy_list(text)]


# int(str) refuses more digits than this (sys.set_int_max_str_digits).
_DIGITS_AT_ONCE = 4000


def _decimal(digits: str) -> int:
    value = 0
    for start in range(0, len(digits), _DIGITS_AT_ONCE):
        chunk = digits[start : start + _DIGITS_AT_ONCE]
        value = value * 10 ** len(chunk) + int(chunk)
    return value


def parse_int_in_range(text: Union[str, bytes], /, min: Union[int, str], max: Union[int, str],
                       suffixes: Optional["Iterable[Union[str, bytes]]"] = None) -> Tuple[int, str]:
    """Return ``(value, suffix)`` if int_in_range() accepts text: the number as
    an int, of any size, and the suffix that follows it as written ('' when
    there is none); otherwise raise :class:`Rejected` as
    validate_int_in_range() does."""
    negative, digits, suffix = _probo.parse_int_in_range(text, min, max, suffixes)
    value = _decimal(digits)
    return (-value if negative else value), suffix
