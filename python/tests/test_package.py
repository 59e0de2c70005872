# SPDX-License-Identifier: MIT
"""The package as a whole: its names, signatures and docstrings, its type
stubs, Reason and Rejected."""
from __future__ import annotations

import ast
import inspect
import pathlib
import pickle
import pydoc

import pytest

import probo
from probo import _probo

PACKAGE = pathlib.Path(probo.__file__).parent
PREDICATES = sorted(n for n in probo.__all__ if not n.startswith(("validate_", "parse_")) and n[0].islower())
# The checks whose values have parts.
PARSED = sorted(n[len("parse_"):] for n in probo.__all__ if n.startswith("parse_"))


def test_every_predicate_has_a_validator_and_nothing_else_is_public() -> None:
    assert len(PREDICATES) == 15
    own = {n for n, v in vars(probo).items()
           if not n.startswith("_") and getattr(v, "__module__", "").startswith("probo")}
    assert set(probo.__all__) == own
    assert {n for n in probo.__all__ if n.startswith("validate_")} == {"validate_" + n for n in PREDICATES}
    assert set(PARSED) == set(PREDICATES) - {"fqdn", "user_name", "uri_path_abempty", "path_abempty"}


@pytest.mark.parametrize("name", PARSED)
def test_parsers_take_what_the_predicates_take(name: str) -> None:
    parse, predicate = getattr(probo, "parse_" + name), getattr(probo, name)
    assert inspect.signature(parse).parameters.keys() == inspect.signature(predicate).parameters.keys()
    for mine, theirs in zip(inspect.signature(parse).parameters.values(),
                            inspect.signature(predicate).parameters.values()):
        assert (mine.kind, mine.default) == (theirs.kind, theirs.default)
    assert parse.__doc__ and "Rejected" in parse.__doc__ and f"validate_{name}()" in parse.__doc__


@pytest.mark.parametrize("name", PREDICATES)
def test_signatures_and_docstrings(name: str) -> None:
    predicate, validate = getattr(probo, name), getattr(probo, "validate_" + name)
    assert inspect.signature(predicate) == inspect.signature(validate)
    first = next(iter(inspect.signature(predicate).parameters.values()))
    assert (first.name, first.kind) == ("text", inspect.Parameter.POSITIONAL_ONLY)
    assert predicate.__doc__.startswith("Return True if text is ")
    assert "UTF-8" in predicate.__doc__ and "NUL" in predicate.__doc__ and "LC_CTYPE" in predicate.__doc__
    assert "Rejected" in validate.__doc__ and "index into the str" in validate.__doc__


def test_the_module_docstring_states_the_conventions() -> None:
    for words in ("UTF-8", "NUL", "LC_CTYPE", "TypeError", "Rejected", "index into the str", "password"):
        assert words in probo.__doc__, words


def test_reason_and_rejected_say_what_they_are() -> None:
    # help(probo.Reason) shows the class's own docstring, not Enum's.
    for cls, words in ((probo.Reason, ("Why a text was rejected", "Reason.OCTET_TOO_LARGE", ".message")),
                       (probo.Rejected, ("offset", "reason", "kind"))):
        assert cls.__doc__ and all(w in cls.__doc__ for w in words), cls
        assert cls.__doc__.splitlines()[0] in pydoc.render_doc(cls, renderer=pydoc.plaintext)


def test_signatures_of_the_checks_with_options() -> None:
    assert str(inspect.signature(probo.int_in_range)) == "(text, /, min, max, suffixes=None)"
    assert str(inspect.signature(probo.uri_authority)) == "(text, /, *, require_port=False)"
    with pytest.raises(TypeError):
        probo.uri_authority("host:80", True)  # type: ignore[misc]
    assert probo.uri_authority("host", require_port=True) is False
    assert probo.uri_authority("host") is True


def test_stubs_name_what_the_module_has() -> None:
    stub = ast.parse((PACKAGE / "_probo.pyi").read_text())
    stubbed = {node.name for node in stub.body if isinstance(node, ast.FunctionDef)}
    actual = {n for n in dir(_probo) if callable(getattr(_probo, n)) and not n.startswith("__")}
    assert stubbed == actual
    assert (PACKAGE / "py.typed").exists()


def test_versions_agree() -> None:
    assert probo.__version__ == _probo.header_version


def test_reasons_are_the_librarys() -> None:
    rows = _probo._reasons()
    assert [r.value for r in probo.Reason] == [name for _, name, _ in rows]
    for member, (_, name, message) in zip(probo.Reason, rows):
        assert member.name == name.upper().replace("-", "_")
        assert member == name and isinstance(member, str) and str(member) == name
        assert member.message == message and message
    assert probo.Reason("octet-too-large") is probo.Reason.OCTET_TOO_LARGE
    # Stable numbers from the header, as a sample.
    numbers = {name: number for number, name, _ in rows}
    assert (numbers["nul-character"], numbers["lone-surrogate"], numbers["octet-too-large"]) == (3, 4, 54)


def test_the_typed_reasons_are_the_run_time_ones() -> None:
    # __init__.py lists the members for type checkers; they must be the
    # library's, in its order.
    tree = ast.parse((PACKAGE / "__init__.py").read_text())
    typed = next(n for n in ast.walk(tree) if isinstance(n, ast.ClassDef) and n.name == "Reason")
    members = [(s.targets[0].id, s.value.value) for s in typed.body
               if isinstance(s, ast.Assign) and isinstance(s.targets[0], ast.Name) and isinstance(s.value, ast.Constant)]
    assert members == [(r.name, r.value) for r in probo.Reason]


def test_rejected_carries_where_and_why_but_never_the_text() -> None:
    secret = "hunter2-hunter2"
    with pytest.raises(probo.Rejected) as caught:
        probo.validate_proxy_url(f"http://admin:{secret}@proxy.example:99999")
    error = caught.value
    assert isinstance(error, ValueError)
    assert error.reason is probo.Reason.PORT_TOO_LARGE and error.kind == "proxy_url"
    assert str(error) == f"not a proxy URL: {error.reason.message} (at offset {error.offset})"
    for shown in (str(error), repr(error), repr(error.args), repr(vars(error)), pickle.dumps(error)):
        assert secret not in str(shown)


def test_rejected_survives_pickling() -> None:
    with pytest.raises(probo.Rejected) as caught:
        probo.validate_ipv4("1.2.3.256")
    copy = pickle.loads(pickle.dumps(caught.value))
    assert type(copy) is probo.Rejected
    assert (copy.reason, copy.offset, copy.kind, str(copy)) == (
        caught.value.reason, caught.value.offset, caught.value.kind, str(caught.value))


def test_validators_return_their_argument() -> None:
    text, data = "192.0.2.1", b"192.0.2.1"
    assert probo.validate_ipv4(text) is text and probo.validate_ipv4(data) is data
    port, authority = "8080", "[::1]:443"
    assert probo.validate_int_in_range(port, 1, 65535) is port
    assert probo.validate_uri_authority(authority, require_port=True) is authority
