// SPDX-License-Identifier: MIT
// How texts cross into the module: long texts, texts on either side of the
// size of the reused buffer, texts outside ASCII, and memory that stays put
// however many calls are made.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import * as probo from '../dist/probo.js';

const MiB = 1 << 20;

test('a 1 MiB path is checked whole, ASCII or not', () => {
    const path = '/a'.repeat(MiB / 2);
    assert.equal(probo.pathAbempty(path), true);
    assert.equal(probo.pathAbempty.why(path), null);
    assert.deepEqual(probo.pathAbempty.why(`${path} `), {
        reason: 'trailing-white-space', message: probo.pathAbempty.why('/a ').message, offset: MiB,
    });
    assert.equal(probo.pathAbempty(`${path}%4`), false);
    assert.equal(probo.pathAbempty.why(`${path}%4`).reason, 'escape-truncated');
    // The fault after a megabyte of ASCII, then after a text of 3-byte characters.
    assert.equal(probo.pathAbempty.why(`${path}\u20ac`).offset, MiB);
    const escaped = '/%E2%82%AC'.repeat(MiB / 10);
    assert.equal(probo.uriPathAbempty(escaped), true);
    assert.equal(probo.authorityAndPath(`host:8080${path}`), true);
    assert.equal(probo.authorityAndPath.why(`host:8080${path}\u{1F600}`).offset, 9 + MiB);
});

test('long texts of the other checkers are refused at their limits', () => {
    const long = 'a'.repeat(MiB);
    assert.deepEqual(probo.fqdn.why(long).reason, 'label-too-long');
    assert.equal(probo.noproxy(long), false);
    assert.equal(probo.proxy(`http://${long}:1`), false);
    assert.equal(probo.userName.why(long).offset, 32);
    assert.equal(probo.userName.why(`${'\u00e9'.repeat(MiB)}`).offset, 0);
    assert.equal(probo.intInRange('1'.repeat(MiB), 0, '1'.repeat(MiB)), true);
    assert.equal(probo.intInRange.why(`${'1'.repeat(MiB)}2`, 0, '1'.repeat(MiB)).offset, MiB);
});

test('texts on either side of the reused buffer', () => {
    // The buffer holds 16384 bytes: 16383 ASCII code units and the NUL.
    for (const n of [16382, 16383, 16384, 16385, 5461, 5462, 5463]) {
        const ascii = `/${'b'.repeat(n - 1)}`;
        assert.equal(probo.pathAbempty(ascii), true, `${n} ASCII`);
        assert.equal(probo.pathAbempty.why(`${ascii} `).offset, n, `${n} ASCII and a space`);
        // Three UTF-8 bytes a code unit: the encoder's room is checked too.
        const wide = `5${'\u20ac'.repeat(n - 1)}`;
        const suffixes = [`${'\u20ac'.repeat(n - 1)}`];
        assert.equal(probo.intInRange(wide, 0, 9, { suffixes }), true, `${n} wide`);
        assert.equal(probo.intInRange.why(`${wide}x`, 0, 9, { suffixes }).offset, n, `${n} wide and x`);
    }
});

test('each explanation stands alone: nothing of a call is left for the next', () => {
    assert.equal(probo.fqdn.why('\u00e9\u00e9\u00e9 ').offset, 0);
    assert.equal(probo.fqdn.why('abc d').offset, 3);
    assert.equal(probo.fqdn.why('a\0').reason, 'nul-character');
    assert.equal(probo.fqdn.why('ab..').reason, 'label-empty');
    assert.equal(probo.fqdn.why('ab'), null);
    assert.equal(probo.intInRange.why('5\u20ac', 0, 9).offset, 1);
    assert.equal(probo.intInRange.why('12x', 0, 99).offset, 2);
    // A call that throws leaves the next one as it would be.
    assert.throws(() => probo.intInRange('5', 0, 9, { suffixes: ['k', 1] }), TypeError);
    assert.equal(probo.intInRange('5k', 0, 9, { suffixes: ['k'] }), true);
});

test('an unknown option and a number bound that is not exact say what to write instead', () => {
    for (const call of [(f) => f('host:1', { require_port: true }), (f) => f('host:1', { requirePort: true, port: 1 })])
        for (const f of [probo.uriAuthority, probo.uriAuthority.why])
            assert.throws(() => call(f), (e) => e instanceof TypeError && /"(require_port|port)".*requirePort/.test(e.message));
    assert.throws(() => probo.intInRange('5', 0, 9, { suffix: ['k'] }), { name: 'TypeError', message: /"suffix".*suffixes/ });
    for (const bound of [2 ** 53, -(2 ** 53), 1e21, 0.5, NaN])
        for (const f of [probo.intInRange, probo.intInRange.why])
            assert.throws(() => f('5', bound, 9), { name: 'RangeError', message: /lower bound.*safe integer.*a string or a bigint/ });
    // The bound that was meant, written so that it is exact.
    assert.equal(probo.intInRange('9007199254740993', 0, '9007199254740993'), true);
    assert.equal(probo.intInRange('9007199254740993', 0, 9007199254740993n), true);
});

test('a million calls leave the memory as the first thousand did', () => {
    const huge = `/${'x'.repeat(MiB)}`;
    const long = `/${'y'.repeat(64 << 10)}`;
    const longWide = `h${long}\u00e9`;
    const big = (i, text) => (i % 50000 < 10 ? huge : i % 1000 < 10 ? long : text);
    const calls = [
        (i) => probo.ipv4(`10.${i & 255}.${(i >> 8) & 255}.${i % 300}`),
        (i) => probo.ipv6.why(`fe80::${i.toString(16)}%eth${i % 20}`),
        (i) => probo.fqdn(`h${i}.example.org`),
        (i) => probo.userName.why(`u\u00e9${i}`),
        (i) => probo.intInRange.why(String(i), 0, 999999, { suffixes: ['', 'k', '\u20ac'] }),
        (i) => probo.uriAuthority(`u:p@h${i}:${i % 70000}`, { requirePort: true }),
        (i) => probo.noproxy(`.a${i}.org,10.0.0.0/${i % 40}`),
        (i) => probo.proxy.why(`socks5://h${i}:1080\0`),
        // texts longer than the reused buffer take a block of their own
        (i) => probo.pathAbempty(big(i, `/p/${i}`)),
        (i) => probo.authorityAndPath.why(i % 1000 < 10 ? longWide : `h:${i}/\ud800`),
    ];
    const run = (from, to) => {
        for (let i = from; i < to; ++i)
            calls[i % calls.length](i);
    };
    run(0, 1000);
    const settled = probo.memoryBytes();
    run(1000, 1000000);
    assert.equal(probo.memoryBytes(), settled);
});
