// @vitest-environment happy-dom
import { afterEach, describe, expect, test } from "vitest";
import { setLanguage, translate } from "../src/i18n";
import { catalog, catalogSource } from "./catalog";
import { lookupProfile, resolveProfile } from "./resolve";
import type { Catalog, CatalogTemplate, Control, DeviceKind, FormControl, Readout } from "./types";

// Kind and label of each control: enough to see order and origin.
const outline = (controls: readonly Control[]) => controls.map((control) => `${control.kind} ${control.label}`);
const labels = (readouts: readonly Readout[]) => readouts.map((readout) => readout.label);

describe("lookupProfile finds the entry", () => {
  test.each<[DeviceKind, string, string]>([
    ["physical", "  color bulb  ", "color-bulb"],
    ["physical", "\tSmart Lock\n", "lock-basic"],
    // Physical types match only as whole texts.
    ["physical", "K10+ Pro", "vacuum-basic"],
    ["physical", "K10+ Pro Combo", "vacuum-k11"],
    ["physical", "Curtain3", "curtain"],
    ["physical", "Curtain 3", "curtain"],
    ["physical", "Humidifier", "humidifier"],
    ["physical", "Humidifier2", "humidifier-evap"],
    ["physical", "Hub", "hub-plain"],
    ["physical", "Hub 2", "hub-sensor"],
    ["physical", "Bot 2", "fallback"],
    ["physical", "Camera", "fallback"],
    ["physical", "", "fallback"],
    ["infrared", "Camera", "ir-power-only"],
    ["infrared", "set top box", "ir-tv"],
    // A prefix is tried only after every whole text, and without case.
    ["infrared", "DIY Set Top Box", "ir-diy"],
    ["infrared", "diy projector", "ir-diy"],
    // The prefix holds its space and the type is trimmed first.
    ["infrared", "DIY", "fallback"],
    ["infrared", "DIY   ", "fallback"],
    ["infrared", "", "fallback"],
  ])("%s %j → %s", (kind, type, id) => {
    const profile = lookupProfile(kind, type);
    expect(profile.id).toBe(id);
    expect(profile.isFallback).toBe(id === "fallback");
  });

  test("lower-cases without the user's locale", () => {
    const turkish = String.prototype.toLocaleLowerCase;
    // Under a Turkish locale "I" lower-cases to a dotless "ı", which no catalog text holds.
    String.prototype.toLocaleLowerCase = function (this: string) {
      return turkish.call(this, "tr");
    };
    try {
      expect(lookupProfile("physical", "PAN/TILT CAM").id).toBe("camera");
      expect(lookupProfile("infrared", "diy light").id).toBe("ir-diy");
    } finally {
      String.prototype.toLocaleLowerCase = turkish;
    }
  });
});

