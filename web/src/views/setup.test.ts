// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { freshPage, patience, texts, type Page } from "../testing/fresh-page";

// The shell's answer to save_credentials waits until the test gives it.
let settle: { resolve(value: unknown): void; reject(error: unknown): void } | undefined;
let page: Page;

async function openSetup(userAgent?: string): Promise<void> {
  if (userAgent !== undefined) vi.spyOn(navigator, "userAgent", "get").mockReturnValue(userAgent);
  page = await freshPage({
    stored: JSON.stringify({ favorites: ["B1"] }),
    answer: (command) => {
      if (command === "save_credentials") return new Promise((resolve, reject) => (settle = { resolve, reject }));
      if (command === "api_request") return new Promise(() => undefined);
      return Promise.resolve(null);
    },
  });
  const [{ setupView }, { mainView }] = await Promise.all([import("./setup"), import("./main")]);
  page.registerView("setup", setupView);
  page.registerView("main", mainView);
  page.state.screen = "setup";
  page.render();
}

const box = (name: string) => document.querySelector<HTMLInputElement>(`input[name=${name}]`)!;
const connectButton = () => document.querySelector<HTMLButtonElement>(".btn.primary")!;
const statusLine = () => document.querySelector(".btn.primary + p")!;

function typeInto(name: string, text: string): void {
  box(name).value = text;
  box(name).dispatchEvent(new Event("input"));
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("the setup view", () => {
  it("shows the steps with their bold parts and no asterisks", async () => {
    await openSetup();
    expect(texts(".steps li")).toHaveLength(4);
    expect(texts(".steps li b").slice(0, 2)).toEqual(["SwitchBot", "Profile → Preferences"]);
    expect(document.querySelector(".steps")?.textContent).not.toContain("*");
  });

  it.each([
    ["Linux", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", "your system keyring", false],
    ["Windows", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Edg/120.0", "Windows Credential Manager", false],
    ["a Mac", "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15", "your Mac's Keychain", true],
  ])("on %s names the key store %j", async (_, userAgent, store, iphoneHint) => {
    await openSetup(userAgent);
    const hints = texts(".hint");
    expect(hints).toContain(`Your keys are stored in ${store} and are only ever sent to SwitchBot.`);
    expect(hints.some((hint) => hint.startsWith("On an iPhone"))).toBe(iphoneHint);
  });

  it("Show turns both boxes into text fields and back, and a render keeps it", async () => {
    await openSetup();
    expect([box("token").type, box("secret").type]).toEqual(["password", "password"]);
    const show = document.querySelector<HTMLInputElement>(".check input")!;
    show.click();
    expect([box("token").type, box("secret").type]).toEqual(["text", "text"]);
    page.render();
    expect([box("token").type, box("secret").type]).toEqual(["text", "text"]);
    document.querySelector<HTMLInputElement>(".check input")!.click();
    expect([box("token").type, box("secret").type]).toEqual(["password", "password"]);
  });

  it("checks the pair as typed, and a render meanwhile keeps the check, the typing and Connect disabled", async () => {
    await openSetup();
    typeInto("token", " token-text ");
    typeInto("secret", "secret-text");
    connectButton().click();
    expect(page.calls.at(-1)).toEqual({
      command: "save_credentials",
      args: { token: " token-text ", secret: "secret-text" },
    });
    page.showToast("A late message");
    await vi.advanceTimersByTimeAsync(3000);
    expect(connectButton().disabled).toBe(true);
    expect(statusLine().className).toBe("hint");
    expect(statusLine().textContent).toBe("Checking with SwitchBot…");
    expect([box("token").value, box("secret").value]).toEqual([" token-text ", "secret-text"]);
  });

  it("on a failure says why in the error colour, enables Connect again and keeps the boxes, through renders", async () => {
    await openSetup();
    (await import("../i18n")).setLanguage("es");
    connectButton().click();
    settle!.reject({ code: null, kind: "invalid_input", message: "Both the token and the secret are needed" });
    await vi.advanceTimersByTimeAsync(0);
    typeInto("secret", "half-typed");
    page.render();
    expect(statusLine().className).toBe("hint error");
    expect(statusLine().textContent).toBe("Se necesitan el token y la clave secreta");
    expect(connectButton().disabled).toBe(false);
    expect(box("secret").value).toBe("half-typed");
    expect(page.state.screen).toBe("setup");
    connectButton().click();
    expect(statusLine().className).toBe("hint");
  });

  it.each([
    ["a space inside the token", "3f9c 2a7d", "s".repeat(32), "«Token» solo admite letras de la A a la Z"],
    ["a secret of 300 characters", "t".repeat(96), "s".repeat(300), "«Clave secreta» solo admite letras de la A a la Z"],
  ])("refuses at Connect, unsent, a pair with %s, naming the box in the user's language", async (_, token, secret, says) => {
    await openSetup();
    (await import("../i18n")).setLanguage("es");
    typeInto("token", token);
    typeInto("secret", secret);
    connectButton().click();
    expect(page.calls.map((call) => call.command)).not.toContain("save_credentials");
    expect(statusLine().className).toBe("hint error");
    expect(statusLine().textContent).toMatch(new RegExp(`^${says}`));
    expect(connectButton().disabled).toBe(false);
    expect([box("token").value, box("secret").value]).toEqual([token, secret]);
  });

  it("on success leaves the demo, uses the cloud, shows the devices and loads the list", async () => {
    await openSetup();
    page.prefs.demo = true;
    typeInto("token", "t".repeat(96));
    connectButton().click();
    settle!.resolve({
      deviceList: [{ deviceId: "B1", deviceName: "Desk Lamp", deviceType: "Color Bulb" }],
      infraredRemoteList: [{ deviceId: "IR1", deviceName: "TV", remoteType: "TV" }],
    });
    await vi.advanceTimersByTimeAsync(0);
    expect(page.state.screen).toBe("main");
    expect(page.backend().isDemo).toBe(false);
    expect(JSON.parse(localStorage.getItem(page.prefsKey)!)).toMatchObject({ demo: false, favorites: ["B1"] });
    expect(page.state.list?.devices.map((device) => device.id)).toEqual(["B1", "IR1"]);
    expect(texts(".toast.info")).toEqual(["Connected. Found 2 devices."]);
    expect(page.calls.filter((call) => call.command === "api_request").map((call) => call.args?.path)).toEqual([
      "/devices",
      "/scenes",
    ]);
    // The typed pair is not kept once it is stored.
    expect(page.state.setup).toEqual(page.newSetupState());
  });

  it("finishes a check that answers once the user went into the demo and came back to this screen", async () => {
    await openSetup();
    typeInto("token", "t".repeat(96));
    connectButton().click();
    document.querySelector<HTMLButtonElement>(".link")!.click();
    const { settingsView } = await import("./settings");
    page.registerView("settings", settingsView);
    page.state.screen = "settings";
    page.render();
    const leave = [...document.querySelectorAll<HTMLButtonElement>("button")].find(
      (element) => element.textContent === "Leave demo and use my SwitchBot account",
    );
    leave!.click();
    // No pair is stored yet: back to this screen, where the check still runs.
    await vi.waitFor(() => expect(page.state.screen).toBe("setup"), patience);
    expect(connectButton().disabled).toBe(true);
    settle!.resolve({ deviceList: [{ deviceId: "B1", deviceName: "Desk Lamp", deviceType: "Color Bulb" }] });
    await vi.advanceTimersByTimeAsync(0);
    expect(page.state.screen).toBe("main");
    expect(page.backend().isDemo).toBe(false);
    expect(page.prefs.demo).toBe(false);
    expect(page.state.list?.devices.map((device) => device.name)).toEqual(["Desk Lamp"]);
    expect(texts(".toast.info")).toEqual(["Connected. Found 1 device."]);
  });

  it("drops a check that answers after the user went into the demo, keeping neither the pair nor the check", async () => {
    await openSetup();
    typeInto("token", "t".repeat(96));
    typeInto("secret", "s".repeat(32));
    connectButton().click();
    document.querySelector<HTMLButtonElement>(".link")!.click();
    expect(page.backend().isDemo).toBe(true);
    settle!.resolve({ deviceList: [] });
    await vi.advanceTimersByTimeAsync(0);
    expect(page.backend().isDemo).toBe(true);
    expect(page.prefs.demo).toBe(true);
    expect(page.state.setup).toEqual(page.newSetupState());
  });
});
