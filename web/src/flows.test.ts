// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Backend, CommandBody, Device, DeviceList } from "./backends/backend";
import { CommandError } from "./backends/errors";
import { freshPage, texts, type Page } from "./testing/fresh-page";

// A backend whose every call waits until the test settles it.
interface Call {
  readonly label: string;
  settled: boolean;
  resolve(value?: unknown): void;
  reject(error: unknown): void;
}

class ScriptedBackend implements Backend {
  readonly calls: Call[] = [];
  constructor(readonly isDemo = false) {}

  private call<T>(label: string): Promise<T> {
    return new Promise<T>((resolve, reject) => {
      const call: Call = {
        label,
        settled: false,
        resolve: (value) => ((call.settled = true), resolve(value as T)),
        reject: (error) => ((call.settled = true), reject(error)),
      };
      this.calls.push(call);
    });
  }

  list = () => this.call<DeviceList>("list");
  status = (id: string) => this.call<Record<string, unknown>>(`status ${id}`);
  send = (id: string, body: CommandBody) => this.call<void>(`send ${id} ${body.command}`);
  runScene = (id: string) => this.call<void>(`scene ${id}`);

  labels(): string[] {
    return this.calls.map((call) => call.label);
  }

  pending(): string[] {
    return this.calls.filter((call) => !call.settled).map((call) => call.label);
  }

  /** Settles the first waiting call of that label, and lets the page go on. */
  async answer(label: string, value?: unknown, failure?: unknown): Promise<void> {
    const call = this.calls.find((candidate) => candidate.label === label && !candidate.settled);
    if (call === undefined) throw new Error(`no call "${label}" is waiting; calls: ${this.labels().join(", ")}`);
    if (failure === undefined) call.resolve(value);
    else call.reject(failure);
    await vi.advanceTimersByTimeAsync(0);
  }
}

/**
 * Lets the page run all it can, then asserts that the flow has ended: a flow
 * left waiting on the backend fails here at once, naming what it waits on.
 */
async function ended(flow: Promise<unknown>): Promise<void> {
  let done = false;
  void flow.finally(() => (done = true));
  await vi.advanceTimersByTimeAsync(0);
  expect(done, `the flow still waits; calls pending: ${backend.pending().join(", ") || "none"}`).toBe(true);
}

const physical = (id: string, type = "Color Bulb", extra: Partial<Device> = {}): Device => ({
  id,
  name: `Device ${id}`,
  kind: "physical",
  type,
  ...extra,
});
const remote: Device = { id: "IR1", name: "Living Room TV", kind: "infrared", type: "TV" };
const bulbs = ["B1", "B2", "B3", "B4", "B5"].map((id) => physical(id));
const turnOn: CommandBody = { command: "turnOn", parameter: "default", commandType: "command" };

let page: Page;
let backend: ScriptedBackend;

// The two ways the backend session moves on while an answer is pending.
const sessionChanges: [string, () => void][] = [
  ["sign-out", () => page.forgetList()],
  ["entering the demo", () => page.setBackend(new ScriptedBackend(true))],
];

async function start(options: { stored?: string; isDemo?: boolean } = {}): Promise<void> {
  page = await freshPage({ stored: options.stored });
  backend = new ScriptedBackend(options.isDemo);
  page.setBackend(backend);
  page.state.screen = "main";
}

