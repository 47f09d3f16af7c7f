// Consistency of the built-in catalog: the properties that resolution and the
// views rely on without checking them at run time.
import { describe, expect, test } from "vitest";
import { iconNames } from "../src/icons";
import { translationKeys } from "../src/translations";
import { builtInSource, catalog } from "./catalog";
import { extendedNames, resolveProfile } from "./resolve";
import type { CatalogEntry, CatalogTemplate, DeviceKind, Readout } from "./types";

const kinds: DeviceKind[] = ["physical", "infrared"];

// A type text that selects the entry, or "" for a fallback.
function typeOf(entry: CatalogEntry): string {
  return entry.match?.[0] ?? (entry.matchPrefix?.[0] === undefined ? "" : `${entry.matchPrefix[0]}Remote`);
}

const allEntries: [DeviceKind, CatalogEntry][] = kinds.flatMap((kind) => [
  ...catalog[kind].map((entry): [DeviceKind, CatalogEntry] => [kind, entry]),
  [kind, catalog.fallback[kind]],
]);

const catalogReadouts = new Set<Readout>(
  [...Object.values(catalog.templates), ...allEntries.map(([, entry]) => entry)].flatMap((node) => node.readouts ?? []),
);

// Every text the page shows from the catalog, and every icon it draws.
interface Shown {
  texts: Set<string>;
  words: Set<string>;
  icons: Set<string>;
}
const translatedMembers = new Set(["label", "onLabel", "offLabel", "confirm"]);

function collectShown(value: unknown, shown: Shown): Shown {
  if (Array.isArray(value)) {
    for (const element of value) collectShown(element, shown);
  } else if (typeof value === "object" && value !== null) {
    for (const [name, member] of Object.entries(value)) {
      if (translatedMembers.has(name) && typeof member === "string") shown.texts.add(member);
      else if (name === "map") for (const word of Object.values(member as object)) shown.words.add(word as string);
      else if (name === "icon" && typeof member === "string") shown.icons.add(member);
      else collectShown(member, shown);
    }
  }
  return shown;
}

const shown = collectShown(catalog, { texts: new Set(), words: new Set(), icons: new Set() });

