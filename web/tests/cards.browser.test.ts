// The demo's device cards in Chromium, used as a person would: clicks,
// drags and typing, and what the demo was asked to do in return.
import type { Locator, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import {
  bridgeCalls,
  callPage,
  card,
  openCard,
  openPage,
  servePageInChromium,
  texts,
  type DemoCommand,
  type PageOptions,
} from "./browser";

servePageInChromium();

// The demo with every sample status read.
async function openDemo(options: PageOptions = {}) {
  const watched = await openPage(options);
  await watched.page.waitForFunction(
    () => document.querySelectorAll(".card").length > 0 && document.querySelector(".spinning") === null,
  );
  return watched;
}

const body = (command: string, parameter: unknown = "default") => ({ command, parameter, commandType: "command" });

// Where an element is on screen, once it is scrolled into view. A render may
// replace it at any moment, so it is scrolled and measured in one step of the
// page's own, and again on a fresh copy if it went away in between.
async function boxOf(target: Locator) {
  for (let attempt = 0; attempt < 20; attempt++) {
    const box = await target
      .evaluate((element) => {
        element.scrollIntoView({ block: "nearest" });
        const { x, y, width, height } = element.getBoundingClientRect();
        return width > 0 && height > 0 ? { x, y, width, height } : null;
      })
      .catch(() => null);
    if (box) return box;
  }
  throw new Error(`${target} never held still on screen`);
}

async function settled(commands: DemoCommand[], count: number, page: Page): Promise<void> {
  await expect.poll(() => commands.length, { timeout: 5000 }).toBe(count);
  // Long enough for a second command of a stepper or a slider to show.
  await page.waitForTimeout(900);
  expect(commands).toHaveLength(count);
}

describe("device cards in the demo", () => {
  it("asks before unlocking; Cancel sends nothing and the switch stays locked throughout", async () => {
    const { page, demoCommands, problems } = await openDemo();
    const lock = card(page, "Front Door").locator(".quick input.switch");
    expect(await lock.isChecked()).toBe(true);
    await lock.click();
    expect(await texts(page, ".toast.confirm span")).toEqual(["Unlock Front Door?"]);
    expect(await lock.isChecked()).toBe(true);
    await page.click(".toast.confirm .btn:not(.danger)");
    await page.waitForTimeout(400);
    expect(demoCommands).toEqual([]);

    await lock.click();
    await page.click(".toast.confirm .btn.danger");
    await settled(demoCommands, 1, page);
    expect(demoCommands).toEqual([{ device: "demo-lock", body: body("unlock") }]);
    await expect.poll(() => lock.isChecked(), { timeout: 5000 }).toBe(false);
    expect(problems).toEqual([]);
    await page.close();
  });

  it("moves the curtain once, when the slider is let go", async () => {
    const { page, demoCommands } = await openDemo();
    const curtain = await openCard(page, "Bedroom Curtain");
    const slider = curtain.locator("input[type=range]");
    const box = await boxOf(slider);
    const y = box.y + box.height / 2;
    await page.mouse.move(box.x + 4, y);
    await page.mouse.down();
    for (const share of [0.2, 0.4, 0.55]) await page.mouse.move(box.x + box.width * share, y, { steps: 4 });
    const dragged = await slider.inputValue();
    expect(Number(dragged)).toBeGreaterThan(40);
    expect(await texts(page, ".card.expanded .row-value")).toEqual([`${dragged}%`]);
    await page.waitForTimeout(300);
    expect(demoCommands).toEqual([]);
    await page.mouse.up();
    await settled(demoCommands, 1, page);
    expect(demoCommands).toEqual([{ device: "demo-curtain", body: body("setPosition", `0,ff,${dragged}`) }]);
    expect(await texts(page, ".card.expanded .row-value")).toEqual([`${dragged}%`]);
    await page.close();
  });

  it("acts on a click and a slider's release even when the page wanted to render during the press", async () => {
    const { page, demoCommands } = await openDemo();
    const lampOn = body("turnOn");
    const lamp = { id: "demo-bulb", name: "Desk Lamp", kind: "physical", type: "Color Bulb" };
    // A command of another card renders the page while the pointer is still down.
    const renderDuringPress = () => callPage(page, "sendCommand", lamp, "demo-bulb:turnOn", lampOn);

    const fan = await openCard(page, "Ceiling Fan");
    const high = await boxOf(fan.locator(".btn", { hasText: "High" }));
    await page.mouse.move(high.x + 5, high.y + 5);
    await page.mouse.down();
    await renderDuringPress();
    await page.mouse.up();

    const curtain = await openCard(page, "Bedroom Curtain");
    const slider = curtain.locator("input[type=range]");
    const box = await boxOf(slider);
    await page.mouse.move(box.x + 4, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2, { steps: 4 });
    await renderDuringPress();
    await page.mouse.up();

    await settled(demoCommands, 4, page);
    expect(demoCommands.map(({ device, body: { command } }) => `${device} ${command}`).sort()).toEqual([
      "demo-bulb turnOn",
      "demo-bulb turnOn",
      "demo-curtain setPosition",
      "demo-irfan highSpeed",
    ]);
    await page.close();
  });

  it("sends the radiator's target 700 ms after the last press, once, then shows the default again", async () => {
    const { page, demoCommands } = await openDemo();
    const radiator = await openCard(page, "Radiator");
    expect(await radiator.locator(".stepper .row-value").textContent()).toBe("20.0 °C");
    const raise = radiator.getByRole("button", { name: "Raise Target" });
    // The page's time stands still while the presses land, however far apart
    // a busy machine spaces them; then it runs to just before the delay's end.
    // An installed clock still ticks with the wall clock until it is paused.
    const now = Date.now();
    await page.clock.install({ time: now });
    await page.clock.pauseAt(now + 1000);
    for (let press = 0; press < 3; press++) await raise.click();
    expect(await radiator.locator(".stepper .row-value").textContent()).toBe("21.5 °C");
    await page.clock.runFor(699);
    expect(demoCommands).toEqual([]);
    await page.clock.resume();
    await settled(demoCommands, 1, page);
    expect(demoCommands).toEqual([{ device: "demo-thermo", body: body("setManualModeTemperature", "21.5") }]);
    expect(await radiator.locator(".stepper .row-value").textContent()).toBe("20.0 °C");
    await page.close();
  });

  it("lays the TV's buttons out in grids around Go to channel, which takes only a channel in range", async () => {
    const { page, demoCommands } = await openDemo();
    const tv = await openCard(page, "Living Room TV");
    const grids = () => texts(page, ".card.expanded .button-grid");
    expect(await grids()).toEqual(["Vol −Vol +Ch −Ch +Mute"]);
    await tv.locator(".link", { hasText: "More options" }).click();
    expect(await grids()).toEqual(["Vol −Vol +Ch −Ch +", "Mute"]);
    expect(await texts(page, ".card.expanded .card-body > *:not(.card-foot)")).toEqual([
      "Vol −Vol +Ch −Ch +",
      "Go to channelGo",
      "Mute",
      "+ Extra buttons from your SwitchBot app",
    ]);
    const box = tv.locator("input.num");
    for (const entry of ["0", "10000", "", "12.5"]) {
      await box.fill(entry);
      await tv.locator(".btn", { hasText: "Go" }).click();
    }
    await page.waitForTimeout(400);
    expect(demoCommands).toEqual([]);
    await box.fill("12");
    await box.press("Enter");
    await settled(demoCommands, 1, page);
    expect(demoCommands).toEqual([{ device: "demo-tv", body: body("SetChannel", "12") }]);
    await page.close();
  });

  it("shows a high CO₂ value in red in the subtitle, after temperature and humidity", async () => {
    const { page } = await openDemo();
    const nursery = card(page, "Nursery");
    expect(await nursery.locator(".sub").textContent()).toBe("22.1°C · 51% · 1320 ppm");
    const look = await nursery.evaluate((element) => ({
      sub: getComputedStyle(element.querySelector(".sub")!).color,
      icon: getComputedStyle(element.querySelector(".card-icon")!).backgroundColor,
    }));
    expect(look).toEqual({ sub: "rgb(229, 72, 77)", icon: "rgb(229, 72, 77)" });
    await page.close();
  });

  it("opens an unknown device with the catalog hint and its status as automatic readouts", async () => {
    const { page } = await openDemo();
    const gadget = await openCard(page, "Brand New Gadget");
    expect(await gadget.locator(".card-body > p.hint").textContent()).toBe(
      "“Quantum Toaster” isn't in Tovik's catalog yet, so only basic controls are shown.",
    );
    const readouts = await gadget.locator(".readouts > div").evaluateAll((cells) =>
      cells.map((cell) => [cell.querySelector("dt")!.textContent, cell.querySelector("dd")!.textContent]),
    );
    expect(readouts).toEqual([
      ["Crumb level", "3"],
      ["Toastiness", "Golden"],
      ["Firmware channel", "Beta"],
    ]);
    expect(await gadget.locator(".quick input.switch").isChecked()).toBe(false);
    await page.close();
  });

  it("stars and hides devices, the plug without cloud service too, and keeps them so after a reload", async () => {
    const { page } = await openDemo();
    await (await openCard(page, "Desk Lamp")).locator(".link", { hasText: "Favorite" }).click();
    const hallway = card(page, "Hallway Plug");
    expect(await hallway.locator(".sub").textContent()).toBe("Turn on Cloud Services for it in the SwitchBot app");
    expect(await hallway.locator(".quick").count()).toBe(0);
    await openCard(page, "Hallway Plug");
    expect(await hallway.locator(".card-body > *").allTextContents()).toEqual(["FavoriteHide"]);
    await hallway.locator(".link", { hasText: "Hide" }).click();
    expect(await texts(page, ".toast.info")).toEqual(["Hallway Plug hidden. Show it again in Settings."]);

    const check = async () => {
      expect((await texts(page, "section h2")).slice(0, 3)).toEqual(["Scenes", "Favorites", "Lights"]);
      expect(await texts(page, "section:nth-of-type(2) .name")).toEqual(["Desk Lamp★"]);
      expect(await texts(page, ".card .name")).not.toContain("Hallway Plug");
      expect(await page.locator(".card").count()).toBe(23);
    };
    await check();
    await page.reload();
    await page.waitForFunction(() => document.querySelectorAll(".card").length > 0);
    await check();
    await page.close();
  });

  it("speaks Spanish", async () => {
    const { page, problems } = await openDemo({ stored: JSON.stringify({ language: "es" }) });
    expect((await texts(page, "section h2")).slice(0, 3)).toEqual(["Escenas", "Luces", "Enchufes"]);
    const lock = await openCard(page, "Puerta principal");
    expect(await lock.locator(".sub").textContent()).toBe("Bloqueada");
    expect(await texts(page, ".card.expanded .readouts > div")).toEqual(["Batería64%", "PuertaCerrado"]);
    expect(await texts(page, ".card.expanded .card-foot .link")).toEqual(["Más opciones", "Añadir a favoritos", "Ocultar"]);
    expect(await page.locator(".card .quick input.switch").first().getAttribute("aria-label")).toMatch(/ de /);
    expect(problems).toEqual([]);
    await page.close();
  });

  it("speaks Japanese, with short labels as segments", async () => {
    const { page, problems } = await openDemo({ stored: JSON.stringify({ language: "ja" }) });
    expect((await texts(page, "section h2")).slice(0, 3)).toEqual(["シーン", "照明", "プラグ"]);
    const ac = await openCard(page, "寝室のエアコン");
    expect(await ac.locator(".form .seg").allTextContents()).toEqual(
      expect.arrayContaining(["自動", "冷房", "除湿", "暖房"]),
    );
    expect(await ac.locator(".form .btn.primary").textContent()).toBe("適用");
    const vacuum = await openCard(page, "ロボット掃除機");
    expect(await vacuum.locator(".readouts dd").allTextContents()).toContain("100%");
    expect(problems).toEqual([]);
    await page.close();
  });
});

// A lock that reports a state the card cannot place, and a gadget with a long
// value, behind the stand-in shell.
const unusual = {
  answers: { has_credentials: true },
  api: {
    "GET /devices": {
      body: {
        deviceList: [
          { deviceId: "LOCK1", deviceName: "Front Door", deviceType: "Smart Lock", enableCloudService: true },
          { deviceId: "GADGET1", deviceName: "Gadget", deviceType: "Quantum Toaster", enableCloudService: true },
        ],
      },
    },
    "GET /scenes": { body: [] },
    "GET /devices/LOCK1/status": { body: { lockState: "jammed", doorState: "close", battery: 80 } },
    "GET /devices/GADGET1/status": {
      body: { firmwareAddress: "https://updates.example.com/firmware/quantum-toaster/stable-channel/v2.4.1" },
    },
    "POST /devices/LOCK1/commands": { body: {} },
  },
};

describe("device cards in unusual states", () => {
  it("shows a jammed lock as neither locked nor unlocked, with the alert, and both actions in its body", async () => {
    const { page, problems } = await openPage({ bridge: unusual });
    await page.waitForFunction(
      () => document.querySelector(".spinning") === null && document.querySelector(".sub.alert") !== null,
    );
    const lock = card(page, "Front Door");
    expect(await lock.locator(".sub.alert").textContent()).toBe("Jammed!");
    const quick = lock.locator(".quick input");
    const look = await quick.evaluate((input: HTMLInputElement) => [input.indeterminate, input.checked, input.disabled]);
    expect(look).toEqual([true, false, true]);
    await openCard(page, "Front Door");
    const sides = lock.locator(".card-body .pair .btn");
    expect(await sides.allTextContents()).toEqual(["Locked", "Unlocked"]);
    await sides.nth(1).click();
    expect(await texts(page, ".toast.confirm span")).toEqual(["Unlock Front Door?"]);
    await page.click(".toast.confirm .btn.danger");
    await sides.nth(0).click();
    const sent = async () =>
      (await bridgeCalls(page))
        .filter((call) => String(call.args?.path).endsWith("/commands"))
        .map((call) => (call.args?.body as { command: string }).command);
    await expect.poll(sent).toEqual(["unlock", "lock"]);
    expect(problems).toEqual([]);
    await page.close();
  });

  it("wraps a long readout value inside its tile, all of it on show", async () => {
    const { page } = await openPage({ bridge: unusual });
    await page.waitForFunction(() => document.querySelector(".spinning") === null);
    const gadget = await openCard(page, "Gadget");
    const fit = await gadget.evaluate((element) => {
      const tile = element.querySelector(".readouts > div")!;
      const value = tile.querySelector("dd")!;
      const [card, box] = [element.getBoundingClientRect(), tile.getBoundingClientRect()];
      return {
        text: value.textContent,
        inTile: value.scrollWidth <= value.clientWidth && value.getBoundingClientRect().right <= box.right,
        inCard: box.right <= card.right,
      };
    });
    expect(fit).toEqual({
      text: "Https://updates.example.com/firmware/quantum-toaster/stable-channel/v2.4.1",
      inTile: true,
      inCard: true,
    });
    await page.close();
  });

  it.each(["en", "es", "ja"])("shows every subtitle whole in %s, the one about cloud services too", async (language) => {
    const { page } = await openDemo({ stored: JSON.stringify({ language }) });
    const cut = await page.$$eval(".card .sub", (subs) =>
      subs
        .filter((sub) => sub.scrollWidth > sub.clientWidth || sub.scrollHeight > sub.clientHeight)
        .map((sub) => sub.textContent),
    );
    expect(cut).toEqual([]);
    const hallway = page.locator(".card", { has: page.locator(".sub", { hasText: /Cloud|nube|クラウド/ }) });
    expect(await hallway.count()).toBe(1);
    await page.close();
  });
});
