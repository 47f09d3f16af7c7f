// What a screen reader hears of the page's messages, in Chromium: each toast,
// error line and step of the scan is added to the page's polite (status) or
// assertive (alert) region, which was there before it, once, and again only
// when it is shown anew.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { openCard, openPage, servePageInChromium } from "./browser";

servePageInChromium();

const patience = { timeout: 10_000 };

/** From now on, notes each line added to a live region that was already in the page: what is heard. */
async function listen(page: Page): Promise<void> {
  await page.evaluate(() => {
    const heard: string[] = [];
    (window as unknown as { heard: string[] }).heard = heard;
    new MutationObserver((records) => {
      for (const record of records) {
        const region = (record.target as Element).closest("[role=status], [role=alert]");
        if (region === null) continue;
        for (const node of record.addedNodes) heard.push(`${region.getAttribute("role")}: ${node.textContent}`);
      }
    }).observe(document.body, { childList: true, subtree: true });
  });
}

const heard = (page: Page) => page.evaluate(() => (window as unknown as { heard: string[] }).heard);

describe("the page's messages are heard", () => {
  it("toasts: info politely, errors assertively, each once, and again when shown anew", async () => {
    // Page time runs only when the test says: no toast goes before it is looked at.
    const { page, problems } = await openPage({
      pausedClock: true,
      stored: JSON.stringify({ buttonScanAsked: true, customButtons: { "demo-tv": ["Dance"] } }),
    });
    await listen(page);
    const press = async (button: ReturnType<Page["getByRole"]>) => {
      await button.click();
      await page.clock.runFor(1000);
    };
    const movieNight = page.getByRole("button", { name: "Movie night" });
    await press(movieNight);
    await expect.poll(() => heard(page), patience).toEqual(["status: Ran “Movie night”"]);
    // Renders that leave the toast as it is say nothing more.
    const tv = await openCard(page, "Living Room TV");
    await openCard(page, "Soundbar");
    expect(await heard(page)).toEqual(["status: Ran “Movie night”"]);
    await press(movieNight);
    await expect.poll(() => heard(page), patience).toEqual(["status: Ran “Movie night”", "status: Ran “Movie night”"]);
    expect(await page.getByRole("status").textContent()).toBe("Ran “Movie night”");

    await press(tv.getByRole("button", { name: "Dance" }));
    await expect.poll(() => heard(page), patience).toHaveLength(3);
    const error = (await page.locator(".toast.error").textContent()) ?? "";
    expect(error).toMatch(/ Check that “Dance” matches the button name/);
    expect((await heard(page))[2]).toBe(`alert: ${error}`);
    expect(await page.getByRole("alert").textContent()).toBe(error);
    // The info toast went with the error toast that took its place.
    expect(await page.getByRole("status").textContent()).toBe("");
    expect(problems).toEqual([]);
    await page.close();
  });

  it("the setup's check politely, and why it failed assertively", async () => {
    const { page, problems } = await openPage({
      bridge: {
        answers: { has_credentials: false },
        failures: { save_credentials: { code: null, kind: "invalid_input", message: "Both the token and the secret are needed" } },
        delays: { save_credentials: 1000 },
      },
    });
    await page.waitForSelector("input[name=token]");
    await listen(page);
    await page.getByRole("textbox", { name: "Token" }).press("Enter");
    await expect.poll(() => heard(page), patience).toEqual([
      "status: Checking with SwitchBot…",
      "alert: Both the token and the secret are needed",
    ]);
    expect(await page.getByRole("status").textContent()).toBe("");
    expect(problems).toEqual([]);
    await page.close();
  });

  it("the error in place of the list assertively, and again when Retry fails again", async () => {
    const failure = { error: { code: null, kind: "network", message: "no route" } };
    const { page, problems } = await openPage({
      bridge: { answers: { has_credentials: true }, api: { "GET /devices": failure, "GET /scenes": failure } },
    });
    const retry = page.getByRole("button", { name: "Retry" });
    await retry.waitFor();
    await listen(page);
    expect(await page.getByRole("alert").textContent()).toBe("Can't reach SwitchBot. Check your internet connection.");
    await retry.click();
    await expect.poll(() => heard(page), patience).toEqual(["alert: Can't reach SwitchBot. Check your internet connection."]);
    expect(problems).toEqual([]);
    await page.close();
  });

  it("the scan's progress and result politely, with its bar named and saying how far it is", async () => {
    const { page, problems } = await openPage({ pausedClock: true, stored: JSON.stringify({ buttonScanAsked: true }) });
    await page.getByRole("button", { name: "Settings" }).click();
    await listen(page);
    await page.getByRole("button", { name: "Find custom buttons" }).click();
    const bar = page.getByRole("progressbar", { name: "Remotes scanned" });
    expect(await bar.getAttribute("aria-valuetext")).toBe("0 of 7");
    // Each remote takes 58 presses of 250 ms.
    await page.clock.runFor(58 * 250 + 100);
    await expect.poll(() => bar.getAttribute("aria-valuetext"), patience).toBe("1 of 7");
    expect(await heard(page)).toEqual([
      "status: Looking for custom buttons on Bedroom AC (1 of 7)…",
      "status: Looking for custom buttons on Living Room TV (2 of 7)…",
    ]);
    expect(await page.getByRole("status").textContent()).toBe("Looking for custom buttons on Living Room TV (2 of 7)…");
    // Stopped, the scan ends with the press in flight, which finds "Up".
    await page.getByRole("button", { name: "Stop" }).click();
    await page.clock.runFor(1000);
    await expect.poll(() => heard(page), patience).toContain("status: Found 1 button:");
    expect(await page.getByRole("status").textContent()).toBe("Found 1 button:");
    expect(problems).toEqual([]);
    await page.close();
  });
});