describe("lookupProfile expands the entry", () => {
  test("Color Bulb: inherited controls in template order, no readouts", () => {
    const profile = lookupProfile("physical", " color bulb ");
    expect(profile).toMatchObject({ category: "light", icon: "lightbulb", isFallback: false, readouts: [] });
    expect(outline(profile.controls)).toEqual(["toggle Power", "slider Brightness", "color Color", "slider Warmth"]);
  });

  test("Smart Lock: the lock before its latch, battery before the lock readouts", () => {
    const profile = lookupProfile("physical", "Smart Lock");
    expect(outline(profile.controls)).toEqual(["toggle Lock", "button Release latch"]);
    expect(profile.controls[1]).toMatchObject({ advanced: true });
    expect(labels(profile.readouts)).toEqual(["Battery", "Lock", "Door"]);
    expect(profile.readouts.map((readout) => readout.primary ?? false)).toEqual([false, true, false]);
  });

  test("Air Conditioner and TV: the entry's own controls come last", () => {
    const ac = lookupProfile("infrared", "Air Conditioner");
    expect(outline(ac.controls)).toEqual(["toggle Power", "customButtons Extra buttons", "form Climate"]);
    expect(ac.controls[0]).not.toHaveProperty("state");
    expect(ac.controls[1]).toMatchObject({ collapsed: true });
    expect(outline(lookupProfile("infrared", "TV").controls)).toEqual([
      "toggle Power",
      "button Vol \u2212",
      "button Vol +",
      "button Ch \u2212",
      "button Ch +",
      "number Go to channel",
      "button Mute",
      "customButtons Extra buttons",
    ]);
  });

  test("K11+: the cleaning form offers only its own modes and starts at the first", () => {
    const clean = lookupProfile("physical", "Robot Vacuum Cleaner K11+").controls[0] as FormControl;
    const template = catalog.templates["vacuum-advanced"]!.controls![0] as FormControl;
    expect(clean.fields[0]).toEqual({
      id: "action",
      kind: "select",
      label: "Mode",
      default: "sweep",
      options: [
        { label: "Vacuum", value: "sweep" },
        { label: "Mop", value: "mop" },
      ],
    });
    expect(clean.fields.slice(1)).toEqual(template.fields.slice(1));
    // The shared template keeps its own options for the other vacuums.
    const s10 = lookupProfile("physical", "Robot Vacuum Cleaner S10").controls[0] as FormControl;
    expect(s10.fields[0]).toBe(template.fields[0]);
  });

  test("unknown types get the kind's fallback", () => {
    expect(lookupProfile("physical", "")).toEqual({
      id: "fallback",
      category: "other",
      icon: "box",
      controls: [{ kind: "toggle", label: "Power", on: "turnOn", off: "turnOff", state: { field: "power", on: ["on"] } }],
      readouts: [],
      hiddenByDefault: false,
      noStatus: false,
      autoReadouts: true,
      isFallback: true,
    });
    const infrared = lookupProfile("infrared", "Quantum Toaster");
    expect(infrared).toMatchObject({ id: "fallback", icon: "radio-receiver", autoReadouts: false, isFallback: true });
    expect(outline(infrared.controls)).toEqual(["toggle Power", "customButtons My buttons"]);
    expect(infrared.controls[0]).not.toHaveProperty("state");
  });

  test("flags come from the entry alone", () => {
    expect(lookupProfile("physical", "Keypad Touch")).toMatchObject({
      category: "info",
      controls: [],
      readouts: [],
      hiddenByDefault: true,
      noStatus: false,
    });
    expect(lookupProfile("physical", "Hub Mini")).toMatchObject({ hiddenByDefault: true, noStatus: true });
  });

  test("values keep their JSON type", () => {
    const relayMode = lookupProfile("physical", "Relay Switch 1").controls[0];
    expect(relayMode).toMatchObject({ options: [{ value: "0" }, { value: "1" }, { value: "2" }, { value: "3" }] });
    const effect = lookupProfile("physical", "RGBICWW Strip Light").controls.at(-1);
    expect(effect).toMatchObject({ paramKey: "effectId", options: expect.arrayContaining([{ label: "Dynamic", value: 4 }]) });
    const leak = lookupProfile("physical", "Water Detector").readouts.at(-1);
    expect(leak).toMatchObject({ map: { "0": "Dry", "1": "Leak!" }, alertValues: [1] });
    const tank = lookupProfile("physical", "Humidifier").readouts.at(-1);
    expect(tank).toMatchObject({ alertValues: [true] });
  });

  test("every call makes a new profile over the frozen catalog's records", () => {
    const first = lookupProfile("physical", "Plug");
    const second = lookupProfile("physical", "Plug");
    expect(first).not.toBe(second);
    expect(first.controls[0]).toBe(catalog.templates.power!.controls![0]);
    expect(() => {
      (first.controls[0] as { label: string }).label = "Changed";
    }).toThrow(TypeError);
  });
});

describe("lookupProfile speaks the current language", () => {
  afterEach(() => setLanguage("en"));

  test("Spanish translates texts and display words, never values", () => {
    setLanguage("es");
    const lock = lookupProfile("physical", "Smart Lock");
    const toggle = lock.controls[0]!;
    const confirm = translate("Unlock {name}?");
    expect(confirm).not.toBe("Unlock {name}?");
    expect(confirm).toContain("{name}");
    expect(toggle).toMatchObject({
      label: translate("Lock"),
      onLabel: translate("Locked"),
      off: { command: "unlock", confirm },
      state: { field: "lockState", on: ["lock", "locked", "latchBoltLocked"] },
    });
    const door = lock.readouts.find((readout) => readout.field === "doorState");
    // A door that is open is "Abierto"; "Abrir" is the action.
    expect(door?.map).toMatchObject({ open: "Abierto", opened: "Abierto", close: "Cerrado" });
    expect(lock).toMatchObject({ id: "lock-basic", category: "lock", icon: "lock" });
  });

  test("English gives the catalog's own texts", () => {
    setLanguage("es");
    lookupProfile("physical", "Smart Lock");
    setLanguage("en");
    const lock = lookupProfile("physical", "Smart Lock");
    expect(lock.controls[0]).toBe(catalog.templates.lock!.controls![0]);
    expect(lock.readouts.at(-1)?.map).toMatchObject({ open: "Open" });
  });
});

