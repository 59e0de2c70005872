// SPDX-License-Identifier: MIT
// What the shared objects are built from, read from the library's own build
// files, so that the WebAssembly module (and the native oracle of the
// tests) is built from the very same sources with the very same switches:
// CMakeLists.txt names the sources of libprobo.so.1 and libprobo-explain.so.1
// and the definition that selects the explaining build; the version scripts
// name what each exports.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = fileURLToPath(new URL('../..', import.meta.url));

function cmakeList(cmake, variable) {
    const body = cmake.match(new RegExp(`set\\(${variable}\\s([^)]*)\\)`))?.[1];
    if (body === undefined)
        throw new Error(`CMakeLists.txt sets no ${variable}`);
    return body.split(/\s+/).filter(Boolean).flatMap((item) => {
        const inner = item.match(/^\$\{(\w+)\}$/)?.[1];
        if (inner !== undefined && inner !== 'PROJECT_SOURCE_DIR')
            return cmakeList(cmake, inner);
        return [item.replace('${PROJECT_SOURCE_DIR}', root.replace(/\/$/, ''))];
    });
}

function mapExports(file) {
    const global = readFileSync(join(root, 'src', file), 'utf8')
        .replace(/\/\*[\s\S]*?\*\//g, '')
        .match(/global:([\s\S]*?)local:/)?.[1];
    const names = global === undefined ? [] : [...global.matchAll(/(\w+)\s*;/g)].map((m) => m[1]);
    if (names.length === 0)
        throw new Error(`src/${file} exports nothing`);
    return names;
}

// { plain, explain }: each { sources, defines, exports }.
export function librarySets() {
    const cmake = readFileSync(join(root, 'CMakeLists.txt'), 'utf8');
    const definition = cmake.match(/target_compile_definitions\(probo-explain\s+PRIVATE\s+(\w+)\)/)?.[1];
    if (definition === undefined)
        throw new Error('CMakeLists.txt names no definition for the explaining build');
    return {
        plain: { sources: cmakeList(cmake, 'PROBO_SOURCES'), defines: [], exports: mapExports('probo.map') },
        explain: {
            sources: cmakeList(cmake, 'PROBO_EXPLAIN_SOURCES'),
            defines: [`-D${definition}`],
            exports: mapExports('probo-explain.map'),
        },
    };
}

// The library version, from the public header.
export function libraryVersion() {
    const header = readFileSync(join(root, 'include', 'probo.h'), 'utf8');
    const part = (name) => header.match(new RegExp(`#define PROBO_VERSION_${name} (\\d+)`))?.[1];
    return `${part('MAJOR')}.${part('MINOR')}.${part('PATCH')}`;
}
