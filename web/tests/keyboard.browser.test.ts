// The page in Chromium as a person in the middle of using it finds it:
// renders that come while they type or choose leave them where they were,
// the whole demo works from the keyboard alone, and every control tells
// assistive technology its name and state.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { callPage, card, openCard, openPage, servePageInChromium, type Watched } from "./browser";

servePageInChromium();

const renderNow = (page: Page) => callPage(page, "showToast", "A render");
// What the demo was asked to do arrives after its own delay, longer on a busy machine.
const patience = { timeout: 5000 };

/** Where the keyboard is: the focused element's tag, name and caret. */
const focusOf = (page: Page) =>
  page.evaluate(() => {
    const active = document.activeElement as HTMLInputElement;
    if (active === document.body) return { on: "body" };
    const caret = ["text", "password"].includes(active.type) ? active.selectionStart : undefined;
    return {
      on: `${active.localName} ${active.getAttribute("aria-label") ?? active.getAttribute("name") ?? active.placeholder ?? active.textContent?.trim()}`,
      value: active.value,
      caret,
    };
  });

async function demo(options: Parameters<typeof openPage>[0] = {}): Promise<Watched> {
  const watched = await openPage({ stored: JSON.stringify({ buttonScanAsked: true }), ...options });
  // Page time that stands still must run for the demo's answers to come.
  if (options.pausedClock) await watched.page.clock.runFor(5000);
  await watched.page.waitForFunction(
    () => document.querySelectorAll(".card").length > 0 && document.querySelector(".spinning") === null,
  );
  return watched;
}

interface RenderCase {
  readonly name: string;
  /** Page time runs only when the case says. */
  readonly pausedClock?: boolean;
  /** Types and chooses, rendering between the steps, and checks what is left. */
  readonly run: (watched: Watched) => Promise<void>;
}

const renderCases: RenderCase[] = [
  {
    name: "the TV's channel box keeps the digits, the caret and the focus, and Enter sends them",
    async run({ page, demoCommands }) {
      const tv = await openCard(page, "Living Room TV");
      await tv.getByRole("button", { name: "More options" }).click();
      await tv.getByRole("spinbutton", { name: "Go to channel" }).focus();
      await page.keyboard.type("4");
      await renderNow(page);
      await page.keyboard.type("2");
      await renderNow(page);
      expect(await focusOf(page)).toEqual({ on: "input Go to channel", value: "42" });
      await page.keyboard.press("Enter");
      await expect.poll(() => demoCommands.map(({ body }) => body.parameter), patience).toEqual(["42"]);
    },
  },
  {
    name: "a form keeps a choice not yet applied, and the focus on the segment the arrows reached",
    async run({ page }) {
      const purifier = await openCard(page, "Air Purifier");
      await purifier.getByRole("button", { name: "Auto", pressed: true }).focus();
      await page.keyboard.press("ArrowRight");
      await page.keyboard.press("ArrowRight");
      await page.keyboard.press("Space");
      await renderNow(page);
      await page.keyboard.press("ArrowLeft");
      await renderNow(page);
      const mode = purifier.getByRole("group", { name: "Mode" });
      expect(await mode.getByRole("button", { pressed: true }).textContent()).toBe("Pet");
      expect(await focusOf(page)).toMatchObject({ on: "button Sleep" });
    },
  },
  {
    name: "the custom-button editor stays open with the half-typed names and the caret",
    async run({ page }) {
      const tv = await openCard(page, "Living Room TV");
      await tv.getByRole("button", { name: "+ Extra buttons from your SwitchBot app" }).press("Enter");
      await page.keyboard.press("Tab");
      await page.keyboard.type("Up, Do");
      await renderNow(page);
      await page.keyboard.type("wn");
      await page.keyboard.press("ArrowLeft");
      await renderNow(page);
      expect(await focusOf(page)).toEqual({
        on: "input Button names, e.g. Up, Down, OK",
        value: "Up, Down",
        caret: 7,
      });
      expect(await tv.getByRole("button", { name: "Done" }).count()).toBe(1);
    },
  },
  {
    name: "the settings keep their scroll offset while a scan goes from remote to remote",
    pausedClock: true,
    async run({ page }) {
      await page.getByRole("button", { name: "Settings" }).press("Enter");
      const content = page.locator(".content");
      await content.evaluate((element) => {
        element.scrollTop = 60;
      });
      await page.getByRole("button", { name: "Find custom buttons" }).evaluate((button) => button.focus({ preventScroll: true }));
      await page.keyboard.press("Enter");
      await page.clock.runFor(58 * 250 + 100);
      expect(await page.locator(".scan-box .hint").textContent()).toMatch(/\(2 of 7\)/);
      expect(await content.evaluate((element) => element.scrollTop)).toBe(60);
      expect((await focusOf(page)).on).not.toBe("body");
    },
  },
];

