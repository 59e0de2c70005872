# SPDX-License-Identifier: MIT
"""Builds probo._probo, the C extension over libprobo and libprobo-explain.

Where the libraries come from:

* By default, from the system: the headers probo.h and probo-explain.h and
  the libraries libprobo.so and libprobo-explain.so where the compiler and
  the linker look (/usr, /usr/local); CPPFLAGS and LDFLAGS add other places.
* With PROBO_PREFIX set to the absolute path of the prefix libprobo was
  installed into (cmake --install --prefix PREFIX), from that prefix: its
  include directory and its library directory, found at run time through an
  rpath to that directory.
* With PROBO_BUILD_DIR set to the absolute path of a CMake build tree of
  libprobo, from that tree: the headers of the source tree it was configured
  from and the libraries it built, found at run time through an rpath to the
  build tree, so the package works without installing the libraries.

The module is compiled afresh on every build: the build directory
(python/build) outlives a build, and a module compiled there with other
flags or another rpath must never be taken as up to date.
"""
import os
import re
import sysconfig
import tempfile

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.errors import CompileError, LinkError

WHAT_TO_SET = """\
Point the build at libprobo with one of:
  PROBO_PREFIX=/its/prefix     for a libprobo installed with cmake --install --prefix /its/prefix
                               (headers, libraries and a run path from there);
  PROBO_BUILD_DIR=/abs/build   for a configured and built CMake tree of libprobo;
  CPPFLAGS=-I/dir/of/headers LDFLAGS=-L/dir/of/libraries   for any other places.
On Debian, the package libprobo-dev installs them where the compiler looks."""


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


def prefix_dirs(prefix):
    """The include directory and the library directory of an installed prefix."""
    if not os.path.isabs(prefix):
        raise SystemExit(f"PROBO_PREFIX must be an absolute path (got {prefix!r})")
    include_dir = os.path.join(prefix, "include")
    if not os.path.isfile(os.path.join(include_dir, "probo-explain.h")):
        raise SystemExit(f"PROBO_PREFIX: {include_dir} holds no probo-explain.h; is {prefix} the prefix libprobo was installed into?")
    multiarch = sysconfig.get_config_var("MULTIARCH") or ""
    candidates = [os.path.join(prefix, "lib", multiarch), os.path.join(prefix, "lib64"), os.path.join(prefix, "lib")]
    for library_dir in candidates:
        if os.path.isfile(os.path.join(library_dir, "libprobo-explain.so")):
            return include_dir, library_dir
    raise SystemExit(f"PROBO_PREFIX: no libprobo-explain.so in {', '.join(sorted(set(candidates)))}")


class BuildExt(build_ext):
    """build_ext that always compiles, and says what to set when libprobo is not found."""

    def finalize_options(self):
        super().finalize_options()
        self.force = True

    def build_extensions(self):
        self._find_libprobo()
        super().build_extensions()

    def _find_libprobo(self):
        """Compiles and links a small program against libprobo as the module will be."""
        ext = self.extensions[0]
        with tempfile.TemporaryDirectory() as scratch:
            source = os.path.join(scratch, "find_libprobo.c")
            with open(source, "w", encoding="ascii") as out:
                out.write('#include <probo-explain.h>\nint found(void) { return probo_ipv4("192.0.2.1"); }\n')
            try:
                objects = self.compiler.compile([source], output_dir=scratch, include_dirs=ext.include_dirs)
            except CompileError:
                raise SystemExit("probo: libprobo's header probo-explain.h was not found.\n" + WHAT_TO_SET)
            try:
                # Linked as the module is, with LDFLAGS.
                self.compiler.link_shared_object(objects, "find_libprobo.so", output_dir=scratch,
                                                 libraries=ext.libraries, library_dirs=ext.library_dirs)
            except LinkError:
                raise SystemExit("probo: libprobo's libraries libprobo-explain.so and libprobo.so were not found.\n" + WHAT_TO_SET)


include_dirs, library_dirs, runtime_dirs = [], [], []
if os.environ.get("PROBO_BUILD_DIR"):
    include_dir, library_dir = build_tree_dirs(os.environ["PROBO_BUILD_DIR"])
    include_dirs, library_dirs, runtime_dirs = [include_dir], [library_dir], [library_dir]
elif os.environ.get("PROBO_PREFIX"):
    include_dir, library_dir = prefix_dirs(os.environ["PROBO_PREFIX"])
    include_dirs, library_dirs, runtime_dirs = [include_dir], [library_dir], [library_dir]

setup(
    packages=["probo"],
    package_dir={"": "src"},
    package_data={"probo": ["py.typed", "*.pyi"]},
    include_package_data=False,
    cmdclass={"build_ext": BuildExt},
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
