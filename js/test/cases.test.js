// SPDX-License-Identifier: MIT
// The table of checks/cases.js, the same one the browser runs: each
// checker's answers and explanations, NUL and surrogates, bad arguments.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import * as probo from '../dist/probo.js';
import { cases } from '../checks/cases.js';
import { checkCase } from '../checks/run.js';

const byChecker = Map.groupBy
    ? Map.groupBy(cases, ([name]) => name)
    : cases.reduce((map, c) => map.set(c[0], [...(map.get(c[0]) ?? []), c]), new Map());

for (const [name, group] of byChecker) {
    test(`${name}: ${group.length} cases`, () => {
        const failures = group.flatMap((c) => checkCase(probo, c));
        assert.deepEqual(failures, []);
    });
}

test('the table covers every checker', () => {
    const checkers = Object.keys(probo).filter((name) => typeof probo[name]?.why === 'function');
    assert.equal(checkers.length, 15);
    assert.deepEqual(checkers.filter((name) => !byChecker.has(name)), []);
});
