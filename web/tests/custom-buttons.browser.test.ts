// Custom infrared buttons on the demo's remote cards in Chromium: found by
// the scan that the main view offers, or typed into a card's editor, and
// pressed as "customize" commands.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { openCard, openPage, servePageInChromium, texts } from "./browser";

servePageInChromium();

const customize = (command: string) => ({ command, parameter: "default", commandType: "customize" });
const storedButtons = (page: Page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem("tovik.prefs.v1") ?? "{}").customButtons);

describe("custom buttons on the demo's cards", () => {
  it("the main view's offer scans; the TV's card then shows its names around a D-pad that presses them", async () => {
    const { page, demoCommands, problems } = await openPage({ pausedClock: true });
    expect(await texts(page, ".scan-box .btn")).toEqual(["Scan", "Not now"]);
    await page.click(".scan-box .btn.primary");
    await page.clock.runFor(7 * 58 * 250);
    await page.waitForSelector(".scan-box.row");
    expect(await texts(page, ".scan-box .hint")).toEqual(["Found 10 custom buttons."]);

    // Each name found was pressed once, and nothing else was.
    const scanned = demoCommands.length;
    expect(scanned).toBe(10);
    const tv = await openCard(page, "Living Room TV");
    const cells = await tv.locator(".dpad > *").evaluateAll((elements) => elements.map((cell) => cell.className));
    expect(cells).toEqual(["", "dpad-btn up", "", "dpad-btn left", "dpad-btn ok", "dpad-btn right", "", "dpad-btn down", ""]);
    expect(await texts(page, ".card.expanded .nav-row .btn")).toEqual(["Back", "Home"]);
    expect(await tv.locator(".stack .button-grid:not(.nav-row) .btn").allTextContents()).toEqual(["Netflix"]);
    await tv.locator(".dpad-btn.left").click();
    await page.clock.runFor(300);
    await expect.poll(() => demoCommands.slice(scanned)).toEqual([{ device: "demo-tv", body: customize("Left") }]);
    expect(await texts(page, ".toast.info")).toEqual(["✓ Sent to Living Room TV"]);

    // OK dismisses the result here and in the settings.
    await page.click(".scan-box .link");
    expect(await page.$(".scan-box")).toBeNull();
    await page.click(".header .icon-btn:last-child");
    await page.waitForSelector(".about");
    expect(await page.$(".scan-box")).toBeNull();
    expect(await texts(page, ".link.danger")).toEqual(["Clear all custom buttons (10)"]);
    expect(problems).toEqual([]);
    await page.close();
  });

  it("a remote's editor adds, removes and lays out typed names, and a press the remote lacks says so", async () => {
    const { page, demoCommands } = await openPage({ stored: JSON.stringify({ buttonScanAsked: true }) });
    await page.waitForSelector(".card");
    // The TV's list is collapsed until asked for; the fireplace's own list opens with its editor.
    const tv = await openCard(page, "Living Room TV");
    expect(await tv.locator(".stack > .link").allTextContents()).toEqual(["+ Extra buttons from your SwitchBot app"]);
    const fireplace = await openCard(page, "Fireplace");
    const input = fireplace.locator(".pair.grow input");
    await input.fill("Up, Down ;OK,,Up");
    await fireplace.locator(".pair.grow .btn").click();
    expect(await fireplace.locator(".chip-static").allTextContents()).toEqual(["Up", "Down", "OK"]);
    await input.fill("up");
    await input.press("Enter");
    expect(await fireplace.locator(".chip-static").allTextContents()).toEqual(["Up", "Down", "OK", "up"]);
    await fireplace.locator("[aria-label='Remove up']").click();
    expect(await storedButtons(page)).toEqual({ "demo-others": ["Up", "Down", "OK"] });

    await fireplace.locator(".row .link", { hasText: "Done" }).click();
    expect(await fireplace.locator(".dpad-btn").evaluateAll((buttons) => buttons.map((b) => b.className))).toEqual([
      "dpad-btn up",
      "dpad-btn ok",
      "dpad-btn down",
    ]);
    await fireplace.locator(".dpad-btn.ok").click();
    await page.waitForSelector(".toast.error");
    expect(await texts(page, ".toast.error")).toEqual([
      "Fireplace: SwitchBot error 3005: invalid value Check that “OK” matches the button name in the SwitchBot app exactly, including capital letters.",
    ]);
    expect(demoCommands).toEqual([]);
    await page.close();
  });

  it("speaks the chosen language on the cards", async () => {
    const { page } = await openPage({ stored: JSON.stringify({ buttonScanAsked: true, language: "es" }) });
    await page.waitForSelector(".card");
    const tv = await openCard(page, "Televisor del salón");
    expect(await tv.locator(".stack > .link").allTextContents()).toEqual(["+ Más botones de tu app de SwitchBot"]);
    const fireplace = await openCard(page, "Chimenea");
    expect(await fireplace.locator(".row-label").allTextContents()).toEqual(["Mis botones"]);
    expect(await fireplace.locator(".pair.grow .btn").textContent()).toBe("Añadir");
    await page.close();
  });
});
