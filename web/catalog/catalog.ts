// The device catalog: which category, icon, controls and readouts each
// SwitchBot device type and infrared remote type gets. Constant data; catalog
// resolution is its only reader.
import { infrared } from "./infrared";
import { physical } from "./physical";
import { templates } from "./templates";
import type { Catalog, CatalogEntry, CatalogTemplate, DeviceKind } from "./types";

export const catalog: Catalog = {
  $comment:
    "Device catalog: maps SwitchBot device types and infrared remote types to a category, an icon, controls and readouts. Labels, option labels, confirmations and display words are English translation keys.",
  schemaVersion: 1,
  templates,
  physical,
  infrared,
  // Used when no entry of the kind matches; they have no id of their own.
  fallback: {
    physical: { extends: "power", autoReadouts: true, category: "other", icon: "box" },
    infrared: { extends: ["ir-power", "ir-custom"], category: "other", icon: "radio-receiver" },
  },
};

// Profiles share the catalog's records, so a caller that wrote into one would
// change every later profile; freezing turns that into an immediate error.
function deepFreeze<T>(value: T): T {
  if (typeof value === "object" && value !== null && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const member of Object.values(value)) deepFreeze(member);
  }
  return value;
}
deepFreeze(catalog);

// The read-only view of a catalog that resolution works on, so that tests can
// resolve against a small catalog of their own.
export interface CatalogSource {
  template(name: string): CatalogTemplate | undefined;
  entries(kind: DeviceKind): readonly CatalogEntry[];
  fallback(kind: DeviceKind): CatalogEntry;
}

export function catalogSource(data: Catalog): CatalogSource {
  return {
    template: (name) => (Object.hasOwn(data.templates, name) ? data.templates[name] : undefined),
    entries: (kind) => data[kind],
    fallback: (kind) => data.fallback[kind],
  };
}

export const builtInSource: CatalogSource = catalogSource(catalog);
