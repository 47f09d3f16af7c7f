// The setup and settings screens and the custom-button scan in a real
// Chromium: in the demo by themselves, and with a stand-in shell.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { bridgeCalls, callPage, openPage, servePageInChromium, texts, type StandIn } from "./browser";

servePageInChromium();

const storedPrefs = (page: Page) => page.evaluate(() => JSON.parse(localStorage.getItem("tovik.prefs.v1") ?? "{}"));

async function openSettings(page: Page): Promise<void> {
  await page.click(".header [aria-label=Settings]");
  await page.waitForSelector(".about");
}

describe("the scan in the demo", () => {
  it("finds exactly the ten names the sample remotes know, then clears them after asking", async () => {
    const { page, problems } = await openPage({ pausedClock: true });
    await openSettings(page);
    await page.click("text=Find custom buttons");
    expect(await texts(page, ".scan-box .hint")).toEqual(["Looking for custom buttons on Bedroom AC (1 of 7)…"]);
    expect(await page.$("text=Find custom buttons")).toBeNull();
    await page.clock.runFor(7 * 58 * 250);
    await page.waitForSelector(".scan-box:not(:has(progress))");
    expect(await texts(page, ".scan-box .hint")).toEqual([
      "Found 10 buttons:",
      "Living Room TV: Up, Down, Left, Right, OK, Back, Home, Netflix",
      "HDMI Switch: HDMI 1, HDMI 2",
    ]);
    expect((await storedPrefs(page)).customButtons).toEqual({
      "demo-tv": ["Up", "Down", "Left", "Right", "OK", "Back", "Home", "Netflix"],
      "demo-diy": ["HDMI 1", "HDMI 2"],
    });

    await page.click("text=Clear all custom buttons (10)");
    expect(await texts(page, ".toast.confirm span")).toEqual([
      "Remove all 10 custom buttons from Tovik? Your remotes in the SwitchBot app aren't changed.",
    ]);
    await page.click(".toast.confirm .btn.danger");
    await page.waitForSelector(".toast.info");
    expect(await texts(page, ".toast.info")).toEqual(["Custom buttons cleared"]);
    expect(await page.$(".scan-box")).toBeNull();
    expect(await page.$(".link.danger")).toBeNull();
    expect((await storedPrefs(page)).customButtons).toEqual({});
    expect(problems).toEqual([]);
    await page.close();
  });

  it("stops after the press in flight and scans no further remote", async () => {
    const { page } = await openPage({ pausedClock: true, stored: JSON.stringify({ buttonScanAsked: true }) });
    await openSettings(page);
    await page.click("text=Find custom buttons");
    // Each press takes 250 ms: the first remote tries all 58 spellings, then
    // the TV takes Up and Down, and Left is in flight when Stop is pressed.
    await page.clock.runFor(58 * 250 + 2 * 250 + 100);
    expect(await texts(page, ".scan-box .hint")).toEqual(["Looking for custom buttons on Living Room TV (2 of 7)…"]);
    await page.click(".scan-box .link");
    await page.clock.runFor(1000);
    await page.waitForSelector(".scan-box:not(:has(progress))");
    expect(await texts(page, ".scan-box .hint")).toEqual(["Found 3 buttons:", "Living Room TV: Up, Down, Left"]);
    await page.clock.runFor(60_000);
    expect((await storedPrefs(page)).customButtons).toEqual({ "demo-tv": ["Up", "Down", "Left"] });
    await page.close();
  });
});

describe("the header", () => {
  it("is as tall on the setup screen as on the main and settings screens", async () => {
    const { page } = await openPage({ bridge: { answers: { has_credentials: false } } });
    // One evaluation finds and measures the header: a render between a lookup
    // and a measure would leave a detached header, 0 px tall.
    const height = () => page.evaluate(() => document.querySelector(".header")?.getBoundingClientRect().height);
    await page.waitForSelector("input[name=token]");
    const setup = await height();
    await page.click("text=Just looking? Try the demo with sample devices");
    await page.waitForSelector(".card");
    const main = await height();
    await openSettings(page);
    expect([setup, await height()]).toEqual([main, main]);
    await page.close();
  });
});

describe("the settings screen in the demo", () => {
  it("shows a hidden device again, and a language change renders every text anew", async () => {
    const { page, problems } = await openPage({ stored: JSON.stringify({ hidden: ["demo-bulb"] }) });
    await page.waitForSelector(".card");
    expect(await texts(page, ".card .name")).not.toContain("Desk Lamp");
    await openSettings(page);
    expect(await page.isDisabled("input.switch")).toBe(true);
    expect(await page.isDisabled("text=Leave demo and use my SwitchBot account")).toBe(true);
    const hiddenRow = page.locator(".row", { hasText: "Desk Lamp" });
    expect(await hiddenRow.locator("span").first().textContent()).toBe("Desk Lamp · Color Bulb");

    await page.selectOption("select.language", "es");
    expect(await page.getAttribute("html", "lang")).toBe("es");
    expect(await texts(page, ".header h1, .badge, h2, .row > span:first-child, .btn, .link, .hint")).toEqual([
      "Ajustes",
      "Demo",
      "Abrir al iniciar sesión",
      "Idioma",
      "Botones personalizados",
      "SwitchBot no informa a las apps de qué botones enseñaste a tus controles. Tovik puede buscar nombres comunes (flechas, OK, Atrás, Inicio, HDMI 1…) en todos tus controles. Cada botón encontrado se pulsa una vez, así que apaga antes tus dispositivos.",
      "Buscar botones personalizados",
      "Dispositivos ocultos",
      "Desk Lamp · Bombilla de color",
      "Mostrar",
      "Cuenta",
      "Salir de la demo y usar mi cuenta de SwitchBot",
      "SwitchBot permite 10.000 solicitudes al día por cuenta. El uso normal queda muy por debajo.",
      "tovik.app",
      "Salir de Tovik",
    ]);
    expect(await texts(page, ".about-tagline")).toEqual(["Tus dispositivos SwitchBot, a un clic."]);
    expect(await page.$eval("select.language", (select: HTMLSelectElement) => select.value)).toBe("es");
    expect((await storedPrefs(page)).language).toBe("es");

    await hiddenRow.locator("text=Mostrar").click();
    expect(await texts(page, "p.hint")).toContain("Ninguno.");
    await page.click(".header .icon-btn");
    await page.waitForSelector(".card");
    expect(await texts(page, ".card .name")).toContain("Desk Lamp");
    expect(await texts(page, "section h2")).toContain("Luces");
    expect(problems).toEqual([]);
    await page.close();
  });
});

