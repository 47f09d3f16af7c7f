// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Device } from "../backends/backend";
import { freshPage, texts, type Answer, type Page } from "../testing/fresh-page";

const lamp: Device = { id: "B1", name: "Desk Lamp", kind: "physical", type: "Color Bulb" };
const hub: Device = { id: "HUB1", name: "Hall Hub", kind: "physical", type: "Hub Mini" };
const blank: Device = { id: "X1", name: "Mystery", kind: "physical", type: "" };
const tv: Device = { id: "IR1", name: "Living Room TV", kind: "infrared", type: "DIY TV" };

let page: Page;
let scan: typeof import("../scan");
// The stand-in shell: start at login as a flag, each answer after 10 ms.
let startsAtLogin: boolean;
let refuse: Set<string>;
let hasPair: boolean;

const shell: Answer = async (command, args) => {
  await new Promise((resolve) => setTimeout(resolve, 10));
  if (refuse.has(command)) throw command.startsWith("autostart|") ? "cannot write the autostart entry" : { code: null, kind: "keychain", message: "locked" };
  if (command === "autostart|is_enabled") return startsAtLogin;
  if (command === "autostart|enable") startsAtLogin = true;
  if (command === "autostart|disable") startsAtLogin = false;
  if (command === "has_credentials") return hasPair;
  // The remote knows one custom button, "Up".
  if (command === "api_request") {
    if ((args?.body as { command?: string } | null)?.command === "Up") return {};
    throw { code: 3005, kind: "api", message: "invalid value" };
  }
  return null;
};

async function openSettings(stored: object = {}, options: { inApp?: boolean; devices?: Device[] } = {}): Promise<void> {
  page = await freshPage({ stored: JSON.stringify(stored), answer: options.inApp === false ? undefined : shell });
  // Loaded ahead, as the page's first use would: the test's waits then count only page time.
  await import("../bindings/autostart");
  scan = await import("../scan");
  const [{ settingsView }, { setupView }, { mainView }] = await Promise.all([
    import("./settings"),
    import("./setup"),
    import("./main"),
  ]);
  page.registerView("settings", settingsView);
  page.registerView("setup", setupView);
  page.registerView("main", mainView);
  page.state.list = { devices: options.devices ?? [lamp, hub, blank, tv], scenes: [] };
  page.state.screen = "settings";
  page.render();
}

// Waits for page work that takes real time too (a module's first load), however busy the machine.
const eventually = (check: () => void) => vi.waitFor(check, { timeout: 15_000, interval: 20 });
const loginSwitch = () => document.querySelector<HTMLInputElement>("input.switch")!;
const button = (text: string) =>
  [...document.querySelectorAll<HTMLButtonElement>("button")].find((element) => element.textContent === text)!;
const autostartCalls = () => page.calls.map((call) => call.command).filter((command) => command.startsWith("autostart|"));

beforeEach(() => {
  vi.useFakeTimers();
  startsAtLogin = true;
  refuse = new Set();
  hasPair = true;
});
afterEach(() => vi.useRealTimers());

describe("open at login", () => {
  it("asks once when settings opens and shows the answer through later renders", async () => {
    await openSettings();
    expect(loginSwitch().checked).toBe(false);
    await eventually(() => expect(loginSwitch().checked).toBe(true));
    page.render();
    page.showToast("Something");
    await vi.advanceTimersByTimeAsync(3000);
    expect(loginSwitch().checked).toBe(true);
    expect(autostartCalls()).toEqual(["autostart|is_enabled"]);
    // Back and in again asks again.
    document.querySelector<HTMLButtonElement>(".header .icon-btn")!.click();
    page.state.screen = "settings";
    page.render();
    await eventually(() => expect(autostartCalls()).toEqual(["autostart|is_enabled", "autostart|is_enabled"]));
  });

  it("switches through the facility and asks again after each change", async () => {
    await openSettings();
    await eventually(() => expect(loginSwitch().checked).toBe(true));
    loginSwitch().click();
    expect(loginSwitch().checked).toBe(false);
    await eventually(() => expect(autostartCalls()).toHaveLength(3));
    await vi.advanceTimersByTimeAsync(20);
    expect(autostartCalls()).toEqual(["autostart|is_enabled", "autostart|disable", "autostart|is_enabled"]);
    expect(loginSwitch().checked).toBe(false);
  });

  it("on a failed change shows the facility's own words and the switch as the system has it", async () => {
    startsAtLogin = false;
    refuse.add("autostart|enable");
    await openSettings();
    await eventually(() => expect(autostartCalls()).toHaveLength(1));
    loginSwitch().click();
    expect(loginSwitch().checked).toBe(true);
    await eventually(() => expect(texts(".toast.error")).toEqual(["cannot write the autostart entry"]));
    expect(loginSwitch().checked).toBe(false);
    await eventually(() => expect(autostartCalls()).toHaveLength(3));
    await vi.advanceTimersByTimeAsync(20);
    expect(loginSwitch().checked).toBe(false);
    expect(autostartCalls()).toEqual(["autostart|is_enabled", "autostart|enable", "autostart|is_enabled"]);
  });

  it("after a failed question shows the switch unticked, with the error", async () => {
    await openSettings();
    await eventually(() => expect(loginSwitch().checked).toBe(true));
    refuse.add("autostart|is_enabled");
    document.querySelector<HTMLButtonElement>(".header .icon-btn")!.click();
    page.state.screen = "settings";
    page.render();
    await eventually(() => expect(texts(".toast.error")).toEqual(["cannot write the autostart entry"]));
    expect(loginSwitch().checked).toBe(false);
  });

  it("in a plain browser is disabled, unticked and asks nothing", async () => {
    await openSettings({}, { inApp: false });
    await vi.advanceTimersByTimeAsync(100);
    expect([loginSwitch().disabled, loginSwitch().checked]).toEqual([true, false]);
  });
});

