// node bench/mcp.mjs [path of ulvenark]   (default build/default/ulvenark)
//
// Two figures for `ulvenark mcp`, each against a local endpoint written here
// with nothing but Node's own modules, so both ends share one clock:
//  1. 800 requests through the bridge to an endpoint that takes 50 ms per
//     answer. Eight at a time, the ideal is 5.0 s; the goal is at most 5.25 s.
//  2. The time from an event leaving the endpoint to its line on the bridge's
//     standard output. Goal: under 5 ms at the median.
import { spawn } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import http from "node:http";
import { performance } from "node:perf_hooks";

const binary = process.argv[2] ?? "build/default/ulvenark";
// The folder where bench/run collects the figures (see bench/lib/results.sh).
const results = process.env.RESULTS;
let peakKib = 0;  // the bridge's largest peak memory, measured for bench/run only
const REQUESTS = 800;
const ANSWER_MS = 50;
const EVENTS = 200;
const EVENT_GAP_MS = 20;

function listen(handler) {
  const server = http.createServer(handler);
  server.keepAliveTimeout = 60_000;
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// Runs the bridge with `input` and calls onLine for each line it writes; gives
// the seconds from start to exit.
function runBridge(port, input, onLine) {
  return new Promise((resolve, reject) => {
    const env = { PATH: process.env.PATH, HOME: "/nonexistent", ULVENARK_URL: `http://127.0.0.1:${port}` };
    const started = performance.now();
    const timeFile = `${results}/mcp.time`;
    const [program, args] = results ? ["/usr/bin/time", ["-o", timeFile, "-f", "%M", binary, "mcp"]]
                                    : [binary, ["mcp"]];
    const child = spawn(program, args, { env, stdio: ["pipe", "pipe", "inherit"] });
    let pending = "";
    child.stdout.on("data", (chunk) => {
      const now = performance.now();
      const lines = (pending + chunk).split("\n");
      pending = lines.pop();
      for (const line of lines) onLine(line, now);
    });
    child.on("error", reject);
    child.on("close", (status) => {
      if (status !== 0) return reject(new Error(`status ${status}`));
      if (results) peakKib = Math.max(peakKib, parseInt(readFileSync(timeFile, "utf8"), 10));
      resolve((performance.now() - started) / 1000);
    });
    child.stdin.end(input);
  });
}

// Hands figures to bench/run in the shape of hyperfine's CSV export: rows of
// a command and its median in seconds, ulvenark first.
function exportFigures(name, rows) {
  if (!results) return;
  writeFileSync(`${results}/${name}.csv`,
                "command,mean,stddev,median\n" + rows.map(([command, s]) => `${command},,,${s}\n`).join(""));
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function throughput() {
  let held = 0;  // ms that the endpoint itself held the requests, in all
  const server = await listen((req, res) => {
    let body = "";
    req.on("data", (chunk) => (body += chunk));
    req.on("end", () => {
      const arrived = performance.now();
      setTimeout(() => {
        res.writeHead(200, { "Content-Type": "application/json" }).end(body);
        held += performance.now() - arrived;
      }, ANSWER_MS);
    });
  });
  let input = "";
  for (let id = 1; id <= REQUESTS; ++id) input += JSON.stringify({ jsonrpc: "2.0", id, method: "ping" }) + "\n";
  const runs = [];
  for (let run = 0; run < 5; ++run) {
    let answers = 0;
    runs.push(await runBridge(server.address().port, input, () => ++answers));
    if (answers !== REQUESTS) throw new Error(`${answers} answers to ${REQUESTS} requests`);
  }
  server.close();
  const ideal = (REQUESTS / 8) * ANSWER_MS / 1000;
  // Node's timers fire a little late: the floor is what the endpoint really took.
  const floor = (REQUESTS / 8) * (held / (runs.length * REQUESTS)) / 1000;
  console.log(`${REQUESTS} requests, ${ANSWER_MS} ms each: median ${median(runs).toFixed(2)} s ` +
              `(runs ${runs.map((s) => s.toFixed(2)).join(", ")}; ideal ${ideal.toFixed(2)} s, ` +
              `floor with this endpoint's own timing ${floor.toFixed(2)} s, goal <= 5.25 s)`);
  exportFigures("mcp-requests", [["ulvenark mcp", median(runs)], ["ideal: 8 at a time", ideal]]);
}

async function eventLatency() {
  const sentAt = new Map();
  const server = await listen((req, res) => {
    req.resume();
    res.writeHead(200, { "Content-Type": "text/event-stream" });
    let n = 0;
    const timer = setInterval(() => {
      ++n;
      res.write(`event: message\ndata: {"jsonrpc":"2.0","method":"tick","params":{"n":${n}}}\n\n`);
      sentAt.set(n, performance.now());
      if (n === EVENTS) {
        clearInterval(timer);
        res.end();
      }
    }, EVENT_GAP_MS);
  });
  const latencies = [];
  await runBridge(server.address().port, '{"jsonrpc":"2.0","id":1,"method":"tools/call"}\n', (line, now) => {
    latencies.push(now - sentAt.get(JSON.parse(line).params.n));
  });
  server.close();
  if (latencies.length !== EVENTS) throw new Error(`${latencies.length} of ${EVENTS} events arrived`);
  const sorted = [...latencies].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))].toFixed(2);
  console.log(`event to standard output, ${EVENTS} events: median ${at(0.5)} ms, ` +
              `90th percentile ${at(0.9)} ms, max ${sorted.at(-1).toFixed(2)} ms (goal: median < 5 ms)`);
  exportFigures("mcp-events", [["ulvenark mcp", median(latencies) / 1000]]);
}

await throughput();
await eventLatency();
if (results) writeFileSync(`${results}/mcp-requests.peak`, `${peakKib}\n`);
