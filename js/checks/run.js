// SPDX-License-Identifier: MIT
// Runs the table of cases.js against the package's exports, the same way in
// Node (test/cases.test.js) and in a browser (page.html).
//
// A case is [checker, args, expected]: args is the text alone or the array
// of all arguments; expected is true (accepted), [reason, offset] (rejected
// for that reason at that UTF-16 index), or the name of the error the call
// throws ('TypeError', 'RangeError').  A checker whose values have parts
// has a `parse` too: it throws as the checker does, and answers null
// exactly when the text is rejected.

function show(value) {
    if (typeof value === 'string')
        return JSON.stringify(value.length > 60 ? `${value.slice(0, 40)}...(${value.length} code units)` : value);
    if (typeof value === 'bigint')
        return `${value}n`;
    if (Array.isArray(value))
        return `[${value.map(show).join(', ')}]`;
    if (value !== null && typeof value === 'object')
        return `{${Object.entries(value).map(([k, v]) => `${k}: ${show(v)}`).join(', ')}}`;
    return String(value);
}

function errorName(call) {
    try {
        call();
    } catch (error) {
        return error?.name ?? String(error);
    }
    return 'nothing';
}

// The failures of one case, as sentences (none when it passes).
export function checkCase(probo, [name, args, expected]) {
    const list = Array.isArray(args) ? args : [args];
    const check = probo[name];
    const label = `${name}(${list.map(show).join(', ')})`;
    if (typeof check !== 'function' || typeof check.why !== 'function')
        return [`${name} is not an exported checker with a why`];

    if (typeof expected === 'string') {
        const failures = [];
        const forms = [[label, () => check(...list)], [`${name}.why`, () => check.why(...list)]];
        if (typeof check.parse === 'function')
            forms.push([`${name}.parse`, () => check.parse(...list)]);
        for (const [form, call] of forms) {
            const thrown = errorName(call);
            if (thrown !== expected)
                failures.push(`${form} threw ${thrown}, expected ${expected}`);
        }
        return failures;
    }

    const failures = [];
    const answer = check(...list);
    const why = check.why(...list);
    const accepted = expected === true;
    if (answer !== accepted)
        failures.push(`${label} answered ${show(answer)}, expected ${accepted}`);
    if (typeof check.parse === 'function') {
        const parts = check.parse(...list);
        if ((parts !== null) !== accepted || (parts !== null && typeof parts !== 'object'))
            failures.push(`${label}.parse gave ${parts === null ? 'null' : typeof parts}, expected ${accepted ? 'parts' : 'null'}`);
    }
    if (accepted) {
        if (why !== null)
            failures.push(`${label}.why gave ${show(why)}, expected null`);
        return failures;
    }
    const [reason, offset] = expected;
    if (why === null || typeof why !== 'object') {
        failures.push(`${label}.why gave ${show(why)}, expected ${reason} at ${offset}`);
        return failures;
    }
    if (why.reason !== reason || why.offset !== offset)
        failures.push(`${label}.why gave ${why.reason} at ${why.offset}, expected ${reason} at ${offset}`);
    if (typeof why.message !== 'string' || why.message.length === 0)
        failures.push(`${label}.why gave no message`);
    // A message never holds the value, which may be a password.
    const text = list[0];
    if (typeof text === 'string' && text.length >= 5 && why.message.includes(text))
        failures.push(`${label}.why has a message that holds the value`);
    const keys = Object.keys(why).sort().join(',');
    if (keys !== 'message,offset,reason')
        failures.push(`${label}.why has the fields ${keys}`);
    return failures;
}

// { passed, failed, failures } for a whole table.
export function runCases(probo, cases) {
    let passed = 0;
    const failures = [];
    for (const c of cases) {
        const found = checkCase(probo, c);
        if (found.length === 0)
            ++passed;
        else
            failures.push(...found);
    }
    return { passed, failed: cases.length - passed, failures };
}
