#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// A small static server for the package directory, on the loopback address
// only: the demonstration page at /demo/, the browser checks at /checks/.
//
//   node tools/serve.mjs [PORT]        (npm run demo)
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = fileURLToPath(new URL('..', import.meta.url));

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.json': 'application/json',
    '.wasm': 'application/wasm',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
};

function resolve(url) {
    let path;
    try {
        path = decodeURIComponent(new URL(url, 'http://localhost').pathname);
    } catch {
        return null;
    }
    const file = normalize(join(ROOT, path));
    if (file !== ROOT && !file.startsWith(ROOT.endsWith(sep) ? ROOT : ROOT + sep))
        return null;
    try {
        const stat = statSync(file);
        if (stat.isDirectory())
            return statSync(join(file, 'index.html')).isFile() ? join(file, 'index.html') : null;
        return stat.isFile() ? file : null;
    } catch {
        return null;
    }
}

// Answers a promise of { server, url } once the server listens.
export function serve(port = 0) {
    const server = createServer((request, response) => {
        const file = request.method === 'GET' || request.method === 'HEAD' ? resolve(request.url) : null;
        if (file === null || file.includes(`${sep}node_modules${sep}`)) {
            response.writeHead(404, { 'content-type': 'text/plain' }).end('not found\n');
            return;
        }
        response.writeHead(200, {
            'content-type': TYPES[extname(file)] ?? 'application/octet-stream',
            'cache-control': 'no-store',
        });
        if (request.method === 'HEAD')
            response.end();
        else
            createReadStream(file).pipe(response);
    });
    return new Promise((done, failed) => {
        server.once('error', failed);
        server.listen(port, '127.0.0.1', () => {
            done({ server, url: `http://127.0.0.1:${server.address().port}/` });
        });
    });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === normalize(process.argv[1])) {
    const port = Number(process.argv[2] ?? 8080);
    const { url } = await serve(port);
    console.log(`serving ${ROOT} at ${url} (the demonstration page is ${url}demo/)`);
}
