// SPDX-License-Identifier: MIT
// The native oracle of the tests: the explaining twins compiled for this
// machine from the sources of libprobo-explain.so.1 (native/oracle.cpp reads
// calls on standard input and prints what the twins found), and the
// translation of the package's calls and answers into its terms.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { librarySets, root } from './sources.mjs';

const encoder = new TextEncoder();
const hex = (text) => `x${Buffer.from(encoder.encode(text)).toString('hex')}`;

// The JavaScript names of the checkers and the C names of their twins.
export const C_NAMES = {
    fqdn: 'fqdn', userName: 'user_name', ipv4: 'ipv4', ipv4WithCidr: 'ipv4_with_cidr',
    ipv4AllowCidr: 'ipv4_allow_cidr', ipv6: 'ipv6', ipv6WithCidr: 'ipv6_with_cidr',
    ipv6AllowCidr: 'ipv6_allow_cidr', uriAuthority: 'uri_authority', uriPathAbempty: 'uri_path_abempty',
    pathAbempty: 'path_abempty', authorityAndPath: 'authority_and_path', proxy: 'proxy', noproxy: 'noproxy',
    intInRange: 'int',
};

// The UTF-16 index of the character that holds byte `offset` of the
// text's UTF-8 form (its length for the offset just past the end), counted
// character by character: the package's offset for the C library's.
export function unitIndexOf(text, offset) {
    let bytes = 0;
    let index = 0;
    for (const character of text) {
        bytes += encoder.encode(character).length;
        if (bytes > offset)
            return index;
        index += character.length;
    }
    return text.length;
}

// A text the C library can be given: a string without NUL and without
// a surrogate out of its pair.
function cText(value) {
    if (typeof value !== 'string' || value.includes('\0'))
        return false;
    for (let i = 0; i < value.length; ++i) {
        const u = value.charCodeAt(i);
        if (u >= 0xd800 && u <= 0xdbff) {
            const next = value.charCodeAt(i + 1);
            if (!(next >= 0xdc00 && next <= 0xdfff))
                return false;
            ++i;
        } else if (u >= 0xdc00 && u <= 0xdfff) {
            return false;
        }
    }
    return true;
}

// The C call for a call of the package, or null when it has none (its
// arguments are not C texts, or the package throws before any call).
export function cCall(name, args) {
    const [text, ...rest] = args;
    if (!(name in C_NAMES) || !cText(text))
        return null;
    if (name === 'uriAuthority') {
        const options = rest[0];
        if (rest.length > 1 || (options !== undefined && (options === null || typeof options !== 'object')))
            return null;
        return { cName: 'uri_authority', cArgs: [text, options?.requirePort ? '1' : '0'] };
    }
    if (name === 'intInRange') {
        const [min, max, options] = rest;
        const bound = (b) => (typeof b === 'bigint' || (typeof b === 'number' && Number.isInteger(b)) ? BigInt(b).toString()
            : typeof b === 'string' ? b : null);
        const bounds = [bound(min), bound(max)];
        if (bounds.some((b) => b === null || !cText(b)))
            return null;
        if (options === undefined || options.suffixes === undefined)
            return { cName: 'int', cArgs: [text, ...bounds] };
        const suffixes = options.suffixes;
        if (!Array.isArray(suffixes) || !suffixes.every(cText))
            return null;
        return { cName: 'int_with_suffix', cArgs: [text, ...bounds, ...suffixes] };
    }
    return rest.length === 0 ? { cName: C_NAMES[name], cArgs: [text] } : null;
}

// An oracle built in a directory of its own, or null when this machine has
// no C++ compiler ($CXX, else c++).
export function buildOracle() {
    const compiler = process.env.CXX || 'c++';
    if (spawnSync(compiler, ['--version']).status !== 0)
        return null;
    const dir = mkdtempSync(join(tmpdir(), 'probo-oracle-'));
    const program = join(dir, 'oracle');
    const { explain } = librarySets();
    execFileSync(compiler, [
        '-std=c++17', '-O1', '-fno-exceptions', '-fno-rtti', ...explain.defines,
        '-I', join(root, 'include'), ...explain.sources,
        fileURLToPath(new URL('../native/oracle.cpp', import.meta.url)), '-o', program,
    ], { stdio: 'inherit' });
    return {
        // For each { cName, cArgs }: { answer, reason, offset } with the
        // offset in bytes, as the C library gives them.
        ask(calls) {
            if (calls.length === 0)
                return [];
            const input = calls.map((call) => [call.cName, ...call.cArgs.map(hex)].join('\t')).join('\n') + '\n';
            const out = execFileSync(program, { input, maxBuffer: 64 << 20, env: { ...process.env, LC_ALL: 'C' } })
                .toString().trimEnd().split('\n');
            if (out.length !== calls.length)
                throw new Error(`the oracle answered ${out.length} of ${calls.length} calls`);
            return out.map((line) => {
                const [answer, reason, offset] = line.split('\t');
                return { answer: answer === '1', reason, offset: Number(offset) };
            });
        },
        remove() {
            rmSync(dir, { recursive: true, force: true });
        },
    };
}

// The table of checks/cases.js with the expectation of every case the C
// library can answer taken from it: { cases, changed }, `changed` listing
// the cases whose written expectation the library no longer gives (the
// table is to be brought up to date; the package is held to the library).
export function resolveCases(oracle, cases) {
    const asked = [];
    cases.forEach(([name, args, expected], index) => {
        const call = typeof expected === 'string' ? null : cCall(name, Array.isArray(args) ? args : [args]);
        if (call !== null)
            asked.push({ index, call });
    });
    const answers = oracle.ask(asked.map((a) => a.call));
    const resolved = [...cases];
    const changed = [];
    asked.forEach(({ index, call }, i) => {
        const { answer, reason, offset } = answers[i];
        const [name, args, written] = cases[index];
        const expected = answer ? true : [reason, unitIndexOf(call.cArgs[0], offset)];
        if (JSON.stringify(expected) !== JSON.stringify(written))
            changed.push({ index, name, args, written, expected });
        resolved[index] = [name, args, expected];
    });
    return { cases: resolved, changed };
}
