// SPDX-License-Identifier: MIT
// The public vectors of tests/vectors, as JavaScript strings.  Where their
// sources' rules and the library's part, the library's hold, as in the C
// tests: white space is never allowed in an address, a zone index is allowed
// after "fe80:", a prefix length needs a checker that allows one, two
// hyphens in a row are refused in a host name while a leading hyphen is
// not.  A vector whose bytes are not UTF-8 has no JavaScript string and is
// left to the C tests; one holding NUL is rejected here for that NUL.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import assert from 'node:assert/strict';

import * as probo from '../dist/probo.js';
import { root } from '../tools/sources.mjs';

const utf8 = new TextDecoder('utf-8', { fatal: true });

function readVectors(file) {
    const lines = readFileSync(join(root, 'tests', 'vectors', file), 'latin1').split('\n').slice(1);
    const rows = [];
    let skipped = 0;
    lines.forEach((line, index) => {
        if (line === '')
            return;
        const [field, ...verdicts] = line.split('\t');
        const bytes = [];
        for (let i = 0; i < field.length; ++i) {
            if (field[i] === '\\' && field[i + 1] === 'x') {
                bytes.push(parseInt(field.slice(i + 2, i + 4), 16));
                i += 3;
            } else if (field[i] === '\\' && field[i + 1] === '\\') {
                bytes.push(0x5c);
                ++i;
            } else {
                bytes.push(field.charCodeAt(i));
            }
        }
        let text;
        try {
            text = utf8.decode(new Uint8Array(bytes));
        } catch {
            ++skipped;
            return;
        }
        rows.push({ text, verdicts: verdicts.slice(0, -1).map(Number), line: index + 2 });
    });
    return { rows, skipped };
}

function expectRows(file, check, expected) {
    const { rows } = readVectors(file);
    assert.ok(rows.length > 20, `${file}: ${rows.length} rows`);
    for (const row of rows) {
        const want = expected(row);
        assert.equal(check(row.text), want, `${file}:${row.line} ${JSON.stringify(row.text)}`);
        // The explanation agrees with the answer.
        assert.equal(check.why(row.text) === null, want, `${file}:${row.line} why`);
    }
}

const holdsNul = (text) => text.includes('\0');

test('IPv6 vectors', () => {
    for (const file of ['ipv6.tsv', 'ipv6-jsonschema.tsv']) {
        expectRows(file, probo.ipv6, ({ text, verdicts }) => {
            if (text.includes(' ') || text.includes('/') || holdsNul(text))
                return false;
            if (text === '1::1.2.3.4' || text === 'fe80::a%eth1')
                return true;
            return verdicts[0] === 1;
        });
    }
});

test('IPv4 vectors', () => {
    expectRows('ipv4.tsv', probo.ipv4, ({ text, verdicts }) =>
        !text.includes('/') && !holdsNul(text) && verdicts[0] === 1);
    const { rows } = readVectors('ipv4.tsv');
    const nul = rows.find((row) => holdsNul(row.text));
    assert.deepEqual(probo.ipv4.why(nul.text)?.reason, 'nul-character');
    for (const row of rows.filter((r) => r.text.includes('/')))
        assert.equal(probo.ipv4WithCidr(row.text), true, row.text);
});

test('inet_pton vectors', () => {
    expectRows('inet_pton-glibc.tsv', probo.ipv4, ({ verdicts }) => verdicts[0] === 1);
    expectRows('inet_pton-glibc.tsv', probo.ipv6, ({ verdicts }) => verdicts[1] === 1);
});

test('host name vectors', () => {
    expectRows('hostname.tsv', probo.fqdn, ({ text, verdicts }) => {
        if (text.includes('--'))
            return false;
        if (text === '-hostname')
            return true;
        return verdicts[0] === 1;
    });
});
