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

describe("catalog data", () => {
  test("holds every template, entry and type text", () => {
    const texts = (kind: DeviceKind, key: "match" | "matchPrefix") => catalog[kind].flatMap((entry) => entry[key] ?? []);
    expect({
      templates: Object.keys(catalog.templates).length,
      physical: catalog.physical.length,
      infrared: catalog.infrared.length,
      physicalMatch: texts("physical", "match").length,
      physicalPrefix: texts("physical", "matchPrefix"),
      infraredMatch: texts("infrared", "match").length,
      infraredPrefix: texts("infrared", "matchPrefix"),
    }).toEqual({
      templates: 21,
      physical: 40,
      infrared: 9,
      physicalMatch: 98,
      physicalPrefix: [],
      infraredMatch: 16,
      infraredPrefix: ["DIY "],
    });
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
