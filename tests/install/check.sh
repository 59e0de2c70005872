#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the build tree into a scratch prefix (and once through DESTDIR),
# then builds and runs C programs against libprobo and libprobo-explain
# through pkg-config and through find_package(probo), and checks the
# installed probo-check. With STATIC set to ON (the tree was built with
# PROBO_BUILD_STATIC) it also links programs with the static archives,
# through pkg-config --static and through the CMake package's static targets.
# LIBDIR is the build's library directory below the prefix (lib, or
# lib/x86_64-linux-gnu for a multiarch build); RPATH is OFF when the command
# is installed without a run path (as a distribution installs it), which
# then finds the library through LD_LIBRARY_PATH.
#   check.sh BUILD_DIR SOURCE_DIR SCRATCH_DIR [LIBDIR [STATIC [RPATH]]]
# For a cross build, CC is the target's C compiler, PROBO_RUNNER the command
# that runs the target's programs (an emulator) and PROBO_TOOLCHAIN_FILE the
# toolchain file the consumer projects are configured with.
set -eu
build=$1 source=$2 scratch=$3 libdir=${4:-lib} static=${5:-OFF} rpath=${6:-ON}
cc=${CC:-cc}
runner=${PROBO_RUNNER:-}
toolchain=${PROBO_TOOLCHAIN_FILE:-}
cmake_consumer() {  # cmake_consumer BUILD_DIR [ARGS...]: configures and builds tests/install
  dir=$1; shift
  if [ -n "$toolchain" ]; then
    # The toolchain searches packages below the target's root only.
    set -- "$@" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -Dprobo_DIR="$prefix/$libdir/cmake/probo"
  fi
  cmake -S "$source/tests/install" -B "$dir" -DCMAKE_PREFIX_PATH="$prefix" "$@" >"$dir.log"
  cmake --build "$dir" >>"$dir.log"
}
rm -rf "$scratch"
mkdir -p "$scratch"
prefix=$scratch/prefix

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log"
for file in $libdir/libprobo.so.1.2.0 $libdir/libprobo.so.1 $libdir/libprobo.so include/probo.h \
            $libdir/libprobo-explain.so.1.1.0 $libdir/libprobo-explain.so.1 $libdir/libprobo-explain.so \
            include/probo-explain.h $libdir/pkgconfig/libprobo.pc $libdir/pkgconfig/libprobo-explain.pc \
            $libdir/cmake/probo/probo-config.cmake $libdir/cmake/probo/probo-config-version.cmake \
            bin/probo-check share/man/man3/probo.3 share/man/man3/probo_ipv4_with_cidr.3 \
            share/man/man3/probo_explain.3 share/man/man3/probo_explain_noproxy.3 \
            share/man/man3/probo_reason_name.3 share/man/man3/probo_parse.3 \
            share/man/man3/probo_parse_noproxy.3 share/man/man3/probo_format_address.3 \
            share/man/man1/probo-check.1; do
  test -e "$prefix/$file" || { echo "missing after install: $file"; exit 1; }
done
test "$(readlink "$prefix/$libdir/libprobo.so")" = libprobo.so.1
test "$(readlink "$prefix/$libdir/libprobo.so.1")" = libprobo.so.1.2.0
test "$(readlink "$prefix/$libdir/libprobo-explain.so")" = libprobo-explain.so.1
test "$(readlink "$prefix/$libdir/libprobo-explain.so.1")" = libprobo-explain.so.1.1.0
# Each function of probo-explain.h finds probo_explain(3) under its own name.
if command -v mandoc >/dev/null; then
  (cd "$prefix/share/man" && mandoc -T ascii man3/probo_explain_int_with_suffix.3) | grep -q 'octet-too-large'
  (cd "$prefix/share/man" && mandoc -T ascii man3/probo_format_address.3) | grep -q 'RFC 5952'
fi

