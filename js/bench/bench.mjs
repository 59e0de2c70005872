#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// Times ipv4, ipv6, fqdn and userName against what a JavaScript developer
// would use instead: validator's isIP and isFQDN, and a regular expression
// for user names.  Every pass checks PASS_SIZE distinct values, and no value
// is checked twice in a run (by either side), so no cache of answers helps.
// The times include the text's crossing into WebAssembly.
//
//   node bench/bench.mjs [--passes N] [--readme]
//
// --readme writes the table into README.md between the bench markers.
import { readFileSync, writeFileSync } from 'node:fs';
import { arch, cpus, platform } from 'node:os';
import { fileURLToPath } from 'node:url';
import validator from 'validator';

const probo = await import(process.env.PROBO_MODULE ?? '../dist/probo.js');

const PASS_SIZE = 8192;
const args = process.argv.slice(2);
const passesArg = args.indexOf('--passes');
const PASSES = passesArg >= 0 ? Number(args[passesArg + 1]) : 25;
const WARMUP_PASSES = 5;

// ---- Values -------------------------------------------------------------------
// A seeded generator, so every run checks values of the same kinds; about
// one value in eight is malformed, as typed input is.

let seed = 0x2545f491;
function random() {
    seed ^= seed << 13;
    seed ^= seed >>> 17;
    seed ^= seed << 5;
    return (seed >>> 0) / 4294967296;
}
const below = (n) => Math.floor(random() * n);
const pick = (s) => s[below(s.length)];
const run = (alphabet, min, max) => {
    let out = '';
    for (let n = min + below(max - min + 1); n > 0; --n)
        out += pick(alphabet);
    return out;
};
const malformed = () => below(8) === 0;

const HEX = '0123456789abcdef';
const LOWER = 'abcdefghijklmnopqrstuvwxyz';
const NAME = `${LOWER}0123456789`;

const makers = {
    ipv4() {
        const octets = [below(256), below(256), below(256), below(256)].map(String);
        if (malformed())
            octets[below(4)] = pick(['256', '300', '01', '999', '']);
        return octets.join('.');
    },
    ipv6() {
        const groups = Array.from({ length: 8 }, () => run(HEX, 1, 4));
        if (below(2) === 0) {
            const from = below(7);
            groups.splice(from, 1 + below(7 - from), '');
            if (from === 0)
                groups.unshift('');
            if (groups.at(-1) === '')
                groups.push('');
        }
        if (malformed())
            groups[below(groups.length)] = pick(['12345', 'g', ':', '1.2']);
        return groups.join(':');
    },
    fqdn() {
        const labels = Array.from({ length: 2 + below(3) }, () => run(NAME, 2, 12));
        labels.push(run(LOWER, 2, 6));
        if (malformed())
            labels[below(labels.length)] += pick(['_', '-', '..', ' ']);
        return labels.join('.');
    },
    userName() {
        let name = pick(`${LOWER}_`) + run(`${NAME}_-`, 2, 15);
        if (malformed())
            name = pick(['A', '9', '-', 'x.']) + name;
        return name;
    },
};

const seen = new Map(Object.keys(makers).map((kind) => [kind, new Set()]));
function freshValues(kind) {
    const used = seen.get(kind);
    const values = [];
    while (values.length < PASS_SIZE) {
        const value = makers[kind]();
        if (!used.has(value)) {
            used.add(value);
            values.push(value);
        }
    }
    return values;
}

// ---- Contenders ---------------------------------------------------------------

const USER_NAME = /^[a-z_][a-z0-9_-]{0,31}$/;
const contests = [
    { kind: 'ipv4', ours: probo.ipv4, peer: (s) => validator.isIP(s, 4), peerName: 'validator.isIP(s, 4)', goal: 0.9 },
    { kind: 'ipv6', ours: probo.ipv6, peer: (s) => validator.isIP(s, 6), peerName: 'validator.isIP(s, 6)', goal: 0.5 },
    { kind: 'fqdn', ours: probo.fqdn, peer: (s) => validator.isFQDN(s), peerName: 'validator.isFQDN(s)', goal: 0.3 },
    { kind: 'userName', ours: probo.userName, peer: (s) => USER_NAME.test(s), peerName: `${USER_NAME}.test(s)`, goal: 1.0 },
];

