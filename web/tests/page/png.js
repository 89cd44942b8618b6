// Reading PNG files (8-bit RGB or RGBA, not interlaced: what Chromium writes for screenshots and
// canvases) into RGB rows, top row first, and comparing pictures channel by channel.
import zlib from 'node:zlib';

// { width, height, rgb } of the PNG bytes; throws on anything else.
export function decodePng(bytes) {
  if (bytes.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG file');
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at), type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], colour = body[9], interlace = body[12];
      channels = { 2: 3, 6: 4 }[colour];
      if (depth !== 8 || !channels || interlace) throw new Error(`PNG of a kind not read here: ${depth}-bit, colour ${colour}`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels, rgb = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride), line = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    raw.copy(line, 0, y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? line[x - channels] : 0, b = previous[x], c = x >= channels ? previous[x - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[x] = (line[x] + p) & 255;
    }
    for (let x = 0; x < width; x++) line.copy(rgb, (y * width + x) * 3, x * channels, x * channels + 3);
    [previous, line] = [line, previous];
  }
  return { width, height, rgb };
}

// The mean absolute difference of each channel (red, green, blue) between two pictures of the
// same size.
export function channelDifferences(a, b) {
  if (a.width !== b.width || a.height !== b.height) throw new Error(`sizes differ: ${a.width}×${a.height} and ${b.width}×${b.height}`);
  const sums = [0, 0, 0];
  for (let i = 0; i < a.rgb.length; i++) sums[i % 3] += Math.abs(a.rgb[i] - b.rgb[i]);
  return sums.map((s) => s / (a.width * a.height));
}

// How many pixels differ at all between two pictures of the same size.
export function pixelsDiffering(a, b) {
  let count = 0;
  for (let i = 0; i < a.rgb.length; i += 3)
    if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) count++;
  return count;
}

// The part of a picture inside the rectangle.
export function crop(p, x, y, width, height) {
  const rgb = Buffer.alloc(width * height * 3);
  for (let row = 0; row < height; row++) p.rgb.copy(rgb, row * width * 3, ((y + row) * p.width + x) * 3, ((y + row) * p.width + x + width) * 3);
  return { width, height, rgb };
}

// The largest channel value inside the rectangle: 0 when all of it is black.
export function brightest(p, x, y, width, height) {
  let most = 0;
  for (let row = y; row < y + height; row++)
    for (let i = (row * p.width + x) * 3; i < (row * p.width + x + width) * 3; i++) most = Math.max(most, p.rgb[i]);
  return most;
}
