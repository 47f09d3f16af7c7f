// The popup's layout in Chromium. Every screen at 200 % text (the popup at
// half its size in CSS pixels, where the narrow-window rules apply) and again
// at its normal size, in each language: nothing cut off or running off the
// side, no control clipped or covered, every Tab stop in sight.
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

const screens: Screen[] = [
  {
    name: "the setup",
    options: { bridge: { answers: { has_credentials: false } } },
    reach: (page) => page.waitForSelector("input[name=token]").then(() => undefined),
  },
  {
    // With the scan's offer, a D-pad, an editor open by itself, forms, segments and drop-downs.
    name: "the main screen with every card open",
    options: {},
    prefs: { customButtons: tvButtons },
    async reach(page) {
      await listed(page);
      await openEveryCard(page);
    },
  },
  {
    name: "the custom-button editor",
    options: {},
    prefs: { customButtons: tvButtons, buttonScanAsked: true },
    async reach(page) {
      await listed(page);
      await page.click(".card[data-key=demo-tv] .card-open");
      await page.click(".card[data-key=demo-tv] .row .link");
      await page.waitForSelector(".custom-btn");
    },
  },
  {
    name: "the settings",
    options: {},
    prefs: { customButtons: tvButtons, hidden: ["demo-bulb", "demo-tv"] },
    reach: openSettings,
  },
  {
    name: "a running scan",
    options: { pausedClock: true },
    async reach(page) {
      await page.clock.runFor(5000);
      await listed(page);
      await page.click(".scan-box .btn.primary");
      await page.waitForSelector(".scan-box progress");
    },
  },
  {
    name: "a confirmation",
    options: {},
    prefs: { customButtons: tvButtons },
    async reach(page) {
      await openSettings(page);
      await page.click(".link.danger");
      await page.waitForSelector(".toast.confirm");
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
  {
    name: "a toast",
    options: { pausedClock: true },
    prefs: { buttonScanAsked: true },
    async reach(page) {
      await page.clock.runFor(5000);
      await listed(page);
      await page.click(".card[data-key=demo-plug] .card-open");
      await page.click(".card[data-key=demo-plug] [data-key=hide]");
      await page.waitForSelector(".toast.info");
    },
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
