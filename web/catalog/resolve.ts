// Catalog resolution: turns a device's kind and type text into the profile
// that every view reads. No state and no cache: every call reads the catalog
// and the current language afresh, so a language change shows in the next
// render.
import { localizeProfile } from "../src/i18n";
import { builtInSource, type CatalogSource } from "./catalog";
import type {
  CatalogEntry,
  CatalogTemplate,
  Control,
  DeviceKind,
  DeviceProfile,
  FormField,
  Option,
  Readout,
} from "./types";

export function lookupProfile(kind: DeviceKind, type: string): DeviceProfile {
  return localizeProfile(resolveProfile(builtInSource, kind, type));
}

// The untranslated profile, against any catalog.
export function resolveProfile(source: CatalogSource, kind: DeviceKind, type: string): DeviceProfile {
  const found = findEntry(source.entries(kind), type);
  const entry = found ?? source.fallback(kind);
  const isFallback = found === undefined;

  const controls: Control[] = [];
  const readouts: Readout[] = [];
  expand(source, entry, [], controls, readouts);

  return {
    id: isFallback ? "fallback" : (entry.id ?? ""),
    category: entry.category ?? "other",
    icon: entry.icon ?? "box",
    controls: entry.fieldOverrides ? overrideFormFields(controls, entry.fieldOverrides) : controls,
    readouts: mergeReadouts(readouts),
    hiddenByDefault: entry.hiddenByDefault ?? false,
    noStatus: entry.noStatus ?? false,
    autoReadouts: entry.autoReadouts ?? false,
    isFallback,
  };
}

// Whole type texts first, through the whole list; prefixes only after that,
// so an exact entry always wins over a prefix of an earlier one. The key is
// lower-cased by the locale-independent mapping: a Turkish locale must not
// turn "DIY" into "dıy".
function findEntry(entries: readonly CatalogEntry[], type: string): CatalogEntry | undefined {
  const key = type.trim().toLowerCase();
  return (
    entries.find((entry) => entry.match?.some((text) => text.toLowerCase() === key)) ??
    entries.find((entry) => entry.matchPrefix?.some((text) => key.startsWith(text.toLowerCase())))
  );
}

// The templates a node extends: one name counts as a list of one.
export function extendedNames(extendsValue: CatalogTemplate["extends"]): readonly string[] {
  if (extendsValue === undefined || extendsValue === null) return [];
  return typeof extendsValue === "string" ? [extendsValue] : extendsValue;
}

// Depth first, inherited before own. The chain holds only the templates being
// expanded above this one: it cuts a cycle, yet a template reached along two
// different paths is expanded on each.
function expand(
  source: CatalogSource,
  node: CatalogTemplate,
  chain: readonly string[],
  controls: Control[],
  readouts: Readout[],
): void {
  for (const name of extendedNames(node.extends)) {
    const template = source.template(name);
    if (template === undefined || chain.includes(name)) continue;
    expand(source, template, [...chain, name], controls, readouts);
  }
  controls.push(...(node.controls ?? []));
  readouts.push(...(node.readouts ?? []));
}

// A later readout of a field already shown refines the earlier one in its
// place, so an entry can adjust what a template shows without moving it.
function mergeReadouts(readouts: readonly Readout[]): Readout[] {
  const merged: Readout[] = [];
  const placeOf = new Map<string, number>();
  for (const readout of readouts) {
    const place = placeOf.get(readout.field);
    if (place === undefined) {
      placeOf.set(readout.field, merged.length);
      merged.push(readout);
    } else {
      merged[place] = { ...merged[place]!, ...readout };
    }
  }
  return merged;
}

// Replaces the options of form fields named "command.fieldId", inherited forms
// included; the field then starts at its first new option.
function overrideFormFields(controls: readonly Control[], overrides: Record<string, Option[]>): Control[] {
  return controls.map((control) => {
    if (control.kind !== "form") return control;
    const fields = control.fields.map((field): FormField => {
      const key = `${control.command}.${field.id}`;
      if (!Object.hasOwn(overrides, key)) return field;
      const options = overrides[key]!;
      const first = options[0];
      if (first === undefined) {
        const { default: _dropped, ...rest } = field;
        return { ...rest, options } as FormField;
      }
      return { ...field, options, default: first.value } as FormField;
    });
    return { ...control, fields };
  });
}
