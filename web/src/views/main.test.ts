// @vitest-environment happy-dom
// The main view on a fresh page: what it lists where, and what starring,
// hiding and opening a card do to the preferences and to the next render.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Device, DeviceList } from "../backends/backend";
import { freshPage, texts, type Page } from "../testing/fresh-page";

let page: Page;

const physical = (id: string, name: string, type: string, extra: Partial<Device> = {}): Device => ({
  id,
  name,
  kind: "physical",
  type,
  ...extra,
});

async function show(list: DeviceList | undefined, stored: Record<string, unknown> = {}): Promise<void> {
  page = await freshPage({ stored: JSON.stringify(stored) });
  const { mainView } = await import("./main");
  page.registerView("main", mainView);
  page.state.screen = "main";
  page.state.list = list;
  page.render();
}

const sections = () =>
  [...document.querySelectorAll("section")].map((section) => [
    section.querySelector("h2")!.textContent,
    ...[...section.querySelectorAll(".card .name, .chip")].map((item) => item.textContent),
  ]);

function card(name: string): HTMLElement {
  const found = [...document.querySelectorAll<HTMLElement>(".card")].find(
    (item) => item.querySelector(".name")!.firstChild!.textContent === name,
  );
  if (found === undefined) throw new Error(`no card ${name}`);
  return found;
}

function click(name: string, selector: string, text?: string): void {
  const targets = [...card(name).querySelectorAll<HTMLElement>(selector)].filter(
    (item) => text === undefined || item.textContent === text,
  );
  if (targets.length === 0) throw new Error(`no ${selector} ${text ?? ""} on ${name}`);
  targets[0]!.click();
}

const stored = () => JSON.parse(localStorage.getItem(page.prefsKey) ?? "{}");

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("the main view", () => {
  it("shows only a spinner under the header before the first list", async () => {
    await show(undefined);
    expect(texts(".header h1")).toEqual(["Tovik"]);
    expect([...document.querySelector(".content")!.children].map((child) => child.className)).toEqual(["center"]);
  });

  it.each<[string, DeviceList, Record<string, unknown>, string[]]>([
    ["no devices, no scenes", { devices: [], scenes: [] }, {}, ["No devices found in this SwitchBot account."]],
    [
      "every device hidden",
      { devices: [physical("P1", "Lamp", "Color Bulb"), physical("K1", "Keypad", "Keypad")], scenes: [] },
      { hidden: ["P1"] },
      ["All devices are hidden."],
    ],
  ])("with %s says so", async (_case, list, prefs, notice) => {
    await show(list, prefs);
    expect(texts(".empty p")).toEqual([...notice, "Add devices in the SwitchBot app, then press refresh."]);
    expect(sections()).toEqual([]);
  });

  it("with every device hidden but scenes shows the scenes only", async () => {
    await show({ devices: [physical("P1", "Lamp", "Color Bulb")], scenes: [{ id: "S", name: "Go" }] }, { hidden: ["P1"] });
    expect(sections()).toEqual([["Scenes", "Go"]]);
    expect(texts(".empty")).toEqual([]);
  });

  it("lists scenes in the API's order, favourites once with a star, then sections sorted by name", async () => {
    const list: DeviceList = {
      devices: [
        physical("B2", "lamp b", "Color Bulb"),
        physical("B1", "Lamp A", "Color Bulb"),
        physical("M1", "Ärzte room", "Meter"),
        physical("M2", "Zimmer", "Meter"),
        physical("K1", "Keypad", "Keypad Touch"),
        physical("H1", "Hub", "Hub Mini"),
        physical("X1", "Gadget", "Quantum Toaster"),
        physical("L1", "Front Door", "Smart Lock"),
      ],
      scenes: [
        { id: "S2", name: "Zzz" },
        { id: "S1", name: "Aaa" },
      ],
    };
    await show(list, { favorites: ["M2", "L1"], hidden: ["L1"], shown: ["K1", "H1"] });
    expect(sections()).toEqual([
      ["Scenes", "Zzz", "Aaa"],
      ["Favorites", "Zimmer★"],
      ["Lights", "Lamp A", "lamp b"],
      ["Sensors", "Ärzte room"],
      // Shown keypads and hubs join the other devices, sorted together.
      ["Other", "Gadget", "Hub", "Keypad"],
    ]);
  });
});

