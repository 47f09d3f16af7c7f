// Readouts: a status value as the card shows it, with its unit, display
// word and alert; the automatic readouts of devices the catalog does not
// know; and the readable form of status words and field names.
import type { Readout } from "../catalog/types";
import type { StatusRecord } from "./backends/backend";
import { ownMember, sameValue } from "./controls/values";
import { fixedText, readoutValueText, textForm } from "./format";
import { stateWord, translate } from "./i18n";

/** One readout as the card shows it. */
export interface ReadoutView {
  readonly label: string;
  readonly text: string;
  readonly alert: boolean;
  readonly primary: boolean;
  readonly advanced: boolean;
}

/** Status members that say which device answered, never values to show. */
const identityFields: ReadonlySet<string> = new Set(["deviceId", "deviceType", "hubDeviceId", "deviceName", "version"]);

/**
 * A word of SwitchBot's as a reader writes it: "ChargeDone" as Charge done,
 * "onlineStatus" as Online status. A text with a blank, or shorter than three
 * characters, stays as it is.
 */
export function humanize(text: string): string {
  if (/\s/.test(text) || text.length < 3) return text;
  const spaced = text.replace(/([a-z])(?=[A-Z])/g, "$1 ").replaceAll("_", " ").toLowerCase();
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}

function valueText(readout: Readout, value: string | number | boolean): string {
  const key = textForm(value);
  // Own members only: the status value "toString" is not a display word.
  if (readout.map !== undefined && Object.hasOwn(readout.map, key)) return readout.map[key]!;
  if (typeof value === "number") {
    const number = readout.decimals === undefined ? key : fixedText(value, readout.decimals);
    return readoutValueText(number, readout.unit);
  }
  if (typeof value === "boolean") return translate(value ? "Yes" : "No");
  return readoutValueText(stateWord(humanize(value)), readout.unit);
}

function isAlert(readout: Readout, value: string | number | boolean): boolean {
  if (readout.alertValues?.some((listed) => sameValue(value, listed))) return true;
  return readout.alertAbove !== undefined && typeof value === "number" && value > readout.alertAbove;
}

/** The readout as shown with this status, or none while the status lacks a plain value for it. */
export function readoutView(readout: Readout, status: StatusRecord | undefined): ReadoutView | undefined {
  const value = ownMember(status, readout.field);
  if (typeof value !== "string" && typeof value !== "number" && typeof value !== "boolean") return undefined;
  return {
    label: readout.label,
    text: valueText(readout, value),
    alert: isAlert(readout, value),
    primary: readout.primary ?? false,
    advanced: readout.advanced ?? false,
  };
}

/** One plain readout per status member, in the status's order, less identities, nulls, records and lists. */
export function automaticReadouts(status: StatusRecord | undefined): Readout[] {
  if (status === undefined) return [];
  return Object.entries(status)
    .filter(([field, value]) => !identityFields.has(field) && value !== null && typeof value !== "object")
    .map(([field]) => ({ field, label: translate(humanize(field)) }));
}