// Small catalogs that show what the built-in one never exercises.
function fixture(templates: Record<string, CatalogTemplate>, entry: Catalog["physical"][number]): Catalog {
  return {
    $comment: "test",
    schemaVersion: 1,
    templates,
    physical: [entry],
    infrared: [],
    fallback: { physical: {}, infrared: {} },
  };
}

const button = (label: string): Control => ({ kind: "button", label, command: label });

describe("resolveProfile on a catalog of its own", () => {
  // Labels of the inherited controls, before the entry's own.
  test.each<[string, Record<string, CatalogTemplate>, CatalogTemplate["extends"], string[]]>([
    ["a template naming itself", { a: { extends: "a", controls: [button("a")] } }, "a", ["a"]],
    [
      "two templates naming each other",
      { a: { extends: "b", controls: [button("a")] }, b: { extends: "a", controls: [button("b")] } },
      "a",
      ["b", "a"],
    ],
    ["a name listed twice", { a: { controls: [button("a")] } }, ["a", "a"], ["a", "a"]],
    [
      "two templates extending one",
      { base: { controls: [button("base")] }, a: { extends: "base" }, b: { extends: "base" } },
      ["a", "b"],
      ["base", "base"],
    ],
    ["unknown names", { a: { controls: [button("a")] } }, ["missing", "a", "toString"], ["a"]],
    ["no extends at all", {}, undefined, []],
  ])("%s", (_case, templates, extendsValue, expected) => {
    const entry = { id: "x", match: ["X"], extends: extendsValue, controls: [button("own")] };
    const profile = resolveProfile(catalogSource(fixture(templates, entry)), "physical", "x");
    expect(profile.controls.map((control) => control.label)).toEqual([...expected, "own"]);
  });

  test("a repeated readout field merges into the earlier place, later keys winning", () => {
    const templates = {
      base: {
        readouts: [
          { field: "temperature", label: "Temperature", unit: "°C", decimals: 1 },
          { field: "battery", label: "Battery", unit: "%" },
        ],
      },
    };
    const entry = {
      id: "x",
      match: ["X"],
      extends: "base",
      readouts: [
        { field: "humidity", label: "Humidity" },
        { field: "temperature", label: "Room", primary: true },
      ],
    };
    const profile = resolveProfile(catalogSource(fixture(templates, entry)), "physical", "X");
    expect(profile.readouts).toEqual([
      { field: "temperature", label: "Room", unit: "°C", decimals: 1, primary: true },
      { field: "battery", label: "Battery", unit: "%" },
      { field: "humidity", label: "Humidity" },
    ]);
    expect(profile.readouts[1]).toBe(templates.base.readouts[1]);
  });

  test("an empty override list leaves the field without a default", () => {
    const form: FormControl = {
      kind: "form",
      label: "Mode",
      command: "setMode",
      param: "{mode}",
      fields: [{ id: "mode", kind: "select", label: "Mode", default: 1, options: [{ label: "A", value: 1 }] }],
    };
    const entry = { id: "x", match: ["X"], controls: [form], fieldOverrides: { "setMode.mode": [] } };
    const field = (resolveProfile(catalogSource(fixture({}, entry)), "physical", "X").controls[0] as FormControl)
      .fields[0];
    expect(field).toEqual({ id: "mode", kind: "select", label: "Mode", options: [] });
  });

  test("a whole text beats an earlier entry's prefix; null keys take the defaults", () => {
    const data = fixture({}, { id: "prefix", matchPrefix: ["ab"], category: "light" });
    data.physical.push({ id: "whole", match: ["ABC"], category: null, icon: null } as never);
    const source = catalogSource(data);
    expect(resolveProfile(source, "physical", "abc")).toMatchObject({ id: "whole", category: "other", icon: "box" });
    expect(resolveProfile(source, "physical", "abd")).toMatchObject({ id: "prefix", category: "light" });
  });
});
