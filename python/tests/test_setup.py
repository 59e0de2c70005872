# SPDX-License-Identifier: MIT
"""Building the package: each build compiles the module for its own settings
(never reusing what an earlier build with other settings left in build/),
libprobo in another prefix works, and settings that lead to no libprobo stop
the build, or the import, with a message that says what to set.

These build wheels from a copy of the package, against the libprobo build
tree named by PROBO_BUILD_DIR (python/check.sh sets it)."""
from __future__ import annotations

import os
import pathlib
import shutil
import subprocess
import sys
import zipfile
from typing import Dict, List, Tuple

import pytest

BUILD_DIR = os.environ.get("PROBO_BUILD_DIR", "")
PACKAGE = pathlib.Path(__file__).resolve().parents[1]
SETTINGS = ("PROBO_BUILD_DIR", "PROBO_PREFIX", "CPPFLAGS", "LDFLAGS", "LD_LIBRARY_PATH")

pytestmark = pytest.mark.skipif(not BUILD_DIR, reason="PROBO_BUILD_DIR names no libprobo build tree")


def environment(**settings: str) -> Dict[str, str]:
    env = {name: value for name, value in os.environ.items() if name not in SETTINGS}
    env.update(settings, PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1", PIP_NO_CACHE_DIR="1")
    return env


def build_wheel(source: pathlib.Path, out: pathlib.Path, **settings: str) -> subprocess.CompletedProcess[str]:
    return subprocess.run(
        [sys.executable, "-m", "pip", "wheel", "--no-build-isolation", "--no-deps", "-w", str(out), str(source)],
        env=environment(**settings), capture_output=True, text=True, check=False)


def built_module(source: pathlib.Path, out: pathlib.Path, **settings: str) -> pathlib.Path:
    """Builds a wheel, unpacks it into OUT/unpacked and returns its extension module."""
    result = build_wheel(source, out, **settings)
    assert result.returncode == 0, result.stdout + result.stderr
    (wheel,) = out.glob("probo-*.whl")
    with zipfile.ZipFile(wheel) as archive:
        archive.extractall(out / "unpacked")
    (module,) = (out / "unpacked" / "probo").glob("_probo*.so")
    return module


def run_paths(module: pathlib.Path) -> List[str]:
    dynamic = subprocess.run(["readelf", "-d", str(module)], capture_output=True, text=True, check=True).stdout
    return [line.split("[", 1)[1].rstrip("]") for line in dynamic.splitlines() if "RPATH" in line or "RUNPATH" in line]


def import_probo(module: pathlib.Path, **settings: str) -> subprocess.CompletedProcess[str]:
    program = (f"import sys; sys.path.insert(0, {str(module.parents[1])!r}); import probo; "
               "assert probo.__file__.startswith(sys.path[0]); print(probo.ipv4('192.0.2.1'))")
    return subprocess.run([sys.executable, "-c", program], env=environment(**settings),
                          capture_output=True, text=True, check=False)


@pytest.fixture(scope="module")
def source(tmp_path_factory: pytest.TempPathFactory) -> pathlib.Path:
    """A copy of the package that keeps its build/ from one build to the next."""
    copy = tmp_path_factory.mktemp("source") / "python"
    shutil.copytree(PACKAGE, copy, ignore=shutil.ignore_patterns("build", "dist", "*.egg-info", "__pycache__", "*.so"))
    return copy


@pytest.fixture(scope="module")
def prefix(tmp_path_factory: pytest.TempPathFactory) -> pathlib.Path:
    """libprobo installed into a prefix of its own."""
    prefix = tmp_path_factory.mktemp("prefix")
    subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", str(prefix)], capture_output=True, check=True)
    return prefix


def library_dir(prefix: pathlib.Path) -> pathlib.Path:
    (library,) = prefix.glob("lib*/**/libprobo-explain.so")
    return library.parent


def system_builds_with_libprobo(scratch: pathlib.Path) -> Tuple[bool, bool]:
    """Whether the compiler finds probo-explain.h, and the linker libprobo, with
    no setting at all: so they do once libprobo is installed into /usr/local."""
    source = scratch / "system_libprobo.c"
    source.write_text("#include <probo-explain.h>\nint found(void) { return probo_ipv4(\"192.0.2.1\"); }\n")
    compiled = subprocess.run(["cc", "-c", "-o", str(scratch / "system_libprobo.o"), str(source)],
                              capture_output=True, check=False).returncode == 0
    linked = subprocess.run(["cc", "-shared", "-o", str(scratch / "system_libprobo.so"), "-x", "c", "/dev/null",
                             "-lprobo-explain", "-lprobo"], capture_output=True, check=False).returncode == 0
    return compiled, linked


def system_loads_libprobo() -> bool:
    """Whether the dynamic loader finds libprobo with no setting (after ldconfig)."""
    program = "import ctypes; ctypes.CDLL('libprobo-explain.so.1'); ctypes.CDLL('libprobo.so.1')"
    return subprocess.run([sys.executable, "-c", program], env=environment(),
                          capture_output=True, check=False).returncode == 0


def test_each_build_compiles_for_its_own_settings(source: pathlib.Path, prefix: pathlib.Path,
                                                  tmp_path: pathlib.Path) -> None:
    # One source tree, built in turn against the build tree, the prefix, and
    # the prefix through CPPFLAGS and LDFLAGS: each module has its own rpath.
    libraries = library_dir(prefix)
    tree = built_module(source, tmp_path / "tree", PROBO_BUILD_DIR=BUILD_DIR)
    assert run_paths(tree) == [BUILD_DIR]
    installed = built_module(source, tmp_path / "prefix", PROBO_PREFIX=str(prefix))
    assert run_paths(installed) == [str(libraries)]
    plain = built_module(source, tmp_path / "plain", CPPFLAGS=f"-I{prefix}/include", LDFLAGS=f"-L{libraries}")
    assert run_paths(plain) == []

    # The prefix's module finds its libraries by itself; the plain one with
    # LD_LIBRARY_PATH, and without it the import says what to set.
    for module, settings in ((tree, {}), (installed, {}), (plain, {"LD_LIBRARY_PATH": str(libraries)})):
        result = import_probo(module, **settings)
        assert (result.returncode, result.stdout) == (0, "True\n"), result.stderr
    result = import_probo(plain)
    if system_loads_libprobo():
        # libprobo installed where the loader looks: the plain module needs no help.
        assert (result.returncode, result.stdout) == (0, "True\n"), result.stderr
        return
    assert result.returncode != 0
    error = result.stderr.splitlines()[-1]
    assert error.startswith("ImportError: libprobo"), result.stderr
    for advice in ("ldconfig", "LD_LIBRARY_PATH", "PROBO_PREFIX"):
        assert advice in error


def test_no_libprobo_stops_the_build_with_what_to_set(source: pathlib.Path, prefix: pathlib.Path,
                                                      tmp_path: pathlib.Path) -> None:
    empty = tmp_path / "empty"
    empty.mkdir()
    (empty / "include").mkdir()
    shutil.copy(prefix / "include" / "probo-explain.h", empty / "include")
    cases = [
        ({"PROBO_PREFIX": "relative/prefix"}, "PROBO_PREFIX must be an absolute path"),
        ({"PROBO_PREFIX": str(tmp_path)}, f"PROBO_PREFIX: {tmp_path}/include holds no probo-explain.h"),
        ({"PROBO_PREFIX": str(empty)}, "PROBO_PREFIX: no libprobo-explain.so in"),
        ({"PROBO_BUILD_DIR": str(tmp_path)}, "is not the cache of a configured libprobo build tree"),
    ]
    # Where the system itself has no libprobo (none installed into /usr or
    # /usr/local): headers or libraries missing.
    system_header, system_libraries = system_builds_with_libprobo(tmp_path)
    if not system_header:
        cases.append(({}, "libprobo's header probo-explain.h was not found"))
    if not system_libraries:
        cases.append(({"CPPFLAGS": f"-I{prefix}/include"}, "libprobo's libraries libprobo-explain.so and libprobo.so were not found"))
    for number, (settings, message) in enumerate(cases):
        result = build_wheel(source, tmp_path / f"out{number}", **settings)
        output = result.stdout + result.stderr
        assert result.returncode != 0 and message in output, (settings, output)
        if "not found" in message:
            for advice in ("PROBO_PREFIX=", "PROBO_BUILD_DIR=", "CPPFLAGS=", "LDFLAGS="):
                assert advice in output, (settings, output)
