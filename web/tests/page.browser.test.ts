// The built page in a real Chromium, served from the build output on
// 127.0.0.1 the way the program serves it: exact paths, the page for any other
// path, a content type per kind of file and the program's security policy.
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { extname, join } from "node:path";
import { chromium, type BrowserContext, type Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

const contentTypes: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
};

const config = JSON.parse(readFileSync(new URL("../../config/config.json", import.meta.url), "utf8")) as {
  content_security_policy: string[];
};
const policy = config.content_security_policy.join("; ");

function serveDist(dist: string): Promise<Server> {
  const server = createServer((request, response) => {
    const path = new URL(request.url ?? "/", "http://127.0.0.1").pathname;
    let file = join(dist, path);
    if (path.includes("..") || !statSync(file, { throwIfNoEntry: false })?.isFile()) {
      file = join(dist, "index.html");
    }
    response.writeHead(200, {
      "Content-Type": contentTypes[extname(file)] ?? "application/octet-stream",
      "Content-Security-Policy": policy,
    });
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

let server: Server;
let origin: string;
let profile: string;
let browser: BrowserContext;

beforeAll(async () => {
  const dist = process.env.TOVIK_WEB_DIST;
  if (!dist) {
    throw new Error("TOVIK_WEB_DIST must name the page's build output");
  }
  server = await serveDist(dist);
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  profile = mkdtempSync(join(tmpdir(), "tovik-chromium-"));
  browser = await chromium.launchPersistentContext(profile, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
});

afterAll(async () => {
  await browser?.close();
  if (server) await new Promise((resolve) => server.close(resolve));
  if (profile) {
    rmSync(profile, { recursive: true, force: true });
  }
});

interface Watched {
  page: Page;
  problems: string[];
  requested: string[];
}

// A new page whose console errors, uncaught errors and policy violations are
// collected as problems, and whose requests are logged by path.
async function openPage(withBridge: boolean): Promise<Watched> {
  const page = await browser.newPage();
  const problems: string[] = [];
  const requested: string[] = [];
  page.on("console", (message) => {
    if (message.type() === "error") {
      problems.push(`console: ${message.text()}`);
    }
  });
  page.on("pageerror", (error) => problems.push(`error: ${error.message}`));
  page.on("request", (request) => requested.push(new URL(request.url()).pathname));
  await page.addInitScript(() => {
    const w = window as unknown as Record<string, unknown>;
    w.violations = [];
    document.addEventListener("securitypolicyviolation", (event) => {
      (w.violations as string[]).push(`${event.effectiveDirective} ${event.blockedURI}`);
    });
  });
  if (withBridge) {
    // Stands in for the shell: records every call and answers like it.
    await page.addInitScript(() => {
      const w = window as unknown as Record<string, unknown>;
      const calls: unknown[] = [];
      w.bridgeCalls = calls;
      w.__TOVIK_BRIDGE__ = Object.freeze({
        invoke(command: string, args?: object) {
          calls.push({ command, args });
          return Promise.resolve(command === "autostart|is_enabled" ? true : null);
        },
      });
    });
  }
  await page.goto(`${origin}/index.html`);
  await page.waitForLoadState("networkidle");
  return { page, problems, requested };
}

async function violations(page: Page): Promise<string[]> {
  return page.evaluate(() => (window as unknown as { violations: string[] }).violations);
}

function bindingLoads(requested: string[], binding: string): number {
  return requested.filter((path) => new RegExp(`^/assets/${binding}-[\\w-]+\\.js$`).test(path)).length;
}

// Calls one of the page module's exports, as a later view of the page would.
// The call is sent as text: the test runner would rewrite an import() written
// in a function here.
function callPage(page: Page, name: string, ...args: unknown[]): Promise<unknown> {
  return page.evaluate(`(async () => {
    const pageModule = await import(document.querySelector("script[type=module]").src);
    return pageModule[${JSON.stringify(name)}](...${JSON.stringify(args)});
  })()`);
}

describe("the built page in Chromium", () => {
  it("loads its script and style sheet under the policy with no error and renders into #app", async () => {
    const { page, problems, requested } = await openPage(false);
    expect(await page.textContent("#app header h1")).toBe("Tovik");
    expect(await page.evaluate(() => getComputedStyle(document.body).margin)).toBe("0px");
    expect(requested.filter((path) => /\.(js|css)$/.test(path))).toHaveLength(2);
    expect(problems).toEqual([]);
    expect(await violations(page)).toEqual([]);
    await page.close();
  });

  it("allows inline styles and data images but refuses connections to any other address", async () => {
    const { page } = await openPage(false);
    const outcome = await page.evaluate(async (elsewhere) => {
      const box = document.createElement("div");
      box.setAttribute("style", "width: 7px");
      document.body.append(box);
      const image = new Image();
      const imageLoaded = new Promise<boolean>((resolve) => {
        image.onload = () => resolve(true);
        image.onerror = () => resolve(false);
      });
      image.src =
        "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";
      const fetched = await fetch(elsewhere).then(
        () => "fetched",
        () => "refused",
      );
      return { width: box.getBoundingClientRect().width, imageLoaded: await imageLoaded, fetched };
    }, origin.replace("127.0.0.1", "localhost") + "/");
    expect(outcome).toEqual({ width: 7, imageLoaded: true, fetched: "refused" });
    expect(await violations(page)).toEqual([expect.stringMatching(/^connect-src http:\/\/localhost:/)]);
    await page.close();
  });

  it("outside the program loads no binding module and opens links in a new tab", async () => {
    const { page, problems, requested } = await openPage(false);
    await page.keyboard.press("Escape");
    const [tab] = await Promise.all([page.waitForEvent("popup"), callPage(page, "openLink", `${origin}/about`)]);
    expect(tab.url()).toBe(`${origin}/about`);
    await tab.close();
    await expect(callPage(page, "startsAtLogin")).rejects.toThrow(/needs the Tovik shell/);
    for (const binding of ["window", "opener", "autostart"]) {
      expect(bindingLoads(requested, binding)).toBe(0);
    }
    expect(problems).toEqual([]);
    await page.close();
  });

  it("inside the program loads each binding module once, on first use, and calls the shell through it", async () => {
    const { page, problems, requested } = await openPage(true);
    for (const binding of ["window", "opener", "autostart"]) {
      expect(bindingLoads(requested, binding)).toBe(0);
    }

    await page.keyboard.press("Escape");
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => (window as unknown as { bridgeCalls: unknown[] }).bridgeCalls.length === 2);
    await callPage(page, "openLink", "https://example.com/");
    await callPage(page, "openLink", "mailto:someone@example.com");
    expect(await callPage(page, "startsAtLogin")).toBe(true);
    await callPage(page, "setStartAtLogin", true);
    await callPage(page, "setStartAtLogin", false);

    for (const binding of ["window", "opener", "autostart"]) {
      expect(bindingLoads(requested, binding), binding).toBe(1);
    }
    expect(await page.evaluate(() => (window as unknown as { bridgeCalls: unknown[] }).bridgeCalls)).toEqual([
      { command: "window|hide", args: { label: "main" } },
      { command: "window|hide", args: { label: "main" } },
      { command: "opener|open_url", args: { url: "https://example.com/" } },
      { command: "opener|open_url", args: { url: "mailto:someone@example.com" } },
      { command: "autostart|is_enabled" },
      { command: "autostart|enable" },
      { command: "autostart|disable" },
    ]);
    expect(problems).toEqual([]);
    expect(await violations(page)).toEqual([]);
    await page.close();
  });
});
