// Compresses every file of the page's build with Brotli (22-bit window) and
// writes the C++ table of embedded page files, keyed by absolute path. Prints
// each file's plain and compressed size.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { extname, join, relative, sep } from "node:path";
import { cppBytes, cppString, generatedBanner, parseArgs, writeOutput } from "./cpp.mjs";

// A module script served with any other type never runs in WebKit, so an
// unknown kind of file fails the build instead of being served untyped.
const contentTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
};

function filesUnder(dir) {
  return readdirSync(dir, { withFileTypes: true, recursive: true })
    .filter((entry) => entry.isFile())
    .map((entry) => join(entry.parentPath ?? entry.path, entry.name))
    .sort();
}

const args = parseArgs(process.argv.slice(2), ["dist", "brotli", "out"]);

const assets = filesUnder(args.dist).map((path, index) => {
  const key = "/" + relative(args.dist, path).split(sep).join("/");
  const contentType = contentTypes[extname(path)];
  if (contentType === undefined) {
    throw new Error(`${key}: no content type is known for this kind of file`);
  }
  const plainSize = readFileSync(path).length;
  const compressed = execFileSync(args.brotli, ["-q", "11", "-w", "22", "-c", path], { maxBuffer: 1 << 30 });
  console.log(`  ${key}: ${plainSize} bytes plain, ${compressed.length} bytes compressed`);
  return { key, contentType, plainSize, compressed, name: `file_${index}` };
});

// All page files together, compressed: what the program carries and serves.
const budgetBytes = 40 * 1024;
const total = assets.reduce((sum, asset) => sum + asset.compressed.length, 0);
console.log(`  page total: ${total} bytes compressed (${((100 * total) / budgetBytes).toFixed(0)}% of the ${budgetBytes}-byte budget)`);

if (!assets.some((asset) => asset.key === "/index.html")) {
  throw new Error(`${args.dist} has no index.html`);
}

const entries = assets.map(
  (a) => `    EmbeddedAsset{${cppString(a.key)}, ${cppString(a.contentType)}, ${a.name}, ${a.plainSize}},`,
);

writeOutput(
  args.out,
  `${generatedBanner("the page's build")}
#include "config/embedded_assets.h"

namespace tovik {

namespace {

${assets.map((a) => cppBytes(a.name, a.compressed)).join("\n")}
constexpr EmbeddedAsset table[] = {
${entries.join("\n")}
};

}  // namespace

std::span<const EmbeddedAsset> embedded_assets() { return table; }

}  // namespace tovik
`,
);
