# SPDX-License-Identifier: MIT
"""The two forms of every check agree with each other, and a str with its
UTF-8 bytes, for every sample text, in the C locale and in a Latin-1 one."""
from __future__ import annotations

import locale

import pytest

import probo
from conftest import CHECKERS, SAMPLES, Checker
from test_vectors import char_index

SAMPLES_WITH_BYTES = SAMPLES + ["caf\xe9.example", "fe80::1%eth\xe9", "r\xe9sum\xe9", "/\xe9t\xe9"]


def check_all(checker: Checker) -> None:
    for text in SAMPLES_WITH_BYTES:
        data = text.encode("utf-8")
        accepted = checker.predicate(data)
        assert checker.predicate(text) is accepted, (checker.name, text)
        for value in (text, data):
            try:
                assert checker.validate(value) is value
                assert accepted, (checker.name, value)
            except probo.Rejected as error:
                assert not accepted, (checker.name, value)
                assert isinstance(error.reason, probo.Reason)
                assert error.kind == checker.name.partition("(")[0]
                limit = len(value)
                assert 0 <= error.offset <= limit, (checker.name, value, error.offset)
        if not accepted:
            by_bytes = pytest.raises(probo.Rejected, checker.validate, data).value
            by_str = pytest.raises(probo.Rejected, checker.validate, text).value
            assert by_str.reason is by_bytes.reason
            assert by_str.offset == char_index(text, by_bytes.offset), (checker.name, text)


@pytest.mark.parametrize("checker", CHECKERS, ids=lambda c: c.name)
def test_forms_agree_in_the_c_locale(checker: Checker) -> None:
    saved = locale.setlocale(locale.LC_CTYPE)
    locale.setlocale(locale.LC_CTYPE, "C")
    try:
        check_all(checker)
    finally:
        locale.setlocale(locale.LC_CTYPE, saved)


@pytest.mark.parametrize("checker", CHECKERS, ids=lambda c: c.name)
def test_forms_agree_in_latin1(checker: Checker, latin1: str) -> None:
    check_all(checker)
