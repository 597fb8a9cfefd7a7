// node channel_config.mjs <source dir> <marker> <path of ulvenark-stand-in> <home> [<docker>]
//
// Starts `ulvenark mcp` the way one of README's MCP configurations says (the
// JSON block after the marker comment that names <marker>), from the MCP
// TypeScript SDK's stdio client, which gives it only the SDK's default
// environment, with HOME set to <home>, and the configuration's "env" with a
// test key; ULVENARK_URL, added to "env", points at the stand-in service
// through a recorder that notes the key of each request. Then it initializes
// the session, lists the tools and calls one.
//
// <docker>, JSON, says how this machine runs a configuration whose command is
// `docker`: {"command", "options" before the configuration's arguments,
// "run" options after its `run`, "env" for the command itself}.
// Exits 77 (skipped) when the packages are not installed (npm ci in this folder).
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { startRecorder, startStandIn } from "./service.mjs";

let sdk;
try {
  sdk = {
    ...(await import("@modelcontextprotocol/sdk/client/index.js")),
    ...(await import("@modelcontextprotocol/sdk/client/stdio.js")),
  };
} catch {
  console.log("skipped: the MCP SDK is not installed (npm ci in tests/mcp-sdk)");
  process.exit(77);
}

const [sourceDir, marker, standInBinary, home, dockerJson] = process.argv.slice(2);
const testKey = "ulv_" + "5".repeat(64);

function readmeConfiguration() {
  const readme = readFileSync(join(sourceDir, "README.md"), "utf8");
  const blocks = [...readme.matchAll(/<!-- ([^\n]*)-->\n```json\n([\s\S]*?)\n```/g)];
  const block = blocks.find((m) => m[1].includes(marker));
  assert.ok(block, `README has no MCP configuration after a marker naming ${marker}`);
  return JSON.parse(block[2]).mcpServers.ulvenark;
}

// The configuration's server as this machine runs it, against the service
// at `address`.
function serverToStart(documented, address) {
  assert.ok("ULVENARK_API_KEY" in (documented.env ?? {}), 'the configuration\'s "env" does not name ULVENARK_API_KEY');
  const env = { ...documented.env, ULVENARK_API_KEY: testKey, ULVENARK_URL: address };
  if (documented.command !== "docker") return { command: documented.command, args: documented.args, env };
  const docker = JSON.parse(dockerJson);
  const [run, ...rest] = documented.args;
  assert.equal(run, "run");
  assert.ok(rest.join(" ").includes("-e ULVENARK_API_KEY"), "the container is not given ULVENARK_API_KEY");
  return {
    command: docker.command,
    args: [...docker.options, "run", ...docker.run, "-e", "ULVENARK_URL", ...rest],
    env: { ...env, ...docker.env },
  };
}

const documented = readmeConfiguration();
const standIn = await startStandIn(standInBinary);
const { recorder, keys, address } = await startRecorder(standIn.address);
let client;
let stderr = "";
try {
  const server = serverToStart(documented, address);
  process.env.HOME = home;
  const transport = new sdk.StdioClientTransport({ ...server, stderr: "pipe" });
  transport.stderr.on("data", (chunk) => (stderr += chunk));
  client = new sdk.Client({ name: "channel-client", version: "1.0.0" });
  await client.connect(transport);
  assert.equal(client.getServerVersion().name, "ulvenark-stand-in");
  const { tools } = await client.listTools();
  assert.ok(tools.some((tool) => tool.name === "lookup"), `tools/list: ${JSON.stringify(tools)}`);
  const result = await client.callTool({ name: "lookup", arguments: { indicator: "198.51.100.7" } });
  assert.deepEqual(result.content, [
    { type: "text", text: "198.51.100.7: malicious, listed by 2 of 3 threat lists" },
  ]);
  assert.ok(keys.length > 0, "no request reached the service");
  assert.deepEqual(new Set(keys), new Set([testKey]), `requests carried ${JSON.stringify(keys)}`);
  console.log(`ok: ${documented.command} ${documented.args.join(" ")}`);
} catch (error) {
  console.error(`standard error of the server:\n${stderr}`);
  throw error;
} finally {
  await client?.close();
  recorder.close();
  standIn.child.kill();
}
