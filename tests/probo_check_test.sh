#!/bin/sh
# SPDX-License-Identifier: MIT
# The probo-check command as a shell script uses it: exit status 0, 1 and 2,
# rejections reported by position, byte and reason without the value, JSON
# output with the parts of accepted values, canonical addresses, GNU option
# forms and order, kinds spelt as in C, bounds as written, standard input
# mode, the locale's letters.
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
# stdout_is TEXT: the last run printed exactly TEXT (and a newline).
stdout_is() {
  [ "$(cat "$out")" = "$1" ] || { echo "FAIL: expected output '$1', got: $(cat "$out")"; failures=$((failures + 1)); }
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
out=$scratch/out err=$scratch/err

# Accepted and rejected values, one kind per checker.
expect 0 -- fqdn mail.example.org -- -a.b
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

# Rejections name the position, the byte (counted from 1) and the reason.
expect 1 -- ipv4 192.0.2.1 10.0.0.256 10.0.0
[ "$(sed -n 1p "$err")" = "probo-check: argument 2: rejected at byte 10: an IPv4 number is greater than 255 (octet-too-large)" ] ||
  { echo "FAIL: message: $(cat "$err")"; failures=$((failures + 1)); }
# A value that ends too early is reported at the byte after its last.
stderr_has "^probo-check: argument 3: rejected at byte 7: .* ([a-z0-9-]*)$"
[ "$(wc -l <"$err")" -eq 2 ] || { echo "FAIL: expected two messages: $(cat "$err")"; failures=$((failures + 1)); }
expect 1 -- noproxy "a,,b"
stderr_has "argument 1: rejected at byte 3: "
expect 1 -- user-name Abc
stderr_has "argument 1: rejected at byte 1: "

# A password in a value appears nowhere, whatever goes wrong: rejections in
# either format, a line of standard input, a value taken for the kind or for
# an option.
secret=Pa55w0rd-x7
printf 'http://u:%s@h:1\nhttp://u:%s@h\n' "$secret" "$secret" >"$scratch/secret"
for run in "proxy http://h:1 http://user:$secret@h ftp://h:21" \
           "--format=json proxy http://user:$secret@h:99999 http://user:$secret@h:1" \
           "uri-authority u:$secret\"@h" "noproxy a,u:$secret@h" "proxy -" "--format=json proxy -" \
           "http://u:$secret@h:1" "-- u:$secret@h" "proxy --$secret" "-$secret proxy x" \
           "proxy http://h:1 -$secret" "proxy http://h:1 --format=$secret"; do
  # shellcheck disable=SC2086
  $runner "$tool" $run <"$scratch/secret" >"$out" 2>"$err"
  if grep -q -- "$secret" "$out" "$err"; then
    echo "FAIL: probo-check $run printed the password: $(cat "$out" "$err")"; failures=$((failures + 1))
  fi
  [ -s "$out" ] || [ -s "$err" ] || { echo "FAIL: probo-check $run printed nothing"; failures=$((failures + 1)); }
done
expect 1 -- proxy http://h:1 http://user:s3cret@h ftp://h:21
stderr_has "argument 2: rejected at byte 21: "
stderr_has "argument 3: "
stderr_lacks "argument 1:"
expect 1 -- -q proxy http://user:s3cret@h
test -s "$err" && { echo "FAIL: -q printed: $(cat "$err")"; failures=$((failures + 1)); }
expect 1 -- --quiet --format=json proxy http://user:s3cret@h
test -s "$out" && { echo "FAIL: -q printed: $(cat "$out")"; failures=$((failures + 1)); }

# --format=json: one object per value on standard output, nothing on
# standard error; values from standard input carry their line.
printf '192.0.2.1\n10.0.0.256\n' >"$scratch/two"
expect 1 "$scratch/two" -- --format=json ipv4 10.0.0.256 - 1.2.3.4
stdout_is '{"position":1,"accepted":false,"offset":9,"reason":"octet-too-large","message":"an IPv4 number is greater than 255","parts":null}
{"position":2,"line":1,"accepted":true,"offset":null,"reason":null,"message":null,"parts":{"offset":0,"length":9,"family":"ipv4","address":"192.0.2.1","prefix_length":null,"host_bits_set":false,"zone":null,"canonical":"192.0.2.1"}}
{"position":2,"line":2,"accepted":false,"offset":9,"reason":"octet-too-large","message":"an IPv4 number is greater than 255","parts":null}
{"position":3,"accepted":true,"offset":null,"reason":null,"message":null,"parts":{"offset":0,"length":7,"family":"ipv4","address":"1.2.3.4","prefix_length":null,"host_bits_set":false,"zone":null,"canonical":"1.2.3.4"}}'
test -s "$err" && { echo "FAIL: JSON mode wrote to stderr: $(cat "$err")"; failures=$((failures + 1)); }
# Every reason name and message is valid inside a JSON string.
expect 1 -- --format json noproxy "a,,b" "" "x y" "$(printf '\001')" "a,1.2.3.4/33,[::1]"
if [ -x /usr/bin/python3 ]; then
  /usr/bin/python3 -c '
import json, sys
for line in open(sys.argv[1]):
    o = json.loads(line)
    assert list(o) == ["position", "accepted", "offset", "reason", "message", "parts"], o
    assert o["accepted"] == (o["reason"] is None), o
' "$out" || { echo "FAIL: not JSON lines: $(cat "$out")"; failures=$((failures + 1)); }
fi

# The parts of accepted values: byte spans into the value and what they
# decode to, the same as an independent reading gives (Python's ipaddress
# for addresses, the cut of the authority and list rules for the rest); a
# password by its span alone.  Kinds without parts, and values without any
# (an empty proxy setting), give null.
if [ -x /usr/bin/python3 ]; then
  parts_of() {  # parts_of KIND [OPTIONS] -- VALUE...: the JSON lines in $out
    $runner "$tool" --format=json "$@" >"$out" 2>"$err"
  }
  printf '%s\n' 10.0.0.5/8 0.0.0.0/0 255.255.255.255/32 192.0.2.1/24 >"$scratch/v4"
  printf '%s\n' ::1 2001:DB8:0:0:1:0:0:1 2001:db8::/32 FE80::1%eth0/64 fe80:0:0:0:0:0:0:1%25 \
    ::ffff:192.0.2.1 ::ffff:0:192.0.2.1 1:0:0:2:0:0:0:3 0:0:0:0:0:0:0:0/0 1::2:3:4:5:6:7 >"$scratch/v6"
  parts_of ipv4-allow-cidr - <"$scratch/v4" && cp "$out" "$scratch/v4.json"
  parts_of ipv6-allow-cidr - <"$scratch/v6" && cp "$out" "$scratch/v6.json"
  parts_of uri-authority u@h:80 "u:$secret@[fe80::1%eth0]:443" 1.2.3.4 "" && cp "$out" "$scratch/authority.json"
  parts_of proxy "HTTPS://u:$secret@proxy.example:3128" socks5://[::1]:1080 "" && cp "$out" "$scratch/proxy.json"
  parts_of authority-and-path h:1/a/b "u:$secret@h" && cp "$out" "$scratch/path.json"
  parts_of noproxy "localhost,.example.com,10.0.0.1,10.0.0.5/8,::1,fe80::/10" "" && cp "$out" "$scratch/noproxy.json"
  parts_of int --min=-100 --max=100 --suffix= --suffix=k -- -64k 7 && cp "$out" "$scratch/int.json"
  parts_of fqdn a.example && cp "$out" "$scratch/fqdn.json"
  /usr/bin/python3 - "$scratch" "$secret" <<'CHECK' || failures=$((failures + 1))
import ipaddress, json, os, sys
scratch, secret = sys.argv[1], sys.argv[2]
def lines(name):
    return [json.loads(l) for l in open(os.path.join(scratch, name + ".json"))]
def cut(value, part):
    return value.encode()[part["offset"]:part["offset"] + part["length"]].decode()
def address(value, a):
    # ipaddress writes RFC 5952, but a mapped address as hexadecimal groups.
    text = cut(value, a)
    read = ipaddress.ip_interface(text) if "/" in text else ipaddress.ip_address(text)
    zone = getattr(read, "scope_id", None)
    bare = ipaddress.ip_address(read.packed)
    mapped = bare.version == 6 and bare.ipv4_mapped
    plain = f"::ffff:{mapped}" if mapped else str(bare)
    prefix = read.network.prefixlen if "/" in text else None
    assert a["family"] == f"ipv{bare.version}" and a["address"] == plain, a
    assert a["canonical"] == plain + (f"%{zone}" if zone else "") + (f"/{prefix}" if prefix is not None else ""), a
    assert a["prefix_length"] == prefix, a
    assert a["host_bits_set"] == (prefix is not None and read.ip != read.network.network_address), a
    assert (a["zone"] and a["zone"]["text"]) == zone and (a["zone"] is None or cut(value, a["zone"]) == zone), a
for name, values in (("v4", open(os.path.join(scratch, "v4")).read().split()),
                     ("v6", open(os.path.join(scratch, "v6")).read().split())):
    for value, line in zip(values, lines(name), strict=True):
        assert line["accepted"], line
        address(value, line["parts"])
        assert cut(value, line["parts"]) == value
def authority(full, a, start=0, end=None):
    # The authority full[start:end]; the spans count in full.
    value = full[start:end]
    a = shift(a, -start)
    info, _, rest = value.partition("@") if "@" in value else ("", "", value)
    user, colon, password = info.partition(":")
    assert (a["user"] and cut(value, a["user"])) == (user or None), a
    assert (a["password"] and cut(value, a["password"])) == (password or None), a
    assert a["password"] is None or "text" not in a["password"], a
    host = rest[1:rest.index("]")] if rest.startswith("[") else rest.split(":")[0]
    assert cut(value, a["host"]) == a["host"]["text"] == host, a
    kind = "ipv6" if rest.startswith("[") else "ipv4" if host[0].isdigit() else "name"
    assert a["host"]["kind"] == kind and (a["host"]["address"] is None) == (kind == "name"), a
    if a["host"]["address"]:
        address(value, a["host"]["address"])
    tail = rest[rest.index("]") + 1:] if rest.startswith("[") else rest[len(host):]
    assert (a["port"] and a["port"]["number"]) == (int(tail[1:]) if tail else None), a
    assert a["port"] is None or cut(value, a["port"]) == tail[1:], a
def shift(part, by):
    if isinstance(part, dict):
        return {k: (v + by if k == "offset" else shift(v, by)) for k, v in part.items()}
    return part
values = ["u@h:80", f"u:{secret}@[fe80::1%eth0]:443", "1.2.3.4", ""]
for value, line in zip(values, lines("authority"), strict=True):
    assert (line["parts"] is None) == (value == ""), line
    if value:
        authority(value, line["parts"])
values = [f"HTTPS://u:{secret}@proxy.example:3128", "socks5://[::1]:1080", ""]
for value, line in zip(values, lines("proxy"), strict=True):
    if value:
        scheme, _, rest = value.partition("://")
        p = line["parts"]
        assert p["scheme"]["name"] == scheme.lower() and cut(value, p["scheme"]) == scheme, p
        authority(value, p["authority"], len(scheme) + 3)
    else:
        assert line["parts"] is None, line
for value, line in zip(["h:1/a/b", f"u:{secret}@h"], lines("path"), strict=True):
    at = value.find("/")
    at = len(value) if at < 0 else at
    authority(value, line["parts"]["authority"], 0, at)
    assert line["parts"]["path"]["text"] == value[at:] and line["parts"]["path"]["offset"] == at, line
value = "localhost,.example.com,10.0.0.1,10.0.0.5/8,::1,fe80::/10"
entries = lines("noproxy")[0]["parts"]["entries"]
assert [(e["text"], e["kind"]) for e in entries] == list(zip(value.split(","),
    ["name", "domain", "ipv4", "ipv4", "ipv6", "ipv6"])), entries
for e in entries:
    assert cut(value, e) == e["text"], e
    if e["address"]:
        address(value, e["address"])
assert lines("noproxy")[1]["parts"] == {"entries": []}
got = [l["parts"] for l in lines("int")]
assert got[0]["negative"] and got[0]["digits"]["text"] == "64" and got[0]["suffix"]["text"] == "k", got
assert got[0]["suffix"]["index"] == 1 and got[1]["suffix"]["index"] == 0 and got[1]["suffix"]["length"] == 0, got
assert lines("fqdn")[0]["parts"] is None
CHECK
fi

# --canonical: the canonical text of each accepted address, one a line, on
# standard output (RFC 5952 for IPv6, the zone and prefix length kept);
# rejected values are reported as ever, on standard error.
expect 1 -- --canonical ipv6-allow-cidr 2001:DB8:0:0:1:0:0:1 1::2::3 FE80::0001%eth0/64 ::ffff:c000:201 1:0:0:2:0:0:0:3
stdout_is '2001:db8::1:0:0:1
fe80::1%eth0/64
::ffff:192.0.2.1
1:0:0:2::3'
stderr_has "argument 2: rejected at byte 6: "
expect 0 -- ipv4 --canonical 192.0.2.1
stdout_is '192.0.2.1'
expect 2 -- --canonical fqdn a.example
stderr_has "only for the address kinds"
expect 2 -- --canonical --format=json ipv4 1.2.3.4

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

# Standard input: a NUL byte ends no value; the line is rejected there.
printf '1.2.3.4\000x\n' >"$scratch/nul"
expect 1 "$scratch/nul" -- ipv4 -
stderr_has "line 1: rejected at byte 8: "

# GNU option forms: --opt=value, --opt value, unique abbreviations, bundled
# short options, options before and after the kind; negative numbers are
# values.
expect 0 -- int --min=1 --max=512 --suffix=k --suffix=M 64M 1k
expect 0 -- --min 1 int --max=512 --suffix= --suffix k 64 1k
expect 1 -- int --min=1 --max=512 --suffix=k 64
expect 0 -- int --mi=-10 --ma=-1 -- -1
expect 0 -- int --min=-10 --max=-1 -10 -1
expect 1 -- int --min -10 --max -1 -11 0
stderr_has "argument 1: "
stderr_has "argument 2: "
expect 1 -- uri-authority --req h
expect 1 -- -qq proxy http://h
test -s "$err" && { echo "FAIL: -qq printed: $(cat "$err")"; failures=$((failures + 1)); }
expect 0 -- -qV
stdout_is "probo-check 1.2.0"
expect 0 -- -Vq
expect 0 -- fqdn --format=text -- -a.b

# Usage errors name the problem, never repeat the argument.
expect 2 -- nosuchkind x
stderr_has "unknown kind"
stderr_has "noproxy"
stderr_lacks "nosuchkind"
expect 2 -- int 5
stderr_has "--min"
expect 2 -- int --min 0 5
expect 2 -- int --m=0 --max=1 0
expect 2 -- ipv4 --bogus 1.2.3.4
stderr_has "argument 2 is an unknown"
stderr_lacks "bogus"
expect 2 -- --quiet=yes ipv4 1.2.3.4
expect 2 -- -qx ipv4 1.2.3.4
expect 2 -- --format=yaml ipv4 1.2.3.4
stderr_has "'text' or 'json'"
expect 2 -- ipv4 --format
stderr_has "option --format needs a value"
expect 2 -- ipv4
stderr_has "no values"
expect 2 -- ipv4 --min 0 1.2.3.4
expect 2 -- fqdn --require-port h
expect 2 --
expect 2 -- int --min
expect 0 -- --help
grep -q "^Usage: probo-check" "$out" || { echo "FAIL: --help: $(cat "$out")"; failures=$((failures + 1)); }
expect 0 -- -qh
expect 0 -- --version
grep -q "probo-check 1.2.0" "$out" || { echo "FAIL: --version: $(cat "$out")"; failures=$((failures + 1)); }
# After "--" everything is a value, a leading hyphen included.
expect 0 -- fqdn -- -a

# Options may follow the values, as with GNU tools, and stand between them;
# values keep their places among the values alone.  "--" ends the options,
# so a value that begins with '-' and a letter goes after it; '-' and a
# digit is a value wherever it stands, and '-' alone is standard input.
expect 0 -- fqdn a.example --format=json
stdout_is '{"position":1,"accepted":true,"offset":null,"reason":null,"message":null,"parts":null}'
expect 1 -- fqdn a.example --format json a..b
stdout_is '{"position":1,"accepted":true,"offset":null,"reason":null,"message":null,"parts":null}
{"position":2,"accepted":false,"offset":2,"reason":"label-empty","message":"a label of the host name is empty (a dot at the start or two dots in a row)","parts":null}'
expect 1 -- ipv4 10.0.0.256 -q
test -s "$err" && { echo "FAIL: -q after the value printed: $(cat "$err")"; failures=$((failures + 1)); }
expect 0 -- int 5 --min=1 --max 9
expect 1 -- int --min=-10 5 -11 --max=10
stderr_has "argument 2: rejected at byte 3: "
stderr_lacks "argument 1:"
expect 1 -- int --min=-10 --max=10 -- -5 --max=3
stderr_has "argument 2: rejected at byte 2: "
stderr_lacks "argument 1:"
expect 2 -- fqdn a.example -a.b
stderr_has "argument 3 is an unknown"
stderr_has "goes after '--'"
expect 0 -- fqdn a.example -- -a.b
expect 1 "$scratch/two" -- ipv4 - --quiet
test -s "$err" && { echo "FAIL: --quiet after '-' printed: $(cat "$err")"; failures=$((failures + 1)); }
expect 0 -- ipv4 --help 10.0.0.256
grep -q "^Usage: probo-check" "$out" || { echo "FAIL: --help after the kind: $(cat "$out")"; failures=$((failures + 1)); }
grep -q -- "goes after '--'" "$out" || { echo "FAIL: --help says nothing of '--': $(cat "$out")"; failures=$((failures + 1)); }

# Kinds also spelt as the C functions are, with underscores; one spelling
# or the other, not both in one name.
expect 0 -- user_name root
expect 1 -- user_name Root
expect 0 -- ipv4_with_cidr 10.0.0.0/8
expect 1 -- ipv6_allow_cidr ::/129
expect 1 -- uri_authority --require-port h
expect 1 -- uri_path_abempty "/a b"
expect 0 -- authority_and_path host:80/p
expect 2 -- ipv4-with_cidr 10.0.0.0/8
stderr_has "unknown kind"
expect 2 -- user_name --min=1 --max=2 root
stderr_has "only for kind int"

# Bounds are taken as written, as the library takes them: "01" is a bound
# of two bytes, not a usage error, and "-0" a negative one.
expect 0 -- int --min=01 --max=99 10 50
expect 1 -- int --min=01 --max=99 5
stderr_has "(number-too-small)"
expect 1 -- int --min=007 --max=100 50
expect 0 -- int --min=-0 --max=5 0
expect 1 -- int --min=-0 --max=5 -1
expect 0 -- int --min= --max=9 5
expect 1 -- int --min=zero --max=1 0

# Letters in names follow the locale's LC_CTYPE, as in a C program: 0xE9 is
# a letter in Latin-1 and none in the C locale.  The test locales are in the
# build tree (LOCPATH); without them these checks are skipped.
latin1=de_DE.ISO-8859-1
if [ -f "${LOCPATH:-/nonexistent}/$latin1/LC_CTYPE" ]; then
  cafe=$(printf 'caf\351.example') reseau=$(printf 'r\351seau')
  unset LC_ALL
  LC_CTYPE=$latin1; export LC_CTYPE
  expect 0 -- fqdn "$cafe"
  expect 0 -- user-name "$reseau"
  expect 1 -- fqdn "$(printf 'a\327b')"
  stderr_has "argument 1: rejected at byte 2: "
  LC_ALL=C; export LC_ALL
  expect 1 -- fqdn "$cafe"
  stderr_has "argument 1: rejected at byte 4: "
  unset LC_ALL LC_CTYPE
  LANG=$latin1; export LANG
  expect 0 -- user_name "$reseau"
else
  echo "probo-check: the locale checks skipped: no $latin1 in LOCPATH (${LOCPATH:-unset})"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "probo-check: all checks passed"