describe("a card", () => {
  const plug = physical("P1", "Hall $& {name}", "Plug");

  it("opens and closes from its head, not from its quick control", async () => {
    await show({ devices: [physical("B1", "Lamp", "Color Bulb")], scenes: [] });
    page.state.statuses.set("B1", { power: "on", brightness: 50 });
    page.render();
    click("Lamp", ".quick input");
    expect(card("Lamp").className).toBe("card");
    click("Lamp", ".card-title");
    expect(card("Lamp").className).toBe("card expanded");
    expect(texts(".card-body .row-label")).toEqual(["Brightness", "Color", "Warmth"]);
    click("Lamp", ".card-head");
    expect(page.state.expanded.has("B1")).toBe(false);
  });

  it("of a device with nothing to control still opens to Favorite and Hide", async () => {
    await show({ devices: [plug, physical("OFF", "Porch", "Plug Mini (US)", { cloud: false })], scenes: [] });
    for (const name of ["Hall $& {name}", "Porch"]) {
      click(name, ".card-head");
      expect([...card(name).querySelectorAll(".card-body > *")].map((child) => child.textContent)).toEqual([
        "FavoriteHide",
      ]);
    }
    expect(card("Porch").querySelector(".quick")).toBeNull();
  });

  it("stars and unstars, saving at once", async () => {
    await show({ devices: [plug], scenes: [] });
    click("Hall $& {name}", ".card-head");
    click("Hall $& {name}", ".link", "Favorite");
    expect(stored().favorites).toEqual(["P1"]);
    expect(sections()).toEqual([["Favorites", "Hall $& {name}★"]]);
    click("Hall $& {name}", ".link", "Unfavorite");
    expect(stored().favorites).toEqual([]);
    expect(sections()).toEqual([["Plugs", "Hall $& {name}"]]);
  });

  it("hides a device, names it as typed in the toast, and hides it again once shown again", async () => {
    await show({ devices: [plug], scenes: [] });
    click("Hall $& {name}", ".card-head");
    click("Hall $& {name}", ".link", "Hide");
    expect(stored().hidden).toEqual(["P1"]);
    expect(texts(".toast")).toEqual(["Hall $& {name} hidden. Show it again in Settings."]);
    page.prefs.hidden = [];
    page.render();
    click("Hall $& {name}", ".link", "Hide");
    expect(stored().hidden).toEqual(["P1"]);
  });

  it("keeps storage's refusal to save a hidden device on show, over the info toast", async () => {
    await show({ devices: [plug], scenes: [] });
    click("Hall $& {name}", ".card-head");
    vi.stubGlobal("localStorage", {
      setItem() {
        throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
      },
    });
    try {
      click("Hall $& {name}", ".link", "Hide");
    } finally {
      vi.unstubAllGlobals();
    }
    expect(document.querySelectorAll(".toast.error")).toHaveLength(1);
    expect(sections()).toEqual([]);
  });

  it("of a device hidden by default leaves `shown` when hidden, and never enters `hidden`", async () => {
    await show({ devices: [physical("K1", "Keypad", "Keypad")], scenes: [] }, { shown: ["K1"] });
    click("Keypad", ".card-head");
    click("Keypad", ".link", "Hide");
    expect(stored()).toMatchObject({ shown: [], hidden: [] });
    expect(sections()).toEqual([]);
  });

  it("offers More options only with an advanced item, and shows it after", async () => {
    await show({ devices: [physical("R1", "Relay", "Relay Switch 1"), physical("B1", "Bulb", "Color Bulb")], scenes: [] });
    page.state.statuses.set("R1", { switchStatus: 1 });
    page.render();
    click("Relay", ".card-head");
    click("Bulb", ".card-head");
    // The bulb (Lights) comes before the relay (Switches).
    expect(texts(".card-foot .link")).toEqual(["Favorite", "Hide", "More options", "Favorite", "Hide"]);
    click("Relay", ".link", "More options");
    expect(texts(".card-body .row-label")).toContain("Switch mode");
    expect(texts(".card-foot .link")[2]).toBe("Fewer options");
  });

  it("puts runs of buttons into grids around other controls", async () => {
    await show({ devices: [{ id: "TV", name: "TV", kind: "infrared", type: "TV" }], scenes: [] });
    click("TV", ".card-head");
    const grids = () => [...document.querySelectorAll(".button-grid")].map((grid) => grid.textContent);
    expect(grids()).toEqual(["Vol −Vol +Ch −Ch +Mute"]);
    click("TV", ".link", "More options");
    expect(grids()).toEqual(["Vol −Vol +Ch −Ch +", "Mute"]);
  });

  it("marks the icon and subtitle of an alert, and lists the fallback's hint and automatic readouts", async () => {
    await show({ devices: [physical("C1", "Nursery", "MeterPro(CO2)"), physical("X1", "Toaster", "Quantum Toaster")], scenes: [] });
    page.state.statuses.set("C1", { temperature: 22.1, humidity: 51, CO2: 1320 });
    page.state.statuses.set("X1", { power: "off", crumbLevel: 3 });
    page.render();
    expect(card("Nursery").querySelector(".card-icon")!.className).toBe("card-icon alert");
    expect(card("Nursery").querySelector(".sub")!.className).toBe("sub alert");
    click("Toaster", ".card-head");
    expect(texts(".card-body .hint")).toEqual([
      "“Quantum Toaster” isn't in Tovik's catalog yet, so only basic controls are shown.",
    ]);
    expect(texts(".readouts > div")).toEqual(["Crumb level3"]);
  });
});