describe("the language", () => {
  it("stores the choice, relabels the tray and renders in it; Same as system removes it", async () => {
    await openSettings();
    const select = document.querySelector<HTMLSelectElement>("select.language")!;
    expect([...select.options].map((option) => option.text)).toEqual(["Same as system", "English", "Español", "日本語"]);
    select.value = "ja";
    select.dispatchEvent(new Event("change"));
    expect(document.querySelector(".header h1")?.textContent).toBe("設定");
    expect(page.calls.at(-1)).toEqual({ command: "label_tray", args: { quit: "Tovikを終了", open: "Tovikを開く" } });
    expect(JSON.parse(localStorage.getItem(page.prefsKey)!).language).toBe("ja");
    const again = document.querySelector<HTMLSelectElement>("select.language")!;
    expect(again.value).toBe("ja");
    again.value = "";
    again.dispatchEvent(new Event("change"));
    expect(JSON.parse(localStorage.getItem(page.prefsKey)!)).not.toHaveProperty("language");
    expect(document.documentElement.lang).toBe(page.systemLanguageTag().split("-")[0]);
  });
});

describe("custom buttons", () => {
  it.each([
    [{ IR1: ["Up"] }, "Remove 1 custom button from Tovik? Your remotes in the SwitchBot app aren't changed."],
    [
      { IR1: ["Up", "Down"], GONE: ["OK"] },
      "Remove all 3 custom buttons from Tovik? Your remotes in the SwitchBot app aren't changed.",
    ],
  ])("clears %j, remotes gone from the list included, after asking", async (customButtons, question) => {
    await openSettings({ customButtons });
    const count = Object.values(customButtons).flat().length;
    button(`Clear all custom buttons (${count})`).click();
    expect(texts(".toast.confirm span")).toEqual([question]);
    document.querySelector<HTMLButtonElement>(".toast.confirm .btn.danger")!.click();
    await vi.advanceTimersByTimeAsync(0);
    expect(JSON.parse(localStorage.getItem(page.prefsKey)!).customButtons).toEqual({});
    expect(texts(".toast.info")).toEqual(["Custom buttons cleared"]);
    expect(document.querySelector(".link.danger")).toBeNull();
  });

  it("offers no scan without remotes, and neither scan nor clearing while one runs", async () => {
    await openSettings({ customButtons: { IR1: ["Up"] } }, { devices: [lamp] });
    expect(button("No remotes to scan").disabled).toBe(true);
    page.state.list = { devices: [tv], scenes: [] };
    page.render();
    button("Find custom buttons").click();
    expect(page.state.scan?.running).toBe(true);
    expect(button("Find custom buttons")).toBeUndefined();
    expect(document.querySelector(".link.danger")).toBeNull();
    expect(texts(".scan-box .hint")).toEqual(["Looking for custom buttons on Living Room TV (1 of 1)…"]);
  });

  it("a confirmation asked before a scan stops the scan first, and clears only the number it stated", async () => {
    await openSettings({ customButtons: { IR1: ["Down"] } });
    button("Clear all custom buttons (1)").click();
    // Meanwhile a scan starts (from the main view's offer) and finds "Up".
    const running = scan.scanCustomButtons();
    await vi.advanceTimersByTimeAsync(0);
    const yes = () => document.querySelector<HTMLButtonElement>(".toast.confirm .btn.danger")!.click();
    yes();
    await vi.advanceTimersByTimeAsync(100);
    await running;
    expect(page.calls.filter((call) => call.command === "api_request")).toHaveLength(1);
    expect(page.prefs.customButtons.IR1).toEqual(["Down", "Up"]);
    expect(texts(".toast.confirm span")).toEqual([
      "Remove all 2 custom buttons from Tovik? Your remotes in the SwitchBot app aren't changed.",
    ]);
    yes();
    await vi.advanceTimersByTimeAsync(0);
    expect(page.state.scan).toBeUndefined();
    expect(page.prefs.customButtons).toEqual({});
    expect(JSON.parse(localStorage.getItem(page.prefsKey)!).customButtons).toEqual({});
  });
});

