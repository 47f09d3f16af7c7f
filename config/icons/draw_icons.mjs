// Draws the program's icons at build time: the application icon (a toggle
// switch on a rounded teal square) as PNG files and a Windows icon file, the
// tray image (the same switch, black on transparent, 44 by 44), and the C++
// source that carries the tray PNG and the 32-pixel application icon's pixels.
import { deflateSync } from "node:zlib";
import { join } from "node:path";
import { cppBytes, generatedBanner, parseArgs, writeOutput } from "../gen/cpp.mjs";

// Every drawing is made in a 44 by 44 design square and scaled to its size.
const design = 44;
const samplesPerAxis = 4;
const appIconSizes = [16, 24, 32, 48, 64, 256];
const trayIconSize = 44;
const windowIconSize = 32;

// Signed distances: negative inside the shape, in design units.
function roundedBox(x, y, cx, cy, halfWidth, halfHeight, radius) {
  const qx = Math.abs(x - cx) - halfWidth + radius;
  const qy = Math.abs(y - cy) - halfHeight + radius;
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - radius;
}

function circle(x, y, cx, cy, radius) {
  return Math.hypot(x - cx, y - cy) - radius;
}

// A horizontal switch: a pill outline 36 wide and 22 high with a solid knob at
// its right end, centred at (22, 22) and shrunk by `scale` about the centre.
function toggleSwitch(stroke, scale) {
  return (x, y) => {
    const u = 22 + (x - 22) / scale;
    const v = 22 + (y - 22) / scale;
    const pill = roundedBox(u, v, 22, 22, 18, 11, 11);
    const knob = circle(u, v, 29, 22, 6.5);
    return (pill <= 0 && pill >= -stroke) || knob <= 0;
  };
}

// The share of a pixel's area inside the shape, from evenly spread samples.
function coverage(inside, size, px, py) {
  let hits = 0;
  for (let i = 0; i < samplesPerAxis; i++) {
    for (let j = 0; j < samplesPerAxis; j++) {
      const x = ((px + (i + 0.5) / samplesPerAxis) * design) / size;
      const y = ((py + (j + 0.5) / samplesPerAxis) * design) / size;
      if (inside(x, y)) {
        hits++;
      }
    }
  }
  return hits / (samplesPerAxis * samplesPerAxis);
}

function drawTrayIcon(size) {
  const glyph = toggleSwitch(2, 1);
  const rgba = new Uint8Array(size * size * 4);
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      rgba[(py * size + px) * 4 + 3] = Math.round(coverage(glyph, size, px, py) * 255);
    }
  }
  return rgba;
}

const teal = { top: [56, 178, 172], bottom: [44, 122, 123] };

function drawAppIcon(size) {
  const square = (x, y) => roundedBox(x, y, 22, 22, 22, 22, 9.5) <= 0;
  const glyph = toggleSwitch(3.5, 0.78);
  const rgba = new Uint8Array(size * size * 4);
  for (let py = 0; py < size; py++) {
    const t = (py + 0.5) / size;
    const background = teal.top.map((top, c) => top + (teal.bottom[c] - top) * t);
    for (let px = 0; px < size; px++) {
      const white = coverage(glyph, size, px, py);
      const at = (py * size + px) * 4;
      for (let c = 0; c < 3; c++) {
        rgba[at + c] = Math.round(background[c] * (1 - white) + 255 * white);
      }
      rgba[at + 3] = Math.round(coverage(square, size, px, py) * 255);
    }
  }
  return rgba;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) {
    c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) {
    c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  }
  return (c ^ 0xffffffff) >>> 0;
}

function pngChunk(type, data) {
  const chunk = Buffer.alloc(12 + data.length);
  chunk.writeUInt32BE(data.length, 0);
  chunk.write(type, 4, "latin1");
  Buffer.from(data).copy(chunk, 8);
  chunk.writeUInt32BE(crc32(chunk.subarray(4, 8 + data.length)), 8 + data.length);
  return chunk;
}

// A non-interlaced 8-bit RGBA PNG with one image-data block.
function encodePng(rgba, size) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) {
    Buffer.from(rgba.buffer, y * size * 4, size * 4).copy(rows, y * (size * 4 + 1) + 1);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk("IHDR", header),
    pngChunk("IDAT", deflateSync(rows, { level: 9 })),
    pngChunk("IEND", Buffer.alloc(0)),
  ]);
}

// A Windows icon file whose images are the PNG files themselves.
function encodeIco(images) {
  const directory = Buffer.alloc(6 + 16 * images.length);
  directory.writeUInt16LE(1, 2);
  directory.writeUInt16LE(images.length, 4);
  let offset = directory.length;
  images.forEach(({ size, png }, i) => {
    const entry = 6 + 16 * i;
    directory.writeUInt8(size % 256, entry);
    directory.writeUInt8(size % 256, entry + 1);
    directory.writeUInt16LE(1, entry + 4);
    directory.writeUInt16LE(32, entry + 6);
    directory.writeUInt32LE(png.length, entry + 8);
    directory.writeUInt32LE(offset, entry + 12);
    offset += png.length;
  });
  return Buffer.concat([directory, ...images.map(({ png }) => png)]);
}

const args = parseArgs(process.argv.slice(2), ["out-dir", "cpp"]);

const appIcons = appIconSizes.map((size) => ({ size, png: encodePng(drawAppIcon(size), size) }));
for (const { size, png } of appIcons) {
  writeOutput(join(args["out-dir"], `icon-${size}.png`), png);
}
writeOutput(join(args["out-dir"], "tovik.ico"), encodeIco(appIcons));

const trayPng = encodePng(drawTrayIcon(trayIconSize), trayIconSize);
writeOutput(join(args["out-dir"], "tray.png"), trayPng);

writeOutput(
  args.cpp,
  `${generatedBanner("config/icons/draw_icons.mjs")}
#include "config/built_in_config.h"
#include "config/tray_icon.h"

namespace tovik {

namespace {

${cppBytes("tray_png", trayPng)}
${cppBytes("app_icon_rgba", drawAppIcon(windowIconSize))}
}  // namespace

std::span<const std::uint8_t> tray_icon_png() { return tray_png; }

std::span<const std::uint8_t> app_icon_32_rgba() { return app_icon_rgba; }

}  // namespace tovik
`,
);
