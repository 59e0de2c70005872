#!/bin/sh
# The probo-check command as a shell script uses it: exit status 0, 1 and 2,
# rejections reported by position without the value, standard input mode.
#   probo_check_test.sh PATH/TO/probo-check
# PROBO_RUNNER, when set, is the command that runs it (an emulator).
set -u
tool=$1
runner=${PROBO_RUNNER:-}
failures=0

# expect STATUS [STDIN-FILE] -- ARGS...: runs the tool, checks its status.
expect() {
  want=$1; shift
  input=/dev/null
  if [ "$1" != "--" ]; then input=$1; shift; fi
  shift
  # shellcheck disable=SC2086
  $runner "$tool" "$@" <"$input" >"$out" 2>"$err"
  got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL: probo-check $* exited $got, expected $want"; cat "$err"
    failures=$((failures + 1))
  fi
}

# stderr_has TEXT / stderr_lacks TEXT: checks the last run's messages.
stderr_has() {
  grep -q -- "$1" "$err" || { echo "FAIL: expected '$1' in: $(cat "$err")"; failures=$((failures + 1)); }
}
stderr_lacks() {
  if grep -q -- "$1" "$err"; then echo "FAIL: '$1' must not appear in: $(cat "$err")"; failures=$((failures + 1)); fi
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
out=$scratch/out err=$scratch/err

# Accepted and rejected values, one kind per checker.
expect 0 -- fqdn mail.example.org -a.b
expect 1 -- fqdn bad_name.example
expect 0 -- int --min 0 --max 65535 8080 0
expect 1 -- int --min 0 --max 65535 080
expect 0 -- int --min -10 --max 10 -5
expect 0 -- int --min 1 --max 512 --suffix k --suffix M 64M 1k
expect 1 -- int --min 1 --max 512 --suffix k 64
expect 0 -- int --min 1 --max 512 --suffix "" --suffix k 64
expect 0 -- user-name root _apt
expect 1 -- user-name Root
expect 0 -- ipv4 192.0.2.1
expect 1 -- ipv4 1.2.3.4/24
expect 0 -- ipv4-with-cidr 10.0.0.0/8
expect 0 -- ipv4-allow-cidr 1.2.3.4 1.2.3.4/32
expect 0 -- ipv6 fe80::1%eth0
expect 1 -- ipv6 1::2::3
expect 0 -- ipv6-with-cidr 2001:db8::/32
expect 0 -- ipv6-allow-cidr ::1 ::/0
expect 0 -- uri-authority h u:p@h:80
expect 1 -- uri-authority --require-port h
expect 0 -- uri-path-abempty /a/b
expect 0 -- path-abempty /a%20b
expect 1 -- path-abempty "/a b"
expect 0 -- authority-and-path host:80/p
expect 0 -- proxy http://h:3128
expect 0 -- noproxy "localhost,.example.com,10.0.0.0/8"
expect 1 -- noproxy "a,,b"

# Rejections name the position, never the value (it may be a password).
expect 1 -- proxy http://h:1 http://user:s3cret@h ftp://h:21
stderr_has "argument 2"
stderr_has "argument 3"
stderr_lacks "argument 1:"
stderr_lacks "s3cret"
expect 1 -- -q proxy http://user:s3cret@h
test -s "$err" && { echo "FAIL: -q printed: $(cat "$err")"; failures=$((failures + 1)); }

# Standard input: one value per line, the newline not part of it.
printf '192.0.2.1\n10.0.0.256\n\n127.0.0.1' >"$scratch/in"
expect 1 "$scratch/in" -- ipv4 -
stderr_has "line 2"
stderr_has "line 3"
stderr_lacks "line 1:"
stderr_lacks "line 4"
printf '192.0.2.1\n127.0.0.1\n' >"$scratch/good"
expect 0 "$scratch/good" -- ipv4 -
expect 0 "$scratch/good" -- ipv4 1.2.3.4 -

# Usage errors name the problem.
expect 2 -- nosuchkind x
stderr_has "unknown kind"
stderr_has "noproxy"
expect 2 -- int 5
stderr_has "--min"
expect 2 -- int --min 0 5
expect 2 -- ipv4 --bogus 1.2.3.4
stderr_has "unknown option"
expect 2 -- ipv4
stderr_has "no values"
expect 2 -- ipv4 --min 0 1.2.3.4
expect 2 -- fqdn --require-port h
expect 2 --
expect 2 -- int --min
expect 0 -- --help
expect 0 -- --version
grep -q "probo-check 1.2.0" "$out" || { echo "FAIL: --version: $(cat "$out")"; failures=$((failures + 1)); }
# After "--" everything is a value, a leading hyphen included.
expect 0 -- fqdn -- -a

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "probo-check: all checks passed"
