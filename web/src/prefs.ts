// What the page remembers between runs: one JSON record in local storage,
// read once at start and written whole after each change; and the two rules
// built on it that several views share.
import { lookupProfile } from "../catalog/resolve";
import type { CatalogValue, DeviceProfile } from "../catalog/types";
import { showToast } from "./app/state";
import { isDeviceList, type Device, type DeviceList } from "./backends/backend";
import { translate } from "./i18n";

export interface CachedList extends DeviceList {
  /** When it was fetched, in ms since the epoch. */
  readonly at: number;
}

/**
 * The remembered record. `customButtons` and `formValues` are keyed by ids
 * that come from outside: they are records without a prototype, so that no
 * id reads or writes an inherited member.
 */
export interface Prefs {
  favorites: string[];
  hidden: string[];
  shown: string[];
  customButtons: Record<string, string[]>;
  formValues: Record<string, Record<string, CatalogValue>>;
  demo: boolean;
  language?: string;
  buttonScanAsked?: boolean;
  cache?: CachedList;
  /** Members written by another version of the page stay and are written back. */
  [unknown: string]: unknown;
}

export const prefsKey = "tovik.prefs.v1";
/** Where stored text that had to be repaired on reading is kept, so that nothing is lost unseen. */
export const damagedPrefsKey = "tovik.prefs.v1.damaged";

/** A record without a prototype. */
export function idRecord<T>(): Record<string, T> {
  return Object.create(null) as Record<string, T>;
}

function defaults(): Prefs {
  return { favorites: [], hidden: [], shown: [], customButtons: idRecord(), formValues: idRecord(), demo: false };
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function setOwn(target: object, name: string, value: unknown): void {
  // A plain assignment of "__proto__" would change the target's prototype.
  Object.defineProperty(target, name, { value, writable: true, enumerable: true, configurable: true });
}

const texts = (value: unknown) => (Array.isArray(value) ? value.filter((item) => typeof item === "string") : undefined);

function recordOf<T>(value: unknown, member: (value: unknown) => T | undefined): Record<string, T> | undefined {
  if (!isRecord(value)) return undefined;
  const record = idRecord<T>();
  for (const [key, item] of Object.entries(value)) {
    const kept = member(item);
    if (kept !== undefined) setOwn(record, key, kept);
  }
  return record;
}

const formValue = (value: unknown) =>
  ["string", "number", "boolean"].includes(typeof value) ? (value as CatalogValue) : undefined;

// Each known member's reading: the value to keep, or undefined for the default.
const readers = new Map<string, (value: unknown) => unknown>([
  ["favorites", texts],
  ["hidden", texts],
  ["shown", texts],
  ["customButtons", (value) => recordOf(value, texts)],
  ["formValues", (value) => recordOf(value, (fields) => recordOf(fields, formValue))],
  ["demo", (value) => (typeof value === "boolean" ? value : undefined)],
  ["language", (value) => (typeof value === "string" ? value : undefined)],
  ["buttonScanAsked", (value) => (typeof value === "boolean" ? value : undefined)],
  ["cache", (value) => (isDeviceList(value) && typeof (value as Partial<CachedList>).at === "number" ? value : undefined)],
]);

function keepAside(text: string): void {
  try {
    localStorage.setItem(damagedPrefsKey, text);
  } catch {
    // Storage that refuses this refuses the next save too: the text stays in place.
  }
}

/**
 * The stored record laid over the defaults. A member of the wrong type takes
 * its default; text that cannot be read at all gives the defaults. Either way
 * the stored text is first kept aside under `damagedPrefsKey`.
 */
export function loadPrefs(): Prefs {
  const prefs = defaults();
  let text: string | null;
  try {
    text = localStorage.getItem(prefsKey);
  } catch {
    return prefs;
  }
  if (text === null) return prefs;
  let stored: unknown;
  try {
    stored = JSON.parse(text);
  } catch {
    stored = undefined;
  }
  if (!isRecord(stored)) {
    keepAside(text);
    return prefs;
  }
  let repaired = false;
  for (const [name, value] of Object.entries(stored)) {
    const reader = readers.get(name);
    const kept = reader === undefined ? value : reader(value);
    if (kept === undefined || JSON.stringify(kept) !== JSON.stringify(value)) repaired = true;
    if (kept !== undefined) setOwn(prefs, name, kept);
  }
  if (repaired) keepAside(text);
  return prefs;
}

/** The page's one preferences record. */
export const prefs: Prefs = loadPrefs();

/** Tells the user that changes to the settings will not be kept. */
export function tellSettingsNotSaved(): void {
  showToast(translate("Couldn't save your settings on this computer."), "error");
}

/**
 * Writes the whole record. When storage refuses (full, or not available) the
 * change stays in memory, the user sees why in an error toast, and the
 * caller learns it from the result; nothing is thrown.
 */
export function savePrefs(): boolean {
  try {
    localStorage.setItem(prefsKey, JSON.stringify(prefs));
    return true;
  } catch {
    tellSettingsNotSaved();
    return false;
  }
}

/** `list` without `id`, and with it at the end when `add` is set. */
export function toggleInList(list: readonly string[], id: string, add: boolean): string[] {
  const rest = list.filter((item) => item !== id);
  return add ? [...rest, id] : rest;
}

/** Hidden-by-default devices show only when shown; all others unless hidden. */
export function isVisible(device: Device, profile: DeviceProfile = lookupProfile(device.kind, device.type)): boolean {
  return profile.hiddenByDefault ? prefs.shown.includes(device.id) : !prefs.hidden.includes(device.id);
}
