// node bench/mcp_start.mjs [path of ulvenark]   (default build/default/ulvenark)
//
// The start of an MCP session as an AI tool sees it: from spawning the
// configured command to the answer of `initialize` (relayed to a stand-in
// service), side by side for the program itself, the npm package's wrapper,
// npx with the package already in its cache, and podman running the image;
// and `node -e 0`, the least a Node.js wrapper can add. The wrapper's figure,
// less the program's, must stay within one `node -e 0`; npx's own resolution
// is shown beside it, not counted.
//
// The npm and container figures need what scripts/test-channels leaves in
// build/channels/ (the npx cache of its test user, the podman store); without
// it only the program is measured.
import { spawn } from "node:child_process";
import { existsSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { performance } from "node:perf_hooks";
import { createInterface } from "node:readline";

const binary = resolve(process.argv[2] ?? "build/default/ulvenark");
const standIn = join(binary, "..", "tools/stand-in/ulvenark-stand-in");
const results = process.env.RESULTS;
const runs = Number(process.env.RUNS ?? 30);
const initialize = JSON.stringify({
  jsonrpc: "2.0", id: 1, method: "initialize",
  params: { protocolVersion: "2025-06-18", capabilities: {}, clientInfo: { name: "bench", version: "1" } },
}) + "\n";

async function startStandIn() {
  const child = spawn(standIn, ["--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
  for await (const line of createInterface({ input: child.stdout })) {
    const address = line.match(/listening on (\S+)/);
    if (address) return { child, address: address[1] };
  }
  throw new Error("the stand-in did not start");
}

// Seconds from spawning the command to its first line on standard output
// (with `untilExit`, to its end instead), its input closed after that.
function once(command, args, env, untilExit = false) {
  return new Promise((done, fail) => {
    const started = performance.now();
    const child = spawn(command, args, { env, stdio: ["pipe", "pipe", "inherit"] });
    let answered = null;
    child.stdout.once("data", () => {
      answered = (performance.now() - started) / 1000;
      child.stdin.end();
    });
    child.on("error", fail);
    child.on("exit", (status) => {
      if (untilExit) return done((performance.now() - started) / 1000);
      answered === null ? fail(new Error(`${command} ended with status ${status} before answering`)) : done(answered);
    });
    if (!untilExit) child.stdin.write(initialize);
    else child.stdin.end();
  });
}

async function median(name, command, args, env, untilExit) {
  await once(command, args, env, untilExit);  // warm-up
  const times = [];
  for (let i = 0; i < runs; i++) times.push(await once(command, args, env, untilExit));
  times.sort((a, b) => a - b);
  const m = times[Math.floor(times.length / 2)];
  console.log(`${name.padEnd(48)} ${(m * 1000).toFixed(1).padStart(8)} ms`);
  return m;
}

// NAME.csv in the columns of hyperfine's export that bench/run reads: the
// command, then its median in the fourth column; ours first.
function record(name, rows) {
  if (!results) return;
  const lines = rows.map(([command, seconds]) => `${command},${seconds},0,${seconds}`);
  writeFileSync(`${results}/${name}.csv`, ["command,mean,stddev,median", ...lines].join("\n") + "\n");
}

const { child: service, address } = await startStandIn();
try {
  const env = { PATH: process.env.PATH, HOME: "/nonexistent", ULVENARK_URL: address };
  const nodeStart = await median("node -e 0 (to its end)", process.execPath, ["-e", "0"], env, true);

  const npmHome = resolve("build/channels/npm/home");
  const npx = existsSync(join(npmHome, ".npm/_npx")) &&
    readdirSync(join(npmHome, ".npm/_npx")).map((d) => join(npmHome, ".npm/_npx", d, "node_modules"))
      .find((d) => existsSync(join(d, "ulvenark/bin/ulvenark.js")));
  // The program the package holds, so that the wrapper is compared with the
  // same program run directly.
  const program = npx ? join(npx, "@ulvenark/linux-x64/bin/ulvenark") : binary;
  const direct = await median("ulvenark mcp", program, ["mcp"], env);
  record("mcp-start", [["ulvenark mcp", direct], ["node -e 0", nodeStart]]);
  if (!npx) {
    console.log("no npm or container figures: run scripts/test-channels first");
  } else {
    const wrapper = await median("the npm wrapper: ulvenark mcp", process.execPath,
                                 [join(npx, "ulvenark/bin/ulvenark.js"), "mcp"], env);
    const npmEnv = { ...env, HOME: npmHome };
    const throughNpx = await median("npx -y ulvenark mcp (in its cache)", "npx",
                                    ["--offline", "-y", "ulvenark", "mcp"], npmEnv);
    record("mcp-start-wrapper", [["wrapper less the program", wrapper - direct], ["node -e 0", nodeStart]]);
    record("mcp-start-npx", [["npx -y ulvenark mcp", throughNpx], ["ulvenark mcp", direct]]);

    const store = resolve("build/channels/container");
    const podman = ["--root", `${store}/storage`, "--runroot", `${store}/run`, "--runtime", "runc",
                    "--cgroup-manager", "cgroupfs", "--storage-driver", "vfs"];
    const { version } = JSON.parse(readFileSync(join(npx, "ulvenark/package.json"), "utf8"));
    const image = `localhost/ulvenark:${version}`;
    const podmanEnv = { ...env, CONTAINERS_CONF: `${store}/containers.conf` };
    const throughPodman = await median("podman run -i --rm ... mcp", "podman",
      [...podman, "run", "-i", "--rm", "--network", "host", "-e", "ULVENARK_URL", image, "mcp"], podmanEnv);
    record("mcp-start-podman", [["podman run ulvenark mcp", throughPodman], ["ulvenark mcp", direct]]);
  }
} finally {
  service.kill();
}