describe("a render while the user is in the middle of something", () => {
  it.each(renderCases)("$name", async ({ run, pausedClock }) => {
    const watched = await demo({ pausedClock });
    await run(watched);
    expect(watched.problems).toEqual([]);
    await watched.page.close();
  });

  it("the setup boxes keep the text and the caret during a check that Enter started", async () => {
    const { page, problems } = await openPage({
      bridge: {
        answers: { has_credentials: false },
        failures: { save_credentials: { code: null, kind: "unauthorized", message: "Http 401" } },
        delays: { save_credentials: 1500 },
      },
    });
    await page.getByRole("textbox", { name: "Token" }).focus();
    await page.keyboard.type("abc");
    await page.keyboard.press("Enter");
    await page.keyboard.type("d");
    await renderNow(page);
    await page.keyboard.press("ArrowLeft");
    await renderNow(page);
    expect(await page.getByRole("button", { name: "Connect" }).isDisabled()).toBe(true);
    expect(await focusOf(page)).toEqual({ on: "input Token", value: "abcd", caret: 3 });
    const saved = await page.evaluate(() =>
      (window as unknown as { bridgeCalls: { command: string; args: unknown }[] }).bridgeCalls.filter(
        (call) => call.command === "save_credentials",
      ),
    );
    expect(saved).toEqual([{ command: "save_credentials", args: { token: "abc", secret: "" } }]);
    expect(problems).toEqual([]);
    await page.close();
  });
});

describe("the setup screen from the keyboard", () => {
  it("Enter in a setup box connects, and the keyboard goes on into the list", async () => {
    const devices = { deviceList: [{ deviceId: "BULB1", deviceName: "Desk Lamp", deviceType: "Color Bulb" }] };
    const { page, problems } = await openPage({
      bridge: {
        answers: { has_credentials: false, save_credentials: devices },
        api: { "GET /devices": { body: devices }, "GET /scenes": { body: [] } },
      },
    });
    await page.getByRole("textbox", { name: "Secret key" }).focus();
    await page.keyboard.type("s");
    await page.keyboard.press("Enter");
    await page.waitForSelector(".card");
    expect((await focusOf(page)).on).toBe("button Refresh");
    expect(problems).toEqual([]);
    await page.close();
  });
});

describe("the focus when the element that had it goes", () => {
  // The offer is answered from the keyboard; its box goes or changes.
  it.each([
    { answer: "Not now", then: "button Movie night" },
    { answer: "Scan", then: "button Stop" },
  ])("answering the scan's offer with $answer leaves it on what takes its place: $then", async ({ answer, then }) => {
    const { page, problems } = await openPage();
    await page.waitForFunction(() => document.querySelector(".card") !== null && document.querySelector(".spinning") === null);
    await page.getByRole("button", { name: answer }).focus();
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.querySelector(".scan-box .btn") === null);
    expect((await focusOf(page)).on).toBe(then);
    expect(problems).toEqual([]);
    await page.close();
  });
});