// The entries of each kind in the order they are tried, each with its id,
// its type texts and its type beginnings.
type EntryRow = [string, string[], string[]?];
const physicalEntries: EntryRow[] = [
  ["bot", ["Bot"]],
  ["plug", ["Plug"]],
  ["plug-mini", ["Plug Mini (US)", "Plug Mini (JP)", "Plug Mini (IT)"]],
  ["plug-mini-eu", ["Plug Mini (EU)", "Outdoor Plug (EU)"]],
  ["relay-1", ["Relay Switch 1"]],
  ["relay-1pm", ["Relay Switch 1PM"]],
  ["relay-2pm", ["Relay Switch 2PM"]],
  ["garage", ["Garage Door Opener"]],
  ["color-bulb", ["Color Bulb"]],
  ["strip-light", ["Strip Light"]],
  [
    "strip-light-cct",
    [
      "Strip Light 3",
      "Floor Lamp",
      "RGBWW Floor Lamp",
      "RGBICWW Floor Lamp",
      "RGBICWW Ceiling Light",
      "RGBICWW Light Bars",
      "RGBIC Neon Rope Light",
      "RGBIC Neon Wire Rope Light",
      "Permanent Outdoor Lights",
    ],
  ],
  ["rgbicww-strip", ["RGBICWW Strip Light"]],
  ["ceiling-light", ["Ceiling Light", "Ceiling Light Pro"]],
  ["candle-lamp", ["Candle Warmer Lamp"]],
  ["curtain", ["Curtain", "Curtain3", "Curtain 3", "Curtain4", "Curtain 4"]],
  ["blind-tilt", ["Blind Tilt"]],
  ["roller-shade", ["Roller Shade"]],
  ["lock-basic", ["Smart Lock"]],
  ["lock-pro", ["Smart Lock Pro", "Smart Lock Ultra", "Lock Lite", "Lock Pro Matter Enabled", "Lock Ultra Max"]],
  ["lock-vision", ["Lock Vision", "Lock Vision Pro"]],
  ["keypad", ["Keypad", "Keypad Touch", "Keypad Vision", "Keypad Vision Pro"]],
  ["hub-sensor", ["Hub 2", "Hub 3", "Hub 4", "AI Hub"]],
  ["hub-plain", ["Hub", "Hub Plus", "Hub Mini"]],
  ["meter", ["Meter", "MeterPlus", "MeterPro", "WoIOSensor", "Weather Station"]],
  ["meter-co2", ["MeterPro(CO2)"]],
  ["climate-panel", ["Home Climate Panel"]],
  ["motion", ["Motion Sensor"]],
  ["presence", ["Presence Sensor"]],
  ["contact", ["Contact Sensor"]],
  ["water-leak", ["Water Detector"]],
  ["humidifier", ["Humidifier"]],
  ["humidifier-evap", ["Humidifier2", "Evaporative Humidifier", "Evaporative Humidifier (Auto-refill)"]],
  ["air-purifier", ["Air Purifier PM2.5", "Air Purifier VOC", "Air Purifier Table PM2.5", "Air Purifier Table VOC"]],
  ["circulator-fan", ["Battery Circulator Fan", "Circulator Fan", "Standing Fan", "Battery Circulator Fan 2 Pro"]],
  ["radiator-thermostat", ["Smart Radiator Thermostat"]],
  ["vacuum-basic", ["Robot Vacuum Cleaner S1", "Robot Vacuum Cleaner S1 Plus", "K10+", "K10+ Pro"]],
  [
    "vacuum-mop",
    [
      "Robot Vacuum Cleaner S10",
      "Robot Vacuum Cleaner S20",
      "Floor Cleaning Robot S10",
      "Floor Cleaning Robot S20",
      "Floor Cleaning Robot S30",
    ],
  ],
  ["vacuum-k11", ["Robot Vacuum Cleaner K11+", "K11+ Pro", "K20+ Pro", "K10+ Pro Combo"]],
  ["doorbell", ["Video Doorbell"]],
  [
    "camera",
    [
      "Indoor Cam",
      "Pan/Tilt Cam",
      "Pan/Tilt Cam 2K",
      "Pan/Tilt Cam Plus 2K",
      "Pan/Tilt Cam Plus 3K",
      "Outdoor Pan/Tilt Cam 3K",
      "Solar Pan/Tilt Cam 2K",
      "Vision Doorbell",
    ],
  ],
];
const infraredEntries: EntryRow[] = [
  ["ir-ac", ["Air Conditioner"]],
  ["ir-tv", ["TV", "IPTV", "Streamer", "Set Top Box"]],
  ["ir-speaker", ["Speaker"]],
  ["ir-dvd", ["DVD", "DVD Player"]],
  ["ir-fan", ["Fan"]],
  ["ir-light", ["Light"]],
  ["ir-power-only", ["Projector", "Camera", "Air Purifier", "Water Heater", "Robot Vacuum Cleaner"]],
  ["ir-others", ["Others"]],
  ["ir-diy", [], ["DIY "]],
];
const rowsOf = (kind: DeviceKind): EntryRow[] =>
  catalog[kind].map((entry) => {
    const row: EntryRow = [entry.id ?? "", entry.match ?? []];
    if (entry.matchPrefix !== undefined) row.push(entry.matchPrefix);
    return row;
  });

