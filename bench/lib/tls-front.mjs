// node bench/lib/tls-front.mjs CERT KEY TARGET
// Serves HTTPS on a free port of 127.0.0.1 with the given certificate and
// passes every request on to TARGET (the stand-in's http:// address). Prints
// "listening on https://127.0.0.1:PORT" once it accepts connections.
import fs from "node:fs";
import http from "node:http";
import https from "node:https";

const [cert, key, target] = process.argv.slice(2);
const server = https.createServer(
  { cert: fs.readFileSync(cert), key: fs.readFileSync(key) },
  (req, res) => {
    const upstream = http.request(target + req.url, { method: req.method, headers: req.headers },
      (answer) => {
        res.writeHead(answer.statusCode, answer.headers);
        answer.pipe(res);
      });
    upstream.on("error", () => res.destroy());
    req.pipe(upstream);
  });
server.keepAliveTimeout = 0;
server.listen(0, "127.0.0.1", () => {
  console.log(`listening on https://127.0.0.1:${server.address().port}`);
});
