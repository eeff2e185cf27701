// process.js - the one process runner of the node tests (the browser tests' and the
// release tests'): run a command to its end, or start one and collect its output
// while the test drives it. Waits end at the caller's deadline, a guard against a
// program that hangs, never a bound on its speed.
'use strict';

const {spawn, spawnSync} = require('node:child_process');

const MAX_OUTPUT = 1 << 28;

// Runs a command to its end; resolves to {status, stdout, stderr} (no exception on
// failure; status is null when a signal ended it).
function run(command, args, options = {}) {
  const result = spawnSync(command, args, {encoding: 'utf8', maxBuffer: MAX_OUTPUT, ...options});
  if (result.error) throw result.error;
  return {status: result.status, stdout: result.stdout, stderr: result.stderr};
}

function failure(command, args, result) {
  const how = result.status === null ? `ended by ${result.signal}` : `exited with status ${result.status}`;
  return new Error(`${command} ${args.join(' ')}: ${how}\n${result.stderr}`);
}

// The standard output of a command that must succeed; throws, with its standard
// error, when it does not.
function output(command, args, options = {}) {
  const result = spawnSync(command, args, {encoding: 'utf8', maxBuffer: MAX_OUTPUT, ...options});
  if (result.error) throw result.error;
  if (result.status !== 0) throw failure(command, args, result);
  return result.stdout;
}

// Starts a command. Returns {child, log(), exited, closed}: log() is what it has
// written so far to its standard output and error; exited, a promise of its exit
// status (null when a signal ended it); closed, a promise of {status, signal, stdout,
// stderr} once its output has ended too (a program's children may hold it open
// after it exits, as Wine's server does).
function start(command, args, options = {}) {
  const child = spawn(command, args, {stdio: ['ignore', 'pipe', 'pipe'], ...options});
  let log = '';
  let stdout = '';
  let stderr = '';
  child.stdout.on('data', (chunk) => { log += chunk; stdout += chunk; });
  child.stderr.on('data', (chunk) => { log += chunk; stderr += chunk; });
  const exited = new Promise((resolve, reject) => {
    child.on('error', reject);
    child.on('exit', (status) => resolve(status));
  });
  const closed = new Promise((resolve, reject) => {
    child.on('error', reject);
    child.on('close', (status, signal) => resolve({status, signal, stdout, stderr}));
  });
  return {child, log: () => log, exited, closed};
}

// output() without blocking the test's own event loop (its servers and browsers).
async function outputAsync(command, args, options = {}) {
  const result = await start(command, args, options).closed;
  if (result.status !== 0) throw failure(command, args, result);
  return result.stdout;
}

// Polls test() every `every` ms until it is true; fails after ms.
async function until(test, ms, what, every = 100) {
  const end = Date.now() + ms;
  while (!(await test())) {
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((resolve) => setTimeout(resolve, every));
  }
}

module.exports = {run, output, outputAsync, start, until};
