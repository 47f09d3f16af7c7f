// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Backend, CommandBody, Device } from "./backends/backend";
import { CommandError } from "./backends/errors";
import { freshPage, texts, type Page } from "./testing/fresh-page";

// Remotes that accept the custom buttons of a table and answer 3005 to any
// other name, after 10 ms; a press can be held until the test lets it go.
class RemotesBackend implements Backend {
  readonly isDemo = false;
  readonly sent: string[] = [];
  private held: { label: string; release: () => void } | undefined;

  constructor(
    private readonly accepts: Record<string, string[]>,
    private readonly failure?: (label: string) => unknown,
    private readonly holdAt?: string,
  ) {}

  list = () => Promise.reject(new Error("not used"));
  status = () => Promise.reject(new Error("not used"));
  runScene = () => Promise.reject(new Error("not used"));

  async send(id: string, body: CommandBody): Promise<void> {
    const label = `${id} ${body.command}`;
    this.sent.push(label);
    if (label === this.holdAt) await new Promise<void>((release) => (this.held = { label, release }));
    await new Promise((resolve) => setTimeout(resolve, 10));
    const failure = this.failure?.(label);
    if (failure !== undefined) throw failure;
    if (body.commandType !== "customize" || !this.accepts[id]?.includes(body.command)) {
      throw new CommandError("api", "invalid value", 3005);
    }
  }

  /** Lets the held press go on; gives its label. */
  release(): string | undefined {
    const held = this.held;
    this.held = undefined;
    held?.release();
    return held?.label;
  }
}

const remote = (id: string, name = `Remote ${id}`): Device => ({ id, name, kind: "infrared", type: "TV" });

let page: Page;
let scan: typeof import("./scan");
let views: typeof import("./views/scan");

async function start(devices: Device[], backend: Backend, stored: object = {}): Promise<void> {
  page = await freshPage({ stored: JSON.stringify(stored) });
  scan = await import("./scan");
  views = await import("./views/scan");
  page.setBackend(backend);
  page.state.list = { devices: [{ id: "B1", name: "Lamp", kind: "physical", type: "Color Bulb" }, ...devices], scenes: [] };
  page.state.screen = "main";
  page.registerView("main", () => views.scanBox(false) ?? document.createElement("div"));
  page.registerView("settings", () => views.scanBox(true) ?? document.createElement("div"));
}