beforeEach(() => {
  vi.useFakeTimers({ now: 1_000_000 });
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("refreshStatuses", () => {
  it("reads four at a time in list order, the fifth when the first read ends", async () => {
    await start();
    page.state.list = { devices: bulbs, scenes: [] };
    const done = page.refreshStatuses(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(backend.labels()).toEqual(["status B1", "status B2", "status B3", "status B4"]);
    await backend.answer("status B2", { power: "on" });
    expect(backend.labels()).toContain("status B5");
    expect(page.state.statuses.get("B2")).toEqual({ power: "on" });
    expect(page.state.statusAt.get("B2")).toBe(Date.now());
    for (const id of ["B1", "B3", "B4"]) await backend.answer(`status ${id}`, {});
    await backend.answer("status B5", undefined, new CommandError("api", "offline", 161));
    await ended(done);
    expect(page.state.statuses.has("B5")).toBe(false);
    expect(texts(".toast")).toEqual([]);
  });

  it("reads only physical, cloud-connected, visible devices that can report a status", async () => {
    await start({ stored: JSON.stringify({ hidden: ["B2"], shown: ["HUB"] }) });
    page.state.list = {
      devices: [
        physical("B1"),
        physical("B2"),
        physical("OFF", "Plug Mini (US)", { cloud: false }),
        physical("ON", "Plug Mini (US)", { cloud: true }),
        physical("HUB", "Hub Mini"),
        physical("KEYPAD", "Keypad"),
        remote,
      ],
      scenes: [],
    };
    void page.refreshStatuses(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(backend.labels()).toEqual(["status B1", "status ON"]);
  });

  it("skips statuses younger than 20 s unless forced", async () => {
    await start();
    page.state.list = { devices: [physical("B1")], scenes: [] };
    void page.refreshStatuses(true);
    await backend.answer("status B1", {});
    await vi.advanceTimersByTimeAsync(10_000);
    void page.refreshStatuses(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(backend.pending()).toEqual([]);
    await vi.advanceTimersByTimeAsync(11_000);
    void page.refreshStatuses(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(backend.pending()).toEqual(["status B1"]);
  });

  it("reads nothing and ends at once without a list", async () => {
    await start();
    await ended(page.refreshStatuses(true));
    expect(backend.labels()).toEqual([]);
  });

  it("never starts a read that is in flight again, forced or not; one that ended may be", async () => {
    await start();
    page.state.list = { devices: [physical("B1"), physical("B2")], scenes: [] };
    void page.refreshStatuses(false);
    void page.refreshStatuses(false);
    void page.refreshStatuses(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(backend.labels()).toEqual(["status B1", "status B2"]);
    await backend.answer("status B1", undefined, new CommandError("api", "offline", 161));
    void page.refreshStatuses(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(backend.labels()).toEqual(["status B1", "status B2", "status B1"]);
  });
});

describe("loadList", () => {
  const list: DeviceList = { devices: [physical("B1"), remote], scenes: [{ id: "S1", name: "Morning" }] };

  it("shows and caches the list, offers the button scan, and stays loading until every status is read", async () => {
    await start();
    const done = page.loadList();
    expect(page.state.loading).toBe(true);
    await backend.answer("list", list);
    expect(page.state.list).toBe(list);
    expect(page.prefs.cache).toEqual({ ...list, at: Date.now() });
    expect(JSON.parse(localStorage.getItem(page.prefsKey)!).cache.devices).toHaveLength(2);
    expect(page.state.scanPrompt).toBe(true);
    expect(page.state.loading).toBe(true);
    await backend.answer("status B1", { power: "off" });
    await ended(done);
    expect(page.state.loading).toBe(false);
  });

  it.each([
    ["without force, once the offer was answered", false, { buttonScanAsked: true }, undefined, false],
    ["with force, even after the offer was answered", true, { buttonScanAsked: true }, undefined, true],
    ["while a scan runs", true, {}, { running: true, remote: 1, remotes: 2, current: "TV", found: 0, cancelled: false }, false],
  ] as const)("offers the scan %s: %s", async (_, force, stored, scan, offered) => {
    await start({ stored: JSON.stringify(stored) });
    page.state.scan = scan;
    void page.loadList(force);
    await backend.answer("list", list);
    expect(page.state.scanPrompt).toBe(offered);
  });

  it("keeps the list on show, cache and statuses when the load fails, and says why", async () => {
    await start();
    const shown: DeviceList = { devices: [physical("OLD")], scenes: [] };
    page.state.list = shown;
    const done = page.loadList(true);
    await backend.answer("list", undefined, { code: null, kind: "network", message: "down" });
    await ended(done);
    expect(page.state.list).toBe(shown);
    expect(page.prefs.cache).toBeUndefined();
    expect(page.state.scanPrompt).toBe(false);
    expect(page.state.loading).toBe(false);
    expect(texts(".toast.error")).toEqual(["Can't reach SwitchBot. Check your internet connection."]);
  });

  it("without a list on show puts the failure in its place, with no toast, until the next load", async () => {
    await start();
    const done = page.loadList();
    await backend.answer("list", undefined, { code: null, kind: "timeout", message: "15 s" });
    await done;
    expect(page.state.listFailure).toMatchObject({ kind: "timeout" });
    expect(texts(".toast")).toEqual([]);
    void page.loadList();
    expect(page.state.listFailure).toBeUndefined();
    await backend.answer("list", list);
    expect(page.state.list).toBe(list);
  });

  it("leaves the cached list alone with the demo", async () => {
    await start({ isDemo: true });
    void page.loadList();
    await backend.answer("list", list);
    expect(page.prefs.cache).toBeUndefined();
    expect(localStorage.getItem(page.prefsKey)).toBeNull();
  });

  it("shows a refused save of the cache as the load's one error, and reads no statuses then", async () => {
    await start();
    const done = page.loadList();
    vi.stubGlobal("localStorage", {
      setItem() {
        throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
      },
    });
    await backend.answer("list", list);
    await ended(done);
    expect(page.state.list).toBe(list);
    expect(texts(".toast.error")).toEqual(["Couldn't save your settings on this computer."]);
    expect(backend.labels()).toEqual(["list"]);
    expect(page.state.loading).toBe(false);
  });

  it("drops a list that arrives after sign-out: no list, no cache, no status read", async () => {
    await start();
    const done = page.loadList();
    page.forgetList();
    page.state.screen = "setup";
    await backend.answer("list", list);
    await ended(done);
    expect(page.state.list).toBeUndefined();
    expect(page.prefs.cache).toBeUndefined();
    expect(backend.labels()).toEqual(["list"]);
    expect(texts(".toast")).toEqual([]);
    expect(page.state.loading).toBe(false);
  });

  it("drops statuses that arrive after the backend changed", async () => {
    await start();
    page.state.list = { devices: bulbs, scenes: [] };
    void page.refreshStatuses(true);
    await vi.advanceTimersByTimeAsync(0);
    page.setBackend(new ScriptedBackend(true));
    await backend.answer("status B1", { power: "on" });
    expect(page.state.statuses.size).toBe(0);
    expect(backend.labels()).not.toContain("status B5");
  });
});

describe("sendCommand", () => {
  const bulb = physical("B1");
  const lock = physical("L1", "Smart Lock");

  it("waits for Yes when asked to confirm; Cancel sends nothing and leaves no busy key", async () => {
    await start();
    await page.sendCommand(lock, "L1:unlock", { ...turnOn, command: "unlock" }, { confirm: "Unlock Device L1?" });
    expect(page.state.confirm?.text).toBe("Unlock Device L1?");
    expect(page.state.busy.size).toBe(0);
    document.querySelector<HTMLButtonElement>(".toast.confirm .btn:not(.danger)")!.click();
    await vi.advanceTimersByTimeAsync(5000);
    expect(backend.labels()).toEqual([]);
    expect(page.state.busy.size).toBe(0);
    expect(page.state.confirm).toBeUndefined();
  });

  it("on Yes closes the prompt, marks the key busy and sends", async () => {
    await start();
    await page.sendCommand(lock, "L1:unlock", { ...turnOn, command: "unlock" }, { confirm: "Unlock Device L1?" });
    document.querySelector<HTMLButtonElement>(".toast.confirm .btn.danger")!.click();
    expect(page.state.confirm).toBeUndefined();
    expect(page.state.busy.has("L1:unlock")).toBe(true);
    expect(backend.labels()).toEqual(["send L1 unlock"]);
  });

  it("shows a physical device's optimistic fields at once and reads its status 2500 ms later", async () => {
    await start();
    page.state.statuses.set("B1", { power: "off", brightness: 40 });
    const done = page.sendCommand(bulb, "B1:turnOn", turnOn, { optimistic: { power: "on" } });
    expect(page.state.busy.has("B1:turnOn")).toBe(true);
    await backend.answer("send B1 turnOn");
    await ended(done);
    expect(page.state.busy.size).toBe(0);
    expect(page.state.statuses.get("B1")).toEqual({ power: "on", brightness: 40 });
    expect(page.state.statusAt.has("B1")).toBe(false);
    expect(texts(".toast")).toEqual([]);
    await vi.advanceTimersByTimeAsync(2499);
    expect(backend.pending()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(backend.pending()).toEqual(["status B1"]);
    await backend.answer("status B1", { power: "on", brightness: 41 });
    expect(page.state.statuses.get("B1")).toEqual({ power: "on", brightness: 41 });
  });

  it("tells an infrared send for 1500 ms and reads nothing back", async () => {
    await start();
    const done = page.sendCommand(remote, "IR1:volumeAdd", { ...turnOn, command: "volumeAdd" });
    await backend.answer("send IR1 volumeAdd");
    await ended(done);
    expect(texts(".toast.info")).toEqual(["✓ Sent to Living Room TV"]);
    await vi.advanceTimersByTimeAsync(1500);
    expect(texts(".toast")).toEqual([]);
    await vi.advanceTimersByTimeAsync(5000);
    expect(backend.labels()).toEqual(["send IR1 volumeAdd"]);
  });

  it("says why a command failed, with the hint for a custom button, and applies nothing", async () => {
    await start();
    const body: CommandBody = { command: "up", parameter: "default", commandType: "customize" };
    const done = page.sendCommand(remote, "IR1:custom:up", body, { optimistic: { power: "on" } });
    await backend.answer("send IR1 up", undefined, new CommandError("api", "invalid value", 3005));
    await ended(done);
    expect(texts(".toast.error")).toEqual([
      "Living Room TV: SwitchBot error 3005: invalid value Check that “up” matches the button name in the SwitchBot app exactly, including capital letters.",
    ]);
    expect(page.state.statuses.has("IR1")).toBe(false);
    expect(page.state.busy.size).toBe(0);
  });

  it("says a command without an answer may not have reached the device, and shows it as not sent", async () => {
    await start();
    const done = page.sendCommand(remote, "IR1:turnOn", turnOn, { optimistic: { power: "on" } });
    await backend.answer("send IR1 turnOn", undefined, { code: null, kind: "network", message: "connection ended" });
    await ended(done);
    expect(texts(".toast")).toEqual([
      "Living Room TV: No answer from SwitchBot, so the command may not have reached the device. Check the device before you try again.",
    ]);
    expect(page.state.statuses.has("IR1")).toBe(false);
    await vi.advanceTimersByTimeAsync(5000);
    expect(backend.labels()).toEqual(["send IR1 turnOn"]);
  });

  it("neither applies nor reads back a command that ends after the backend changed", async () => {
    await start();
    const done = page.sendCommand(bulb, "B1:turnOn", turnOn, { optimistic: { power: "on" } });
    const demo = new ScriptedBackend(true);
    page.setBackend(demo);
    await backend.answer("send B1 turnOn");
    await ended(done);
    await vi.advanceTimersByTimeAsync(3000);
    expect(page.state.statuses.has("B1")).toBe(false);
    expect(page.state.busy.size).toBe(0);
    expect([...backend.labels(), ...demo.labels()]).toEqual(["send B1 turnOn"]);
  });

  it.each(sessionChanges)("drops the re-read's answer when %s came while it was pending", async (_, change) => {
    await start();
    const done = page.sendCommand(bulb, "B1:turnOn", turnOn);
    await backend.answer("send B1 turnOn");
    await ended(done);
    await vi.advanceTimersByTimeAsync(2500);
    expect(backend.pending()).toEqual(["status B1"]);
    change();
    await backend.answer("status B1", { power: "on" });
    expect(page.state.statuses.has("B1")).toBe(false);
    expect(page.state.statusAt.has("B1")).toBe(false);
  });

  it("does not read back with the demo what was sent to the cloud before entering it", async () => {
    await start();
    const done = page.sendCommand(bulb, "B1:turnOn", turnOn);
    await backend.answer("send B1 turnOn");
    await ended(done);
    const demo = new ScriptedBackend(true);
    page.setBackend(demo);
    await vi.advanceTimersByTimeAsync(3000);
    expect(demo.labels()).toEqual([]);
  });
});

describe("runSceneAction", () => {
  it("marks the scene busy and says it ran", async () => {
    await start();
    const done = page.runSceneAction("S1", "Good Morning");
    expect(page.state.busy.has(page.sceneBusyKey("S1"))).toBe(true);
    await backend.answer("scene S1");
    await ended(done);
    expect(page.state.busy.size).toBe(0);
    expect(texts(".toast.info")).toEqual(["Ran “Good Morning”"]);
  });

  it("says why a scene failed", async () => {
    await start();
    const done = page.runSceneAction("S1", "Good Morning");
    await backend.answer("scene S1", undefined, { code: 190, kind: "api", message: "scene not found" });
    await ended(done);
    expect(texts(".toast.error")).toEqual(["Good Morning: The device rejected the command."]);
    expect(page.state.busy.size).toBe(0);
  });

  it("says a scene without an answer may not have run", async () => {
    await start();
    const done = page.runSceneAction("S1", "Good Morning");
    await backend.answer("scene S1", undefined, { code: null, kind: "timeout", message: "15 s" });
    await ended(done);
    expect(texts(".toast")).toEqual([
      "Good Morning: No answer from SwitchBot, so the scene may not have run. Check your devices before you try again.",
    ]);
  });

  it.each(sessionChanges)("says nothing of scenes that end after %s", async (_, change) => {
    await start();
    const ran = page.runSceneAction("S1", "Good Morning");
    const failed = page.runSceneAction("S2", "Good Night");
    change();
    await backend.answer("scene S1");
    await backend.answer("scene S2", undefined, new CommandError("api", "offline", 161));
    await ended(Promise.all([ran, failed]));
    expect(texts(".toast")).toEqual([]);
    expect(page.state.busy.size).toBe(0);
  });
});

describe("busy keys", () => {
  it.each([
    [() => page.commandBusyKey("B1", "turnOn"), "B1:turnOn"],
    [() => page.commandBusyKey("C1", "setPosition", "0,ff,100"), "C1:setPosition0,ff,100"],
    [() => page.customButtonBusyKey("IR1", "HDMI 1"), "IR1:custom:HDMI 1"],
    [() => page.sceneBusyKey("S1"), "scene:S1"],
  ])("%s gives %j", async (key, expected) => {
    await start();
    expect(key()).toBe(expected);
  });
});
