# SPDX-License-Identifier: MIT
"""int_in_range: bounds as int or str of any size, suffix lists of any
iterable, and the arguments it refuses."""
from __future__ import annotations

import sys
from typing import Any, Iterator

import pytest

import probo

CASES = [
    # text, min, max, suffixes, accepted
    ("0", 0, 65535, None, True),
    ("65535", 0, 65535, None, True),
    ("65536", 0, 65535, None, False),
    ("080", 0, 65535, None, False),
    ("+80", 0, 65535, None, False),
    ("-5", -10, -1, None, True),
    ("-11", "-10", "-1", None, False),
    ("7", "5", "10", None, True),
    ("10k", 0, 100, ["k", "M"], True),
    ("10", 0, 100, ["k", "M"], False),       # no "" in the list: a bare number is refused
    ("10", 0, 100, ["", "k"], True),
    ("10K", 0, 100, ["k"], False),           # case counts
    ("200k", 0, 100, ["k"], False),          # the range is on the digits
    ("5kB", 0, 10, [b"kB"], True),           # bytes suffixes
    ("5", 0, 10, [], False),                 # an empty list refuses everything
    (b"64M", 1, 512, ("", "k", "M", "G"), True),
    # Bounds taken as written, as the library takes them.
    ("50", "007", "100", None, False),
    ("0", 0, "-0", None, False),
    # Bounds and values beyond any machine integer.
    ("123456789012345678901234567890", 0, 10**30 - 1, None, True),
    ("123456789012345678901234567890", 0, 10**20 - 1, None, False),
    ("-" + "9" * 20, -(10**20), 0, None, True),
    ("-" + "9" * 20, -(10**20) + 2, 0, None, False),
    (str(2**64), 2**64, 2**64, None, True),
    (str(2**64 + 1), 2**64, 2**64, None, False),
    # bool is an int: True is 1.
    ("1", False, True, None, True),
]


@pytest.mark.parametrize("text, low, high, suffixes, accepted", CASES)
def test_int_in_range(text: Any, low: Any, high: Any, suffixes: Any, accepted: bool) -> None:
    assert probo.int_in_range(text, low, high, suffixes) is accepted
    assert probo.int_in_range(text, min=low, max=high, suffixes=suffixes) is accepted
    try:
        assert probo.validate_int_in_range(text, low, high, suffixes=suffixes) is text
        assert accepted
    except probo.Rejected as error:
        assert not accepted
        assert error.kind == "int_in_range"


def test_bounds_past_pythons_decimal_digit_limit() -> None:
    # Python refuses str() of an int beyond sys.get_int_max_str_digits()
    # digits (4300 by default); the bounds still go to the library exactly.
    digits = 6000
    limit = getattr(sys, "get_int_max_str_digits", lambda: 0)()
    assert limit == 0 or digits > limit
    top = 10**digits + 7
    at_top = "1" + "0" * (digits - 1) + "7"
    above = "1" + "0" * (digits - 1) + "8"
    assert probo.int_in_range(at_top, 0, top) is True
    assert probo.int_in_range(above, 0, top) is False
    assert probo.int_in_range("-" + at_top, -top, 0) is True
    assert probo.int_in_range("-" + above, -top, 0) is False
    # Around the 32-bit limbs of the package's own conversion (taken beyond
    # 4300 digits, about 14300 bits): powers of two and their neighbours.
    for bits in (32 * 450 - 1, 32 * 450, 32 * 450 + 1, 32 * 451 + 16, 20000, 31, 32, 64):
        for number in (2**bits - 1, 2**bits, 2**bits + 1):
            text = _decimal(number)
            assert probo.int_in_range(text, number, number), bits
            assert not probo.int_in_range(text, number + 1, number + 1), bits


def _decimal(number: int) -> str:
    """str(number) without Python's digit limit (slowly)."""
    parts = []
    while number:
        number, rest = divmod(number, 10**9)
        parts.append(f"{rest:09d}")
    return "".join(reversed(parts)).lstrip("0") or "0"


def test_suffixes_from_any_iterable() -> None:
    def generate() -> Iterator[str]:
        yield "k"
        yield "M"

    for suffixes in (["k", "M"], ("k", "M"), {"k", "M"}, {"k": 1, "M": 2}, generate(), iter(["M", "k"])):
        assert probo.int_in_range("5M", 0, 10, suffixes=suffixes) is True


@pytest.mark.parametrize("call, error, match", [
    (lambda: probo.int_in_range("5", 0.0, 10), TypeError, "min must be an int or a str, not float"),
    (lambda: probo.int_in_range("5", 0, None), TypeError, "max must be an int or a str, not NoneType"),
    (lambda: probo.int_in_range("5", 0, b"10"), TypeError, "max must be an int or a str, not bytes"),
    (lambda: probo.int_in_range("5", "0\0", 10), ValueError, "min holds a NUL character"),
    (lambda: probo.int_in_range("5k", 0, 10, suffixes="k"), TypeError, "suffixes must be an iterable"),
    (lambda: probo.int_in_range("5k", 0, 10, suffixes=b"k"), TypeError, "suffixes must be an iterable"),
    (lambda: probo.int_in_range("5k", 0, 10, suffixes=5), TypeError, "suffixes must be an iterable"),
    (lambda: probo.int_in_range("5k", 0, 10, suffixes=["k", 5]), TypeError, "a suffix must be a str or bytes"),
    (lambda: probo.int_in_range("5k", 0, 10, suffixes=["k\0"]), ValueError, "a suffix holds a NUL"),
    (lambda: probo.int_in_range("5", 0), TypeError, "max"),
    (lambda: probo.int_in_range(text="5", min=0, max=1), TypeError, "positional"),
    (lambda: probo.validate_int_in_range(5, 0, 10), TypeError, "text must be str or bytes, not int"),
])
def test_bad_arguments(call: Any, error: type, match: str) -> None:
    with pytest.raises(error, match=match):
        call()


def test_an_iterator_that_fails_passes_its_error_on() -> None:
    def failing() -> Iterator[str]:
        yield "k"
        raise RuntimeError("from the iterator")

    with pytest.raises(RuntimeError, match="from the iterator"):
        probo.int_in_range("5k", 0, 10, suffixes=failing())
