// The built page in a real Chromium, served from the build output on
// 127.0.0.1 the way the program serves it: exact paths, the page for any other
// path, a content type per kind of file and the program's security policy.
// Shared by the browser test files; each calls `servePageInChromium` once.
import { readFileSync, statSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { extname, join } from "node:path";
import { chromium, type Browser, type Locator, type Page } from "playwright-core";
import { afterAll, beforeAll } from "vitest";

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
let browser: Browser;
/** The address the page is served from, once the file's tests run. */
export const served = { origin: "" };

/** Serves the build output and starts Chromium before the file's tests, and stops both after them. */
export function servePageInChromium(): void {
  beforeAll(async () => {
    const dist = process.env.TOVIK_WEB_DIST;
    if (!dist) {
      throw new Error("TOVIK_WEB_DIST must name the page's build output");
    }
    server = await serveDist(dist);
    served.origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
    browser = await chromium.launch({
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
  });
}

/** A command the demo simulated, as it logs it. */
export interface DemoCommand {
  device: string;
  body: { command: string; parameter: unknown; commandType: string };
}

export interface Watched {
  page: Page;
  problems: string[];
  requested: string[];
  demoCommands: DemoCommand[];
}

/** One answer of the stand-in cloud: a body, or a failure. */
export interface Route {
  body?: unknown;
  error?: unknown;
}

// What the stand-in shell answers: fixed values or failures by command, and
// SwitchBot request bodies or failures by "METHOD /path" (a list of them
// answers the requests in turn, its last one all later ones); each after the
// delay given for its command, if any. A request it has no route for fails as
// SwitchBot does for an unknown device. Start at login reads as on.
export interface StandIn {
  answers?: Record<string, unknown>;
  failures?: Record<string, unknown>;
  delays?: Record<string, number>;
  api?: Record<string, Route | Route[]>;
}

export interface PageOptions {
  /** Inside the program: a stand-in shell in place of the real one. */
  bridge?: StandIn;
  colorScheme?: "light" | "dark";
  /** The preferences text stored before the page loads. */
  stored?: string;
  /** After start-up, page time runs only when the test says (page.clock). */
  pausedClock?: boolean;
  /** The popup at 200 % text: half its size in CSS pixels, each drawn twice as large. */
  halfSize?: boolean;
  /** The user asked their system for less motion. */
  reducedMotion?: boolean;
}

// A new page in a context of its own (its own storage), the popup's size,
// whose console errors, uncaught errors and policy violations are collected as
// problems, whose requests are logged by path and whose simulated demo
// commands are collected.
export async function openPage({
  bridge,
  colorScheme = "light",
  stored,
  pausedClock,
  halfSize,
  reducedMotion,
}: PageOptions = {}): Promise<Watched> {
  const context = await browser.newContext({
    viewport: halfSize ? { width: 170, height: 280 } : { width: 340, height: 560 },
    deviceScaleFactor: halfSize ? 2 : 1,
    colorScheme,
    reducedMotion: reducedMotion ? "reduce" : "no-preference",
  });
  const page = await context.newPage();
  // Its context goes with it; when the browser is already closing, so is the context.
  page.on("close", () => void context.close().catch(() => {}));
  const problems: string[] = [];
  const requested: string[] = [];
  const demoCommands: DemoCommand[] = [];
  page.on("console", (message) => {
    if (message.type() === "error") {
      problems.push(`console: ${message.text()}`);
    }
    if (message.text().startsWith("[demo] command")) {
      const [, device, body] = message.args();
      Promise.all([device!.jsonValue(), body!.jsonValue()]).then(
        ([id, sent]) => demoCommands.push({ device: id as string, body: sent as DemoCommand["body"] }),
        // The page closed before the values could be read: the test is over.
        () => {},
      );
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
  if (stored !== undefined) {
    await page.addInitScript((text) => {
      if (sessionStorage.getItem("stored") === null) {
        sessionStorage.setItem("stored", "yes");
        localStorage.setItem("tovik.prefs.v1", text);
      }
    }, stored);
  }
  if (bridge !== undefined) {
    // Stands in for the shell: records every call and answers like it.
    await page.addInitScript((standIn: StandIn) => {
      const w = window as unknown as Record<string, unknown>;
      const calls: unknown[] = [];
      const asked = new Map<string, number>();
      w.bridgeCalls = calls;
      w.__TOVIK_BRIDGE__ = Object.freeze({
        async invoke(command: string, args?: Record<string, unknown>) {
          calls.push({ command, args });
          const delay = standIn.delays?.[command];
          if (delay !== undefined) await new Promise((resolve) => setTimeout(resolve, delay));
          if (command === "api_request") {
            const request = `${String(args?.method)} ${String(args?.path)}`;
            const routes = standIn.api?.[request];
            const turn = asked.get(request) ?? 0;
            asked.set(request, turn + 1);
            const route = Array.isArray(routes) ? routes[Math.min(turn, routes.length - 1)] : routes;
            if (route === undefined) throw { code: 152, kind: "api", message: "device not found" };
            if (route.error !== undefined) throw route.error;
            return route.body;
          }
          if (standIn.failures && command in standIn.failures) throw standIn.failures[command];
          return standIn.answers?.[command] ?? (command === "autostart|is_enabled" ? true : null);
        },
      });
    }, bridge);
  }
  const start = Date.now();
  if (pausedClock) await page.clock.install({ time: start });
  await page.goto(`${served.origin}/index.html`);
  await page.waitForLoadState("networkidle");
  // A minute of page time for start-up (loading may take seconds), then time stands still.
  if (pausedClock) await page.clock.pauseAt(start + 60_000);
  return { page, problems, requested, demoCommands };
}

export interface BridgeCall {
  command: string;
  args?: Record<string, unknown>;
}

export function bridgeCalls(page: Page): Promise<BridgeCall[]> {
  return page.evaluate(() => (window as unknown as { bridgeCalls: BridgeCall[] }).bridgeCalls);
}

export async function commandsCalled(page: Page, command: string): Promise<number> {
  return (await bridgeCalls(page)).filter((call) => call.command === command).length;
}

export function violations(page: Page): Promise<string[]> {
  return page.evaluate(() => (window as unknown as { violations: string[] }).violations);
}

export function bindingLoads(requested: string[], binding: string): number {
  return requested.filter((path) => new RegExp(`^/assets/${binding}-[\\w-]+\\.js$`).test(path)).length;
}

// Calls one of the page module's exports, as a later view of the page would.
// The call is sent as text: the test runner would rewrite an import() written
// in a function here.
export function callPage(page: Page, name: string, ...args: unknown[]): Promise<unknown> {
  return page.evaluate(`(async () => {
    const pageModule = await import(document.querySelector("script[type=module]").src);
    return pageModule[${JSON.stringify(name)}](...${JSON.stringify(args)});
  })()`);
}

/** The texts of the elements of `selector` on show. */
export const texts = (page: Page, selector: string) =>
  page.$$eval(selector, (elements) => elements.map((element) => element.textContent ?? ""));

/** The card of the device named `name`. */
export function card(page: Page, name: string): Locator {
  return page.locator(".card", { has: page.locator(".name", { hasText: name }) });
}

/** Opens a device's card and gives it once its body shows. */
export async function openCard(page: Page, name: string): Promise<Locator> {
  const found = card(page, name);
  // The title, not the middle of the head: that may be the quick toggle.
  await found.locator(".card-title").click();
  await found.locator(".card-body").waitFor();
  return found;
}
