// The stand-in service for the tests that start `ulvenark mcp` as an AI tool
// does, and a recorder in front of it that notes the API key of each request.
import { spawn } from "node:child_process";
import http from "node:http";
import { createInterface } from "node:readline";

export async function startStandIn(standInBinary) {
  const child = spawn(standInBinary, ["--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
  const lines = createInterface({ input: child.stdout });
  for await (const line of lines) {
    const address = line.match(/listening on (\S+)/);
    if (address) return { child, address: address[1] };
  }
  throw new Error("the stand-in did not start");
}

// Passes every request on to the stand-in and notes its "x-api-key" header.
export async function startRecorder(standInAddress) {
  const keys = [];
  const recorder = http.createServer((req, res) => {
    keys.push(req.headers["x-api-key"]);
    const upstream = http.request(new URL(req.url, standInAddress), { method: req.method, headers: req.headers }, (answer) => {
      res.writeHead(answer.statusCode, answer.headers);
      answer.pipe(res);
    });
    req.pipe(upstream);
  });
  await new Promise((resolve) => recorder.listen(0, "127.0.0.1", resolve));
  return { recorder, keys, address: `http://127.0.0.1:${recorder.address().port}` };
}
