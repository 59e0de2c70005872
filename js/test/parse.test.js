// SPDX-License-Identifier: MIT
// The parts that `parse` gives, against an independent reading of the same
// texts: the bytes of an address expanded from its groups and octets, its
// canonical text as the WHATWG URL parser serializes the address (RFC 5952
// but for IPv4-mapped addresses, which RFC 5952 writes with a dotted quad);
// authorities, proxy URLs, paths and no-proxy lists cut as their rules say;
// integers read from their digits.  Spans are UTF-16 indexes.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import * as probo from '../dist/probo.js';

let seed = 0x2545f491;
function random() {
    seed ^= seed << 13;
    seed ^= seed >>> 17;
    seed ^= seed << 5;
    return (seed >>> 0) / 4294967296;
}
const below = (n) => Math.floor(random() * n);
const pick = (list) => list[below(list.length)];

// ---- Addresses -------------------------------------------------------------------

function ipv4Bytes(text) {
    return text.split('.').map(Number);
}

function ipv6Bytes(written) {
    let text = written;
    let tail = null;
    const last = text.lastIndexOf(':');
    if (text.slice(last + 1).includes('.')) {
        tail = ipv4Bytes(text.slice(last + 1));
        text = `${text.slice(0, last + 1)}0:0`;
    }
    const groups = (part) => (part === '' ? [] : part.split(':').map((g) => parseInt(g, 16)));
    const [head, rest] = text.includes('::') ? text.split('::') : [text, null];
    const front = groups(head);
    const back = rest === null ? [] : groups(rest);
    const all = rest === null ? front : [...front, ...Array(8 - front.length - back.length).fill(0), ...back];
    const bytes = all.flatMap((g) => [g >> 8, g & 0xff]);
    if (tail !== null)
        bytes.splice(12, 4, ...tail);
    return bytes;
}

// What an independent reading makes of an accepted address text.
function readAddress(text) {
    const [beforePrefix, prefix] = text.split('/');
    const [address, zone] = beforePrefix.split('%');
    const family = address.includes(':') ? 6 : 4;
    const bytes = family === 4 ? ipv4Bytes(address) : ipv6Bytes(address);
    let plain;
    if (family === 4)
        plain = bytes.join('.');
    else if (bytes.slice(0, 10).every((b) => b === 0) && bytes[10] === 0xff && bytes[11] === 0xff)
        plain = `::ffff:${bytes.slice(12).join('.')}`;
    else
        plain = new URL(`http://[${address}]/`).hostname.slice(1, -1);
    const prefixLength = prefix === undefined ? null : Number(prefix);
    let hostBitsSet = false;
    if (prefixLength !== null)
        for (let bit = prefixLength; bit < bytes.length * 8; ++bit)
            hostBitsSet ||= (bytes[bit >> 3] & (0x80 >> (bit & 7))) !== 0;
    return {
        canonical: plain + (zone === undefined ? '' : `%${zone}`) + (prefix === undefined ? '' : `/${prefix}`),
        family,
        bytes,
        prefixLength,
        zone: zone === undefined ? null : zone,
        hostBitsSet,
    };
}

function sameAddress(found, text, at = 0) {
    const expected = readAddress(text);
    assert.ok(found !== null, `${text} was not parsed`);
    assert.ok(found.bytes instanceof Uint8Array, text);
    assert.deepEqual(
        { ...found, bytes: [...found.bytes], zone: found.zone?.text ?? null, span: found.span },
        { ...expected, span: { offset: at, length: text.length, text } }, text);
    if (found.zone !== null)
        assert.equal(text.slice(found.zone.offset - at, found.zone.offset - at + found.zone.length), expected.zone, text);
}

function hex(n) {
    return n.toString(16);
}

