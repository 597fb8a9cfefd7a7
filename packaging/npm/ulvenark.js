#!/usr/bin/env node
// The `ulvenark` command of the npm package: starts the program of this
// platform's package with this process's arguments and its standard streams
// themselves (the same pipes, not copies, so that `ulvenark mcp` talks to its
// AI tool directly), and ends as the program ended: with its exit status, or
// by the signal that ended it.
"use strict";
const { spawn } = require("node:child_process");
const { constants } = require("node:os");

const programs = {
  "linux-x64": "bin/ulvenark",
  "linux-arm64": "bin/ulvenark",
  "win32-x64": "bin/ulvenark.exe",
};

function fail(message) {
  process.stderr.write(`ulvenark: ${message}\n`);
  process.exit(2);
}

const platform = `${process.platform}-${process.arch}`;
if (!Object.hasOwn(programs, platform)) {
  fail(`no program for ${platform} in the npm packages (they hold linux-x64, linux-arm64 and win32-x64); README's Install section names the release archives`);
}
let program;
try {
  program = require.resolve(`@ulvenark/${platform}/${programs[platform]}`);
} catch {
  fail(`the package @ulvenark/${platform}, which holds the program, is not installed: install ulvenark again without --omit=optional or --no-optional`);
}

const child = spawn(program, process.argv.slice(2), { stdio: "inherit" });
// A signal meant for this process ends the program, and then this process
// the same way (below).
const forwarded = ["SIGINT", "SIGTERM", "SIGHUP"];
const forward = (signal) => child.kill(signal);
for (const signal of forwarded) process.on(signal, forward);
child.on("error", (error) => fail(`could not start ${program}: ${error.message}`));
child.on("exit", (status, signal) => {
  if (signal) {
    for (const s of forwarded) process.off(s, forward);
    // The status a shell shows for it, should the signal not end Node.js
    // (it ignores SIGPIPE, for one).
    process.exitCode = 128 + constants.signals[signal];
    process.kill(process.pid, signal);
    return;
  }
  process.exitCode = status;
});