describe("the demo with the keyboard alone", () => {
  it("opens a card, moves a slider, applies a form, stars and hides a device, steps and answers the unlock question", async () => {
    const { page, demoCommands, problems } = await demo();
    await page.evaluate(() => {
      const w = window as unknown as { pointers: number };
      w.pointers = 0;
      for (const type of ["pointerdown", "mousedown"]) window.addEventListener(type, () => (w.pointers += 1), true);
    });
    const tabTo = async (description: string, reached: () => Promise<boolean>) => {
      for (let press = 0; press < 200; press++) {
        await page.keyboard.press("Tab");
        if (await reached()) return;
      }
      throw new Error(`Tab never reached ${description}`);
    };
    const focused = (locator: ReturnType<Page["locator"]>) => () =>
      locator.evaluate((element) => element === document.activeElement).catch(() => false);
    const sent = () => demoCommands.map(({ device, body }) => `${device} ${body.command}`);
    // After each action the keyboard stays on what it used, never on the page's body.
    const stillOn = async (name: string) => expect((await focusOf(page)).on).toBe(name);

    const curtainHead = card(page, "Bedroom Curtain").locator(".card-open");
    await tabTo("the curtain", focused(curtainHead));
    expect(await curtainHead.getAttribute("aria-expanded")).toBe("false");
    await page.keyboard.press("Enter");
    expect(await curtainHead.getAttribute("aria-expanded")).toBe("true");
    await tabTo("the curtain's slider", focused(card(page, "Bedroom Curtain").getByRole("slider")));
    await page.keyboard.press("ArrowRight");
    await expect.poll(sent, patience).toEqual(["demo-curtain setPosition"]);
    await stillOn("input Closed");

    const purifier = card(page, "Air Purifier");
    await tabTo("the purifier", focused(purifier.locator(".card-open")));
    await page.keyboard.press("Enter");
    await tabTo("the purifier's mode", focused(purifier.getByRole("button", { name: "Auto" })));
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("Enter");
    await stillOn("button Fan");
    await tabTo("Apply", focused(purifier.getByRole("button", { name: "Apply mode" })));
    await page.keyboard.press("Enter");
    await expect.poll(sent, patience).toContain("demo-purifier setMode");
    await stillOn("button Apply mode");
    await tabTo("Favorite", focused(purifier.getByRole("button", { name: "Favorite" })));
    await page.keyboard.press("Enter");
    await stillOn("button Unfavorite");
    expect(await purifier.locator(".star").count()).toBe(1);
    // Gone up to the favourites, and the list with it.
    const inSight = await page.evaluate(() => {
      const box = document.activeElement!.getBoundingClientRect();
      const area = document.querySelector(".content")!.getBoundingClientRect();
      return box.top >= area.top && box.bottom <= area.bottom;
    });
    expect(inSight).toBe(true);
    await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");
    expect(await purifier.count()).toBe(0);
    expect((await focusOf(page)).on).toMatch(/^button /);

    const radiator = card(page, "Radiator");
    await tabTo("the radiator", focused(radiator.locator(".card-open")));
    await page.keyboard.press("Enter");
    await tabTo("the radiator's target", focused(radiator.getByRole("button", { name: "Raise Target" })));
    await page.keyboard.press("Enter");
    await expect.poll(sent, patience).toContain("demo-thermo setManualModeTemperature");
    await stillOn("button Raise Target");

    const lock = card(page, "Front Door").getByRole("switch");
    await tabTo("the lock", focused(lock));
    await page.keyboard.press("Space");
    expect(await page.getByRole("alertdialog", { name: "Unlock Front Door?" }).count()).toBe(1);
    await stillOn("button Cancel");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");
    await expect.poll(sent, patience).toContain("demo-lock unlock");
    await stillOn("input Lock for Front Door");
    await expect.poll(() => lock.isChecked(), patience).toBe(false);

    expect(await page.evaluate(() => (window as unknown as { pointers: number }).pointers)).toBe(0);
    expect(problems).toEqual([]);
    await page.close();
  });

  it("a light's colour swatches are one Tab stop: the arrow keys move along them, Enter chooses", async () => {
    const { page, demoCommands, problems } = await demo();
    const lamp = await openCard(page, "Desk Lamp");
    const brightness = lamp.getByRole("slider", { name: "Brightness" });
    await brightness.focus();
    // The lamp's colour is none of the swatches: the first one is the stop.
    await page.keyboard.press("Tab");
    expect((await focusOf(page)).on).toBe("button Color #ffd6a0");
    await page.keyboard.press("Tab");
    expect((await focusOf(page)).on).toBe("input Warmth");
    await page.keyboard.press("Shift+Tab");
    const path: string[] = [];
    for (const key of ["ArrowRight", "ArrowDown", "End", "ArrowRight", "ArrowLeft", "Home", "ArrowUp", "ArrowRight"]) {
      await page.keyboard.press(key);
      path.push((await focusOf(page)).on.replace("button Color ", ""));
    }
    expect(path).toEqual(["#ffffff", "#ff3b30", "#ff2d92", "#ff2d92", "#af52de", "#ffd6a0", "#ffd6a0", "#ffffff"]);
    expect(demoCommands).toEqual([]);
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("Enter");
    await expect.poll(() => demoCommands.map(({ body }) => body.parameter), patience).toEqual(["255:59:48"]);
    await expect.poll(() => lamp.getByRole("button", { name: "Color #ff3b30", pressed: true }).count(), patience).toBe(1);
    expect((await focusOf(page)).on).toBe("button Color #ff3b30");
    // The chosen swatch is now the stop.
    await brightness.focus();
    await page.keyboard.press("Tab");
    expect((await focusOf(page)).on).toBe("button Color #ff3b30");
    expect(problems).toEqual([]);
    await page.close();
  });

  it("a drop-down sends once the choice is made, not at the first arrow key, and keeps the focus", async () => {
    const { page, demoCommands } = await demo();
    const circulator = await openCard(page, "Circulator");
    const mode = circulator.getByRole("combobox", { name: "Mode" });
    await mode.focus();
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    await page.waitForTimeout(300);
    expect(demoCommands).toEqual([]);
    await page.keyboard.press("Enter");
    await expect.poll(() => demoCommands.map(({ body }) => body.parameter), patience).toEqual(["baby"]);
    expect((await focusOf(page)).on).toBe("select Mode");
    await page.close();
  });
});