const savedNames = () => JSON.parse(localStorage.getItem(page.prefsKey) ?? "{}").customButtons;

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe("scanCustomButtons", () => {
  it("tries the names a remote lacks in each spelling, saves those accepted and says what it found", async () => {
    const backend = new RemotesBackend({ TV: ["Up", "Netflix"], BOX: ["up", "HDMI1"] });
    await start([remote("TV", "Living Room TV"), remote("BOX")], backend, { customButtons: { TV: ["Up"] } });
    page.state.scanPrompt = true;
    const done = scan.scanCustomButtons();
    expect(page.state.scanPrompt).toBe(false);
    expect(page.prefs.buttonScanAsked).toBe(true);
    expect(page.state.scan).toMatchObject({ running: true, remote: 1, remotes: 2, current: "Living Room TV" });
    expect(texts(".scan-box .hint")).toEqual(["Looking for custom buttons on Living Room TV (1 of 2)…"]);
    await vi.runAllTimersAsync();
    await done;

    const triedOn = (id: string) => backend.sent.filter((label) => label.startsWith(`${id} `)).map((l) => l.slice(id.length + 1));
    expect(triedOn("TV")).not.toContain("Up");
    expect(triedOn("TV")).not.toContain("up");
    expect(triedOn("TV")).toContain("Netflix");
    expect(triedOn("TV")).not.toContain("netflix");
    expect(triedOn("BOX").slice(0, 2)).toEqual(["Up", "up"]);
    expect(triedOn("BOX").filter((name) => /hdmi ?1/i.test(name))).toEqual(["HDMI 1", "hdmi 1", "HDMI1"]);
    expect(triedOn("BOX")).toHaveLength(58);
    expect(savedNames()).toEqual({ TV: ["Up", "Netflix"], BOX: ["up", "HDMI1"] });
    expect(page.state.scan).toEqual({
      running: false,
      found: 3,
      byRemote: ["Living Room TV: Netflix", "Remote BOX: up, HDMI1"],
      failure: undefined,
    });
    expect(texts(".scan-box .hint")).toEqual(["Found 3 custom buttons."]);
    page.state.screen = "settings";
    page.render();
    expect(texts(".scan-box .hint")).toEqual(["Found 3 buttons:", "Living Room TV: Netflix", "Remote BOX: up, HDMI1"]);
  });

  it.each([
    ["rejected", 190],
    ["not supported", 160],
  ])("goes on with the next name after another SwitchBot error (%s), and ends with nothing found", async (message, code) => {
    const backend = new RemotesBackend({}, (label) => (label.endsWith(" Up") ? new CommandError("api", message, code) : undefined));
    await start([remote("TV")], backend);
    const done = scan.scanCustomButtons();
    await vi.runAllTimersAsync();
    await done;
    expect(backend.sent.slice(0, 2)).toEqual(["TV Up", "TV Down"]);
    expect(texts(".scan-box .hint")).toEqual(["No custom buttons found."]);
  });

  it.each([
    ["no network", { code: null, kind: "network", message: "down" }, "Can't reach SwitchBot. Check your internet connection."],
    ["the hub offline", new CommandError("api", "hub offline", 171), "The hub this device uses is offline."],
    ["the device offline", new CommandError("api", "device offline", 161), "The device is offline."],
    ["the device gone", new CommandError("api", "device not found", 152), "SwitchBot can't find this device any more. Refresh the list."],
    ["rate limited", { code: null, kind: "rate_limited", message: "429" }, "Too many requests at once. Wait a moment and try again."],
  ])("stops at once when SwitchBot cannot be asked (%s) and says why, keeping what it found", async (_, failure, text) => {
    const backend = new RemotesBackend({ TV: ["Up"] }, (label) => (label === "TV Down" ? failure : undefined));
    await start([remote("TV"), remote("BOX")], backend);
    await vi.runAllTimersAsync();
    const done = scan.scanCustomButtons();
    await vi.runAllTimersAsync();
    await done;
    expect(backend.sent).toEqual(["TV Up", "TV Down"]);
    expect(savedNames()).toEqual({ TV: ["Up"] });
    expect(page.state.scan).toMatchObject({ running: false, found: 1, byRemote: ["Remote TV: Up"] });
    expect(texts(".scan-box .hint")).toEqual([`Found 1 custom button. ${text}`]);
    // Only the failure is in the error colour.
    expect(texts(".scan-box .error")).toEqual([text]);
    page.state.screen = "settings";
    page.render();
    expect(texts(".scan-box .hint")).toEqual([text, "Found 1 button:", "Remote TV: Up"]);
  });

  it("does not report a scan that could not ask anything as nothing found", async () => {
    await start([remote("TV")], new RemotesBackend({}, () => ({ code: null, kind: "unauthorized", message: "401" })));
    const done = scan.scanCustomButtons();
    await vi.runAllTimersAsync();
    await done;
    expect(texts(".scan-box .hint")).toEqual([
      "SwitchBot rejected the token and secret. Check them in Settings (or today's 10,000-call limit was reached).",
    ]);
  });

  it("on Stop lets the press in flight count, saves that remote's finds and scans no further remote", async () => {
    const backend = new RemotesBackend({ R3: ["Up", "Down"], R4: ["Up"] }, undefined, "R3 Down");
    await start(["R1", "R2", "R3", "R4", "R5"].map((id) => remote(id)), backend);
    const done = scan.scanCustomButtons();
    while (!backend.sent.includes("R3 Down")) await vi.advanceTimersByTimeAsync(10);
    expect(page.state.scan).toMatchObject({ running: true, remote: 3, current: "Remote R3" });
    document.querySelector<HTMLButtonElement>(".scan-box .link")!.click();
    expect(page.state.scan).toMatchObject({ running: true, cancelled: true });
    // Stopping shows at once, while the press in flight has yet to end.
    const stop = document.querySelector<HTMLButtonElement>(".scan-box .link")!;
    expect([stop.textContent, stop.disabled]).toEqual(["Stopping…", true]);
    backend.release();
    await vi.runAllTimersAsync();
    await done;
    expect(backend.sent.at(-1)).toBe("R3 Down");
    expect(backend.sent.some((label) => /^R[45] /.test(label))).toBe(false);
    expect(savedNames()).toEqual({ R3: ["Up", "Down"] });
    expect(page.state.scan).toEqual({ running: false, found: 2, byRemote: ["Remote R3: Up, Down"], failure: undefined });
  });

  it("runs once at a time: a second start while one runs sends nothing more", async () => {
    const backend = new RemotesBackend({});
    await start([remote("TV")], backend);
    const first = scan.scanCustomButtons();
    const second = scan.scanCustomButtons();
    expect(second).toBe(first);
    await vi.runAllTimersAsync();
    await first;
    expect(backend.sent).toHaveLength(58);
  });

  it("saves each name once, even one the user added while the scan ran, and tries none of theirs", async () => {
    const backend = new RemotesBackend({ TV: ["Up", "Down"] }, undefined, "TV Down");
    await start([remote("TV"), remote("BOX")], backend);
    const done = scan.scanCustomButtons();
    while (!backend.sent.includes("TV Down")) await vi.advanceTimersByTimeAsync(10);
    page.prefs.customButtons.TV = ["Down"];
    page.prefs.customButtons.BOX = ["Mute"];
    backend.release();
    await vi.runAllTimersAsync();
    await done;
    expect(savedNames()).toEqual({ TV: ["Down", "Up"], BOX: ["Mute"] });
    expect(page.state.scan).toMatchObject({ found: 1, byRemote: ["Remote TV: Up"] });
    // A remote's names are read when the scan reaches it.
    expect(backend.sent.filter((label) => label.startsWith("BOX ")).map((label) => label.slice(4))).not.toContain("Mute");
  });

  // The remote knows Up, HDMI 1 and Netflix. A name saved in any spelling, in
  // any case, before the scan or while it runs, is not pressed (once its
  // press is over) and not counted; the count is what was newly saved.
  it.each([
    ["saved in another spelling", ["HDMI1"], undefined, [], /hdmi ?1/i, [], ["HDMI1", "Up", "Netflix"]],
    ["saved in another case", ["NETFLIX"], undefined, [], /netflix/i, [], ["NETFLIX", "Up", "HDMI 1"]],
    ["added while the scan runs", [], "TV Up", ["hdmi1"], /hdmi ?1/i, [], ["hdmi1", "Up", "Netflix"]],
    [
      "added while its own press is in flight",
      [],
      "TV Netflix",
      ["netflix"],
      /netflix/i,
      ["Netflix"],
      ["netflix", "Up", "HDMI 1"],
    ],
  ])("skips and leaves uncounted a name %s", async (_, saved, holdAt, added, name, tried, after) => {
    const backend = new RemotesBackend({ TV: ["Up", "HDMI 1", "Netflix"] }, undefined, holdAt);
    await start([remote("TV")], backend, { customButtons: { TV: saved } });
    const done = scan.scanCustomButtons();
    if (holdAt !== undefined) {
      while (!backend.sent.includes(holdAt)) await vi.advanceTimersByTimeAsync(10);
      page.prefs.customButtons.TV = [...saved, ...added];
      backend.release();
    }
    await vi.runAllTimersAsync();
    await done;
    expect(backend.sent.map((label) => label.slice(3)).filter((spelling) => name.test(spelling))).toEqual(tried);
    expect(savedNames()).toEqual({ TV: after });
    expect(page.state.scan).toMatchObject({ found: 2, byRemote: [`Remote TV: ${after.slice(-2).join(", ")}`] });
    expect(texts(".scan-box .hint")).toEqual(["Found 2 custom buttons."]);
  });

  it("finds nothing and asks nothing without remotes", async () => {
    const backend = new RemotesBackend({});
    await start([], backend);
    await scan.scanCustomButtons();
    expect(backend.sent).toEqual([]);
    expect(page.state.scan).toMatchObject({ running: false, found: 0 });
  });

  it("after a switch of backend shows nothing of itself and sends nothing more", async () => {
    const backend = new RemotesBackend({ TV: ["Up"] }, undefined, "TV Up");
    await start([remote("TV"), remote("BOX")], backend);
    const done = scan.scanCustomButtons();
    await vi.advanceTimersByTimeAsync(0);
    page.forgetList();
    backend.release();
    await vi.runAllTimersAsync();
    await done;
    expect(backend.sent).toEqual(["TV Up"]);
    expect(page.state.scan).toBeUndefined();
  });
});

