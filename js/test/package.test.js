// SPDX-License-Identifier: MIT
// The package as a user gets it: packed, installed offline from the tarball
// into a new project, imported by name, and its declarations type-checked
// against a program that uses every export.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';

const pkg = fileURLToPath(new URL('..', import.meta.url));
let scratch;
let tarball;
let packed;

before(() => {
    scratch = mkdtempSync(join(tmpdir(), 'probo-package-'));
    // The package as built: no rebuild here, other tests are reading dist/.
    const [info] = JSON.parse(execFileSync('npm', ['pack', '--ignore-scripts', '--json', '--pack-destination', scratch], { cwd: pkg }));
    tarball = join(scratch, info.filename);
    packed = info;
    const project = join(scratch, 'project');
    execFileSync('mkdir', [project]);
    writeFileSync(join(project, 'package.json'), JSON.stringify({ name: 'scratch', private: true, type: 'module' }));
    execFileSync('npm', ['install', '--offline', '--no-audit', '--no-fund', tarball], { cwd: project });
});

after(() => rmSync(scratch, { recursive: true, force: true }));

test('the tarball holds the module, the wasm, the declarations, the README, its picture and the licence', () => {
    const files = packed.files.map((f) => f.path).sort();
    assert.deepEqual(files, ['LICENSE', 'README.md', 'dist/probo.d.ts', 'dist/probo.js', 'dist/probo.wasm', 'doc/demo.png', 'package.json']);
    const wasm = packed.files.find((f) => f.path === 'dist/probo.wasm');
    assert.ok(wasm.size < 96 * 1024, `probo.wasm is ${wasm.size} bytes`);
    const manifest = JSON.parse(readFileSync(join(pkg, 'package.json'), 'utf8'));
    assert.equal(manifest.dependencies, undefined);
    assert.equal(packed.name, 'probo');
});

test('installed offline, it is imported by name and answers at once', () => {
    const project = join(scratch, 'project');
    const out = execFileSync('node', ['--input-type=module', '-e', `
        import probo, { ipv4, intInRange, uriAuthority, version } from 'probo';
        const why = ipv4.why('192.0.2.256');
        console.log(JSON.stringify([ipv4('192.0.2.1'), why.reason, why.offset,
            intInRange('64k', 1, 512n, { suffixes: ['k'] }), uriAuthority('h', { requirePort: true }), version,
            probo.ipv4 === ipv4]));
    `], { cwd: project }).toString();
    assert.deepEqual(JSON.parse(out), [true, 'octet-too-large', 10, true, false, manifest().version, true]);
    // The wasm file is there for those who load it themselves.
    const bytes = readFileSync(join(project, 'node_modules', 'probo', 'dist', 'probo.wasm'));
    assert.ok(WebAssembly.validate(bytes));
});

// TypeScript is one of the development tools `npm ci` installs; without it
// the test says so instead of failing on a missing compiler.
const tsc = join(pkg, 'node_modules', 'typescript', 'bin', 'tsc');
const noTypescript = !existsSync(tsc) && 'typescript is not installed: run npm ci in js/ first';

