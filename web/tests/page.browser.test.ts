// The built page in a real Chromium: its files under the program's policy,
// the demo by itself in a plain browser, and the page inside the program with
// a stand-in shell.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import {
  bindingLoads,
  bridgeCalls,
  callPage,
  commandsCalled,
  openPage,
  servePageInChromium,
  served,
  texts,
  violations,
  type BridgeCall,
  type StandIn,
} from "./browser";

servePageInChromium();

describe("the built page in Chromium", () => {
  it("loads its script and style sheet under the policy with no error and renders into #app", async () => {
    const { page, problems, requested } = await openPage();
    expect(await page.textContent("#app header h1")).toBe("Tovik");
    expect(await page.evaluate(() => getComputedStyle(document.body).margin)).toBe("0px");
    expect(requested.filter((path) => /\.(js|css)$/.test(path))).toHaveLength(2);
    expect(problems).toEqual([]);
    expect(await violations(page)).toEqual([]);
    await page.close();
  });

  it("allows inline styles and data images but refuses connections to any other address", async () => {
    const { page } = await openPage();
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
    }, served.origin.replace("127.0.0.1", "localhost") + "/");
    expect(outcome).toEqual({ width: 7, imageLoaded: true, fetched: "refused" });
    expect(await violations(page)).toEqual([expect.stringMatching(/^connect-src http:\/\/localhost:/)]);
    await page.close();
  });

  it("outside the program loads no binding module and opens links in a new tab", async () => {
    const { page, problems, requested } = await openPage();
    await page.keyboard.press("Escape");
    const [tab] = await Promise.all([page.waitForEvent("popup"), callPage(page, "openLink", `${served.origin}/about`)]);
    expect(tab.url()).toBe(`${served.origin}/about`);
    await tab.close();
    await expect(callPage(page, "startsAtLogin")).rejects.toThrow(/needs the Tovik shell/);
    for (const binding of ["window", "opener", "autostart"]) {
      expect(bindingLoads(requested, binding)).toBe(0);
    }
    expect(problems).toEqual([]);
    await page.close();
  });

  it("inside the program loads each binding module once, on first use, and calls the shell through it", async () => {
    const { page, problems, requested } = await openPage({ bridge: {} });
    for (const binding of ["window", "opener", "autostart"]) {
      expect(bindingLoads(requested, binding)).toBe(0);
    }
    // Start-up asks the language, relabels the tray and finds no credentials.
    await page.waitForSelector(".header h1");
    const startUp = await bridgeCalls(page);
    expect(startUp.map((call) => call.command)).toEqual(["system_language", "label_tray", "has_credentials"]);

    await page.keyboard.press("Escape");
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => (window as unknown as { bridgeCalls: unknown[] }).bridgeCalls.length === 5);
    await callPage(page, "openLink", "https://example.com/");
    await callPage(page, "openLink", "mailto:someone@example.com");
    expect(await callPage(page, "startsAtLogin")).toBe(true);
    await callPage(page, "setStartAtLogin", true);
    await callPage(page, "setStartAtLogin", false);

    for (const binding of ["window", "opener", "autostart"]) {
      expect(bindingLoads(requested, binding), binding).toBe(1);
    }
    expect((await bridgeCalls(page)).slice(startUp.length)).toEqual([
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

const frontDoor = { id: "demo-lock", name: "Front Door", kind: "physical", type: "Smart Lock Pro" };
const unlock = { command: "unlock", parameter: "default", commandType: "command" };

describe("the page by itself in a plain browser", () => {
  it("runs the demo: 24 sample devices by category, two scenes, the badge, no console error", async () => {
    const { page, problems, requested } = await openPage();
    await page.waitForFunction(() => document.querySelectorAll(".card .name").length === 24);
    expect(await texts(page, ".badge")).toEqual(["Demo"]);
    expect(await texts(page, ".scenes .chip")).toEqual(["Movie night", "Leaving home"]);
    expect(await texts(page, "section h2")).toEqual([
      "Scenes",
      "Lights",
      "Plugs",
      "Switches",
      "TV & audio",
      "Climate",
      "Curtains & blinds",
      "Locks",
      "Vacuums",
      "Sensors",
      "Other",
    ]);
    await page.click(".scenes .chip >> nth=0");
    await page.waitForSelector(".toast.info");
    expect(await texts(page, ".toast")).toEqual(["Ran “Movie night”"]);
    expect(bindingLoads(requested, "window")).toBe(0);
    expect(problems).toEqual([]);
    expect(await violations(page)).toEqual([]);
    await page.close();
  });

  it("keeps the header and the bottom bar in place while only the list scrolls", async () => {
    const { page } = await openPage();
    await page.waitForFunction(() => document.querySelectorAll(".card").length === 24);
    const layout = await page.evaluate(() => {
      const content = document.querySelector(".content")!;
      const header = document.querySelector(".header")!;
      const before = header.getBoundingClientRect().top;
      content.scrollTop = 400;
      return {
        scrolls: content.scrollHeight > content.clientHeight,
        scrolled: content.scrollTop,
        headerMoved: header.getBoundingClientRect().top !== before,
        pageScrolls: document.scrollingElement!.scrollHeight > window.innerHeight,
      };
    });
    expect(layout).toEqual({ scrolls: true, scrolled: 400, headerMoved: false, pageScrolls: false });
    await page.close();
  });

  it("closes a confirmation with Escape, and then Escape does nothing", async () => {
    const { page, problems } = await openPage();
    await page.waitForSelector(".card");
    await callPage(page, "sendCommand", frontDoor, "demo-lock:unlock", unlock, { confirm: "Unlock Front Door?" });
    expect(await texts(page, ".toast.confirm span")).toEqual(["Unlock Front Door?"]);
    await page.keyboard.press("Escape");
    await page.waitForSelector(".toast-placeholder", { state: "attached" });
    await page.keyboard.press("Escape");
    expect(await page.$(".header")).not.toBeNull();
    expect(problems).toEqual([]);
    await page.close();
  });

  it.each([
    ["light", "rgb(246, 246, 247)", "rgb(29, 29, 31)", "rgb(255, 255, 255)"],
    ["dark", "rgb(28, 28, 30)", "rgb(245, 245, 247)", "rgb(44, 44, 46)"],
  ] as const)("follows the system's %s scheme", async (colorScheme, background, text, card) => {
    const { page } = await openPage({ colorScheme });
    await page.waitForSelector(".card");
    const colours = await page.evaluate(() => {
      const root = getComputedStyle(document.documentElement);
      return {
        background: root.backgroundColor,
        text: root.color,
        card: getComputedStyle(document.querySelector(".card")!).backgroundColor,
        accent: getComputedStyle(document.querySelector(".badge")!).backgroundColor,
        font: root.fontSize,
      };
    });
    expect(colours).toEqual({ background, text, card, accent: "rgb(10, 132, 255)", font: "13px" });
    await page.close();
  });
});

// A small account behind the stand-in shell's "api_request".
const account = {
  "GET /devices": {
    body: {
      deviceList: [
        { deviceId: "BULB1", deviceName: "Desk Lamp", deviceType: "Color Bulb", hubDeviceId: "HUB1", enableCloudService: true },
        { deviceId: "METER1", deviceName: "Bedroom", deviceType: "Meter", hubDeviceId: "HUB1", enableCloudService: true },
        { deviceId: "HUB1", deviceName: "Hub", deviceType: "Hub Mini", hubDeviceId: "", enableCloudService: false },
      ],
      infraredRemoteList: [{ deviceId: "IR1", deviceName: "TV", remoteType: "TV", hubDeviceId: "HUB1" }],
    },
  },
  "GET /scenes": { body: [{ sceneId: "SCENE1", sceneName: "Good Morning" }] },
  "GET /devices/BULB1/status": { body: { power: "on", brightness: 80 } },
  "GET /devices/METER1/status": { body: { temperature: 21.5, humidity: 48, battery: 90 } },
  "POST /devices/BULB1/commands": { body: {} },
} satisfies StandIn["api"];

describe("the page inside the program, with a stand-in shell", () => {
  it("starts in the system's language, loads the account through the cloud backend and caches it", async () => {
    const { page, problems } = await openPage({
      bridge: { answers: { system_language: "es-ES", has_credentials: true }, api: account },
    });
    await page.waitForFunction(() => document.querySelectorAll(".card").length === 3);
    await page.waitForFunction(
      () => (window as unknown as { bridgeCalls: BridgeCall[] }).bridgeCalls.filter((call) =>
        String(call.args?.path).endsWith("/status"),
      ).length === 2,
    );
    expect(await page.getAttribute("html", "lang")).toBe("es");
    expect(await texts(page, "section h2")).toEqual(["Escenas", "Luces", "TV y audio", "Sensores"]);
    const calls = await bridgeCalls(page);
    expect(calls.slice(0, 3)).toEqual([
      { command: "system_language", args: {} },
      { command: "label_tray", args: { quit: "Salir de Tovik", open: "Abrir Tovik" } },
      { command: "has_credentials", args: {} },
    ]);
    expect(calls.slice(3).map(({ args }) => `${String(args?.method)} ${String(args?.path)}`)).toEqual([
      "GET /devices",
      "GET /scenes",
      "GET /devices/BULB1/status",
      "GET /devices/METER1/status",
    ]);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("tovik.prefs.v1") ?? "{}"));
    expect(stored.cache.devices.map((device: { id: string }) => device.id)).toEqual(["BULB1", "METER1", "HUB1", "IR1"]);
    expect(stored.demo).toBe(false);
    expect(problems).toEqual([]);
    await page.close();
  });

  it("shows the cached list when the load fails, with the failure in the user's language", async () => {
    const cache = {
      devices: [{ id: "BULB1", name: "Desk Lamp", kind: "physical", type: "Color Bulb" }],
      scenes: [],
      at: 1,
    };
    const { page, problems } = await openPage({
      stored: JSON.stringify({ cache }),
      bridge: {
        answers: { system_language: "ja_JP.UTF-8", has_credentials: true },
        api: { "GET /devices": { error: { code: null, kind: "unauthorized", message: "Http 401" } } },
      },
    });
    await page.waitForSelector(".toast.error");
    expect(await texts(page, ".card .name")).toEqual(["Desk Lamp"]);
    expect(await texts(page, ".toast.error")).toEqual([
      "SwitchBotがトークンとクライアントシークレットを拒否しました。設定で確認してください(または本日の上限10,000回に達しました)。",
    ]);
    expect(problems).toEqual([]);
    await page.close();
  });

  it("sends a confirmed command on Yes and closes a confirmation with Escape before hiding", async () => {
    const { page } = await openPage({ bridge: { answers: { has_credentials: true }, api: account } });
    await page.waitForSelector(".card");
    const bulb = { id: "BULB1", name: "Desk Lamp", kind: "physical", type: "Color Bulb" };
    const turnOff = { command: "turnOff", parameter: "default", commandType: "command" };
    await callPage(page, "sendCommand", bulb, "BULB1:turnOff", turnOff, { confirm: "Turn off Desk Lamp?" });
    await page.keyboard.press("Escape");
    await page.waitForSelector(".toast-placeholder", { state: "attached" });
    expect(await commandsCalled(page, "window|hide")).toBe(0);
    await page.keyboard.press("Escape");
    await page.waitForFunction(() =>
      (window as unknown as { bridgeCalls: BridgeCall[] }).bridgeCalls.some((call) => call.command === "window|hide"),
    );

    await callPage(page, "sendCommand", bulb, "BULB1:turnOff", turnOff, { confirm: "Turn off Desk Lamp?" });
    await page.click(".toast.confirm .btn.danger");
    await page.waitForFunction(() =>
      (window as unknown as { bridgeCalls: BridgeCall[] }).bridgeCalls.some((call) =>
        String(call.args?.path).endsWith("/commands"),
      ),
    );
    const sent = (await bridgeCalls(page)).filter((call) => String(call.args?.path).endsWith("/commands"));
    expect(sent).toEqual([
      { command: "api_request", args: { method: "POST", path: "/devices/BULB1/commands", body: turnOff } },
    ]);
    await page.close();
  });
});

// The failures that reach the user, each worded in the user's language: what
// the page cannot do (storage that refuses, answers it cannot read) included.
describe("failures in the user's language", () => {
  const timeout = { code: null, kind: "timeout", message: "15 s" };

  it("shows a failed first load in place of the list, and Retry loads it", async () => {
    const { page, problems } = await openPage({
      bridge: {
        answers: { system_language: "es-ES", has_credentials: true },
        api: { ...account, "GET /devices": [{ error: timeout }, account["GET /devices"]] },
      },
      pausedClock: true,
    });
    await page.waitForSelector(".content .error");
    const failure = "SwitchBot tardó demasiado en responder. Inténtalo de nuevo.";
    expect(await texts(page, ".content .error")).toEqual([failure]);
    await page.clock.runFor(10_000);
    expect(await texts(page, ".content .error, .content .btn")).toEqual([failure, "Reintentar"]);
    expect(await page.$(".spinner")).toBeNull();
    await page.click("text=Reintentar");
    await page.waitForFunction(() => document.querySelectorAll(".card").length === 3);
    expect(problems).toEqual([]);
    await page.close();
  });

  // A device list that names one device with a number: it shows under its id.
  const oddList = {
    deviceList: [{ deviceId: "ODD1", deviceName: 7, deviceType: "Color Bulb" }, account["GET /devices"].body.deviceList[0]],
  };
  const saving = { es: "No se pudieron guardar tus ajustes en este equipo.", ja: "設定をこのコンピューターに保存できませんでした。" };
  const connected = { es: "Conectado. Se encontraron 2 dispositivos.", ja: "接続しました。2台のデバイスが見つかりました。" };
  const scene = { ...account, "POST /scenes/SCENE1/execute": { error: { reason: "odd" } } };
  const noMessage = { code: null, kind: "invalid_input", message: "" };
  const cases: [string, StandIn, (page: Page) => Promise<unknown>, string, Record<"es" | "ja", string>][] = [
    [
      "storage that refuses a save",
      { answers: { has_credentials: true }, api: account },
      async (page) => {
        await page.waitForSelector(".card");
        await page.evaluate(() => {
          Storage.prototype.setItem = () => {
            throw new DOMException("Failed to execute 'setItem' on 'Storage'", "QuotaExceededError");
          };
        });
        await page.click(".header .icon-btn >> nth=0");
      },
      ".toast.error",
      saving,
    ],
    [
      "a device list with a name that is not text",
      {
        answers: { has_credentials: false, save_credentials: oddList },
        api: { ...account, "GET /devices": { body: oddList } },
      },
      async (page) => {
        await page.fill("input[name=token]", "t".repeat(96));
        await page.click(".btn.primary");
        await page.waitForFunction(() => document.querySelectorAll(".card").length === 2);
        expect(await texts(page, ".card .name")).toEqual(["Desk Lamp", "ODD1"]);
      },
      ".toast",
      connected,
    ],
    [
      "a rejection without a kind",
      { answers: { has_credentials: true }, api: scene },
      (page) => page.click(".scenes .chip"),
      ".toast.error",
      { es: "Good Morning: Algo salió mal.", ja: "Good Morning: 問題が発生しました。" },
    ],
    [
      "a refused pair without a message",
      { answers: { has_credentials: false }, failures: { save_credentials: noMessage } },
      (page) => page.click(".btn.primary"),
      ".btn.primary + p.error",
      { es: "Algo salió mal.", ja: "問題が発生しました。" },
    ],
  ];

  const inEachLanguage = cases.flatMap(([what, ...rest]) =>
    (["es", "ja"] as const).map((language) => [what, language, ...rest] as const),
  );
  it.each(inEachLanguage)(
    "words %s in %s",
    async (_, language, bridge, act, selector, sentence) => {
      const answers = { ...bridge.answers, system_language: language };
      const { page } = await openPage({ bridge: { ...bridge, answers } });
      await page.waitForSelector(".header h1");
      await act(page);
      await page.waitForSelector(selector);
      expect(await texts(page, selector)).toEqual([sentence[language]]);
      await page.close();
    },
  );
});
