// SPDX-License-Identifier: MIT
// The module against the explaining library built natively from the same
// sources: for thousands of generated texts of every family, the answer,
// the reason name and the offset must be the C library's, the offset turned
// from a UTF-8 byte position into the index of the UTF-16 code unit that
// starts the character holding that byte.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import * as probo from '../dist/probo.js';
import { buildOracle, C_NAMES, unitIndexOf } from '../tools/oracle.mjs';

let oracle = null;
before(() => {
    oracle = buildOracle();
});
after(() => oracle?.remove());

// ---- Generated texts ---------------------------------------------------------

let seed = 0x9e3779b9;
function random() {
    seed ^= seed << 13;
    seed ^= seed >>> 17;
    seed ^= seed << 5;
    return (seed >>> 0) / 4294967296;
}
const below = (n) => Math.floor(random() * n);
const pick = (list) => list[below(list.length)];

// Bytes that sit at the edges of the grammars, and characters of two, three
// and four UTF-8 bytes.
const NOISE = [...'.:/%@[]-_,aZ09fF xg+=\'\t~'.split(''), '\u00e9', '\u20ac', '\u0661', '\u{1F600}', '::', '%2', '..'];

function mutate(text) {
    const units = [...text];
    const rounds = 1 + below(3);
    for (let r = 0; r < rounds; ++r) {
        const at = below(units.length + 1);
        switch (below(4)) {
        case 0: units.splice(at, 1); break;
        case 1: units.splice(at, 0, pick(NOISE)); break;
        case 2: units.splice(at, 1, pick(NOISE)); break;
        default: units.splice(at, 0, units.slice(at, at + 1 + below(4)).join('')); break;
        }
    }
    return units.join('');
}

const SEEDS = {
    fqdn: ['example.com', 'a', 'mail.example.org', '-a.b', 'a-b.c-d', `${'a'.repeat(63)}.b`, `${'ab.'.repeat(84)}abc`],
    user_name: ['root', '_apt', 'a-b_c9', 'x'.repeat(32)],
    ipv4: ['192.0.2.1', '0.0.0.0', '255.255.255.255', '10.1.22.133'],
    ipv4_with_cidr: ['192.0.2.0/24', '0.0.0.0/0', '1.2.3.4/32'],
    ipv4_allow_cidr: ['192.0.2.0/24', '192.0.2.1'],
    ipv6: ['2001:db8::1', '::', '::1', '1:2:3:4:5:6:7:8', '::ffff:192.0.2.1', 'fe80::1%eth0', 'a:b:c:d:e:f:1.2.3.4', '1::'],
    ipv6_with_cidr: ['2001:db8::/32', '::/0', '::/128', 'fe80::1%eth0/64'],
    ipv6_allow_cidr: ['2001:db8::/32', '2001:db8::1'],
    uri_authority: ['user@example.org:8080', 'example.org', 'u:p!@[::1]:80', '[fe80::1%eth0]:1', '10.0.0.1:65535'],
    uri_path_abempty: ['/a/b', '/a%20b', "/~!$&'()*+,;=:@", `/${'seg/'.repeat(80)}`],
    path_abempty: ['/a/b', '/%7E'],
    authority_and_path: ['host:8080/a/b', 'u@h/x%41', '[::1]/'],
    proxy: ['http://proxy:3128', 'HTTPS://u:p@proxy:443', 'socks5://user@[fe80::1%eth0]:1080', 'socks4://10.0.0.1:1080'],
    noproxy: ['.example.com,10.0.0.0/8,::1', 'localhost', 'a,b,c', 'fe80::/10,192.168.0.0/16'],
};

const JS_NAMES = Object.fromEntries(Object.entries(C_NAMES).map(([js, c]) => [c, js]));

const PER_SEED = 400;

function textCalls() {
    const calls = [];
    for (const [cName, seeds] of Object.entries(SEEDS)) {
        for (const value of seeds) {
            for (let i = 0; i < PER_SEED; ++i) {
                const text = i === 0 ? value : mutate(value);
                if (cName === 'uri_authority') {
                    const requirePort = below(2) === 1;
                    calls.push({ cName, cArgs: [text, requirePort ? '1' : '0'], jsName: 'uriAuthority', jsArgs: [text, { requirePort }] });
                } else {
                    calls.push({ cName, cArgs: [text], jsName: JS_NAMES[cName], jsArgs: [text] });
                }
            }
        }
    }
    return calls;
}

function intCalls() {
    const calls = [];
    const BOUNDS = [['0', '65535'], ['-10', '10'], ['1', '512'], ['-99999999999999999999', '-5'], ['100', '100']];
    const SUFFIXES = [null, ['k', 'M', 'G'], ['', 's', 'ms'], ['\u20ac'], ['\u{1F600}', '\u00e9x'], []];
    const VALUES = ['8080', '0', '-5', '64M', '100ms', '5\u20ac', '7\u{1F600}', '12\u00e9x', '-99999999999999999999'];
    for (const value of VALUES) {
        for (let i = 0; i < PER_SEED; ++i) {
            const text = i === 0 ? value : mutate(value);
            const [min, max] = pick(BOUNDS);
            const suffixes = pick(SUFFIXES);
            if (suffixes === null)
                calls.push({ cName: 'int', cArgs: [text, min, max], jsName: 'intInRange', jsArgs: [text, min, max] });
            else
                calls.push({ cName: 'int_with_suffix', cArgs: [text, min, max, ...suffixes], jsName: 'intInRange', jsArgs: [text, min, max, { suffixes }] });
        }
    }
    return calls;
}

function compare(calls) {
    // Texts with NUL or lone surrogates have no C form; mutations make none.
    const expected = oracle.ask(calls);
    let rejected = 0;
    const reasons = new Set();
    calls.forEach((call, i) => {
        const want = expected[i];
        const check = probo[call.jsName];
        const label = `${call.jsName}(${JSON.stringify(call.jsArgs)})`;
        assert.equal(check(...call.jsArgs), want.answer, label);
        const why = check.why(...call.jsArgs);
        if (want.answer) {
            assert.equal(why, null, label);
            return;
        }
        ++rejected;
        reasons.add(want.reason);
        assert.deepEqual({ reason: why?.reason, offset: why?.offset },
            { reason: want.reason, offset: unitIndexOf(call.jsArgs[0], want.offset) }, label);
    });
    return { rejected, reasons };
}

test('every checker answers and explains as the native explaining library', (t) => {
    if (oracle === null)
        return t.skip('no C++ compiler ($CXX, else c++)');
    const { rejected, reasons } = compare(textCalls());
    // The texts reach far into the grammars: most reasons are met.
    assert.ok(rejected > 1000, `only ${rejected} rejections`);
    assert.ok(reasons.size >= 50, `only ${reasons.size} reasons met: ${[...reasons].join(' ')}`);
});

test('intInRange answers and explains as the native explaining library', (t) => {
    if (oracle === null)
        return t.skip('no C++ compiler ($CXX, else c++)');
    const { reasons } = compare(intCalls());
    for (const reason of ['number-missing', 'number-leading-zero', 'number-too-small', 'number-too-large', 'suffix-not-allowed'])
        assert.ok(reasons.has(reason), `${reason} never met`);
});