function generatedAddresses(count) {
    const texts = [];
    for (let i = 0; i < count; ++i) {
        const v4 = Array.from({ length: 4 }, () => below(256)).join('.');
        texts.push(v4, `${v4}/${below(33)}`);
        const groups = Array.from({ length: 8 }, () => pick([0, 0, 0, 1, 0xffff, below(0x10000)]));
        const full = groups.map(hex).join(':');
        const short = new URL(`http://[${full}]/`).hostname.slice(1, -1);
        const zone = Array.from({ length: 1 + below(15) }, () => pick([...'abcXYZ0123456789'])).join('');
        for (const form of [full, short, full.toUpperCase(), groups.map((g) => hex(g).padStart(4, '0')).join(':'),
            `::ffff:${v4}`, `64:ff9b::${v4}`, `fe80::${hex(groups[7])}%${zone}`])
            texts.push(form, `${form}/${below(129)}`);
    }
    return texts;
}

const ADDRESS_CHECKS = ['ipv4', 'ipv4WithCidr', 'ipv4AllowCidr', 'ipv6', 'ipv6WithCidr', 'ipv6AllowCidr'];

for (const name of ADDRESS_CHECKS) {
    test(`${name}.parse: every accepted address is what an independent reading gives`, () => {
        const texts = [...generatedAddresses(300), '0.0.0.0', '255.255.255.255/32', '::', '::/0', '1::',
            '::1.2.3.4', '1:0:0:2:0:0:0:3', '1:0:0:0:2:0:0:3', '0:0:1:0:0:0:0:0', '1:2:3:4:5:6:7::', 'FE80::1%ETH0/64'];
        let accepted = 0;
        for (const text of texts) {
            const parts = probo[name].parse(text);
            assert.equal(parts !== null, probo[name](text), text);
            if (parts === null)
                continue;
            ++accepted;
            sameAddress(parts, text);
        }
        assert.ok(accepted > 300, `${accepted} accepted`);
    });
}

test('RFC 5952 where the choice matters: the longest run, the first of equal runs, no run of one', () => {
    const canonical = (text) => probo.ipv6.parse(text).canonical;
    assert.equal(canonical('1:0:0:2:0:0:0:3'), '1:0:0:2::3');
    assert.equal(canonical('1:0:0:2:0:0:3:4'), '1::2:0:0:3:4');
    assert.equal(canonical('1:0:2:3:4:5:6:7'), '1:0:2:3:4:5:6:7');
    assert.equal(canonical('0:0:0:0:0:FFFF:C000:0201'), '::ffff:192.0.2.1');
    assert.equal(probo.ipv4WithCidr.parse('10.0.0.5/8').hostBitsSet, true);
    assert.equal(probo.ipv4WithCidr.parse('10.0.0.0/8').hostBitsSet, false);
});

// ---- Authorities, proxy URLs, paths and lists -------------------------------------------

// The cut of an accepted authority at `at` in the whole text: the user up to
// the first ':' or '@', the password from that ':' to the first '@', the
// host up to the ']' of a bracketed address or else the first ':', the
// port after it.
function readAuthority(text, at = 0) {
    const span = (start, end) => ({ offset: at + start, length: end - start, text: text.slice(start, end) });
    let user = null;
    let password = null;
    let hostAt = 0;
    const sign = text.indexOf('@');
    if (sign >= 0) {
        const colon = text.indexOf(':');
        user = span(0, colon >= 0 && colon < sign ? colon : sign);
        if (colon >= 0 && colon < sign)
            password = span(colon + 1, sign);
        hostAt = sign + 1;
    }
    let host;
    let portAt;
    let hostKind;
    if (text[hostAt] === '[') {
        const close = text.indexOf(']', hostAt);
        host = span(hostAt + 1, close);
        portAt = close + 1;
        hostKind = 'ipv6';
    } else {
        const colon = text.indexOf(':', hostAt);
        portAt = colon >= 0 ? colon : text.length;
        host = span(hostAt, portAt);
        hostKind = /[0-9]/.test(text[hostAt]) ? 'ipv4' : 'name';
    }
    const port = portAt < text.length ? span(portAt + 1, text.length) : null;
    return { present: true, user, password, host, port, hostKind, portNumber: port === null ? null : Number(port.text), address: hostKind === 'name' ? null : host.text };
}

