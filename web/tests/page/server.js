// A small static file server for the page's tests: serves a folder on 127.0.0.1 at a free
// port, with the types the page needs, and lets a test take a file away, cut it short or hold
// its answer, to see how the page takes a broken server.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.pbm': 'image/x-portable-pixmap',
};

// Serves `root`. faults maps a path ('/gfx/lsd.pbm') to 'missing' (404), 'cut' (the first half
// of the file), 'garbage' (text in its place), 'hold' (no answer until the server closes), or
// {body} (that text in its place) or {from} (the file at that other path, under this one).
// Resolves to { url, close }.
export async function serve(root, faults = {}) {
  const held = new Set();
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const fault = faults[name];
    const served = fault && fault.from ? fault.from : name;
    const file = path.join(root, served.endsWith('/') ? served + 'index.html' : served);
    if (!file.startsWith(root) || fault === 'missing' || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found');
      return;
    }
    if (fault === 'hold') {
      held.add(response);
      return;
    }
    let body = fs.readFileSync(file);
    if (fault === 'cut') body = body.subarray(0, Math.floor(body.length / 2));
    if (fault === 'garbage') body = Buffer.from('<html>this is not a picture</html>\n');
    if (fault && fault.body !== undefined) body = Buffer.from(fault.body);
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                              'Content-Length': body.length, 'Cache-Control': 'no-store' });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((resolve) => {
      for (const r of held) r.destroy();
      server.closeAllConnections();
      server.close(resolve);
    }),
  };
}
