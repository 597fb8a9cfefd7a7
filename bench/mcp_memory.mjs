// node bench/mcp_memory.mjs [path of ulvenark]   (default build/default/ulvenark)
//
// Peak memory of `ulvenark mcp` with answers of 60 MB each and a client that
// does not read: 16 answers fill the queue, the writer holds one, and eight
// relays each hold a whole one while they wait for room. The bridge must hold
// each answer once: the goal is at most 1.2 times the 24 x 60 MB that the
// queue and the relays hold. Half the answers come as JSON bodies, half as
// one event-stream line each, from a local endpoint written here with Node's
// own modules.
import { spawn } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import http from "node:http";

const binary = process.argv[2] ?? "build/default/ulvenark";
const results = process.env.RESULTS;  // where bench/run collects the figures
const ANSWER_BYTES = 60_000_000;
const HELD = 8 + 16;  // relays waiting for room, and the queue
const REQUESTS = 32;

// One answer of about ANSWER_BYTES: a tool result of many text parts, the
// parts shared by every answer so that the endpoint holds them once.
const part = JSON.stringify({ type: "text", text: "a".repeat(1000) });
const parts = Buffer.from(new Array(Math.floor(ANSWER_BYTES / (part.length + 1))).fill(part).join(","));
const opening = (id) => `{"jsonrpc":"2.0","id":${id},"result":{"content":[`;
const closing = "]}}";

let requests = 0;  // received

const server = http.createServer((req, res) => {
  let body = "";
  req.on("data", (chunk) => (body += chunk));
  req.on("end", () => {
    ++requests;
    const id = JSON.parse(body).id;
    const stream = id % 2 === 1;
    res.writeHead(200, { "Content-Type": stream ? "text/event-stream" : "application/json" });
    res.write((stream ? "event: message\ndata: " : "") + opening(id));
    res.write(parts);
    res.end(closing + (stream ? "\n\n" : ""));
  });
});
server.keepAliveTimeout = 60_000;
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));

const env = { PATH: process.env.PATH, HOME: "/nonexistent", ULVENARK_URL: `http://127.0.0.1:${server.address().port}` };
const timeFile = `${results ?? "/tmp"}/mcp-memory.time`;
const child = spawn("/usr/bin/time", ["-o", timeFile, "-f", "%M", binary, "mcp"],
                    { env, stdio: ["pipe", "pipe", "inherit"] });
let input = "";
for (let id = 1; id <= REQUESTS; ++id) input += JSON.stringify({ jsonrpc: "2.0", id, method: "tools/call" }) + "\n";
child.stdin.end(input);
child.stdout.pause();

// The client reads nothing until the bridge holds all it can: every request
// it could send has come, and its memory has stopped growing.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const bridgePid = () => readFileSync(`/proc/${child.pid}/task/${child.pid}/children`, "utf8").trim();
const residentKib = () =>
  parseInt(readFileSync(`/proc/${bridgePid()}/status`, "utf8").match(/VmRSS:\s+(\d+)/)[1], 10);
while (requests < HELD + 1) await sleep(200);
for (let last = -1, now = residentKib(); now !== last; last = now, now = residentKib()) await sleep(2000);
const stalledAt = requests;

let lines = 0;
let bytes = 0;
child.stdout.on("data", (chunk) => {
  bytes += chunk.length;
  for (let at = chunk.indexOf(10); at !== -1; at = chunk.indexOf(10, at + 1)) ++lines;
});
child.stdout.resume();  // paused by hand, so a listener alone would not
const status = await new Promise((resolve) => child.on("close", resolve));
server.close();
if (status !== 0) throw new Error(`status ${status}`);
if (lines !== REQUESTS) throw new Error(`${lines} answers to ${REQUESTS} requests`);
if (stalledAt > HELD + 1) throw new Error(`${stalledAt} requests came while the client read nothing`);

const peakKib = parseInt(readFileSync(timeFile, "utf8"), 10);
const referenceKib = Math.round((HELD * ANSWER_BYTES) / 1024);
console.log(`${REQUESTS} answers of ${(bytes / REQUESTS / 1e6).toFixed(1)} MB, client stalled: ` +
            `peak ${(peakKib / 1024).toFixed(0)} MiB, ${HELD} x 60 MB is ${(referenceKib / 1024).toFixed(0)} MiB, ` +
            `ratio ${(peakKib / referenceKib).toFixed(2)} (goal <= 1.20)`);
if (results) writeFileSync(`${results}/mcp-memory.peak`, `${peakKib}\n${referenceKib}\n`);
