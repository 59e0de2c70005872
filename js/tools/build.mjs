#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// Builds the package in dist/ from the library's sources in ../src:
//   probo.wasm  the checkers and their explaining twins, compiled from the
//               sources of libprobo.so.1 and libprobo-explain.so.1 with
//               Debian's emscripten (em++ on PATH, or named by $EMXX);
//   probo.js    the ES module: the JavaScript layer with probo.wasm inlined;
//   probo.d.ts  the TypeScript declarations, with the reason names the
//               module itself reports.
import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { libraryVersion, librarySets, root } from './sources.mjs';

const pkg = fileURLToPath(new URL('..', import.meta.url));
const dist = join(pkg, 'dist');
const MAX_WASM = 96 * 1024;

function fail(message) {
    console.error(`build: ${message}`);
    process.exit(1);
}

// ---- Version: the header's, which package.json must repeat ------------------
const version = libraryVersion();
const manifest = JSON.parse(readFileSync(join(pkg, 'package.json'), 'utf8'));
if (manifest.version !== version)
    fail(`package.json says version ${manifest.version}, include/probo.h says ${version}`);

// ---- Sources, definitions and exports: those of the shared objects ----------
// The module holds both sets: the predicates call the plain checkers, `why`
// calls the twins.  PROBO_WASM_SETS=explain builds the twins alone (the
// predicates then call them with no explanation), to measure the difference.
let sets;
try {
    sets = librarySets();
} catch (error) {
    fail(error.message);
}
const twinsOnly = process.env.PROBO_WASM_SETS === 'explain';
const builds = Object.entries(sets)
    .filter(([name]) => !twinsOnly || name === 'explain')
    .map(([name, set]) => ({ name, ...set }));
const exported = builds.flatMap((b) => b.exports);

// ---- Compile and link ---------------------------------------------------------
const emxx = process.env.EMXX || 'em++';
const env = { ...process.env };
// Debian's emscripten finds its JavaScript helpers (acorn and friends) in
// Debian's Node.js module directory, which another Node.js does not search.
if (existsSync('/usr/share/nodejs'))
    env.NODE_PATH = [env.NODE_PATH, '/usr/share/nodejs'].filter(Boolean).join(':');

function run(args) {
    return new Promise((done) => {
        execFile(emxx, args, { env, maxBuffer: 16 << 20 }, (error, stdout, stderr) => {
            process.stdout.write(stdout);
            process.stderr.write(stderr);
            if (error)
                fail(error.code === 'ENOENT' ? `${emxx} not found: install Debian's emscripten` : `${emxx} failed`);
            done();
        });
    });
}

const compileFlags = [
    '-std=c++17', '-O3', '-DNDEBUG',
    '-fno-exceptions', '-fno-rtti',
    '-Wall', '-Wextra', '-Wpedantic', '-Wshadow', '-Wconversion',
    '-include', join(pkg, 'native', 'ctype-table.h'),
    // One parsing report for every caller: the quiet one, for a caller who
    // asks for no explanation, would add about 19 KiB to the module for
    // time that the calls into it outweigh.
    '-DPROBO_QUIET_PARSING=0',
    '-I', join(root, 'include'),
];
mkdirSync(dist, { recursive: true });
const objects = mkdtempSync(join(tmpdir(), 'probo-wasm-'));
const units = [
    ...builds.flatMap((b) => b.sources.map((source) => ({ source, defines: b.defines, object: join(objects, `${b.name}-${basename(source)}.o`) }))),
    { source: join(pkg, 'native', 'ctype-table.cpp'), defines: [], object: join(objects, 'ctype-table.o') },
];
await Promise.all(units.map((u) => run([...compileFlags, ...u.defines, '-c', u.source, '-o', u.object])));

const wasmFile = join(dist, 'probo.wasm');
await run([
    '-O3', ...units.map((u) => u.object), '-o', wasmFile,
    '--no-entry', '-sSTANDALONE_WASM',
    `-sEXPORTED_FUNCTIONS=${[...exported, 'malloc', 'free'].map((name) => `_${name}`).join(',')}`,
    '-sMALLOC=emmalloc',
    '-sALLOW_MEMORY_GROWTH', '-sINITIAL_MEMORY=262144', '-sTOTAL_STACK=65536',
]);
rmSync(objects, { recursive: true, force: true });

const wasm = readFileSync(wasmFile);
if (wasm.length >= MAX_WASM)
    fail(`probo.wasm is ${wasm.length} bytes, more than the ${MAX_WASM} it may take`);

// ---- What the module holds -----------------------------------------------------
const module = new WebAssembly.Module(wasm);
const imports = WebAssembly.Module.imports(module).map((i) => `${i.module}.${i.name}`);
if (imports.some((name) => name !== 'env.emscripten_notify_memory_growth'))
    fail(`probo.wasm needs imports the JavaScript layer does not give: ${imports.join(', ')}`);
const instance = new WebAssembly.Instance(module, { env: { emscripten_notify_memory_growth() {} } });
const c = instance.exports;
for (const name of [...exported, 'malloc', 'free'])
    if (typeof c[name] !== 'function')
        fail(`probo.wasm does not export ${name}`);
c._initialize?.();

// The reason names, read from the module's own table.
const memory = () => new Uint8Array(c.memory.buffer);
const cString = (address) => {
    const bytes = memory();
    let end = address;
    while (bytes[end] !== 0)
        ++end;
    return new TextDecoder().decode(bytes.subarray(address, end));
};
const reasonNames = [];
for (let reason = 1; reason < 256; ++reason) {
    const name = c.probo_reason_name(reason);
    if (name !== 0)
        reasonNames.push(cString(name));
}
if (reasonNames.length === 0)
    fail('probo.wasm names no reasons');

// ---- The module and its declarations ---------------------------------------------
const fill = (text, values) => {
    for (const [key, value] of Object.entries(values)) {
        if (!text.includes(key))
            fail(`placeholder ${key} missing`);
        text = text.replaceAll(key, value);
    }
    return text;
};
writeFileSync(join(dist, 'probo.js'), fill(readFileSync(join(pkg, 'lib', 'probo.js'), 'utf8'), {
    '@PROBO_WASM_BASE64@': wasm.toString('base64'),
    '@PROBO_VERSION@': version,
}));
writeFileSync(join(dist, 'probo.d.ts'), fill(readFileSync(join(pkg, 'lib', 'probo.d.ts'), 'utf8'), {
    '@PROBO_REASON_NAMES@': reasonNames.map((name) => `\n    | '${name}'`).join(''),
    '@PROBO_VERSION@': version,
}));

console.log(`build: dist/probo.wasm ${wasm.length} bytes, dist/probo.js, dist/probo.d.ts (probo ${version})`);