# Every installed file belongs to one of the Debian packages (debian/*.install
# name what each package takes from the installed tree), so a new file
# cannot leave the package build with a file no package holds.
if [ -d "$source/debian" ]; then
  patterns=$(sed -e 's|^usr/||' -e "s|lib/\${DEB_HOST_MULTIARCH}|$libdir|" -e 's|/$|/*|' \
                 "$source"/debian/*.install)
  unclaimed=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | while read -r file; do
    claimed=no
    for pattern in $patterns; do
      # shellcheck disable=SC2254
      case $file in $pattern) claimed=yes; break ;; esac
    done
    [ "$claimed" = yes ] || echo "$file"
  done)
  if [ -n "$unclaimed" ]; then
    echo "installed, but in no Debian package (add them to a debian/*.install file):"
    echo "$unclaimed"
    exit 1
  fi
fi

# DESTDIR puts the same tree below a staging directory.
DESTDIR=$scratch/stage cmake --install "$build" --prefix /opt/probo >/dev/null
test -e "$scratch/stage/opt/probo/$libdir/libprobo.so.1.2.0"
test "$(PKG_CONFIG_PATH="$scratch/stage/opt/probo/$libdir/pkgconfig" pkg-config --variable=libdir libprobo)" \
  -ef "$scratch/stage/opt/probo/$libdir"

# A C program through pkg-config.
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
test "$(pkg-config --modversion libprobo)" = 1.2.0
# shellcheck disable=SC2046
$cc -std=c99 -Wall -Wextra -Werror -pedantic -o "$scratch/c-consumer" "$source/tests/install/consumer.c" \
   $(pkg-config --cflags --libs libprobo) -Wl,-rpath,"$prefix/$libdir"
$runner "$scratch/c-consumer"
test "$(pkg-config --modversion libprobo-explain)" = 1.2.0
# shellcheck disable=SC2046
$cc -std=c99 -Wall -Wextra -Werror -pedantic -o "$scratch/c-explain-consumer" \
   "$source/tests/install/explain_consumer.c" $(pkg-config --cflags --libs libprobo-explain) \
   -Wl,-rpath,"$prefix/$libdir"
$runner "$scratch/c-explain-consumer"

# A CMake project through find_package.
cmake_consumer "$scratch/cmake-consumer" -DCMAKE_BUILD_RPATH="$prefix/$libdir"
$runner "$scratch/cmake-consumer/consumer"
$runner "$scratch/cmake-consumer/explain-consumer"

# The static archives: a wholly static program through pkg-config --static,
# and a CMake project linking the static targets; neither needs a libprobo
# shared object at run time.
if [ "$static" = ON ]; then
  test -e "$prefix/$libdir/libprobo.a"
  # shellcheck disable=SC2046
  $cc -static -std=c99 -Wall -Wextra -Werror -pedantic -o "$scratch/c-static-consumer" \
     "$source/tests/install/consumer.c" $(pkg-config --static --cflags --libs libprobo)
  # shellcheck disable=SC2046
  $cc -static -std=c99 -Wall -Wextra -Werror -pedantic -o "$scratch/c-static-explain-consumer" \
     "$source/tests/install/explain_consumer.c" $(pkg-config --static --cflags --libs libprobo-explain)
  for program in "$scratch/c-static-consumer" "$scratch/c-static-explain-consumer"; do
    $runner "$program"
    if readelf -d "$program" | grep -q NEEDED; then
      echo "$program needs shared objects"; exit 1
    fi
  done
  cmake_consumer "$scratch/cmake-static-consumer" -DPROBO_CONSUMER_STATIC=ON
  for program in "$scratch/cmake-static-consumer/consumer" "$scratch/cmake-static-consumer/explain-consumer"; do
    if readelf -d "$program" | grep -q 'NEEDED.*libprobo'; then
      echo "$program needs a libprobo shared object"; exit 1
    fi
    $runner "$program"
  done
fi

# The installed command, as a script would run it.
if [ "$rpath" = OFF ]; then
  if readelf -d "$prefix/bin/probo-check" | grep -q -E 'R(UN)?PATH'; then
    echo "probo-check was installed with a run path"; exit 1
  fi
  LD_LIBRARY_PATH="$prefix/$libdir" PROBO_RUNNER=$runner \
    sh "$source/tests/probo_check_test.sh" "$prefix/bin/probo-check"
else
  PROBO_RUNNER=$runner sh "$source/tests/probo_check_test.sh" "$prefix/bin/probo-check"
fi
echo "installed tree: all checks passed"
