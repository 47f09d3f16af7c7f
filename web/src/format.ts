// Values as text: numbers in their shortest decimal form or with a fixed
// count of digits, units after numbers, the number a status value stands for,
// and the two notations of a colour. No page, no state.

/** A status or catalog value that has a text form. */
export type Scalar = string | number | boolean;

/**
 * The text form of a value: a number in its shortest decimal writing that
 * reads back as the same number, true and false as words, a text as itself.
 */
export function textForm(value: Scalar): string {
  return String(value);
}

// The value times 10^digits, worked out on its decimal writing: 1.005 is
// stored as 1.00499…, yet moving its point two places must give 100.5.
function shiftPoint(value: number, digits: number): number {
  const [mantissa, exponent = "0"] = String(value).split("e");
  return Number(`${mantissa}e${Number(exponent) + digits}`);
}

/**
 * The number with exactly `digits` digits after the point; a value half-way
 * between two such texts (as written) rounds away from zero.
 */
export function fixedText(value: number, digits: number): string {
  if (!Number.isFinite(value)) return String(value);
  const magnitude = shiftPoint(Math.round(shiftPoint(Math.abs(value), digits)), -digits);
  const text = magnitude.toFixed(digits);
  return value < 0 && magnitude !== 0 ? `-${text}` : text;
}

/** The number rounded to two digits after the point, halves up. */
export function roundToHundredths(value: number): number {
  if (!Number.isFinite(value)) return value;
  return shiftPoint(Math.round(shiftPoint(value, 2)), -2);
}

function withUnit(text: string, unit: string | undefined, tight: readonly string[]): string {
  if (!unit) return text;
  return tight.includes(unit) ? `${text}${unit}` : `${text} ${unit}`;
}

/** A control's value with its unit: "%" right after the number, any other after a blank (20.5 °C). */
export function controlValueText(text: string, unit?: string): string {
  return withUnit(text, unit, ["%"]);
}

/** A readout's value with its unit: "%" and "°C" right after the number (21.5°C), any other after a blank. */
export function readoutValueText(text: string, unit?: string): string {
  return withUnit(text, unit, ["%", "°C"]);
}

const decimalNumber = /^[+-]?(\d+\.?\d*|\.\d+)$/;

/**
 * The number a value stands for: a number itself; a text that spells a
 * decimal number (blanks at both ends dropped, the empty text as 0); true as
 * 1, false and null as 0. Anything else stands for none.
 */
export function numericValue(value: unknown): number | undefined {
  if (typeof value === "number") return value;
  if (typeof value === "boolean") return value ? 1 : 0;
  if (value === null) return 0;
  if (typeof value !== "string") return undefined;
  const text = value.trim();
  if (text === "") return 0;
  return decimalNumber.test(text) ? Number(text) : undefined;
}

/** The room a label takes in a picker: 2 for each code point above U+2E7F (CJK), 1 for any other. */
export function labelWidth(label: string): number {
  let width = 0;
  for (const character of label) width += character.codePointAt(0)! > 0x2e7f ? 2 : 1;
  return width;
}

const white = "#ffffff";

/**
 * A SwitchBot colour ("255:59:48") as "#" and six lower-case hexadecimal
 * digits. Anything but three numbers (an empty part reading as 0) is white;
 * each number is clamped into 0..255 and rounded to a whole channel.
 */
export function rgbToHex(value: unknown): string {
  const text = typeof value === "string" || typeof value === "number" ? textForm(value) : "";
  const parts = text.split(":");
  if (parts.length !== 3) return white;
  const channels = parts.map(numericValue);
  if (channels.some((channel) => channel === undefined || !Number.isFinite(channel))) return white;
  const hex = channels.map((channel) =>
    Math.round(Math.min(255, Math.max(0, channel!)))
      .toString(16)
      .padStart(2, "0"),
  );
  return `#${hex.join("")}`;
}

const hexColour = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i;

/** "#ff3b30" (the "#" optional) as the SwitchBot colour "255:59:48"; anything else as white. */
export function hexToRgb(hex: string): string {
  const match = hexColour.exec(hex);
  if (match === null) return "255:255:255";
  return match
    .slice(1)
    .map((pair) => parseInt(pair, 16))
    .join(":");
}