describe("names and states", () => {
  it("every control is named with its label, and the device where the label alone is not enough", async () => {
    const { page } = await demo();
    const tv = card(page, "Living Room TV");
    expect(await tv.getByRole("button", { name: "On for Living Room TV" }).count()).toBe(1);
    expect(await tv.getByRole("button", { name: "Off for Living Room TV" }).count()).toBe(1);
    await openCard(page, "Living Room TV");
    expect(await tv.locator(".card-open").getAttribute("aria-controls")).toBe(
      await tv.locator(".card-body").getAttribute("id"),
    );
    await tv.getByRole("button", { name: "More options" }).click();
    expect(await tv.getByRole("spinbutton", { name: "Go to channel" }).count()).toBe(1);
    const circulator = await openCard(page, "Circulator");
    expect(await circulator.getByRole("combobox", { name: "Mode" }).count()).toBe(1);
    const purifier = await openCard(page, "Air Purifier");
    const mode = purifier.getByRole("group", { name: "Mode" });
    expect(await mode.getByRole("button", { pressed: true }).allTextContents()).toEqual(["Auto"]);
    const radiator = await openCard(page, "Radiator");
    expect(await radiator.getByRole("button", { name: /^(Lower|Raise) Target$/ }).count()).toBe(2);
    await page.close();
  });

  it("the controls of an open card are in a group named by its device", async () => {
    const { page } = await demo();
    await openCard(page, "Living Room TV");
    await openCard(page, "Soundbar");
    await openCard(page, "Desk Lamp");
    const body = (name: string) => page.getByRole("group", { name, exact: true });
    for (const label of ["Vol −", "Mute", "More options", "Favorite", "Hide"]) {
      expect(await body("Living Room TV").getByRole("button", { name: label, exact: true }).count(), label).toBe(1);
      expect(await body("Soundbar").getByRole("button", { name: label, exact: true }).count(), label).toBe(1);
    }
    expect(await body("Desk Lamp").getByRole("slider", { name: "Brightness" }).count()).toBe(1);
    expect(await body("Desk Lamp").getByRole("group", { name: "Color" }).count()).toBe(1);
    await page.close();
  });

  it.each(["light", "dark"] as const)("a ring shows where the keyboard is, in the %s scheme", async (colorScheme) => {
    const { page } = await demo({ colorScheme });
    await page.keyboard.press("Tab");
    const ring = await page.evaluate(() => {
      const style = getComputedStyle(document.activeElement!);
      return `${style.outlineStyle} ${style.outlineWidth} ${style.outlineColor}`;
    });
    expect(ring).toBe("solid 2px rgb(10, 132, 255)");
    await page.close();
  });
});
