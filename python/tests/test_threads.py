# SPDX-License-Identifier: MIT
"""Many threads calling every check at once get the answers one thread gets."""
from __future__ import annotations

import sys
import threading
from typing import Iterator, List, Optional, Tuple

import pytest

import probo
from conftest import CHECKERS, SAMPLES

Outcome = Tuple[bool, Optional[Tuple[probo.Reason, int]]]


def outcomes() -> List[Outcome]:
    results: List[Outcome] = []
    for checker in CHECKERS:
        for text in SAMPLES:
            for value in (text, text.encode(), text + "\0"):
                try:
                    checker.validate(value)
                    why = None
                except probo.Rejected as error:
                    why = (error.reason, error.offset)
                results.append((checker.predicate(value), why))
    return results


@pytest.fixture
def switch_often() -> Iterator[None]:
    saved = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)
    yield
    sys.setswitchinterval(saved)


def test_many_threads_at_once(switch_often: None) -> None:
    expected = outcomes()
    count = 16
    start = threading.Barrier(count)
    seen: List[Optional[List[Outcome]]] = [None] * count
    failures: List[BaseException] = []

    def run(slot: int) -> None:
        try:
            start.wait()
            for _ in range(20):
                result = outcomes()
                if result != expected:
                    break
            seen[slot] = result
        except BaseException as error:  # reported below, not lost in the thread
            failures.append(error)

    threads = [threading.Thread(target=run, args=(slot,)) for slot in range(count)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not failures
    assert all(result == expected for result in seen)
