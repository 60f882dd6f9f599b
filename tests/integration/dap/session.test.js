// qbhost's debug adapter driven as an editor drives it, through the protocol's client test
// support, against qbsim on a pseudo-terminal and SDCC's build of stepper.c.
//   node session.test.js QBSIM QBHOST STEPPER.C
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert');
const { DebugClient } = require('@vscode/debugadapter-testsupport');
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const [qbsim, qbhost, stepperSource] = process.argv.slice(2);
const timeout = 30000; // the sanitizer build is slow, never hung
let build; // the folder with stepper.hex, .cdb and the source

before(() => {
  for (const [name, file] of [['qbsim', qbsim], ['qbhost', qbhost], ['stepper.c', stepperSource]])
    assert.ok(file && fs.existsSync(file), `missing ${name}: ${file}`);
  build = fs.mkdtempSync(path.join(os.tmpdir(), 'qbhost-dap-'));
  fs.copyFileSync(stepperSource, path.join(build, 'stepper.c'));
  execFileSync('sdcc', ['-mmcs51', '--debug', '-o', 'stepper.hex', 'stepper.c'], { cwd: build });
});

after(() => build && fs.rmSync(build, { recursive: true, force: true }));

const source = () => path.join(build, 'stepper.c');
const lineOf = (text) =>
  fs.readFileSync(source(), 'utf8').split('\n').findIndex((line) => line.includes(text)) + 1;

// qbsim serving its probe on WORK/pty until stopped. Its core starts halted: on a loaded
// machine the first connect to a core that runs from power-up can miss the chip's answer.
async function startSim(work, options = []) {
  const sim = spawn(qbsim, ['--link', path.join(work, 'pty'), '--start', 'halted', ...options],
    { stdio: 'ignore' });
  for (let i = 0; i < 200 && !fs.existsSync(path.join(work, 'pty')); ++i)
    await new Promise((resolve) => setTimeout(resolve, 50));
  assert.ok(fs.existsSync(path.join(work, 'pty')), 'qbsim served no pty');
  return sim;
}

