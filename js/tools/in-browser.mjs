#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// The package in a real browser: headless Chromium (the one installed on
// this machine, never a download), driven by puppeteer-core, loads the
// page of checks from a local server and reports its results; then the
// demonstration page is opened, typed into, checked, and photographed for
// the README (doc/demo.png, packed with it), and again on a phone's
// 390-pixel-wide screen (dist/demo-390.png, to look at: it must need no
// sideways scrolling).
//
//   node tools/in-browser.mjs            (npm run test:browser)
//
// The browser is $CHROMIUM when set, else the first of chromium,
// chromium-browser, google-chrome on PATH.
import { accessSync, constants, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

import * as probo from '../dist/probo.js';
import { cases } from '../checks/cases.js';
import { partsLine } from '../demo/parts.js';
import { buildOracle, resolveCases } from './oracle.mjs';
import { serve } from './serve.mjs';

const SCREENSHOT = fileURLToPath(new URL('../doc/demo.png', import.meta.url));
const NARROW_SCREENSHOT = fileURLToPath(new URL('../dist/demo-390.png', import.meta.url));
const NARROW = 390;

function findBrowser() {
    if (process.env.CHROMIUM)
        return process.env.CHROMIUM;
    for (const name of ['chromium', 'chromium-browser', 'google-chrome'])
        for (const dir of (process.env.PATH ?? '').split(delimiter)) {
            try {
                accessSync(join(dir, name), constants.X_OK);
                return join(dir, name);
            } catch {
                // not here
            }
        }
    throw new Error('no Chromium found: install Debian\'s chromium or set CHROMIUM');
}

let passed = 0;
const failures = [];
function expect(ok, what) {
    if (ok)
        ++passed;
    else
        failures.push(what);
}

const { server, url } = await serve(0);
const profile = mkdtempSync(join(tmpdir(), 'probo-chromium-'));
let browser;
try {
    browser = await puppeteer.launch({
        executablePath: findBrowser(),
        headless: true,
        userDataDir: profile,
        args: [
            '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
            '--disable-background-networking', '--disable-component-update', '--disable-sync',
            // Chromium will not start as root with its sandbox; nobody else needs this.
            ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
        ],
    });
    console.log(`browser: ${await browser.version()}`);
    const page = await browser.newPage();
    const pageErrors = [];
    page.on('pageerror', (error) => pageErrors.push(error.message));
    page.on('console', (message) => {
        if (message.type() === 'error')
            pageErrors.push(message.text());
    });

    // ---- The table of checks --------------------------------------------------
    // Held to the C library where it can answer, as in Node.
    const oracle = buildOracle();
    if (oracle !== null) {
        const resolved = resolveCases(oracle, cases);
        oracle.remove();
        for (const row of resolved.changed)
            console.log(`checks/cases.js row ${row.index} (${row.name}): written ${JSON.stringify(row.written)}, the library gives ${JSON.stringify(row.expected)}`);
        const expected = resolved.cases.map(([, , e]) => e);
        await page.evaluateOnNewDocument((e) => { window.proboExpected = e; }, expected);
    }
    await page.goto(`${url}checks/page.html`);
    await page.waitForFunction(() => window.proboResults !== undefined || document.title === 'error', { timeout: 120000 });
    const results = await page.evaluate(() => window.proboResults);
    console.log(`page of checks: ${results.passed} passed, ${results.failed} failed`);
    passed += results.passed;
    failures.push(...results.failures);

    // ---- The demonstration page -----------------------------------------------
    await page.setViewport({ width: 820, height: 380, deviceScaleFactor: 1 });
    await page.goto(`${url}demo/`);
    await page.waitForSelector('body[data-ready="true"]', { timeout: 60000 });
    const state = () => page.evaluate(() => ({
        verdict: document.getElementById('verdict').textContent,
        look: document.getElementById('verdict').className,
        marked: document.querySelector('#shown .fault')?.textContent ?? null,
        detail: document.getElementById('detail').textContent,
        parts: document.getElementById('parts').textContent,
        // the option fields of the kinds that have options, as shown
        options: [...document.querySelectorAll('.options')].filter((e) => e.offsetParent !== null).map((e) => e.id),
    }));
    const typeValue = async (kind, text) => {
        await page.select('#kind', kind);
        await page.click('#value', { clickCount: 3 });
        await page.keyboard.press('Backspace');
        await page.type('#value', text);
    };

    // What the page must show for a value: the package's own answer in Node,
    // the character counted from 1 in characters, the one at the offset
    // marked (a caret when the value ends too early).
    // An accepted value's parts as partsLine says them.
    const shows = (why, text, parts = '') => {
        if (text === '')
            return { verdict: 'Type a value to check it.', look: 'verdict waiting', marked: null, detail: '', parts: '' };
        if (why === null)
            return { verdict: 'Accepted', look: 'verdict accepted', marked: null, detail: '', parts };
        const character = [...text.slice(0, why.offset)].length + 1;
        return {
            verdict: `Rejected at character ${character}: ${why.message}`,
            look: 'verdict rejected',
            marked: why.offset >= text.length ? '\u2038' : String.fromCodePoint(text.codePointAt(why.offset)),
            detail: `reason ${why.reason}, offset ${why.offset}`,
            parts: '',
        };
    };
    // As it opens: no verdict on an empty field, and a placeholder that
    // reads as an example rather than as a value typed in.
    const opened = { ...(await state()), options: '' };
    expect(JSON.stringify(opened) === JSON.stringify({ ...shows(null, ''), options: '' }),
        `demo as it opens shows ${JSON.stringify(opened)}, expected the waiting state`);
    const placeholder = await page.evaluate(() => {
        const field = document.getElementById('value');
        const typed = getComputedStyle(field);
        const shown = getComputedStyle(field, '::placeholder');
        return { text: field.placeholder, distinct: shown.fontStyle === 'italic' && shown.color !== typed.color };
    });
    expect(placeholder.text === 'e.g. 192.0.2.1' && placeholder.distinct,
        `demo placeholder ${JSON.stringify(placeholder)}: it must read "e.g. ..." and look unlike a value`);

    const demoCases = [
        // kind, value, the checker's other arguments as the page's fields give them, option fields shown
        ['ipv6', 'fe80::1%eth0', [], ''],
        ['proxy', 'HTTP://me:s3cret@[::1]:3128', [], ''],
        ['noproxy', 'localhost,.example.org,10.0.0.5/8', [], ''],
        ['intInRange', '64', ['1', '65535'], 'int-options'],
        ['ipv6', '', [], ''],
        ['proxy', '', [], ''],
        ['intInRange', '70000', ['1', '65535'], 'int-options'],
        ['uriAuthority', 'user@[::1', [{ requirePort: false }], 'authority-options'],
        ['fqdn', 'caf\u00e9.example', [], ''],
        ['proxy', 'http://\u{1F600}:1', [], ''],
        ['userName', 'ab', [], ''],
        // last: the screenshot of the README
        ['ipv4', '192.0.2.256', [], ''],
    ];
    for (const [kind, text, rest, options] of demoCases) {
        await typeValue(kind, text);
        const seen = await state();
        const parse = probo[kind].parse;
        const want = { ...shows(probo[kind].why(text, ...rest), text, parse ? partsLine(kind, parse(text, ...rest)) : ''), options };
        seen.options = seen.options.join();
        expect(JSON.stringify(seen) === JSON.stringify(want),
            `demo, ${kind} ${JSON.stringify(text)}: shows ${JSON.stringify(seen)}, expected ${JSON.stringify(want)}`);
        expect(!seen.parts.includes('s3cret'), `demo, ${kind}: the parts show the password`);
    }
    // The value of the screenshot, as the README describes it.
    expect(probo.ipv4.why('192.0.2.256')?.offset === 10, 'the screenshot\'s value is no longer rejected at its last character');
    mkdirSync(dirname(SCREENSHOT), { recursive: true });
    await page.screenshot({ path: SCREENSHOT });
    console.log(`screenshot: ${SCREENSHOT}`);

    // A phone's screen: every kind, its option fields shown and a long
    // rejected value typed, fits the width.
    await page.setViewport({ width: NARROW, height: 700, deviceScaleFactor: 1 });
    await page.goto(`${url}demo/`);
    await page.waitForSelector('body[data-ready="true"]', { timeout: 60000 });
    const width = () => page.evaluate(() => document.documentElement.scrollWidth);
    expect(await width() <= NARROW, `demo as it opens is ${await width()} pixels wide on a ${NARROW}-pixel screen`);
    const kinds = await page.evaluate(() => [...document.querySelectorAll('#kind option')].map((o) => o.value));
    for (const kind of kinds) {
        await typeValue(kind, `${'x'.repeat(60)} 2001:db8::1/129`);
        expect(await width() <= NARROW, `demo, ${kind}: ${await width()} pixels wide on a ${NARROW}-pixel screen`);
    }
    await typeValue('intInRange', '70000');
    await page.screenshot({ path: NARROW_SCREENSHOT });
    console.log(`screenshot: ${NARROW_SCREENSHOT}`);

    expect(pageErrors.length === 0, `errors in the pages: ${pageErrors.join('; ')}`);
} catch (error) {
    failures.push(`browser test stopped: ${error.stack ?? error}`);
} finally {
    await browser?.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
}

for (const failure of failures)
    console.log(`FAIL ${failure}`);
console.log(`${passed} passed, ${failures.length} failed`);
process.exit(failures.length === 0 ? 0 : 1);
