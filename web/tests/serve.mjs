// A static file server on 127.0.0.1 for the web tests: each URL prefix maps to a folder, files
// go out with the type a browser needs (modules, wasm), and nothing outside the folders is
// served. Listens on a free port; close() when done.
import http from 'node:http';
import fs from 'node:fs/promises';
import path from 'node:path';

const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.json': 'application/json',
    '.wasm': 'application/wasm',
    '.png': 'image/png',
};

// The file a URL path names under the mounts, or null.
function fileFor(mounts, urlPath) {
    let decoded;
    try {
        decoded = decodeURIComponent(urlPath);
    } catch {
        return null;
    }
    for (const [prefix, folder] of mounts) {
        if (!decoded.startsWith(prefix)) continue;
        const root = path.resolve(folder);
        const file = path.resolve(root, '.' + path.posix.normalize('/' + decoded.slice(prefix.length)));
        if (file === root || file.startsWith(root + path.sep)) return file;
    }
    return null;
}

// Serves the mounts ({'/': folder, '/msx/': folder, …}, longest prefix first); resolves to
// {origin, close()}.
export async function serve(mountTable) {
    const mounts = Object.entries(mountTable).sort((a, b) => b[0].length - a[0].length);
    const server = http.createServer(async (request, response) => {
        const urlPath = new URL(request.url, 'http://127.0.0.1').pathname;
        let file = fileFor(mounts, urlPath.endsWith('/') ? urlPath + 'index.html' : urlPath);
        let body = null;
        if (file && request.method === 'GET') {
            body = await fs.readFile(file).catch(() => null);
        }
        if (!body) {
            response.writeHead(404, { 'content-type': 'text/plain' });
            response.end('not found\n');
            return;
        }
        response.writeHead(200, {
            'content-type': types[path.extname(file)] ?? 'application/octet-stream',
            'content-length': body.length,
            'cache-control': 'no-store',
        });
        response.end(body);
    });
    await new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(0, '127.0.0.1', resolve);
    });
    const origin = `http://127.0.0.1:${server.address().port}`;
    return {
        origin,
        close: () => new Promise((resolve) => {
            server.closeAllConnections();
            server.close(() => resolve());
        }),
    };
}
