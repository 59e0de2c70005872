// SPDX-License-Identifier: MIT
// The table of checks/cases.js, the same one the browser runs: each
// checker's answers and explanations, NUL and surrogates, bad arguments.
// Where the table's written expectation for a text the C library can read
// is no longer what the library gives, the package is held to the library
// (built natively by tools/oracle.mjs) and the stale row is reported.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import * as probo from '../dist/probo.js';
import { cases as written } from '../checks/cases.js';
import { checkCase } from '../checks/run.js';
import { buildOracle, resolveCases } from '../tools/oracle.mjs';

let cases = written;
let oracle = null;
before(() => {
    oracle = buildOracle();
    if (oracle === null)
        return;
    const resolved = resolveCases(oracle, written);
    cases = resolved.cases;
    for (const row of resolved.changed)
        console.log(`# checks/cases.js row ${row.index} (${row.name}): written ${JSON.stringify(row.written)}, the library gives ${JSON.stringify(row.expected)}`);
});
after(() => oracle?.remove());

const names = [...new Set(written.map(([name]) => name))];

for (const name of names) {
    test(`${name}: the table's cases`, () => {
        const failures = cases.filter((c) => c[0] === name).flatMap((c) => checkCase(probo, c));
        assert.deepEqual(failures, []);
    });
}

test('the table covers every checker', () => {
    const checkers = Object.keys(probo).filter((name) => name !== 'default' && typeof probo[name]?.why === 'function');
    assert.equal(checkers.length, 15);
    assert.deepEqual(checkers.filter((name) => !names.includes(name)), []);
});
