// What the controls share that needs no page: reading a status member,
// comparing status values with catalog values, the showIf test, command
// bodies, filling a placeholder, and the picker's choice of form.
import type { CatalogValue, Option, ShowIf, ToggleControl } from "../../catalog/types";
import type { CommandBody } from "../backends/backend";
import { labelWidth, textForm } from "../format";

/**
 * The member `name` of a record, when the record has it as its own: a status
 * field named "toString" or "__proto__" is absent unless SwitchBot sent it.
 */
export function ownMember(record: Readonly<Record<string, unknown>> | undefined, name: string): unknown {
  return record !== undefined && Object.hasOwn(record, name) ? record[name] : undefined;
}

/**
 * Whether a status value matches a listed value: their text forms, lower-cased,
 * are equal (1 matches 1 and "1", "ON" matches "on"). An absent or null status
 * value, a record or a list matches nothing.
 */
export function sameValue(statusValue: unknown, listed: CatalogValue): boolean {
  if (!["string", "number", "boolean"].includes(typeof statusValue)) return false;
  return textForm(statusValue as CatalogValue).toLowerCase() === textForm(listed).toLowerCase();
}

const oppositeWords: ReadonlyMap<string, string> = new Map([
  ["on", "off"],
  ["lock", "unlock"],
  ["locked", "unlocked"],
]);

/** The status value that means "off" where `onValue` means "on". */
export function oppositeOf(onValue: CatalogValue): CatalogValue {
  if (typeof onValue === "number") return 0;
  if (typeof onValue === "boolean") return false;
  return oppositeWords.get(onValue.toLowerCase()) ?? "off";
}

/**
 * Where a toggle stands by the status: "unknown" while the status lacks its
 * field (or it has none), "on" or "off" when the field holds one of its on
 * values or their opposites, "unplaced" for anything else (a lock that is
 * jammed), which is neither.
 */
export function toggleReading(
  control: ToggleControl,
  status: Readonly<Record<string, unknown>> | undefined,
): "on" | "off" | "unknown" | "unplaced" {
  const state = control.state;
  if (state === undefined || status === undefined || !Object.hasOwn(status, state.field)) return "unknown";
  const value = status[state.field];
  if (state.on.some((listed) => sameValue(value, listed))) return "on";
  if (state.on.some((listed) => sameValue(value, oppositeOf(listed)))) return "off";
  return "unplaced";
}

/**
 * Whether a control or form field with this condition is shown, given the
 * values it is tested against. Without values the field is absent: an `in`
 * list then hides, a `notIn` list shows. With both lists only `in` counts.
 */
export function showIfHolds(
  condition: ShowIf | undefined,
  values: Readonly<Record<string, unknown>> | undefined,
): boolean {
  if (condition === undefined) return true;
  const present = values !== undefined && Object.hasOwn(values, condition.field);
  const value = ownMember(values, condition.field);
  if (condition.in !== undefined) return present && condition.in.some((listed) => sameValue(value, listed));
  if (condition.notIn !== undefined) return !present || !condition.notIn.some((listed) => sameValue(value, listed));
  return true;
}

/** The body of an ordinary command; "default" stands for a missing parameter (an empty text is sent). */
export function commandBody(command: string, parameter?: CommandBody["parameter"]): CommandBody {
  return { command, parameter: parameter ?? "default", commandType: "command" };
}

/** `template` with every "{key}" replaced by `value` as it stands: no "$&" or other pattern is expanded. */
export function fillIn(template: string, key: string, value: string): string {
  return template.replaceAll(`{${key}}`, () => value);
}

/** A catalog confirmation with the device's name filled in; none when the catalog asks for none. */
export function confirmation(question: string | undefined, deviceName: string): string | undefined {
  return question === undefined ? undefined : fillIn(question, "name", deviceName);
}

/**
 * Whether a picker shows segmented buttons rather than a drop-down: at most
 * five options whose labels are each at most 9 wide, or 6 wide when there are
 * exactly five.
 */
export function pickerIsSegmented(options: readonly Option[]): boolean {
  if (options.length > 5) return false;
  const widest = options.length === 5 ? 6 : 9;
  return options.every((option) => labelWidth(option.label) <= widest);
}
