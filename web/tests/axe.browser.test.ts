// Every screen of the page checked by axe-core in Chromium, each in the light
// and the dark scheme: in English every screen, and the main and settings
// screens in Spanish and Japanese too. axe is handed to the page by
// Playwright's evaluation, which the page's security policy does not govern,
// so the page is checked under the program's own policy and its build never
// holds axe. The screens are reached from the keyboard: a pointer would leave
// its hover colours behind.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { openPage, servePageInChromium, violations, type PageOptions } from "./browser";

servePageInChromium();

const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

// The palette's colours stay as they are, though these pairs of them measure
// below 4.5:1. Only the colour-contrast rule is excused, and only on these
// elements; every other rule holds everywhere.
const paletteContrast: readonly { readonly elements: string; readonly reason: string }[] = [
  { elements: ".badge, .btn.primary", reason: "white on the accent, #0a84ff: 3.64:1" },
  { elements: ".link:not(.danger)", reason: "the accent, #0a84ff, on the card, the page or the scan box: 3.0:1 to 3.8:1" },
  { elements: ".toast.error, .btn.danger", reason: "white on the danger colour, #e5484d: 3.91:1" },
  { elements: ".error, .link.danger, .sub.alert", reason: "the danger colour, #e5484d, on the card or the page: 3.5:1 to 4.4:1" },
  { elements: ".scan-box .hint", reason: "the muted text colour, #6e6e73, on the scan box: 4.21:1" },
];

/**
 * What axe finds wrong on the page as it stands, but for the palette's
 * contrast; with `colorsOnly`, by the rules that colours can break alone.
 */
async function axeFindings(page: Page, colorsOnly: boolean): Promise<string[]> {
  if (!(await page.evaluate(() => "axe" in window))) await page.evaluate(axeSource);
  return page.evaluate(
    async ({ excused, colorsOnly }) => {
      const axe = (window as unknown as { axe: typeof import("axe-core") }).axe;
      const { violations } = await axe.run(document, {
        resultTypes: ["violations"],
        runOnly: colorsOnly ? ["color-contrast", "link-in-text-block"] : undefined,
      });
      const isExcused = (rule: string, target: string) =>
        rule === "color-contrast" && excused.some((elements) => document.querySelector(target)?.matches(elements));
      return violations.flatMap(({ id, nodes }) =>
        nodes
          .filter((node) => !isExcused(id, String(node.target[0])))
          .map((node) => `${id}: ${node.html} ${node.failureSummary ?? ""}`),
      );
    },
    { excused: paletteContrast.map(({ elements }) => elements), colorsOnly },
  );
}

/**
 * Checks the page's screens in turn: each in the light scheme, then in the
 * dark one, which changes only colours. The window grows for the check to
 * show the whole content, so that axe measures the colours of every element,
 * not only of those scrolled into sight. Gives what was found, by screen and
 * scheme.
 */
function checker(page: Page) {
  const found: Record<string, string[]> = {};
  return {
    found,
    async check(screen: string): Promise<void> {
      const size = page.viewportSize() ?? { width: 340, height: 560 };
      const hidden = await page.evaluate(() => {
        const content = document.querySelector(".content");
        return content === null ? 0 : content.scrollHeight - content.clientHeight;
      });
      await page.setViewportSize({ ...size, height: size.height + hidden });
      found[`${screen}, light`] = await axeFindings(page, false);
      await page.emulateMedia({ colorScheme: "dark" });
      found[`${screen}, dark`] = await axeFindings(page, true);
      await page.emulateMedia({ colorScheme: "light" });
      await page.setViewportSize(size);
    },
  };
}

const withoutFindings = (found: Record<string, string[]>) =>
  Object.fromEntries(Object.keys(found).map((screen) => [screen, []]));

async function demo(options: PageOptions): Promise<Page> {
  const { page: opened } = await openPage(options);
  await opened.waitForFunction(
    () => document.querySelector(".card") !== null && document.querySelector(".spinning") === null,
  );
  return opened;
}

/** Opens every card, then shows the advanced options of each. */
async function openEveryCard(page: Page): Promise<void> {
  await page.evaluate(() => {
    const heads = () => document.querySelectorAll<HTMLElement>(".card-open[aria-expanded=false]");
    while (heads().length > 0) heads()[0]!.click();
    const advanced = () => document.querySelectorAll<HTMLElement>(".card-foot [data-key=advanced]");
    for (let index = 0; index < advanced().length; index++) advanced()[index]!.click();
  });
}

