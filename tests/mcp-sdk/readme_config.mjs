// node readme_config.mjs <source dir> <path of ulvenark> <path of ulvenark-stand-in>
//
// Starts `ulvenark mcp` the way README's MCP configuration says, from the MCP
// TypeScript SDK's stdio client, which gives the program only the SDK's
// default environment (HOME, PATH and a few more) and the configuration's
// "env": the variables of a user's shell never reach it. The program relays to
// the stand-in service through a recorder that notes the API key each request
// carries. The man page must show the same configuration. Exits 77 (skipped)
// when the packages are not installed (npm ci in this folder).
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startRecorder, startStandIn } from "./service.mjs";

let sdk;
try {
  sdk = {
    ...(await import("@modelcontextprotocol/sdk/client/index.js")),
    ...(await import("@modelcontextprotocol/sdk/client/stdio.js")),
    ...(await import("@modelcontextprotocol/sdk/types.js")),
  };
} catch {
  console.log("skipped: the MCP SDK is not installed (npm ci in tests/mcp-sdk)");
  process.exit(77);
}

const [sourceDir, binary, standInBinary] = process.argv.slice(2);
const testKey = "ulv_" + "7".repeat(64);

// The JSON block that follows the marker comment in README.
function readmeConfiguration() {
  const readme = readFileSync(join(sourceDir, "README.md"), "utf8");
  const block = readme.match(/<!-- The MCP SDK test [^\n]*-->\n```json\n([\s\S]*?)\n```/);
  assert.ok(block, "README has no MCP configuration after its marker comment");
  return JSON.parse(block[1]);
}

// The example between .EX and .EE that holds "mcpServers" in the man page.
function manPageConfiguration() {
  const page = readFileSync(join(sourceDir, "man/ulvenark.1"), "utf8");
  const example = [...page.matchAll(/^\.EX\n([\s\S]*?)^\.EE$/gm)].find((m) => m[1].includes("mcpServers"));
  assert.ok(example, "the man page has no MCP configuration");
  return JSON.parse(example[1]);
}

// One session as an AI tool runs it: the server entry of the configuration,
// with HOME (which the SDK passes on) pointing at a folder of the test's own.
async function session({ server, home, serviceAddress }) {
  process.env.HOME = home;
  const transport = new sdk.StdioClientTransport({
    command: server.command,
    args: server.args,
    env: server.env,
    stderr: "pipe",
  });
  let stderr = "";
  transport.stderr.on("data", (chunk) => (stderr += chunk));
  const client = new sdk.Client({ name: "readme-client", version: "1.0.0" });
  try {
    await client.connect(transport);
    assert.equal(client.getServerVersion().name, "ulvenark-stand-in");
    // A progress token makes the service answer in an event stream, with a
    // progress notification first. A handler of the test's own takes it: the
    // SDK's own handling runs a step after a result read at the same time,
    // and then drops the notification as one for a finished call.
    const progress = [];
    client.setNotificationHandler(sdk.ProgressNotificationSchema, (n) => progress.push(n.params));
    const result = await client.callTool({
      name: "lookup",
      arguments: { indicator: "198.51.100.7" },
      _meta: { progressToken: "readme" },
    });
    assert.deepEqual(result.content, [
      { type: "text", text: "198.51.100.7: malicious, listed by 2 of 3 threat lists" },
    ]);
    assert.deepEqual(progress, [{ progressToken: "readme", progress: 1, total: 2 }]);
  } finally {
    await client.close();
  }
  assert.equal(stderr, "", `ulvenark mcp wrote to standard error (service at ${serviceAddress})`);
}

const readme = readmeConfiguration();
assert.deepEqual(manPageConfiguration(), readme, "the man page and README show different configurations");
const documented = readme.mcpServers.ulvenark;
assert.equal(documented.command, "ulvenark");
assert.deepEqual(documented.args, ["mcp"]);
assert.ok("ULVENARK_API_KEY" in (documented.env ?? {}), 'README\'s "env" does not name ULVENARK_API_KEY');

const standIn = await startStandIn(standInBinary);
const { recorder, keys, address } = await startRecorder(standIn.address);
const home = mkdtempSync(join(tmpdir(), "ulvenark-readme-"));
const realHome = process.env.HOME;
try {
  // README: the key in "env", and ULVENARK_URL named there too.
  // The key saved by `ulvenark login` is found through HOME instead.
  const { ULVENARK_API_KEY: _, ...envWithoutKey } = documented.env;
  const cases = [
    { name: "the key in env", env: { ...documented.env, ULVENARK_API_KEY: testKey }, keyFile: false },
    { name: "the key saved by login", env: envWithoutKey, keyFile: true },
  ];
  for (const { name, env, keyFile } of cases) {
    rmSync(join(home, ".config"), { recursive: true, force: true });
    if (keyFile) {
      mkdirSync(join(home, ".config", "ulvenark"), { recursive: true });
      writeFileSync(join(home, ".config", "ulvenark", "key"), testKey + "\n", { mode: 0o600 });
    }
    keys.length = 0;
    const server = { ...documented, command: binary, env: { ...env, ULVENARK_URL: address } };
    await session({ server, home, serviceAddress: address });
    assert.ok(keys.length > 0, `${name}: no request reached the service`);
    assert.deepEqual(new Set(keys), new Set([testKey]), `${name}: requests carried ${JSON.stringify(keys)}`);
    console.log(`ok: ${name}`);
  }
} finally {
  process.env.HOME = realHome;
  recorder.close();
  standIn.child.kill();
  rmSync(home, { recursive: true, force: true });
}