function sameAuthority(found, text, at = 0) {
    const expected = readAuthority(text, at);
    assert.ok(found !== null && found.present, text);
    if (expected.address !== null)
        sameAddress(found.address, expected.address, expected.host.offset);
    assert.deepEqual({ ...found, address: found.address === null ? null : found.address.span.text }, expected, text);
}

const USERS = ['', 'u@', 'U_1.x-y@', '-@', 'u:p@', 'u:[x]/?~@', 'admin:s3cr!t(*)@', 'u:a:b@'];
const HOSTS = ['h', 'Host', 'host.example', 'a-b', '1.2.3.4', '0.0.0.0', '[::1]', '[fe80::1%eth0]', '[::ffff:1.2.3.4]', '[2001:DB8::A]', 'fe80'];
const PORTS = ['', ':0', ':80', ':65535'];
const authorities = USERS.flatMap((u) => HOSTS.flatMap((h) => PORTS.map((p) => u + h + p)));

test('uriAuthority.parse cuts every accepted authority as its rules do', () => {
    let accepted = 0;
    for (const text of authorities)
        for (const requirePort of [false, true]) {
            const parts = probo.uriAuthority.parse(text, { requirePort });
            assert.equal(parts !== null, probo.uriAuthority(text, { requirePort }), text);
            if (parts !== null) {
                ++accepted;
                sameAuthority(parts, text);
            }
        }
    assert.ok(accepted > 300, `${accepted} accepted`);
    assert.deepEqual(probo.uriAuthority.parse(''), { present: false, user: null, password: null, host: null, port: null, hostKind: null, portNumber: null, address: null });
});

test('proxy.parse gives the scheme in lower case and the authority after "://"', () => {
    let accepted = 0;
    for (const scheme of ['http', 'HTTPS', 'Socks4', 'socks5'])
        for (const authority of authorities) {
            const text = `${scheme}://${authority}`;
            const parts = probo.proxy.parse(text);
            assert.equal(parts !== null, probo.proxy(text), text);
            if (parts === null)
                continue;
            ++accepted;
            assert.equal(parts.scheme, scheme.toLowerCase());
            assert.deepEqual(parts.schemeSpan, { offset: 0, length: scheme.length, text: scheme });
            sameAuthority(parts.authority, authority, scheme.length + 3);
        }
    assert.ok(accepted > 300, `${accepted} accepted`);
    assert.deepEqual(probo.proxy.parse(''), { present: false, scheme: null, schemeSpan: null, authority: null });
});

test('authorityAndPath.parse ends the authority at the first "/"', () => {
    for (const authority of authorities)
        for (const path of ['', '/', '/a/b', '/a%20c:@', '//x']) {
            const text = authority + path;
            const parts = probo.authorityAndPath.parse(text);
            assert.equal(parts !== null, probo.authorityAndPath(text), text);
            if (parts === null)
                continue;
            const cut = text.includes('/') ? text.indexOf('/') : text.length;
            sameAuthority(parts.authority, text.slice(0, cut));
            assert.deepEqual(parts.path, { offset: cut, length: text.length - cut, text: text.slice(cut) });
        }
});

