// node run.mjs <path of ulvenark or ulvenark.exe>
//
// The MCP TypeScript SDK's stdio client drives `ulvenark mcp`, which relays to
// the same SDK's stateless Streamable HTTP server at "/mcp": once with the
// server answering in JSON bodies, once in event streams. Exits 77 (skipped)
// when the packages are not installed (npm ci in this folder).
import assert from "node:assert/strict";
import http from "node:http";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";

let sdk;
try {
  sdk = {
    ...(await import("@modelcontextprotocol/sdk/client/index.js")),
    ...(await import("@modelcontextprotocol/sdk/client/stdio.js")),
    ...(await import("@modelcontextprotocol/sdk/server/mcp.js")),
    ...(await import("@modelcontextprotocol/sdk/server/streamableHttp.js")),
    ...(await import("@modelcontextprotocol/sdk/types.js")),
    z: (await import("zod")).z,
  };
} catch {
  console.log("skipped: the MCP SDK is not installed (npm ci in tests/mcp-sdk)");
  process.exit(77);
}

const binary = process.argv[2];
// The Windows build runs under Wine, in the Wine prefix its tests are given,
// or else the one beside it; another cross build under the emulator that
// ULVENARK_E2E_EMULATOR names.
const windows = binary.endsWith(".exe");
const emulator = process.env.ULVENARK_E2E_EMULATOR;
const launch = windows
  ? {
      command: "wine",
      args: [binary, "mcp"],
      env: {
        WINEPREFIX: process.env.WINEPREFIX || join(dirname(binary), "wine-prefix"),
        WINEDEBUG: "-all",
        WINEDLLOVERRIDES: "winedbg.exe=d",
      },
    }
  : emulator
    ? { command: emulator, args: [binary, "mcp"], env: {} }
    : { command: binary, args: ["mcp"], env: {} };

// A service with one tool that logs a line to the client before it answers.
function makeServer() {
  const server = new sdk.McpServer(
    { name: "sdk-service", version: "1.0.0" },
    { capabilities: { logging: {} } },
  );
  server.registerTool(
    "lookup",
    {
      description: "What threat lists know about an indicator",
      inputSchema: { indicator: sdk.z.string() },
    },
    async ({ indicator }, extra) => {
      await extra.sendNotification({
        method: "notifications/message",
        params: { level: "info", data: `looking up ${indicator}` },
      });
      return { content: [{ type: "text", text: `${indicator}: clean` }] };
    },
  );
  return server;
}

// Stateless: a fresh server and transport for every request.
async function startService(jsonResponses) {
  const service = http.createServer(async (req, res) => {
    if (req.url !== "/mcp") {
      res.writeHead(404).end();
      return;
    }
    const server = makeServer();
    const transport = new sdk.StreamableHTTPServerTransport({
      sessionIdGenerator: undefined,
      enableJsonResponse: jsonResponses,
    });
    res.on("close", () => {
      transport.close();
      server.close();
    });
    await server.connect(transport);
    await transport.handleRequest(req, res);
  });
  await new Promise((resolve) => service.listen(0, "127.0.0.1", resolve));
  return service;
}

async function session(jsonResponses) {
  const service = await startService(jsonResponses);
  const home = mkdtempSync(join(tmpdir(), "ulvenark-sdk-"));
  const transport = new sdk.StdioClientTransport({
    command: launch.command,
    args: launch.args,
    env: {
      ...launch.env,
      PATH: process.env.PATH,
      HOME: home,
      XDG_CONFIG_HOME: join(home, ".config"),
      ULVENARK_URL: `http://127.0.0.1:${service.address().port}`,
    },
    stderr: "pipe",
  });
  let stderr = "";
  transport.stderr.on("data", (chunk) => (stderr += chunk));
  const client = new sdk.Client({ name: "sdk-client", version: "1.0.0" });
  const logged = [];
  client.setNotificationHandler(sdk.LoggingMessageNotificationSchema, (n) => logged.push(n.params.data));
  try {
    await client.connect(transport);
    assert.equal(client.getServerVersion().name, "sdk-service");

    const { tools } = await client.listTools();
    assert.deepEqual(tools.map((t) => t.name), ["lookup"]);

    const result = await client.callTool({ name: "lookup", arguments: { indicator: "198.51.100.7" } });
    assert.deepEqual(result.content, [{ type: "text", text: "198.51.100.7: clean" }]);
    // Only an event stream can carry a notification before the result.
    assert.deepEqual(logged, jsonResponses ? [] : ["looking up 198.51.100.7"]);

    // The program ends by itself once its input closes; close() would
    // otherwise wait 2 seconds before it sends a signal.
    const started = Date.now();
    await client.close();
    assert.ok(Date.now() - started < 1500, "ulvenark mcp did not end when its input closed");
    assert.equal(stderr, "");
  } finally {
    service.close();
    rmSync(home, { recursive: true, force: true });
  }
}

for (const jsonResponses of [true, false]) {
  await session(jsonResponses);
  console.log(`ok: ${jsonResponses ? "JSON answers" : "event streams"}`);
}