test('the declarations type-check a program that uses every export', { skip: noTypescript }, () => {
    const project = join(scratch, 'project');
    writeFileSync(join(project, 'use.ts'), `
        import * as probo from 'probo';
        import type { Explanation, Reason } from 'probo';
        const text: string = '192.0.2.1';
        const answers: boolean[] = [
            probo.fqdn(text), probo.userName(text), probo.ipv4(text), probo.ipv4WithCidr(text),
            probo.ipv4AllowCidr(text), probo.ipv6(text), probo.ipv6WithCidr(text), probo.ipv6AllowCidr(text),
            probo.uriAuthority(text), probo.uriAuthority(text, { requirePort: true }),
            probo.uriPathAbempty(text), probo.pathAbempty(text), probo.authorityAndPath(text),
            probo.proxy(text), probo.noproxy(text),
            probo.intInRange(text, 0, '10', { suffixes: ['k'] }), probo.intInRange(text, 0n, 10),
        ];
        const why: Explanation | null = probo.ipv4.why(text);
        const reason: Reason | undefined = why?.reason;
        const octet: Reason = 'octet-too-large';
        const offset: number | undefined = probo.intInRange.why(text, 1, 2)?.offset;
        const size: number = probo.memoryBytes();
        const version: string = probo.version;
        const whole: boolean = probo.default.proxy('') && probo.default.intInRange('1', 0, 1);
        console.log(answers, reason, octet, offset, size, version, whole);
        // The parts of accepted values, typed.
        const address: probo.Address | null = probo.ipv6AllowCidr.parse(text);
        const bytes: Uint8Array | undefined = address?.bytes;
        const zone: string | undefined = address?.zone?.text;
        const proxied = probo.proxy.parse('http://h:1');
        const port: number | null = proxied?.present ? proxied.authority.portNumber : null;
        const scheme: 'http' | 'https' | 'socks4' | 'socks5' | undefined = proxied?.present ? proxied.scheme : undefined;
        const host: probo.HostKind | null | undefined = probo.uriAuthority.parse(text, { requirePort: true })?.hostKind;
        const path: string | undefined = probo.authorityAndPath.parse('h/p')?.path.text;
        const kinds: string[] = probo.noproxy.parse('a,::1')?.entries.map((e) => e.kind) ?? [];
        const value: bigint | undefined = probo.intInRange.parse('5k', 0, 9, { suffixes: ['k'] })?.value;
        console.log(bytes, zone, port, scheme, host, path, kinds, value);
        // @ts-expect-error a host name has no parts to give
        probo.fqdn.parse(text);
        // @ts-expect-error an empty proxy setting has no authority
        const none: probo.Authority = probo.proxy.parse('')!.authority;
        console.log(none);
        // @ts-expect-error a reason the library does not have
        const wrong: Reason = 'no-such-reason';
        // @ts-expect-error the value must be a string
        probo.ipv4(5);
        console.log(wrong);
    `);
    execFileSync('node', [tsc, '--noEmit', '--strict', '--target', 'es2022', '--module', 'nodenext',
        '--moduleResolution', 'nodenext', 'use.ts'], { cwd: project, stdio: 'inherit' });
});

test('the packed README links only to what the tarball holds', () => {
    const installed = join(scratch, 'project', 'node_modules', 'probo');
    const readme = readFileSync(join(installed, 'README.md'), 'utf8');
    const targets = [...readme.matchAll(/\]\(([^)\s]*)/g)].map((m) => m[1]);
    assert.ok(targets.length > 0);
    const files = packed.files.map((f) => f.path);
    for (const target of targets)
        assert.ok(files.includes(target.replace(/^\.\//, '').replace(/#.*/, '')), `README links to ${target}`);
});

test('the README\'s page example counts characters, an emoji as one', () => {
    // The example as written, on a stand-in field, with the package and with
    // a stand-in proxy whose fault follows two emoji (four code units).
    const project = join(scratch, 'project');
    const readme = readFileSync(join(project, 'node_modules', 'probo', 'README.md'), 'utf8');
    const example = readme.match(/<script type="module">\n([^]*?)<\/script>/)[1];
    assert.match(example, /from '\.\/node_modules\/probo\/dist\/probo\.js'/);
    writeFileSync(join(project, 'field.mjs'), `
        const stand = { value: '', validity: null, listener: null,
            addEventListener(type, listener) { this.listener = listener; },
            setCustomValidity(message) { this.validity = message; } };
        globalThis.document = { querySelector: (selector) => (selector === '#proxy' ? stand : null) };
        export function type(value) { stand.value = value; stand.listener(); return stand.validity; }`);
    writeFileSync(join(project, 'stand-in.mjs'), `
        export const proxy = { why: (value) => ({ offset: value.indexOf('!'), message: 'stand-in' }) };`);
    const run = (module, values) => {
        writeFileSync(join(project, 'example.mjs'), `import { type } from './field.mjs';
            ${example.replace('./node_modules/probo/dist/probo.js', module)}
            console.log(JSON.stringify(${JSON.stringify(values)}.map(type)));`);
        return JSON.parse(execFileSync('node', ['example.mjs'], { cwd: project }).toString());
    };
    assert.deepEqual(run('./stand-in.mjs', ['\u{1F600}\u{1F600}!', 'a!']), ['character 3: stand-in', 'character 2: stand-in']);
    const [accepted, rejected] = run('probo', ['http://proxy.example:3128', 'http://proxy.example']);
    assert.equal(accepted, '');
    assert.equal(rejected, `character 21: ${execFileSync('node', ['--input-type=module', '-e',
        "import { proxy } from 'probo'; console.log(proxy.why('http://proxy.example').message)"], { cwd: project }).toString().trim()}`);
});

function manifest() {
    return JSON.parse(readFileSync(join(pkg, 'package.json'), 'utf8'));
}
