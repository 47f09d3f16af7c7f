// @vitest-environment happy-dom
import { beforeEach, describe, expect, it } from "vitest";
import type { CustomButtonsControl } from "../../catalog/types";
import { dropAllUnapplied } from "../app/place";
import type { CommandBody } from "../backends/backend";
import { idRecord, type Prefs } from "../prefs";
import type { ControlContext } from "./context";
import { renderCustomButtons } from "./custom-buttons";

const tv = { id: "IR1", name: "Living Room TV", kind: "infrared", type: "TV" } as const;
const extra: CustomButtonsControl = { kind: "customButtons", label: "Extra buttons", collapsed: true };
const mine: CustomButtonsControl = { kind: "customButtons", label: "My buttons" };

let prefs: Prefs;
let runs: [string, CommandBody][];
let saves: number;
let busy: Set<string>;

function render(control: CustomButtonsControl, names?: string[]): HTMLElement {
  if (names !== undefined) prefs.customButtons[tv.id] = names;
  const context: ControlContext = {
    device: tv,
    status: undefined,
    prefs,
    savePrefs: () => ((saves += 1), true),
    isBusy: (key) => busy.has(key),
    run: (key, body) => runs.push([key, body]),
    rerender: () => undefined,
  };
  const element = renderCustomButtons(context, control);
  document.body.replaceChildren(element);
  return element;
}

const shown = (selector: string) => [...document.querySelectorAll(selector)].map((element) => element.textContent);
const click = (selector: string) => document.querySelector<HTMLElement>(selector)!.click();

function type(text: string): void {
  document.querySelector<HTMLInputElement>(".pair.grow input")!.value = text;
  click(".pair.grow .btn");
}

beforeEach(() => {
  // Every test starts on a fresh screen, where no editor was opened yet.
  dropAllUnapplied();
  prefs = { favorites: [], hidden: [], shown: [], customButtons: idRecord(), formValues: idRecord(), demo: false };
  runs = [];
  saves = 0;
  busy = new Set();
});

describe("the custom buttons control", () => {
  it("collapsed without names shows only the link, which opens the editor", () => {
    render(extra);
    expect(shown("button")).toEqual(["+ Extra buttons from your SwitchBot app"]);
    click(".link");
    expect(shown(".row-label")).toEqual(["Extra buttons"]);
    expect(shown(".row .link")).toEqual(["Done"]);
    expect(document.querySelector<HTMLInputElement>(".pair.grow input")?.maxLength).toBe(300);
  });

  it("opens with the editor when a remote's own list is empty", () => {
    render(mine);
    expect(document.querySelector(".pair.grow input")).not.toBeNull();
    expect(shown(".hint")).toHaveLength(1);
  });

  it("adds typed names once each, case counting, and keeps text that adds nothing", () => {
    render(mine);
    type("Up, Down ;OK,,Up");
    expect(prefs.customButtons.IR1).toEqual(["Up", "Down", "OK"]);
    expect(document.querySelector<HTMLInputElement>(".pair.grow input")?.value).toBe("");
    type("up");
    expect(prefs.customButtons.IR1).toEqual(["Up", "Down", "OK", "up"]);
    expect(saves).toBe(2);
    type("Down, ;OK");
    expect(saves).toBe(2);
    expect(document.querySelector<HTMLInputElement>(".pair.grow input")?.value).toBe("Down, ;OK");
    // In the editor the names are chips that only come off.
    expect(shown(".custom-btn .chip-static")).toEqual(["Up", "Down", "OK", "up"]);
    expect(document.querySelector(".custom-btn .icon-btn")?.getAttribute("aria-label")).toBe("Remove Up");
    click(".custom-btn .icon-btn");
    expect(prefs.customButtons.IR1).toEqual(["Down", "OK", "up"]);
    expect(runs).toEqual([]);
  });

  it("lays the arrows out as a D-pad with the navigation row under it and the rest below", () => {
    render(extra, ["Up", "Down", "Left", "Right", "OK", "Back", "Netflix"]);
    expect(shown(".row .link")).toEqual(["Edit"]);
    const cells = [...document.querySelectorAll(".dpad > *")].map((cell) => cell.className);
    expect(cells).toEqual(["", "dpad-btn up", "", "dpad-btn left", "dpad-btn ok", "dpad-btn right", "", "dpad-btn down", ""]);
    expect(shown(".button-grid.nav-row .btn")).toEqual(["Back"]);
    expect(shown(".button-grid:not(.nav-row) .btn")).toEqual(["Netflix"]);
  });

  it("shows OK for the name that fills the centre and presses that name", () => {
    render(extra, ["Up", "Select"]);
    const ok = document.querySelector<HTMLButtonElement>(".dpad-btn.ok")!;
    expect([ok.textContent, ok.title]).toEqual(["OK", "Select"]);
    expect(document.querySelectorAll(".dpad-btn")).toHaveLength(2);
    ok.click();
    expect(runs).toEqual([["IR1:custom:Select", { command: "Select", parameter: "default", commandType: "customize" }]]);
  });

  it("without two D-pad positions lists every name in saved order, and disables a busy one", () => {
    busy.add("IR1:custom:Menu");
    render(extra, ["Enter", "Menu"]);
    expect(document.querySelector(".dpad")).toBeNull();
    expect(shown(".button-grid .btn")).toEqual(["Enter", "Menu"]);
    expect([...document.querySelectorAll<HTMLButtonElement>(".button-grid .btn")].map((b) => b.disabled)).toEqual([false, true]);
  });
});
