// The popup's layout in Chromium. Every screen at 200 % text (the popup at
// half its size in CSS pixels, where the narrow-window rules apply) and again
// at its normal size, in each language: nothing cut off or running off the
// side, no control clipped or covered, every Tab stop in sight. And motion
// that follows the user's setting.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { openPage, servePageInChromium, type PageOptions } from "./browser";
import { layoutFaults } from "./layout";

servePageInChromium();

/** The list is on show and no longer loading. */
const listed = (page: Page) =>
  page.waitForFunction(
    () => document.querySelectorAll(".card").length > 0 && document.querySelector(".spinning") === null,
  );

/** The same, where page time runs only when the test says: the demo's answers need it. */
async function listedOnStillClock(page: Page): Promise<void> {
  await page.clock.runFor(5000);
  await listed(page);
}

const tvButtons = { "demo-tv": ["Up", "Down", "Left", "Right", "OK", "Back", "Home", "Netflix"] };

/** Opens every card, and shows every card's further options. */
async function openEveryCard(page: Page): Promise<void> {
  // Clicked from inside the page: each click renders the whole list anew.
  await page.evaluate(() => {
    for (let head; (head = document.querySelector<HTMLElement>(".card-open[aria-expanded=false]")); ) head.click();
    const withMore = [...document.querySelectorAll<HTMLElement>(".card:has([data-key=advanced])")];
    for (const id of withMore.map((card) => card.dataset.key)) {
      document.querySelector<HTMLElement>(`.card[data-key="${id}"] [data-key=advanced]`)!.click();
    }
  });
}

async function openSettings(page: Page): Promise<void> {
  await listed(page);
  await page.click(".header .icon-btn:last-child");
  await page.waitForSelector(".about");
}

interface Screen {
  readonly name: string;
  readonly options: PageOptions;
  /** Stored preferences besides the language. */
  readonly prefs?: object;
  readonly reach: (page: Page) => Promise<void>;
}

// Each screen holds as much as one visit can show at once.
const screens: Screen[] = [
  {
    // With the notice of a keyring that could not tell whether keys are stored.
    name: "the setup",
    options: {
      bridge: {
        failures: {
          has_credentials: { code: null, kind: "keychain", message: "The system keyring is locked; unlock it and try again" },
        },
      },
    },
    reach: (page) => page.waitForSelector("input[name=token]").then(() => undefined),
  },
  {
    // With the scan's offer, a D-pad, forms, segments, drop-downs, an editor
    // open by itself (no names saved) and the TV's opened by a click.
    name: "the main screen with every card open and the custom-button editor",
    options: {},
    prefs: { customButtons: tvButtons },
    async reach(page) {
      await listed(page);
      await openEveryCard(page);
      await page.click(".card[data-key=demo-tv] .row .link");
      await page.waitForSelector(".card[data-key=demo-tv] .custom-btn");
    },
  },
  {
    name: "the settings with a confirmation",
    options: {},
    prefs: { customButtons: tvButtons, hidden: ["demo-bulb", "demo-tv"] },
    async reach(page) {
      await openSettings(page);
      await page.click(".link.danger");
      await page.waitForSelector(".toast.confirm");
    },
  },
  {
    name: "a running scan and a toast",
    options: { pausedClock: true },
    async reach(page) {
      await listedOnStillClock(page);
      await page.click(".scan-box .btn.primary");
      await page.waitForSelector(".scan-box progress");
      await page.click(".card[data-key=demo-plug] .card-open");
      await page.click(".card[data-key=demo-plug] [data-key=hide]");
      await page.waitForSelector(".toast.info");
    },
  },
  {
    name: "the Retry screen",
    options: {
      bridge: {
        answers: { has_credentials: true },
        api: { "GET /devices": { error: { code: null, kind: "network", message: "offline" } } },
      },
    },
    reach: (page) => page.waitForSelector(".empty .btn").then(() => undefined),
  },
];

const cases = screens.flatMap((screen) => ["en", "es", "ja"].map((language) => ({ ...screen, language })));

// The cases wait mostly on the browser, so several run at once.
describe.concurrent("every screen at 200 % text and at the normal size", { timeout: 180_000 }, () => {
  it.each(cases)("$name in $language", async ({ options, prefs, reach, language }) => {
    const { page, problems } = await openPage({
      ...options,
      halfSize: true,
      stored: JSON.stringify({ ...prefs, language }),
    });
    await reach(page);
    expect(await layoutFaults(page)).toEqual([]);
    await page.setViewportSize({ width: 340, height: 560 });
    expect(await layoutFaults(page)).toEqual([]);
    expect(problems).toEqual([]);
    await page.close();
  });
});

describe("motion", () => {
  // The loading screen (the spinner, and the refresh button busy above it)
  // while the list does not come, and a card with its switch and chevron.
  async function motionOf(reducedMotion: boolean) {
    const loading = await openPage({
      reducedMotion,
      bridge: { answers: { has_credentials: true }, delays: { api_request: 600_000 } },
    });
    await loading.page.waitForSelector(".center .spinner");
    const busy = await loading.page.evaluate(() => {
      const spinner = getComputedStyle(document.querySelector(".spinner")!);
      const refresh = document.querySelector(".icon-btn.spinning")!;
      return {
        spinner: `${spinner.animationName} ${spinner.borderTopColor}`,
        refreshIcon: getComputedStyle(refresh.querySelector("svg")!).animationName,
        refresh: `${getComputedStyle(refresh).borderTopStyle} ${getComputedStyle(refresh).borderTopColor}`,
      };
    });
    await loading.page.close();

    const demo = await openPage({ reducedMotion });
    await listed(demo.page);
    const moving = await demo.page.evaluate(() => {
      const lamp = document.querySelector(".card[data-key=demo-bulb]")!;
      const toggle = lamp.querySelector(".switch")!;
      return {
        switch: getComputedStyle(toggle).transitionDuration,
        knob: getComputedStyle(toggle, "::before").transitionDuration,
        chevron: getComputedStyle(lamp.querySelector(".chevron")!).transitionDuration,
      };
    });
    await demo.page.close();
    return { ...busy, ...moving };
  }

  const accent = "rgb(10, 132, 255)";

  it("turns and slides by default", async () => {
    expect(await motionOf(false)).toEqual({
      spinner: `spin ${accent}`,
      refreshIcon: "spin",
      refresh: "none rgb(110, 110, 115)",
      switch: "0.15s",
      knob: "0.15s",
      chevron: "0.15s",
    });
  });

  it("stands still when the user asks for less motion, and still shows that it is busy", async () => {
    expect(await motionOf(true)).toEqual({
      spinner: `none ${accent}`,
      refreshIcon: "none",
      refresh: `solid ${accent}`,
      switch: "0s",
      knob: "0s",
      chevron: "0s",
    });
  });
});