// One adapter and one simulator, ended whatever the test did. The adapter ends after a
// disconnect: a test that sent one says so by returning 'disconnected'.
async function withSession(body, simOptions = []) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qbhost-dap-session-'));
  const sim = await startSim(work, simOptions);
  const client = new DebugClient(qbhost, 'dap', 'qb73k302', {
    cwd: work,
    env: { ...process.env, SERLINK_COM1: path.join(work, 'pty') },
  });
  client.defaultTimeout = timeout;
  await client.start();
  try {
    if ((await body(client, sim)) === 'disconnected')
      client.stopAdapter();
    else
      await client.stop();
  } finally {
    client.stopAdapter();
    sim.kill();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

const program = () => path.join(build, 'stepper.hex');

// initialize, launch, the breakpoints, configurationDone; resolves at the first stop.
async function launchTo(client, lines, launch = {}) {
  await client.initializeRequest({ adapterID: 'qb73k302', linesStartAt1: true,
    columnsStartAt1: true, supportsProgressReporting: true });
  const initialized = client.waitForEvent('initialized');
  await client.launchRequest({ program: program(), port: 1, ...launch });
  await initialized;
  const set = await client.setBreakpointsRequest({ source: { path: source() },
    breakpoints: lines.map((line) => ({ line })) });
  const stopped = client.waitForEvent('stopped');
  await client.configurationDoneRequest();
  return { set, stopped: await stopped };
}

async function topFrame(client) {
  const trace = await client.stackTraceRequest({ threadId: 1 });
  return trace.body.stackFrames[0];
}

async function scopeVariables(client, name) {
  const scopes = await client.scopesRequest({ frameId: 0 });
  const scope = scopes.body.scopes.find((s) => s.name === name);
  assert.ok(scope, `no scope ${name}`);
  const variables = await client.variablesRequest({ variablesReference: scope.variablesReference });
  return variables.body.variables;
}

async function value(client, expression) {
  const answer = await client.evaluateRequest({ expression, context: 'watch', frameId: 0 });
  return answer.body.result;
}

async function stepAndWait(client, request) {
  const stopped = client.waitForEvent('stopped');
  await request;
  return stopped;
}

test('a launch with flash stops at a line breakpoint and shows frames, scopes and values',
  () => withSession(async (client) => {
    const line = lineOf('last.low = hits * 2;');
    const { set, stopped } = await launchTo(client, [line]);
    assert.strictEqual(set.body.breakpoints[0].verified, true);
    assert.strictEqual(stopped.body.reason, 'breakpoint');
    const trace = await client.stackTraceRequest({ threadId: 1 });
    const frames = trace.body.stackFrames;
    assert.deepStrictEqual(frames.map((f) => f.name), ['outer', 'main']);
    assert.strictEqual(frames[0].line, line);
    assert.strictEqual(frames[0].source.path, source());
    assert.match(frames[0].instructionPointerReference, /^0x[0-9A-F]{4}$/);

    const globals = await scopeVariables(client, 'Globals');
    const hits = globals.find((v) => v.name === 'hits');
    assert.strictEqual(hits.value, '1');
    const last = globals.find((v) => v.name === 'last');
    assert.ok(last.variablesReference > 0, 'a struct expands');
    const members = await client.variablesRequest({ variablesReference: last.variablesReference });
    assert.deepStrictEqual(members.body.variables.map((v) => v.name), ['low', 'high']);
    const levels = globals.find((v) => v.name === 'levels');
    const elements = await client.variablesRequest({ variablesReference: levels.variablesReference });
    assert.strictEqual(elements.body.variables.length, 3);

    const registers = await scopeVariables(client, 'Registers');
    assert.deepStrictEqual(registers.map((v) => v.name),
      ['r0', 'r1', 'r2', 'r3', 'r4', 'r5', 'r6', 'r7', 'a', 'b', 'psw', 'sp', 'dptr', 'pc']);
    const pc = registers.find((v) => v.name === 'pc');
    assert.strictEqual(pc.value, frames[0].instructionPointerReference);
    const psw = registers.find((v) => v.name === 'psw');
    const bits = await client.variablesRequest({ variablesReference: psw.variablesReference });
    assert.deepStrictEqual(bits.body.variables.map((v) => v.name),
      ['CY', 'AC', 'F0', 'RS1', 'RS0', 'OV', 'F1', 'P']);
    assert.ok(Array.isArray(await scopeVariables(client, 'Locals')));

    assert.strictEqual(await value(client, 'hits'), '1');
    const hover = await client.evaluateRequest({ expression: 'last', context: 'hover', frameId: 0 });
    assert.ok(hover.body.variablesReference > 0);
    const repl = await client.evaluateRequest({ expression: 'print hits', context: 'repl' });
    assert.match(repl.body.result, /^\$\d+ = 1$/);
    await assert.rejects(client.evaluateRequest({ expression: 'nosuch', context: 'watch' }),
      /nosuch/);
  }));

test('next, stepIn and stepOut move by lines and frames', () => withSession(async (client) => {
  const call = lineOf('hits = middle(hits);');
  await launchTo(client, [call]);
  let stopped = await stepAndWait(client, client.stepInRequest({ threadId: 1 }));
  assert.strictEqual(stopped.body.reason, 'step');
  let frame = await topFrame(client);
  assert.strictEqual(frame.name, 'middle');
  const entered = frame.line;
  await stepAndWait(client, client.nextRequest({ threadId: 1 }));
  frame = await topFrame(client);
  assert.strictEqual(frame.name, 'middle');
  assert.ok(frame.line > entered, `next moved on from line ${entered}`);
  await stepAndWait(client, client.stepOutRequest({ threadId: 1 }));
  frame = await topFrame(client);
  assert.strictEqual(frame.name, 'outer');
  await stepAndWait(client, client.nextRequest({ threadId: 1 }));
  frame = await topFrame(client);
  assert.strictEqual(frame.line, lineOf('last.low = hits * 2;'));
  const before = frame.instructionPointerReference;
  await stepAndWait(client, client.stepInRequest({ threadId: 1, granularity: 'instruction' }));
  frame = await topFrame(client);
  assert.notStrictEqual(frame.instructionPointerReference, before);
}));

test('setVariable changes what the program computes', () => withSession(async (client) => {
  await launchTo(client, [lineOf('hits = middle(hits);')]);
  assert.strictEqual(await value(client, 'hits'), '0');
  const globals = await scopeVariables(client, 'Globals');
  assert.ok(globals.find((v) => v.name === 'step_size'));
  const scopes = await client.scopesRequest({ frameId: 0 });
  const reference = scopes.body.scopes.find((s) => s.name === 'Globals').variablesReference;
  const set = await client.setVariableRequest({ variablesReference: reference, name: 'step_size',
    value: '5' });
  assert.strictEqual(set.body.value, '5');
  await stepAndWait(client, client.continueRequest({ threadId: 1 }));
  assert.strictEqual(await value(client, 'hits'), '5');
}));

test('a register written in a stop reads back written though the stop shares one read',
  () => withSession(async (client) => {
    await launchTo(client, [lineOf('hits = middle(hits);')]);
    await topFrame(client);
    const before = await scopeVariables(client, 'Registers');
    const r7 = before.find((v) => v.name === 'r7').value === '0x5A' ? '0xA5' : '0x5A';
    const scopes = await client.scopesRequest({ frameId: 0 });
    const reference = scopes.body.scopes.find((s) => s.name === 'Registers').variablesReference;
    await client.setVariableRequest({ variablesReference: reference, name: 'r7', value: r7 });
    const after = await scopeVariables(client, 'Registers');
    assert.strictEqual(after.find((v) => v.name === 'r7').value, r7);
  }));

test('a hit count stops at that hit', () => withSession(async (client) => {
  await client.initializeRequest({ adapterID: 'qb73k302' });
  const initialized = client.waitForEvent('initialized');
  await client.launchRequest({ program: program(), port: 1 });
  await initialized;
  const set = await client.setBreakpointsRequest({ source: { path: source() },
    breakpoints: [{ line: lineOf('hits = middle(hits);'), hitCondition: '3' }] });
  assert.strictEqual(set.body.breakpoints[0].verified, true);
  const stopped = client.waitForEvent('stopped');
  await client.configurationDoneRequest();
  assert.strictEqual((await stopped).body.reason, 'breakpoint');
  assert.strictEqual(await value(client, 'hits'), '2');
}));

test('pause stops a running target', () => withSession(async (client) => {
  await client.initializeRequest({ adapterID: 'qb73k302' });
  const initialized = client.waitForEvent('initialized');
  await client.launchRequest({ program: program(), port: 1 });
  await initialized;
  await client.configurationDoneRequest();
  await new Promise((resolve) => setTimeout(resolve, 300));
  const stopped = client.waitForEvent('stopped');
  await client.pauseRequest({ threadId: 1 });
  assert.strictEqual((await stopped).body.reason, 'pause');
  const frame = await topFrame(client);
  assert.match(frame.instructionPointerReference, /^0x[0-9A-F]{4}$/);
}));

test('what a go prints reaches the editor while the target still runs',
  () => withSession(async (client) => {
    await launchTo(client, [lineOf('hits = middle(hits);')]);
    await client.setBreakpointsRequest({ source: { path: source() }, breakpoints: [] });
    const shown = new Promise((resolve) => {
      const seen = (event) => {
        if (event.body.output.includes('running (Ctrl-C stops it)')) {
          client.removeListener('output', seen);
          resolve();
        }
      };
      client.on('output', seen);
    });
    let stopped = false;
    client.once('stopped', () => { stopped = true; });
    // The console's go answers when the target stops; its announcement comes at once.
    const go = client.evaluateRequest({ expression: 'go', context: 'repl' });
    await Promise.race([shown, new Promise((resolve, reject) => setTimeout(
      () => reject(new Error('no output while the target ran')), timeout).unref())]);
    assert.strictEqual(stopped, false);
    const pauseStop = client.waitForEvent('stopped');
    await client.pauseRequest({ threadId: 1 });
    await go;
    await pauseStop;
  }));

test('readMemory reads xdata and disassemble gives exactly the instructions asked for',
  () => withSession(async (client) => {
    await launchTo(client, [lineOf('levels[hits % 3] = -hits;')]);
    const address = Number((await value(client, '&last')).match(/0x[0-9a-fA-F]+/)[0]);
    const memory = await client.customRequest('readMemory',
      { memoryReference: 'xdata', offset: address, count: 3 });
    const bytes = Buffer.from(memory.body.data, 'base64');
    assert.deepStrictEqual([...bytes], [2, 0, 1]); // last = {2, 1}, low byte first
    const outside = await client.customRequest('readMemory',
      { memoryReference: 'idata', offset: 0xFE, count: 4 });
    assert.strictEqual(Buffer.from(outside.body.data, 'base64').length, 2);
    assert.strictEqual(outside.body.unreadableBytes, 2);

    const frame = await topFrame(client);
    const listing = await client.disassembleRequest({
      memoryReference: frame.instructionPointerReference, instructionOffset: -4,
      instructionCount: 10, resolveSymbols: true });
    const instructions = listing.body.instructions;
    assert.strictEqual(instructions.length, 10);
    assert.strictEqual(instructions[4].address, frame.instructionPointerReference);
    assert.match(instructions[4].symbol, /^outer/);
    const addresses = instructions.map((i) => Number(i.address));
    for (let i = 1; i < addresses.length; ++i)
      assert.ok(addresses[i] > addresses[i - 1], 'addresses rise');
    const start = await client.disassembleRequest({ memoryReference: '0x0000',
      instructionOffset: -2, instructionCount: 3 });
    assert.strictEqual(start.body.instructions.length, 3);
    assert.strictEqual(start.body.instructions[0].presentationHint, 'invalid');
    assert.strictEqual(start.body.instructions[2].address, '0x0000');
  }));

test('more breakpoints than the probe holds are unverified with the reason',
  () => withSession(async (client) => {
    const lines = [lineOf('hits = middle(hits);'), lineOf('last.low = hits * 2;'),
      lineOf('last.high = hits;')];
    const { set } = await launchTo(client, lines);
    assert.deepStrictEqual(set.body.breakpoints.map((b) => b.verified), [true, true, false]);
    assert.match(set.body.breakpoints[2].message, /two enabled breakpoints/);
    const functions = await client.setFunctionBreakpointsRequest({ breakpoints: [{ name: 'leaf' }] });
    assert.strictEqual(functions.body.breakpoints[0].verified, false);
    // One line fewer: the function's breakpoint takes the free slot, and the editor is told.
    const changed = client.waitForEvent('breakpoint');
    await client.setBreakpointsRequest({ source: { path: source() },
      breakpoints: [{ line: lines[0] }] });
    const event = await changed;
    assert.strictEqual(event.body.breakpoint.id, functions.body.breakpoints[0].id);
    assert.strictEqual(event.body.breakpoint.verified, true);
    const stopped = client.waitForEvent('stopped');
    await client.continueRequest({ threadId: 1 });
    assert.strictEqual((await stopped).body.reason, 'function breakpoint');
    assert.strictEqual((await topFrame(client)).name, 'leaf');
  }));

test('a line without code moves to the next line with code, and says so',
  () => withSession(async (client) => {
    const { set } = await launchTo(client, [lineOf('void outer(void) {') - 1]);
    const moved = set.body.breakpoints[0];
    assert.strictEqual(moved.verified, true);
    assert.ok(moved.line > lineOf('void outer(void) {') - 1);
    assert.ok(moved.message.length > 0);
  }));

test('stopOnEntry stops in reset, and a step from there starts the core',
  () => withSession(async (client) => {
    const { stopped } = await launchTo(client, [], { stopOnEntry: true });
    assert.strictEqual(stopped.body.reason, 'entry');
    assert.strictEqual((await topFrame(client)).instructionPointerReference, '0x0000');
    await stepAndWait(client, client.stepInRequest({ threadId: 1, granularity: 'instruction' }));
    assert.notStrictEqual((await topFrame(client)).instructionPointerReference, '0x0000');
  }));

test('runToMain stops at main', () => withSession(async (client) => {
  await launchTo(client, [], { runToMain: true });
  assert.strictEqual((await topFrame(client)).name, 'main');
}));

test('attach leaves the program and stops where it is', () => withSession(async (client) => {
  await client.initializeRequest({ adapterID: 'qb73k302' });
  const initialized = client.waitForEvent('initialized');
  await client.attachRequest({ program: program(), port: 1 });
  await initialized;
  const stopped = client.waitForEvent('stopped');
  await client.configurationDoneRequest();
  assert.strictEqual((await stopped).body.reason, 'pause');
  await client.stackTraceRequest({ threadId: 1 });
}));

test('a probe that falls silent is named, and the session ends', () =>
  withSession(async (client, sim) => {
    await launchTo(client, [lineOf('hits = middle(hits);')]);
    let errors = '';
    client.on('output', (event) => {
      if (event.body.category === 'stderr')
        errors += event.body.output;
    });
    sim.kill('SIGSTOP'); // the line stays open, and nothing answers
    try {
      const terminated = client.waitForEvent('terminated', 60000);
      await client.nextRequest({ threadId: 1 });
      await terminated;
    } finally {
      sim.kill('SIGCONT');
    }
    assert.match(errors, /the probe on COM1 \(.*pty\) did not answer/);
    await assert.rejects(client.stackTraceRequest({ threadId: 1 }), /session/);
  }));

test('disconnect releases the probe and ends the adapter', () => withSession(async (client) => {
  await launchTo(client, [lineOf('hits = middle(hits);')]);
  await client.disconnectRequest({});
  return 'disconnected';
}));

// Launches that cannot succeed: each is an error response naming the cause, and the
// adapter goes on to answer a disconnect.
for (const [name, launch, message, simOptions] of [
  ['a missing program', { program: '/nonexistent/fw.hex' }, /fw\.hex/],
  ['no program', { program: '' }, /program/],
  ['a bad baud rate', { baud: 12345 }, /baud/],
  ['a bad port', { port: 0 }, /port/],
  ['a missing symbols file', { symbols: '/nonexistent/fw.cdb' }, /fw\.cdb/],
  ['a device that does not exist', { device: '/nonexistent/tty' }, /nonexistent\/tty/],
  ['a probe that does not answer', {}, /answer|connect/, ['--silent-after', '0']],
]) {
  test(`launch with ${name} is an error response`, () => withSession(async (client) => {
    await client.initializeRequest({ adapterID: 'qb73k302' });
    await assert.rejects(client.launchRequest({ program: program(), port: 1, ...launch }), message);
    await client.disconnectRequest({});
    return 'disconnected';
  }, simOptions));
}

test('an unknown request and requests before a launch are error responses',
  () => withSession(async (client) => {
    await client.initializeRequest({ adapterID: 'qb73k302' });
    await assert.rejects(client.customRequest('fly', {}), /unknown request 'fly'/);
    await assert.rejects(client.stackTraceRequest({ threadId: 1 }), /launch or attach/);
    await client.disconnectRequest({});
    return 'disconnected';
  }));
