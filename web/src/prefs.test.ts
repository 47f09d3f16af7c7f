// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Device } from "./backends/backend";
import { freshPage } from "./testing/fresh-page";

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const defaults = { favorites: [], hidden: [], shown: [], customButtons: {}, formValues: {}, demo: false };
const everyMember = {
  favorites: ["b", "a"],
  customButtons: { "demo-tv": ["Up"] },
  formValues: { "demo-ac:setAll": { mode: 2, on: true } },
  demo: true,
  buttonScanAsked: true,
  cache: { devices: [{ id: "B1", name: "Lamp", kind: "physical", type: "Color Bulb" }], scenes: [], at: 5 },
  futureMember: { x: 1 },
};

describe("loadPrefs", () => {
  it.each([
    ["nothing stored", undefined, defaults],
    ["only a language", '{"language":"es"}', { ...defaults, language: "es" }],
    [
      "every member, and one this page does not know",
      JSON.stringify(everyMember),
      { ...defaults, ...everyMember },
    ],
  ])("reads %s", async (_, stored, expected) => {
    const page = await freshPage({ stored });
    expect(page.prefs).toEqual(expected);
    expect(localStorage.getItem(page.damagedPrefsKey)).toBeNull();
  });

  it.each([
    ["text that is not JSON", "{favorites: [", defaults],
    ["JSON that is not a record", "[1, 2]", defaults],
    ["null", "null", defaults],
    [
      "members of the wrong type",
      '{"favorites":null,"hidden":"x","demo":"yes","language":3,"customButtons":[],"formValues":7,"cache":{"devices":5}}',
      defaults,
    ],
    ["a cached list without its time", '{"cache":{"devices":[],"scenes":[]}}', defaults],
    ["a cached list whose time is text", '{"cache":{"devices":[],"scenes":[],"at":"5"}}', defaults],
    ["the scan offer's answer as text", '{"buttonScanAsked":"yes"}', defaults],
    [
      "lists and records holding entries of the wrong type",
      '{"favorites":["a",4,null,"b"],"customButtons":{"tv":["Up",1],"ac":"Down"},"formValues":{"k":{"m":[1],"n":2},"j":3}}',
      { ...defaults, favorites: ["a", "b"], customButtons: { tv: ["Up"] }, formValues: { k: { n: 2 } } },
    ],
  ])("reads %s as defaults where damaged, keeping the stored text aside", async (_, stored, expected) => {
    const page = await freshPage({ stored });
    expect(page.prefs).toEqual(expected);
    expect(localStorage.getItem(page.damagedPrefsKey)).toBe(stored);
    // The first save replaces the record but not what was kept aside.
    page.savePrefs();
    expect(localStorage.getItem(page.damagedPrefsKey)).toBe(stored);
  });

  it("keeps ids and members named like built-in members as plain data", async () => {
    const stored =
      '{"__proto__":{"demo":true},"customButtons":{"__proto__":["Up"],"constructor":["OK"]},"formValues":{"toString":{"a":1}}}';
    const page = await freshPage({ stored });
    expect(page.prefs.demo).toBe(false);
    expect(Object.getPrototypeOf(page.prefs)).toBe(Object.prototype);
    expect(({} as Record<string, unknown>).demo).toBeUndefined();
    expect(page.prefs.customButtons["__proto__"]).toEqual(["Up"]);
    expect(page.prefs.customButtons["constructor"]).toEqual(["OK"]);
    expect(page.prefs.customButtons["hasOwnProperty"]).toBeUndefined();
    expect(page.prefs.formValues["valueOf"]).toBeUndefined();
    page.savePrefs();
    const saved = JSON.parse(localStorage.getItem(page.prefsKey)!);
    expect(Object.getOwnPropertyDescriptor(saved, "__proto__")?.value).toEqual({ demo: true });
    expect(Object.getOwnPropertyDescriptor(saved.customButtons, "__proto__")?.value).toEqual(["Up"]);
  });
});

describe("savePrefs", () => {
  it("writes the whole record, without absent members", async () => {
    const page = await freshPage({ stored: '{"language":"ja","other":1}' });
    delete page.prefs.language;
    page.prefs.favorites.push("B1");
    expect(page.savePrefs()).toBe(true);
    expect(localStorage.getItem(page.prefsKey)).toBe(
      '{"favorites":["B1"],"hidden":[],"shown":[],"customButtons":{},"formValues":{},"demo":false,"other":1}',
    );
  });

  it("keeps a refused change in memory and says so in one translated error toast, without throwing", async () => {
    vi.useFakeTimers();
    const page = await freshPage();
    (await import("./i18n")).setLanguage("es");
    vi.stubGlobal("localStorage", {
      setItem() {
        throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
      },
    });
    page.prefs.favorites.push("B1");
    expect(page.savePrefs()).toBe(false);
    expect(page.prefs.favorites).toEqual(["B1"]);
    expect(page.state.message).toEqual({ kind: "error", text: "No se pudieron guardar tus ajustes en este equipo." });
  });
});

describe("toggleInList", () => {
  it.each([
    [["a", "b"], "c", true, ["a", "b", "c"]],
    [["a", "b", "a"], "a", true, ["b", "a"]],
    [["a", "b", "a"], "a", false, ["b"]],
    [["a"], "z", false, ["a"]],
  ])("%j with %j added %j gives %j", async (list, id, add, expected) => {
    const { toggleInList } = await freshPage();
    expect(toggleInList(list, id, add)).toEqual(expected);
  });

  it("orders favourites by when they were starred", async () => {
    const { toggleInList } = await freshPage();
    let favorites = toggleInList([], "first", true);
    favorites = toggleInList(favorites, "second", true);
    favorites = toggleInList(favorites, "first", false);
    expect(toggleInList(favorites, "first", true)).toEqual(["second", "first"]);
  });
});

describe("isVisible", () => {
  const keypad: Device = { id: "K1", name: "Keypad", kind: "physical", type: "Keypad" };
  const plug: Device = { id: "P1", name: "Plug", kind: "physical", type: "Plug" };

  it.each([
    ["a hidden-by-default device in no list", keypad, {}, false],
    ["a hidden-by-default device that was shown", keypad, { shown: ["K1"] }, true],
    ["a hidden-by-default device listed as hidden only", keypad, { hidden: ["K1"] }, false],
    ["an ordinary device in no list", plug, {}, true],
    ["an ordinary device that was hidden, though also shown", plug, { hidden: ["P1"], shown: ["P1"] }, false],
  ])("%s: %s", async (_, device, lists, visible) => {
    const page = await freshPage({ stored: JSON.stringify(lists) });
    expect(page.isVisible(device)).toBe(visible);
  });
});