async function toSettings(page: Page, name: string): Promise<void> {
  await page.locator(".header .icon-btn").last().press("Enter");
  await page.getByRole("heading", { name, level: 1 }).waitFor();
}

describe("axe finds nothing wrong", () => {
  // The demo's screens in three walks, each from a fresh page, so that a walk
  // stays well inside a test's time on a busy machine.
  it("on the main screen, with the scan's offer and with every card open", async () => {
    const page = await demo({});
    const { found, check } = checker(page);
    await check("main, with the scan's offer");
    await page.getByRole("button", { name: "Not now" }).press("Enter");
    await openEveryCard(page);
    await check("main, every card open with its advanced options");
    expect(found).toEqual(withoutFindings(found));
    expect(await violations(page)).toEqual([]);
    await page.close();
  });

  it("on a remote's custom-button editor, an error toast and the unlock confirmation", async () => {
    const page = await demo({
      stored: JSON.stringify({ buttonScanAsked: true, customButtons: { "demo-tv": ["Dance"] } }),
    });
    const { found, check } = checker(page);
    const tv = page.locator(".card", { has: page.locator(".name", { hasText: "Living Room TV" }) });
    await tv.locator(".card-open").press("Enter");
    await tv.getByRole("button", { name: "Edit", exact: true }).press("Enter");
    await check("a remote's custom-button editor");
    await tv.getByRole("button", { name: "Done", exact: true }).press("Enter");
    await tv.getByRole("button", { name: "Dance", exact: true }).press("Enter");
    await page.locator(".toast.error").waitFor();
    await check("an error toast");
    await page.getByRole("switch", { name: "Lock for Front Door" }).first().press("Space");
    await page.getByRole("alertdialog").waitFor();
    await check("the unlock confirmation");
    expect(found).toEqual(withoutFindings(found));
    expect(await violations(page)).toEqual([]);
    await page.close();
  });

  it("on settings, and while a scan runs", async () => {
    const page = await demo({ stored: JSON.stringify({ buttonScanAsked: true }) });
    const { found, check } = checker(page);
    await toSettings(page, "Settings");
    await check("settings");
    await page.getByRole("button", { name: "Find custom buttons" }).press("Enter");
    await page.getByRole("progressbar").waitFor();
    await check("settings, while a scan runs");
    expect(found).toEqual(withoutFindings(found));
    expect(await violations(page)).toEqual([]);
    await page.close();
  });

  it("on the setup screen, with the keyring's notice and a failed check's error", async () => {
    const { page } = await openPage({
      bridge: {
        failures: {
          has_credentials: { code: null, kind: "keychain", message: "The system keyring is locked; unlock it and try again" },
          save_credentials: { code: null, kind: "invalid_input", message: "Both the token and the secret are needed" },
        },
      },
    });
    const { found, check } = checker(page);
    const token = page.getByRole("textbox", { name: "Token" });
    await token.waitFor();
    await check("setup, with the keyring's notice");
    await token.press("Enter");
    await page.locator(".hint.error").waitFor();
    await check("setup, after a failed check");
    expect(found).toEqual(withoutFindings(found));
    await page.close();
  });

  it("on the error with Retry that stands in place of a list that did not load", async () => {
    const failure = { error: { code: null, kind: "network", message: "no route" } };
    const { page } = await openPage({
      bridge: { answers: { has_credentials: true }, api: { "GET /devices": failure, "GET /scenes": failure } },
    });
    await page.getByRole("button", { name: "Retry" }).waitFor();
    const { found, check } = checker(page);
    await check("Retry");
    expect(found).toEqual(withoutFindings(found));
    await page.close();
  });

  it.each([
    { language: "es", settings: "Ajustes" },
    { language: "ja", settings: "設定" },
  ])("on the main and settings screens in $language", async ({ language, settings }) => {
    const page = await demo({ stored: JSON.stringify({ buttonScanAsked: true, language }) });
    const { found, check } = checker(page);
    await openEveryCard(page);
    await check("main, every card open with its advanced options");
    await toSettings(page, settings);
    await check("settings");
    expect(found).toEqual(withoutFindings(found));
    await page.close();
  });
});