// A small account behind the stand-in shell.
const account = {
  "GET /devices": {
    body: {
      deviceList: [{ deviceId: "BULB1", deviceName: "Desk Lamp", deviceType: "Color Bulb", enableCloudService: true }],
      infraredRemoteList: [{ deviceId: "IR1", deviceName: "TV", remoteType: "TV", hubDeviceId: "HUB1" }],
    },
  },
  "GET /scenes": { body: [] },
  "GET /devices/BULB1/status": { body: { power: "on" } },
} satisfies StandIn["api"];
const pairBody = account["GET /devices"].body;
const t96 = "T".repeat(60) + "0123456789".repeat(3) + "abcdef";
const s32 = "S0123456789abcdef0123456789abcde";

async function paste(page: Page, box: string, text: string): Promise<void> {
  await page.evaluate((clip) => navigator.clipboard.writeText(clip), text);
  await page.focus(`input[name=${box}]`);
  await page.keyboard.press("Control+V");
}

const boxValues = (page: Page) =>
  page.$$eval("input[name=token], input[name=secret]", (inputs) => inputs.map((input) => (input as HTMLInputElement).value));

describe("the setup screen with a stand-in shell", () => {
  it("fills the right box from a paste into either box", async () => {
    const { page } = await openPage({ bridge: { answers: { has_credentials: false } } });
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    await page.waitForSelector("input[name=secret]");
    await paste(page, "secret", t96);
    expect(await boxValues(page)).toEqual([t96, ""]);
    await paste(page, "token", `Secret: ${s32}\nToken: ${"U".repeat(70)}`);
    expect(await boxValues(page)).toEqual(["U".repeat(70), s32]);
    await paste(page, "secret", "x".repeat(50));
    expect(await boxValues(page)).toEqual(["U".repeat(70), "x".repeat(50)]);
    await page.fill("input[name=secret]", "abc");
    await paste(page, "secret", "short-text");
    expect(await boxValues(page)).toEqual(["U".repeat(70), "abcshort-text"]);
    await page.check(".check input");
    expect(await page.getAttribute("input[name=token]", "type")).toBe("text");
    await page.close();
  });

  it("keeps the check on show through a render, then says why it failed, in the user's language", async () => {
    const { page, problems } = await openPage({
      bridge: {
        answers: { has_credentials: false, system_language: "es-ES" },
        failures: { save_credentials: { code: null, kind: "invalid_input", message: "Both the token and the secret are needed" } },
        delays: { save_credentials: 1500 },
      },
    });
    await page.waitForSelector("input[name=token]");
    await page.fill("input[name=token]", "half");
    await page.click(".btn.primary");
    await callPage(page, "showToast", "Algo");
    expect(await page.isDisabled(".btn.primary")).toBe(true);
    expect(await texts(page, ".btn.primary + p.hint:not(.error)")).toEqual(["Comprobando con SwitchBot…"]);
    expect(await boxValues(page)).toEqual(["half", ""]);
    await page.waitForSelector(".btn.primary + p.hint.error");
    expect(await texts(page, ".btn.primary + p")).toEqual(["Se necesitan el token y la clave secreta"]);
    expect(await page.isEnabled(".btn.primary")).toBe(true);
    expect(await boxValues(page)).toEqual(["half", ""]);
    const saved = (await bridgeCalls(page)).filter((call) => call.command === "save_credentials");
    expect(saved).toEqual([{ command: "save_credentials", args: { token: "half", secret: "" } }]);
    expect(problems).toEqual([]);
    await page.close();
  });

  it("connects, lists the account's devices, and signs out back to the setup screen", async () => {
    const { page, problems } = await openPage({
      bridge: { answers: { has_credentials: false, save_credentials: pairBody }, api: account },
    });
    await page.waitForSelector("input[name=token]");
    await page.fill("input[name=token]", t96);
    await page.fill("input[name=secret]", s32);
    await page.click(".btn.primary");
    await page.waitForSelector(".toast.info");
    expect(await texts(page, ".toast.info")).toEqual(["Connected. Found 2 devices."]);
    await page.waitForFunction(() => document.querySelectorAll(".card").length === 2);
    expect((await storedPrefs(page)).cache.devices).toHaveLength(2);

    await openSettings(page);
    await page.click("text=Change token / sign out");
    await page.waitForSelector("input[name=token]");
    expect(await boxValues(page)).toEqual(["", ""]);
    expect((await bridgeCalls(page)).map((call) => call.command)).toContain("clear_credentials");
    expect(await storedPrefs(page)).not.toHaveProperty("cache");
    expect(problems).toEqual([]);
    await page.close();
  });
});
