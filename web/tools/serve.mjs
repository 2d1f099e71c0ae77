// SPDX-License-Identifier: MIT
// make web-demo: serves the site on 127.0.0.1, on the first free port from
// 8080 (any free one after 8099), until Ctrl-C.
//
//   node web/tools/serve.mjs [FOLDER]      (build-web by default)
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

const k_types = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript",
    ".mjs": "text/javascript",
    ".css": "text/css",
    ".json": "application/json",
    ".wasm": "application/wasm",
    ".jsdos": "application/zip",
    ".png": "image/png",
    ".woff": "font/woff",
    ".txt": "text/plain; charset=utf-8",
};

function handler(root) {
    return (request, response) => {
        const url = new URL(request.url, "http://127.0.0.1");
        let file = path.join(root, decodeURIComponent(url.pathname));
        // Nothing outside the site, whatever the path says.
        if (file !== root && !file.startsWith(root + path.sep)) {
            response.writeHead(403).end();
            return;
        }
        if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, "index.html");
        const type = k_types[path.extname(file)] ?? (path.basename(file) === "LICENSE" ? "text/plain; charset=utf-8" : null);
        if (!type || !fs.existsSync(file) || request.method !== "GET") {
            response.writeHead(404).end();
            return;
        }
        response.writeHead(200, { "Content-Type": type, "Content-Length": fs.statSync(file).size, "Cache-Control": "no-cache" });
        fs.createReadStream(file).pipe(response);
    };
}

function listen_on(server, port) {
    return new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(port, "127.0.0.1", () => {
            server.off("error", reject);
            resolve(server.address().port);
        });
    });
}

// The server and its address; ports from `first` are tried, then any.
export async function serve(folder, first = 8080) {
    const root = path.resolve(folder);
    const server = http.createServer(handler(root));
    for (let port = first; port < first + 20; ++port) {
        try {
            return { server, url: `http://127.0.0.1:${await listen_on(server, port)}/` };
        } catch (error) {
            if (error.code !== "EADDRINUSE") throw error;
        }
    }
    return { server, url: `http://127.0.0.1:${await listen_on(server, 0)}/` };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    const folder = process.argv[2] ?? path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "..", "build-web");
    if (!fs.existsSync(path.join(folder, "index.html"))) {
        console.error(`serve: no site in ${folder} (make web builds it)`);
        process.exit(1);
    }
    const { url } = await serve(folder);
    console.log(`Quavox in a browser: open ${url}  (Ctrl-C stops)`);
    process.on("SIGINT", () => process.exit(0));
}