describe("the scan box", () => {
  it("in the main view offers the scan; either answer is remembered, Scan starts one", async () => {
    const backend = new RemotesBackend({});
    await start([remote("TV")], backend);
    page.state.scanPrompt = true;
    page.render();
    expect(texts(".scan-box .btn")).toEqual(["Scan", "Not now"]);
    document.querySelectorAll<HTMLButtonElement>(".scan-box .btn")[1].click();
    expect(page.state.scanPrompt).toBe(false);
    expect(JSON.parse(localStorage.getItem(page.prefsKey)!).buttonScanAsked).toBe(true);
    expect(document.querySelector(".scan-box")).toBeNull();

    page.state.scanPrompt = true;
    page.render();
    document.querySelector<HTMLButtonElement>(".scan-box .btn.primary")!.click();
    expect(page.state.scan?.running).toBe(true);
    expect(document.querySelector(".scan-box progress")?.getAttribute("max")).toBe("1");
    await vi.runAllTimersAsync();
    document.querySelector<HTMLButtonElement>(".scan-box .link")!.click();
    expect(page.state.scan).toBeUndefined();
    expect(document.querySelector(".scan-box")).toBeNull();
  });

  it("in the settings view never offers, and keeps the last result", async () => {
    await start([remote("TV")], new RemotesBackend({}));
    page.state.scanPrompt = true;
    page.state.screen = "settings";
    page.render();
    expect(document.querySelector(".scan-box")).toBeNull();
    page.state.scan = { running: false, found: 0, byRemote: [] };
    page.render();
    expect(texts(".scan-box .hint")).toEqual(["No custom buttons with common names found."]);
  });
});
