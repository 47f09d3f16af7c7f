#!/usr/bin/env node
// The main view's render speed in Chromium: the median time of a full render
// with 24, 200 and 1000 devices, side by side in one run with building the
// same DOM by direct DOM calls; then the compressed size of the built page.
// Run by hand, never as a test:
//   node bench/page_render_bench.mjs [--dist build/default/web/dist]
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { extname, join, relative } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { brotliCompressSync, constants } from "node:zlib";

const root = fileURLToPath(new URL("..", import.meta.url));
const fromWeb = createRequire(join(root, "web", "package.json"));
const { build } = await import(pathToFileURL(fromWeb.resolve("vite")).href);
const { chromium } = fromWeb("playwright-core");

const distArgument = process.argv.indexOf("--dist");
const pageDist = distArgument > 0 ? process.argv[distArgument + 1] : join(root, "build", "default", "web", "dist");

const sizes = [
  [24, 101],
  [200, 41],
  [1000, 21],
];
const targets = { scaling: 5.5, overDirect: 1.5, budget: 40960 };

const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css" };
function serve(dir) {
  const server = createServer((request, response) => {
    let file = join(dir, new URL(request.url ?? "/", "http://127.0.0.1").pathname);
    if (!file.startsWith(dir) || !statSync(file, { throwIfNoEntry: false })?.isFile()) file = join(dir, "index.html");
    response.writeHead(200, { "Content-Type": types[extname(file)] ?? "application/octet-stream" });
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

function files(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) =>
    entry.isDirectory() ? files(join(dir, entry.name)) : [join(dir, entry.name)],
  );
}

const out = mkdtempSync(join(tmpdir(), "tovik-render-bench-"));
let server;
let browser;
try {
  await build({
    configFile: false,
    root: join(root, "bench", "page-render"),
    logLevel: "warn",
    build: { outDir: out, emptyOutDir: true, sourcemap: false, modulePreload: false },
  });
  server = await serve(out);
  browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--js-flags=--expose-gc"],
  });
  const page = await browser.newPage({ viewport: { width: 340, height: 560 } });
  page.on("pageerror", (error) => console.error(`page error: ${error.message}`));
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
  await page.waitForFunction(() => typeof window.runBenchmark === "function");

  console.log(`Main view against a direct DOM build of the same DOM (Chromium ${browser.version()}), median ms.`);
  console.log("Render: the whole window content replaced, through layout. Build: the screen's elements only.\n");
  console.log("devices  elements   render: view  direct  ratio    build: view  direct  ratio");
  const results = new Map();
  const ms = (value) => value.toFixed(2);
  for (const [size, rounds] of sizes) {
    const result = await page.evaluate(([n, r]) => window.runBenchmark(n, r), [size, rounds]);
    results.set(size, result);
    console.log(
      [
        String(size).padStart(7),
        String(result.elements).padStart(9),
        ms(result.view).padStart(14),
        ms(result.direct).padStart(7),
        (result.view / result.direct).toFixed(2).padStart(6),
        ms(result.viewBuild).padStart(14),
        ms(result.directBuild).padStart(7),
        (result.viewBuild / result.directBuild).toFixed(2).padStart(6),
      ].join(" "),
    );
  }
  const large = results.get(1000);
  const medium = results.get(200);
  const scaling = large.view / medium.view;
  const overDirect = large.view / large.direct;
  const verdict = (ok) => (ok ? "within" : "OVER");
  console.log(`\n1000/200 devices: view ${scaling.toFixed(2)}, direct ${(large.direct / medium.direct).toFixed(2)}` +
    ` (${verdict(scaling <= targets.scaling)} the target of ${targets.scaling})`);
  console.log(`view/direct at 1000 devices: ${overDirect.toFixed(2)} (${verdict(overDirect <= targets.overDirect)}` +
    ` the target of ${targets.overDirect})`);

  let total = 0;
  for (const file of files(pageDist)) {
    total += brotliCompressSync(readFileSync(file), {
      params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_MODE]: constants.BROTLI_MODE_TEXT },
    }).length;
  }
  console.log(`page files (${relative(process.cwd(), pageDist) || "."}), Brotli-compressed: ${total} bytes` +
    ` (${verdict(total <= targets.budget)} the budget of ${targets.budget})`);
} finally {
  await browser?.close();
  server?.close();
  rmSync(out, { recursive: true, force: true });
}
