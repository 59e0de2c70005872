#!/bin/sh
# SPDX-License-Identifier: MIT
#
# Builds the probo package against a libprobo build tree and tests it the way
# a user would use it: installed offline into a fresh virtual environment of
# Debian's own interpreter, /usr/bin/python3 (never whatever python3 comes
# first on PATH, which may be a version manager's shim without Debian's
# python3-* packages).  Then runs the pytest suite, type-checks the sample
# program and the package with mypy --strict, and builds the abi3 wheel with
# python3 -m build against the libraries installed into a scratch prefix and
# tries it in a venv of its own.
#
#     python/check.sh BUILD_DIR WORK_DIR
#
# BUILD_DIR is a configured and built CMake tree (libprobo.so.1 and
# libprobo-explain.so.1 in it); WORK_DIR is scratch space, emptied first.
# Exits 77 (skipped) when the interpreter or one of the Debian packages is
# missing, unless PROBO_PYTHON_REQUIRED=1, when that is a failure.
set -eu

python=/usr/bin/python3
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 2 ] || { echo "usage: $0 BUILD_DIR WORK_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
work=$2

skip() {
    if [ "${PROBO_PYTHON_REQUIRED:-0}" = 1 ]; then
        echo "python/check.sh: $1" >&2
        exit 1
    fi
    echo "python/check.sh: skipped: $1"
    exit 77
}

[ -x "$python" ] || skip "$python not found (Debian package python3)"
# ensurepip, not venv: Debian keeps venv in the standard library and ships
# what python3 -m venv needs to set up pip (ensurepip) in python3-venv.
for module in ensurepip pytest setuptools wheel build mypy; do
    "$python" -c "import $module" 2>/dev/null ||
        skip "$python has no module $module (Debian packages python3-venv python3-pytest python3-setuptools python3-wheel python3-build mypy)"
done
[ -f "$("$python" -c 'import sysconfig; print(sysconfig.get_path("include"))')/Python.h" ] ||
    skip "Python.h not found (Debian package python3-dev)"

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

# Build from copies, so the source tree gets no build/ or egg-info of its
# own, and the two builds below share nothing.
for copy in src src-wheel; do
    mkdir "$work/$copy"
    (cd "$here" && tar -cf - --exclude=build --exclude=dist --exclude='*.egg-info' \
        --exclude=__pycache__ --exclude='*.so' .) |
        (cd "$work/$copy" && tar -xf -)
done

# The venv sees Debian's setuptools, wheel, pytest and mypy; nothing is
# fetched from anywhere.
"$python" -m venv --system-site-packages "$work/venv"
venv_python=$work/venv/bin/python
export PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_CACHE_DIR=1
export PYTHONDONTWRITEBYTECODE=1
PROBO_BUILD_DIR=$build "$venv_python" -m pip install --quiet --no-build-isolation --no-deps "$work/src"

# The Latin-1 locale the C tests generate into the build tree.
if [ -d "$build/tests/locale" ] && [ -z "${LOCPATH:-}" ]; then
    export LOCPATH="$build/tests/locale"
fi

# pytest exits 0 when every test passed, 5 when it collected none, other
# values on failures and errors: only 0 passes.
status=0
# PROBO_BUILD_DIR: tests/test_setup.py builds the package against the tree.
(cd "$here" && PROBO_BUILD_DIR=$build "$venv_python" -m pytest -q -p no:cacheprovider tests) || status=$?
case $status in
    0) ;;
    5) echo "python/check.sh: pytest collected no tests" >&2; exit 1 ;;
    *) echo "python/check.sh: pytest failed (exit status $status)" >&2; exit 1 ;;
esac

# The sample program as a user's code, against the installed package and its
# py.typed stubs; calls the types must refuse; then the package's own sources.
"$venv_python" -m mypy --strict --cache-dir "$work/mypy-cache-sample" \
    "$here/examples/settings_check.py" "$here/examples/proxy_connect.py" "$here/tests/typing_misuse.py"
(cd "$work/src/src" && "$venv_python" -m mypy --strict --cache-dir "$work/mypy-cache-package" -p probo)

# As a system would have it: the libraries installed (here into a scratch
# prefix, made known through CPPFLAGS and LDFLAGS as for /usr or /usr/local),
# the wheel built offline, installed into a bare venv, and found by the
# loader without any rpath.
cmake --install "$build" --prefix "$work/prefix" > "$work/install.log"
libdir=$(dirname "$(find "$work/prefix" -name libprobo-explain.so | head -n 1)")
CPPFLAGS="-I$work/prefix/include" LDFLAGS="-L$libdir" \
    "$python" -m build --no-isolation --wheel --outdir "$work/dist" "$work/src-wheel" > "$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; exit 1; }
wheel=$(ls "$work/dist"/probo-*-cp39-abi3-*.whl 2>/dev/null) ||
    { echo "python/check.sh: no wheel tagged cp39-abi3: $(ls "$work/dist")" >&2; exit 1; }
"$python" -m venv "$work/venv-wheel"
"$work/venv-wheel/bin/python" -m pip install --quiet --no-deps "$wheel"
module=$(LD_LIBRARY_PATH=$libdir "$work/venv-wheel/bin/python" -c '
import probo
assert probo.ipv4("192.0.2.1") and not probo.fqdn("a..b")
try:
    probo.validate_proxy_url("http://proxy.example")
except probo.Rejected as error:
    assert error.reason == "port-required", error
print(probo._probo.__file__)')
if command -v readelf > /dev/null && readelf -d "$module" | grep -q 'R.*PATH'; then
    echo "python/check.sh: the wheel's module carries an rpath" >&2
    exit 1
fi
echo "python/check.sh: package built, tests passed, types checked, wheel $(basename "$wheel") works"