describe("hidden devices", () => {
  it("lists the hidden ones with their type and shows them again by the list that hid them", async () => {
    await openSettings({ hidden: ["B1", "X1"] });
    expect(texts(".row > span:first-child").slice(2)).toEqual(["Desk Lamp · Color Bulb", "Hall Hub · Hub Mini", "Mystery · "]);
    button("Show").click();
    expect(page.prefs.hidden).toEqual(["X1"]);
    [...document.querySelectorAll<HTMLButtonElement>("button")].filter((b) => b.textContent === "Show")[0].click();
    expect(page.prefs.shown).toEqual(["HUB1"]);
    button("Show").click();
    expect(texts("p.hint")).toContain("None.");
    expect(JSON.parse(localStorage.getItem(page.prefsKey)!)).toMatchObject({ hidden: [], shown: ["HUB1"] });
  });
});

describe("the account", () => {
  const cache = { devices: [lamp], scenes: [], at: 1 };
  const kept = { favorites: ["B1"], hidden: ["X1"], customButtons: { IR1: ["Up"] }, language: "en" };

  it("signs out: the stored pair and the cached list go, every other preference stays", async () => {
    await openSettings({ ...kept, cache });
    page.state.statuses.set("B1", { power: "on" });
    button("Change token / sign out").click();
    await eventually(() => expect(page.state.screen).toBe("setup"));
    expect(page.calls.map((call) => call.command)).toContain("clear_credentials");
    expect(page.state.list).toBeUndefined();
    expect(page.state.statuses.size).toBe(0);
    const stored = JSON.parse(localStorage.getItem(page.prefsKey)!);
    expect(stored).not.toHaveProperty("cache");
    expect(stored).toMatchObject(kept);
    expect(document.querySelector(".header h1")?.textContent).toBe("Connect SwitchBot");
  });

  it("stays signed in, with nothing lost, when the keyring refuses the sign-out", async () => {
    refuse.add("clear_credentials");
    await openSettings({ ...kept, cache });
    const list = page.state.list;
    button("Change token / sign out").click();
    await eventually(() => expect(texts(".toast.error")).toEqual(["Couldn't read or save the token in the system keychain."]));
    expect(page.state.screen).toBe("settings");
    expect(page.state.list).toBe(list);
    expect(JSON.parse(localStorage.getItem(page.prefsKey)!).cache).toEqual(cache);
  });

  it("signing out stops a running scan and closes an open question", async () => {
    await openSettings();
    const running = scan.scanCustomButtons();
    page.askConfirmation("Unlock Front Door?", () => undefined);
    button("Change token / sign out").click();
    await eventually(() => expect(page.state.screen).toBe("setup"));
    expect(page.state.confirm).toBeUndefined();
    await vi.advanceTimersByTimeAsync(100);
    await running;
    expect(page.state.scan).toBeUndefined();
    expect(page.calls.filter((call) => call.command === "api_request")).toHaveLength(1);
  });

  it.each([
    ["with a stored pair to the account's list", true, "main"],
    ["without one to the setup screen", false, "setup"],
  ])("leaves the demo %s", async (_, pair, screen) => {
    hasPair = pair;
    await openSettings({ demo: true });
    page.setBackend(new page.DemoBackend());
    page.render();
    button("Leave demo and use my SwitchBot account").click();
    expect(page.prefs.demo).toBe(false);
    expect(page.state.list).toBeUndefined();
    await eventually(() => expect(page.state.screen).toBe(screen));
    expect(page.backend().isDemo).toBe(!pair);
    await vi.advanceTimersByTimeAsync(20);
    expect(page.calls.some((call) => call.args?.path === "/devices")).toBe(pair);
  });

  it("leaves the demo to the setup screen, saying why, when the keyring cannot tell whether a pair is stored", async () => {
    refuse.add("has_credentials");
    await openSettings({ demo: true });
    page.setBackend(new page.DemoBackend());
    page.render();
    button("Leave demo and use my SwitchBot account").click();
    await eventually(() => expect(page.state.screen).toBe("setup"));
    expect(texts(".content > .stack:first-child .error")[0]).toMatch(/^Tovik couldn't read .*, so it can't tell/);
    expect(button("Retry")).toBeDefined();
  });

  it("cannot leave the demo in a plain browser", async () => {
    await openSettings({}, { inApp: false });
    page.setBackend(new page.DemoBackend());
    page.render();
    expect(button("Leave demo and use my SwitchBot account").disabled).toBe(true);
  });
});
