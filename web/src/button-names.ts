// The names of custom infrared buttons: splitting what the user typed, the
// common names a scan tries and how it spells them, and where saved names go
// on a remote's card (a D-pad, the row under it, the rest).
import type { CommandBody } from "./backends/backend";

/** What the scan tries on every remote, in this order; sent as written, never translated. */
export const commonButtonNames: readonly string[] = [
  "Up",
  "Down",
  "Left",
  "Right",
  "OK",
  "Back",
  "Home",
  "Menu",
  "Enter",
  "Select",
  "Return",
  "Exit",
  "Source",
  "Input",
  "Mute",
  "Info",
  "Guide",
  "Settings",
  "HDMI 1",
  "HDMI 2",
  "HDMI 3",
  "HDMI 4",
  "Netflix",
  "YouTube",
  "Play",
  "Pause",
  "Stop",
];

export type DpadPosition = "up" | "down" | "left" | "right" | "ok";

/** The lower-case names that fill each D-pad position. */
export const dpadNames: ReadonlyMap<DpadPosition, readonly string[]> = new Map([
  ["up", ["up"]],
  ["down", ["down"]],
  ["left", ["left"]],
  ["right", ["right"]],
  ["ok", ["ok", "enter", "select", "confirm"]],
]);

/** The lower-case names of the row under the D-pad. */
export const navRowNames: readonly string[] = ["back", "return", "exit", "home", "menu", "source", "input"];

/** The body that presses a custom button: its name exactly as saved. */
export function customizeBody(name: string): CommandBody {
  return { command: name, parameter: "default", commandType: "customize" };
}

/** The names in a text cut at commas, semicolons and line breaks; blanks at the ends dropped, each name once. */
export function splitButtonNames(text: string): string[] {
  const pieces = text.split(/[,;\r\n]/).map((piece) => piece.trim());
  return [...new Set(pieces.filter((piece) => piece !== ""))];
}

/** `saved` followed by the names of `added` that it lacks (exact comparison), each once. */
export function withNames(saved: readonly string[], added: readonly string[]): string[] {
  return [...new Set([...saved, ...added])];
}

export interface ScanCandidate {
  readonly name: string;
  /** As listed, in lower case, without its first blank; each spelling once. */
  readonly spellings: readonly string[];
}

/** Whether a remote has the candidate saved already, in any of its spellings, case aside. */
export function isSaved(saved: readonly string[], candidate: ScanCandidate): boolean {
  const spellings = new Set(candidate.spellings.map((spelling) => spelling.toLowerCase()));
  return saved.some((name) => spellings.has(name.toLowerCase()));
}

/** The common names a remote lacks, each with the spellings to try. */
export function scanCandidates(saved: readonly string[]): ScanCandidate[] {
  return commonButtonNames
    .map((name) => ({ name, spellings: [...new Set([name, name.toLowerCase(), name.replace(" ", "")])] }))
    .filter((candidate) => !isSaved(saved, candidate));
}

export interface ButtonLayout {
  /** The D-pad's filled positions; absent when fewer than two are filled. */
  readonly dpad?: ReadonlyMap<DpadPosition, string>;
  /** Under the D-pad: navigation names not on it, in saved order. */
  readonly navRow: readonly string[];
  /** Every other name, in saved order; all names when there is no D-pad. */
  readonly others: readonly string[];
}

export function layoutButtons(names: readonly string[]): ButtonLayout {
  const word = (name: string) => name.trim().toLowerCase();
  const dpad = new Map<DpadPosition, string>();
  for (const [position, words] of dpadNames) {
    const name = names.find((candidate) => words.includes(word(candidate)));
    if (name !== undefined) dpad.set(position, name);
  }
  if (dpad.size < 2) return { navRow: [], others: [...names] };
  const onPad = new Set(dpad.values());
  const navRow = names.filter((name) => !onPad.has(name) && navRowNames.includes(word(name)));
  const others = names.filter((name) => !onPad.has(name) && !navRow.includes(name));
  return { dpad, navRow, others };
}