test('noproxy.parse gives the entries in order, an address entry as the address it is', () => {
    const pool = ['localhost', '.example.com', 'example.com', '10.0.0.1', '10.0.0.0/8', '10.0.0.5/8', '.10.0.0.1',
        '1.2.3', '::1', 'fe80::1%eth0/64', '2001:db8::/32', '*', 'a'.repeat(63), 'x.y'];
    const lists = Array.from({ length: 300 }, () => Array.from({ length: 1 + below(12) }, () => pick(pool)).join(','));
    lists.push(Array.from({ length: 300 }, (_, i) => `10.0.${i >> 8}.${i & 255}`).join(','), Array(2048).fill('a').join(','));
    let accepted = 0;
    for (const text of lists) {
        const parts = probo.noproxy.parse(text);
        assert.equal(parts !== null, probo.noproxy(text), text);
        if (parts === null)
            continue;
        ++accepted;
        let at = 0;
        const expected = text.split(',').map((entry) => {
            const name = entry.startsWith('.') ? entry.slice(1) : entry;
            const kind = probo.ipv4AllowCidr(entry) ? 'ipv4' : probo.fqdn(name) ? (entry.startsWith('.') ? 'domain' : 'name') : 'ipv6';
            const row = { span: { offset: at, length: entry.length, text: entry }, kind };
            at += entry.length + 1;
            return row;
        });
        assert.deepEqual(parts.entries.map(({ span, kind }) => ({ span, kind })), expected, text);
        for (const entry of parts.entries)
            if (entry.kind === 'ipv4' || entry.kind === 'ipv6')
                sameAddress(entry.address, entry.span.text, entry.span.offset);
            else
                assert.equal(entry.address, null);
    }
    assert.ok(accepted > 100, `${accepted} accepted`);
    assert.deepEqual(probo.noproxy.parse(''), { entries: [] });
});

// ---- Integers -----------------------------------------------------------------------

test('intInRange.parse reads the sign, the digits and the suffix, in UTF-16 indexes', () => {
    const cases = [
        [['0', 0, 0], { negative: false, digits: [0, '0'], suffix: [1, ''], suffixIndex: null, value: 0n }],
        [['-17', -100, 100], { negative: true, digits: [1, '17'], suffix: [3, ''], suffixIndex: null, value: -17n }],
        [['64M', 1, 512, { suffixes: ['', 'k', 'M'] }], { negative: false, digits: [0, '64'], suffix: [2, 'M'], suffixIndex: 2, value: 64n }],
        [['64', 1, 512, { suffixes: ['', 'k'] }], { negative: false, digits: [0, '64'], suffix: [2, ''], suffixIndex: 0, value: 64n }],
        [['5\u20ac', 0, 9, { suffixes: ['$', '\u20ac'] }], { negative: false, digits: [0, '5'], suffix: [1, '\u20ac'], suffixIndex: 1, value: 5n }],
        [['-3\u{1F600}x', -9, 9, { suffixes: ['\u{1F600}x'] }], { negative: true, digits: [1, '3'], suffix: [2, '\u{1F600}x'], suffixIndex: 0, value: -3n }],
        [[`${'9'.repeat(40)}`, 0, `1${'0'.repeat(40)}`], { negative: false, digits: [0, '9'.repeat(40)], suffix: [40, ''], suffixIndex: null, value: 10n ** 40n - 1n }],
    ];
    const span = ([offset, text]) => ({ offset, length: text.length, text });
    for (const [args, expected] of cases)
        assert.deepEqual(probo.intInRange.parse(...args),
            { ...expected, digits: span(expected.digits), suffix: span(expected.suffix) }, args[0]);
    for (let i = 0; i < 300; ++i) {
        const value = BigInt(below(2 ** 31)) * BigInt(below(2 ** 31)) - 2n ** 61n;
        const suffix = pick(['', 'k', 'Mi']);
        const parts = probo.intInRange.parse(`${value}${suffix}`, -(2n ** 62n), 2n ** 62n, { suffixes: ['', 'k', 'Mi'] });
        assert.equal(parts.value, value);
        assert.equal(parts.suffix.text, suffix);
    }
});

test('parse answers null where the text cannot reach the module', () => {
    for (const [name, text] of [['ipv4', '1.2.3.4\0'], ['proxy', 'http://h:1\ud800'], ['noproxy', 'a\0'], ['uriAuthority', '\udc00']])
        assert.equal(probo[name].parse(text), null, name);
    assert.equal(probo.intInRange.parse('5\0', 0, 9), null);
});