function timePass(check, values) {
    let accepted = 0;
    const start = process.hrtime.bigint();
    for (let i = 0; i < values.length; ++i)
        if (check(values[i]))
            ++accepted;
    const ns = Number(process.hrtime.bigint() - start);
    return { perCall: ns / values.length, accepted };
}

const median = (xs) => {
    const s = [...xs].sort((a, b) => a - b);
    return s[s.length >> 1];
};

// All values are made before any timing, so the passes time only checks.
const plan = contests.map((contest) => ({
    ...contest,
    passes: Array.from({ length: WARMUP_PASSES + PASSES }, () => ({
        ours: freshValues(contest.kind),
        peer: freshValues(contest.kind),
    })),
}));

const rows = [];
for (const contest of plan) {
    const times = { ours: [], peer: [] };
    const ratios = [];
    const accepted = { ours: 0, peer: 0 };
    contest.passes.forEach((pass, index) => {
        // Alternate which side goes first, so neither always runs warm.
        const order = index % 2 === 0 ? ['ours', 'peer'] : ['peer', 'ours'];
        const perCall = {};
        for (const side of order) {
            const result = timePass(contest[side], pass[side]);
            perCall[side] = result.perCall;
            if (index >= WARMUP_PASSES) {
                times[side].push(result.perCall);
                accepted[side] += result.accepted;
            }
        }
        // The two sides of one pass ran back to back, on a machine in the
        // same state: their ratio is steadier than a ratio of medians.
        if (index >= WARMUP_PASSES)
            ratios.push(perCall.ours / perCall.peer);
    });
    const ours = median(times.ours);
    const peer = median(times.peer);
    const checked = PASSES * PASS_SIZE;
    rows.push({
        kind: contest.kind,
        peerName: contest.peerName,
        ours,
        peer,
        ratio: median(ratios),
        goal: contest.goal,
        accepted: `${(100 * accepted.ours / checked).toFixed(1)}% / ${(100 * accepted.peer / checked).toFixed(1)}%`,
    });
}

// ---- Report -------------------------------------------------------------------

const cpu = cpus()[0]?.model?.trim() ?? 'unknown processor';
const lines = [
    `Node.js ${process.version} on ${platform()} ${arch()}, ${cpu}; ${PASSES} timed passes of ${PASS_SIZE} distinct values per side and checker; the times are medians over the passes, the ratio the median of the passes' ratios:`,
    '',
    '| probo | peer | probo ns/call | peer ns/call | ratio | goal | accepted (probo / peer) |',
    '|---|---|---:|---:|---:|---:|---:|',
    ...rows.map((r) => `| \`${r.kind}\` | \`${r.peerName}\` | ${r.ours.toFixed(1)} | ${r.peer.toFixed(1)} | ${r.ratio.toFixed(2)}× | ≤ ${r.goal.toFixed(1)}× | ${r.accepted} |`),
];
const table = lines.join('\n');
console.log(table);

if (args.includes('--readme')) {
    const readme = fileURLToPath(new URL('../README.md', import.meta.url));
    const text = readFileSync(readme, 'utf8');
    const begin = '<!-- bench:begin -->';
    const end = '<!-- bench:end -->';
    const from = text.indexOf(begin);
    const to = text.indexOf(end);
    if (from < 0 || to < from)
        throw new Error('README.md has no bench markers');
    writeFileSync(readme, `${text.slice(0, from + begin.length)}\n${table}\n${text.slice(to)}`);
    console.log('README.md updated');
}
