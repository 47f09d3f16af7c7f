// The page's language: lookup with placeholders, plurals, display words of
// status values, localisation of resolved device profiles, and the current
// language (chosen by app/language.ts).
import { Translations } from "./translations";

/** The languages the page speaks, in the order the language selector lists them. */
export const Languages = [
  { code: "en", name: "English" },
  { code: "es", name: "Español" },
  { code: "ja", name: "日本語" },
] as const;

export type LanguageCode = (typeof Languages)[number]["code"];

/** Values for the placeholders of a text, by placeholder name. */
export type Params = Readonly<Record<string, string | number>>;

// English is the key itself, so only the other languages have a column.
const columnOf = new Map<string, 1 | 2>([
  ["es", 1],
  ["ja", 2],
]);
const rowOf = new Map(Translations.map((row) => [row[0], row]));
const placeholder = /\{(\w+)\}/g;
const translatedMembers = new Set(["label", "onLabel", "offLabel", "confirm"]);

let current: string = "en";

function lookup(key: string): string | undefined {
  const column = columnOf.get(current);
  if (column === undefined) return undefined;
  return rowOf.get(key)?.[column] || undefined;
}

/**
 * The text of `key` in the current language (the key itself when it has no
 * translation), with each placeholder named in `params` filled in one pass:
 * inserted text is never scanned again, and unnamed placeholders stay as written.
 */
export function translate(key: string, params: Params = {}): string {
  return (lookup(key) ?? key).replace(placeholder, (whole, name: string) =>
    Object.hasOwn(params, name) ? String(params[name]) : whole,
  );
}

/** The singular text when `n` is exactly 1, else the plural, with `{n}` filled. */
export function translatePlural(n: number, singular: string, plural: string): string {
  return translate(n === 1 ? singular : plural, { n });
}

/**
 * The display word of a status value. A "state:" row wins where the status
 * reads differently from the same English word used as an action ("Open").
 */
export function stateWord(word: string): string {
  return lookup(`state:${word}`) ?? translate(word);
}

/**
 * A copy of a resolved profile, or any part of one, with its labels,
 * confirmations and display words translated. Confirmations keep "{name}" for
 * when they are shown. In English the very same value comes back.
 */
export function localizeProfile<T>(value: T): T {
  return current === "en" ? value : (localize(value) as T);
}

function localize(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(localize);
  if (!isRecord(value)) return value;
  // fromEntries defines own members, so a "__proto__" key stays a plain member.
  return Object.fromEntries(Object.entries(value).map(([name, member]) => [name, localizeMember(name, member)]));
}

function localizeMember(name: string, member: unknown): unknown {
  if (translatedMembers.has(name) && typeof member === "string") return translate(member);
  if (name === "map" && isRecord(member)) {
    return Object.fromEntries(
      Object.entries(member).map(([status, word]) => [status, typeof word === "string" ? stateWord(word) : word]),
    );
  }
  return localize(member);
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The language a tag such as "es-419" or "ja_JP.UTF-8" names, else English. */
export function detectLanguage(tag: string): LanguageCode {
  const primary = tag.toLowerCase().split(/[-_.]/)[0];
  return Languages.find(({ code }) => code === primary)?.code ?? "en";
}

/**
 * Makes `code` the current language and the page's `lang`. A code without a
 * column (only a hand-edited store holds one) shows English texts.
 */
export function setLanguage(code: string): void {
  current = code;
  document.documentElement.lang = code;
}
