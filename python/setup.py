# SPDX-License-Identifier: MIT
"""Builds probo._probo, the C extension over libprobo and libprobo-explain.

Where the libraries come from:

* By default, from the system: the headers probo.h and probo-explain.h and
  the libraries libprobo.so and libprobo-explain.so where the compiler and
  the linker look (/usr, /usr/local); CPPFLAGS and LDFLAGS add other places.
* With PROBO_BUILD_DIR set to the absolute path of a CMake build tree of
  libprobo, from that tree: the headers of the source tree it was configured
  from and the libraries it built, found at run time through an rpath to the
  build tree, so the package works without installing the libraries.
"""
import os
import re

from setuptools import Extension, setup


def build_tree_dirs(build_dir):
    """The include directory and the library directory of a build tree."""
    if not os.path.isabs(build_dir):
        raise SystemExit(f"PROBO_BUILD_DIR must be an absolute path (got {build_dir!r})")
    cache = os.path.join(build_dir, "CMakeCache.txt")
    try:
        with open(cache, encoding="utf-8") as lines:
            source = next(m.group(1) for m in map(re.compile(r"CMAKE_HOME_DIRECTORY:INTERNAL=(.*)").match, lines) if m)
    except (OSError, StopIteration):
        raise SystemExit(f"PROBO_BUILD_DIR: {cache} is not the cache of a configured libprobo build tree")
    return os.path.join(source, "include"), build_dir


include_dirs, library_dirs, runtime_dirs = [], [], []
if os.environ.get("PROBO_BUILD_DIR"):
    include_dir, library_dir = build_tree_dirs(os.environ["PROBO_BUILD_DIR"])
    include_dirs, library_dirs, runtime_dirs = [include_dir], [library_dir], [library_dir]

setup(
    packages=["probo"],
    package_dir={"": "src"},
    package_data={"probo": ["py.typed", "*.pyi"]},
    include_package_data=False,
    ext_modules=[
        Extension(
            "probo._probo",
            sources=["src/probo/_probo.c"],
            include_dirs=include_dirs,
            library_dirs=library_dirs,
            runtime_library_dirs=runtime_dirs,
            libraries=["probo-explain", "probo"],
            define_macros=[("Py_LIMITED_API", "0x03090000")],
            py_limited_api=True,
            extra_compile_args=["-std=c99", "-Wall", "-Wextra", "-Wconversion", "-Wshadow"],
        )
    ],
    options={"bdist_wheel": {"py_limited_api": "cp39"}},
)