describe("catalog data", () => {
  test("holds every template by name", () => {
    expect(Object.keys(catalog.templates)).toEqual([
      "power",
      "light-basic",
      "light-color",
      "light-color-temp",
      "battery",
      "climate-readouts",
      "curtain",
      "lock",
      "lock-deadbolt",
      "keypad",
      "relay-mode",
      "circulator-fan",
      "air-purifier",
      "vacuum-basic",
      "vacuum-advanced",
      "ir-power",
      "ir-volume",
      "ir-channels",
      "ir-media",
      "ir-custom",
      "ir-extra",
    ]);
  });

  test.each([
    ["physical", physicalEntries],
    ["infrared", infraredEntries],
  ] as const)("holds every %s entry with its type texts, in order", (kind, entries) => {
    expect(rowsOf(kind)).toEqual(entries);
  });

  test.each(kinds)("no %s type text occurs twice, in any case", (kind) => {
    const texts = catalog[kind].flatMap((entry) => [...(entry.match ?? []), ...(entry.matchPrefix ?? [])]);
    const lowered = texts.map((text) => text.toLowerCase());
    expect(lowered.filter((text, i) => lowered.indexOf(text) !== i)).toEqual([]);
  });

  test("every label, confirmation and display word has a translation row", () => {
    const untranslated = [...shown.texts].filter((text) => text !== "CO\u2082" && !translationKeys.has(text));
    const unworded = [...shown.words].filter((word) => !translationKeys.has(word) && !translationKeys.has(`state:${word}`));
    expect({ untranslated, unworded }).toEqual({ untranslated: [], unworded: [] });
    expect(shown.texts).toContain("Unlock {name}?");
    expect(shown.words).toContain("Someone's here");
  });

  test("every icon the catalog names is in the icon set", () => {
    expect([...shown.icons].filter((name) => !iconNames.includes(name))).toEqual([]);
    expect(shown.icons).toContain("volume-1");
  });

  test("entry ids are unique and every entry but the fallbacks has one", () => {
    const ids = kinds.flatMap((kind) => catalog[kind].map((entry) => entry.id));
    expect(ids.every((id) => typeof id === "string" && id !== "")).toBe(true);
    expect(new Set(ids).size).toBe(ids.length);
    expect(kinds.map((kind) => catalog.fallback[kind].id)).toEqual([undefined, undefined]);
  });

  test("every extends names a template", () => {
    const nodes: [string, CatalogTemplate][] = [
      ...Object.entries(catalog.templates),
      ...allEntries.map(([kind, entry]): [string, CatalogTemplate] => [`${kind} ${entry.id ?? "fallback"}`, entry]),
    ];
    const unknown = nodes.flatMap(([name, node]) =>
      extendedNames(node.extends)
        .filter((target) => builtInSource.template(target) === undefined)
        .map((target) => `${name} → ${target}`),
    );
    expect(unknown).toEqual([]);
  });

  test.each(Object.keys(catalog.templates))("template %s does not reach itself", (name) => {
    const seen = new Set<string>();
    const pending = [...extendedNames(catalog.templates[name]!.extends)];
    while (pending.length > 0) {
      const next = pending.pop()!;
      if (seen.has(next)) continue;
      seen.add(next);
      pending.push(...extendedNames(catalog.templates[next]?.extends));
    }
    expect(seen.has(name)).toBe(false);
  });

  // In English a profile holds the catalog's own records, so a template reached
  // twice shows as a repeated control, and two readouts of one field as a
  // merged record that the catalog does not hold.
  test.each(allEntries.map(([kind, entry]) => [kind, entry.id ?? "fallback", entry] as const))(
    "%s %s reaches no template twice and shows no field twice",
    (kind, id, entry) => {
      const profile = resolveProfile(builtInSource, kind, typeOf(entry));
      expect(profile.id).toBe(id);
      expect(new Set(profile.controls).size).toBe(profile.controls.length);
      expect(profile.readouts.filter((readout) => !catalogReadouts.has(readout))).toEqual([]);
      const formFields = profile.controls.flatMap((control) =>
        control.kind === "form" ? control.fields.map((field) => `${control.command}.${field.id}`) : [],
      );
      for (const key of Object.keys(entry.fieldOverrides ?? {})) expect(formFields).toContain(key);
    },
  );
});
