// @vitest-environment happy-dom
// The controls as a card builds them, against a recording context: what each
// shows for a status, and exactly what it sends, under which busy key.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { lookupProfile } from "../../catalog/resolve";
import type { CatalogValue, Control, DeviceKind, FormControl } from "../../catalog/types";
import { dropAllUnapplied } from "../app/place";
import type { CommandBody, Device, StatusRecord } from "../backends/backend";
import type { SendOptions } from "../flows";
import { setLanguage } from "../i18n";
import { idRecord, type Prefs } from "../prefs";
import type { ControlContext } from "./context";
import { renderControl } from "./index";
import { renderToggle } from "./toggle";

interface Sent {
  key: string;
  body: CommandBody;
  options: SendOptions | undefined;
}

interface Recording extends ControlContext {
  readonly sent: Sent[];
  readonly busy: Set<string>;
  saves: number;
  refuseSaves: boolean;
}

function recording(status?: StatusRecord, device: Partial<Device> = {}, prefs?: Prefs): Recording {
  const context: Recording = {
    device: { id: "D1", name: "Front Door", kind: "physical", type: "", ...device },
    status,
    prefs: prefs ?? { favorites: [], hidden: [], shown: [], customButtons: idRecord(), formValues: idRecord(), demo: true },
    sent: [],
    busy: new Set(),
    saves: 0,
    refuseSaves: false,
    savePrefs: () => {
      context.saves += 1;
      return !context.refuseSaves;
    },
    isBusy: (key) => context.busy.has(key),
    run: (key, body, options) => context.sent.push({ key, body, options }),
    rerender: () => {},
  };
  return context;
}

/** The catalog's control of that label for a device type. */
function control<K extends Control["kind"]>(type: string, label: string, kind: DeviceKind = "physical") {
  const found = lookupProfile(kind, type).controls.find((candidate) => candidate.label === label);
  if (found === undefined) throw new Error(`${type} has no control ${label}`);
  return found as Extract<Control, { kind: K }>;
}

function draw(context: ControlContext, of: Control): HTMLElement {
  const element = renderControl(context, of);
  if (element === undefined) throw new Error(`${of.kind} drew nothing`);
  document.body.replaceChildren(element);
  return element;
}

const all = (element: Element, selector: string) => [...element.querySelectorAll<HTMLElement>(selector)];
const one = <T extends HTMLElement = HTMLElement>(element: Element, selector: string) => {
  const found = element.querySelector<T>(selector);
  if (found === null) throw new Error(`no ${selector}`);
  return found;
};
const textOf = (element: Element, selector: string) => all(element, selector).map((item) => item.textContent);
function change(input: HTMLInputElement | HTMLSelectElement, value?: string): void {
  if (value !== undefined) input.value = value;
  input.dispatchEvent(new Event("change"));
}

afterEach(() => {
  setLanguage("en");
  vi.useRealTimers();
  // Every test starts on a fresh screen: no choice of an earlier one is left.
  dropAllUnapplied();
});

describe("toggle", () => {
  it("shows On and Off before the status and a switch after it, compact without the row", () => {
    const power = control<"toggle">("Color Bulb", "Power");
    const before = draw(recording(), power);
    expect(textOf(before, ".row-label")).toEqual(["Power"]);
    expect(textOf(before, ".pair .btn")).toEqual(["On", "Off"]);
    const after = draw(recording({ power: "ON" }), power);
    expect(one<HTMLInputElement>(after, "input.switch").checked).toBe(true);
    expect(one(after, "input.switch").getAttribute("aria-label")).toBe("Power for Front Door");
    const compact = renderToggle(recording({ power: "off" }), power, true);
    expect(compact.matches("input.switch")).toBe(true);
    expect(renderToggle(recording(), power, true).className).toBe("pair");
  });

  it.each<[string, string, StatusRecord, string, string, unknown]>([
    ["a relay channel", "Relay Switch 2PM", { switch1Status: 1 }, "Channel 1", "D1:turnOff1", { switch1Status: 0 }],
    ["a child lock bound to true", "Humidifier2", { childLock: true }, "Child lock", "D1:setChildLockfalse", { childLock: false }],
    ["a power field bound to on", "Color Bulb", { power: "on" }, "Power", "D1:turnOff", { power: "off" }],
  ])("switching %s off sends its off side and sets the field at once on success", (_case, type, status, label, key, optimistic) => {
    const context = recording(status);
    const input = one<HTMLInputElement>(draw(context, control(type, label)), "input.switch");
    input.checked = false;
    change(input);
    // The switch waits for the status to move.
    expect(input.checked).toBe(true);
    expect(context.sent).toHaveLength(1);
    expect(context.sent[0]!.key).toBe(key);
    expect(context.sent[0]!.options?.optimistic).toEqual(optimistic);
  });

  it("sends a relay channel's parameter, and is disabled while either side is busy", () => {
    const context = recording({ switch1Status: 0 });
    const channel = control("Relay Switch 2PM", "Channel 1");
    one(draw(context, channel), "input.switch").click();
    expect(context.sent[0]!.body).toEqual({ command: "turnOn", parameter: "1", commandType: "command" });
    expect(context.sent[0]!.options?.optimistic).toEqual({ switch1Status: 1 });
    context.busy.add("D1:turnOn1");
    expect(one<HTMLInputElement>(draw(context, channel), "input.switch").disabled).toBe(true);
    context.busy.clear();
    context.busy.add("D1:turnOff1");
    expect(one<HTMLInputElement>(draw(context, channel), "input.switch").disabled).toBe(true);
  });

  it("asks before unlocking, with the name as typed, and reads Locked or Unlocked", () => {
    const lock = control("Smart Lock Pro", "Lock");
    const context = recording({ lockState: "locked" }, { name: "Front $& {name}" });
    const element = draw(context, lock);
    expect(textOf(element, ".row-label")).toEqual(["Locked"]);
    one(element, "input.switch").click();
    expect(context.sent[0]!.options?.confirm).toBe("Unlock Front $& {name}?");
    expect(context.sent[0]!.options?.optimistic).toEqual({ lockState: "unlock" });
    expect(textOf(draw(recording({ lockState: "unlocked" }), lock), ".row-label")).toEqual(["Unlocked"]);
  });

  it("sends a stateless remote's sides from its two buttons, without optimistic values", () => {
    const context = recording(undefined, { kind: "infrared" });
    const [on, off] = all(draw(context, control("TV", "Power", "infrared")), ".pair .btn");
    expect(on!.title).toBe("On");
    on!.click();
    off!.click();
    expect(context.sent.map(({ key, body, options }) => [key, body.command, options?.optimistic])).toEqual([
      ["D1:turnOn", "turnOn", undefined],
      ["D1:turnOff", "turnOff", undefined],
    ]);
  });
});

describe("button", () => {
  it("sends its command with its parameter, after a confirmation where the catalog asks", () => {
    const context = recording(undefined, { name: "Garage $1" });
    const open = draw(context, control("Garage Door Opener", "Open"));
    expect(open.textContent).toBe("Open");
    open.click();
    draw(context, control("Roller Shade", "Close")).click();
    expect(context.sent).toEqual([
      { key: "D1:turnOn", body: { command: "turnOn", parameter: "default", commandType: "command" }, options: { confirm: "Open Garage $1?" } },
      { key: "D1:setPosition100", body: { command: "setPosition", parameter: "100", commandType: "command" }, options: { confirm: undefined } },
    ]);
    context.busy.add("D1:setPosition100");
    expect((draw(context, control("Roller Shade", "Close")) as HTMLButtonElement).disabled).toBe(true);
    expect(all(draw(context, control("TV", "Vol +", "infrared")), "svg")).toHaveLength(1);
  });
});

describe("numeric controls", () => {
  it("a slider shows the status, follows the drag and sends once, on release", () => {
    const context = recording({ slidePosition: 40 });
    const element = draw(context, control("Curtain3", "Closed"));
    const input = one<HTMLInputElement>(element, "input[type=range]");
    expect(textOf(element, ".row-value")).toEqual(["40%"]);
    expect([input.min, input.max, input.step, input.value]).toEqual(["0", "100", "1", "40"]);
    input.value = "55";
    input.dispatchEvent(new Event("input"));
    expect(textOf(element, ".row-value")).toEqual(["55%"]);
    expect(context.sent).toEqual([]);
    change(input);
    expect(context.sent).toEqual([
      {
        key: "D1:setPosition",
        body: { command: "setPosition", parameter: "0,ff,55", commandType: "command" },
        options: { optimistic: { slidePosition: 55 } },
      },
    ]);
  });

  it.each<[string, string, string, StatusRecord | undefined, string]>([
    ["a warmth slider keeps a value above 100", "Color Bulb", "Warmth", { colorTemperature: 3000 }, "3000 K"],
    ["a numeric text counts", "Color Bulb", "Brightness", { brightness: " 80 " }, "80%"],
    ["without a status: the middle, halves up", "Color Bulb", "Brightness", undefined, "51%"],
    ["an unreadable status: the middle", "Color Bulb", "Brightness", { brightness: "bright" }, "51%"],
    ["a stepper with a fractional step: one digit", "Smart Radiator Thermostat", "Target", { temperature: 19.5 }, "20.0 °C"],
  ])("%s", (_case, type, label, status, text) => {
    const element = draw(recording(status), control(type, label));
    expect(textOf(element, ".row-value")).toEqual([text]);
    const range = element.querySelector<HTMLInputElement>("input[type=range]");
    if (range !== null) expect(range.value).toBe(text.replace(/\D+$/, ""));
  });

  it("a stepper sends 700 ms after the last of a run of presses, and stays within its bounds", () => {
    vi.useFakeTimers();
    const context = recording();
    const target = control("Smart Radiator Thermostat", "Target");
    const element = draw(context, target);
    const [lower, raise] = all(element, ".stepper .btn");
    expect([lower!.getAttribute("aria-label"), raise!.getAttribute("aria-label")]).toEqual(["Lower Target", "Raise Target"]);
    for (let press = 0; press < 3; press++) {
      raise!.click();
      vi.advanceTimersByTime(600);
    }
    expect(textOf(element, ".row-value")).toEqual(["21.5 °C"]);
    expect(context.sent).toEqual([]);
    vi.advanceTimersByTime(100);
    expect(context.sent.map(({ key, body }) => [key, body.parameter])).toEqual([["D1:setManualModeTemperature", "21.5"]]);
    // The next render starts again from the default.
    expect(textOf(draw(context, target), ".row-value")).toEqual(["20.0 °C"]);

    const atMax = draw(context, { ...target, default: 35 } as Control);
    one(atMax, ".stepper .btn:last-child").click();
    expect(textOf(atMax, ".row-value")).toEqual(["35.0 °C"]);
    vi.advanceTimersByTime(700);
    expect(context.sent.at(-1)!.body.parameter).toBe("35");
  });

  it("a number box sends only a whole number within its bounds, on Go or Enter", () => {
    const context = recording(undefined, { kind: "infrared" });
    const element = draw(context, control("TV", "Go to channel", "infrared"));
    const input = one<HTMLInputElement>(element, "input.num");
    const go = one(element, ".btn");
    expect([input.value, input.min, input.max]).toEqual(["", "1", "9999"]);
    for (const entry of ["", "0", "10000", "12.5", "abc"]) {
      input.value = entry;
      go.click();
    }
    expect(context.sent).toEqual([]);
    input.value = "12";
    go.click();
    input.value = "9999";
    input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter" }));
    expect(context.sent.map(({ key, body }) => [key, body.parameter])).toEqual([
      ["D1:SetChannel", "12"],
      ["D1:SetChannel", "9999"],
    ]);
  });
});

describe("select", () => {
  it("sends a number as its text, or inside a record under paramKey", () => {
    const context = recording({});
    const mode = draw(context, control("Smart Radiator Thermostat", "Mode"));
    change(one<HTMLSelectElement>(mode, "select"), "3");
    const effect = draw(context, control("RGBICWW Strip Light", "Effect"));
    change(one<HTMLSelectElement>(effect, "select"), "4");
    expect(context.sent).toEqual([
      { key: "D1:setMode", body: { command: "setMode", parameter: "3", commandType: "command" }, options: { optimistic: { mode: "3" } } },
      {
        key: "D1:setLightEffect",
        body: { command: "setLightEffect", parameter: { effectId: 4 }, commandType: "command" },
        options: { optimistic: undefined },
      },
    ]);
  });

  it("marks the current option, starts a drop-down without one on Choose…, and marks none for an unknown value", () => {
    const suction = control("K10+", "Suction");
    const segmented = draw(recording(), suction);
    expect(textOf(segmented, ".seg")).toEqual(["Quiet", "Standard", "Strong", "Max"]);
    expect(all(segmented, ".seg.active")).toEqual([]);

    const fanMode = control("Battery Circulator Fan", "Mode");
    const natural = one<HTMLSelectElement>(draw(recording({ mode: "NATURAL" }), fanMode), "select");
    expect(textOf(natural, "option")).toEqual(["Direct", "Natural", "Sleep", "Ultra quiet"]);
    expect(natural.selectedIndex).toBe(1);
    // No placeholder for a value that matches nothing (the browser test sees that none is marked).
    const unknown = one<HTMLSelectElement>(draw(recording({ mode: "turbo" }), fanMode), "select");
    expect(textOf(unknown, "option")).toEqual(["Direct", "Natural", "Sleep", "Ultra quiet"]);
    const none = one<HTMLSelectElement>(draw(recording({}), fanMode), "select");
    expect(textOf(none, "option")[0]).toBe("Choose…");
    expect([none.value, none.options[0]!.disabled]).toEqual(["", true]);

    const night = draw(recording({ nightStatus: 1 }), control("Battery Circulator Fan", "Night light"));
    expect(textOf(night, ".seg.active")).toEqual(["Bright"]);
  });

  it("in Japanese keeps five options of three CJK characters segmented", () => {
    setLanguage("ja");
    const labels = ["自動運", "冷房中", "除湿中", "送風中", "暖房中"];
    const five = { kind: "select", label: "x", command: "c", options: labels.map((label, value) => ({ label, value })) };
    expect(all(draw(recording(), five as Control), ".seg")).toHaveLength(5);
    five.options[0]!.label = "自動運転";
    expect(all(draw(recording(), five as Control), "select")).toHaveLength(1);
  });
});

describe("colour", () => {
  it.each<[unknown, string[]]>([
    ["255:59:48", ["#ff3b30"]],
    ["300:-5:0", []],
    ["", ["#ffffff"]],
    [undefined, ["#ffffff"]],
  ])("the status %j marks %j", (color, marked) => {
    const element = draw(recording(color === undefined ? {} : { color }), control("Color Bulb", "Color"));
    expect(all(element, ".swatch")).toHaveLength(10);
    expect(all(element, ".swatch.active").map((swatch) => swatch.getAttribute("aria-label"))).toEqual(
      marked.map((hex) => `Color ${hex}`),
    );
  });

  it("sends the swatch as SwitchBot's colour text", () => {
    const context = recording({ color: "1:1:1" });
    all(draw(context, control("Strip Light", "Color")), ".swatch")[7]!.click();
    expect(context.sent).toEqual([
      { key: "D1:setColor", body: { command: "setColor", parameter: "0:122:255", commandType: "command" }, options: { optimistic: { color: "0:122:255" } } },
    ]);
  });
});

describe("form", () => {
  const ac = (label = "Climate") => control<"form">("Air Conditioner", label, "infrared");

  it("applies the air conditioner's values as one text and shows them again next time", () => {
    const context = recording(undefined, { kind: "infrared" });
    const element = draw(context, ac());
    expect(textOf(element, ".btn.primary")).toEqual(["Apply"]);
    expect(textOf(element, ".row-value")).toEqual(["24 °C"]);
    one(element, ".stepper .btn:last-child").click();
    all(element, ".seg").find((seg) => seg.textContent === "Heat")!.click();
    one(element, ".btn.primary").click();
    expect(context.sent).toEqual([
      { key: "D1:setAll", body: { command: "setAll", parameter: "25,5,1,on", commandType: "command" }, options: undefined },
    ]);
    expect(context.prefs.formValues["D1:setAll"]).toEqual({ temp: 25, mode: 5, fan: 1 });
    expect(context.saves).toBe(1);
    const again = draw(context, ac());
    expect(textOf(again, ".row-value")).toEqual(["25 °C"]);
    expect(textOf(again, ".seg.active")).toEqual(["Heat", "Auto"]);
  });

  it("sends the command even when storage refuses to remember the values", () => {
    const context = recording(undefined, { kind: "infrared" });
    context.refuseSaves = true;
    one(draw(context, ac()), ".btn.primary").click();
    expect(context.saves).toBe(1);
    expect(context.sent).toHaveLength(1);
  });

  it("shows the fan level only in fan mode, at once, and sends it only then", () => {
    const context = recording({ mode: 2 });
    const element = draw(context, control("Air Purifier VOC", "Mode"));
    expect(textOf(element, ".field-label")).toEqual(["Mode"]);
    expect(textOf(element, ".btn.primary")).toEqual(["Apply mode"]);
    one(element, ".btn.primary").click();
    all(element, ".seg").find((seg) => seg.textContent === "Fan")!.click();
    expect(textOf(element, ".field-label")).toEqual(["Mode", "Fan level"]);
    one(element, ".btn.primary").click();
    expect(context.sent.map(({ body }) => body.parameter)).toEqual([{ mode: 2 }, { mode: 1, fanGear: 2 }]);
  });

  it("prefers remembered values to the device's status", () => {
    const context = recording({ mode: 3 });
    const mode = control("Evaporative Humidifier", "Mode");
    const chosen = () => {
      const select = one<HTMLSelectElement>(draw(context, mode), "select");
      return select.options[select.selectedIndex]?.textContent;
    };
    expect(chosen()).toBe("Level 2");
    context.prefs.formValues["D1:setMode"] = Object.assign(idRecord<CatalogValue>(), { mode: 8, target: 50 });
    expect(chosen()).toBe("Drying");
  });

  it("never remembers a form whose rememberLast is false; a stepper field stays within its bounds", () => {
    const context = recording();
    const form: FormControl = {
      kind: "form",
      label: "Level",
      command: "setLevel",
      param: "{level}",
      rememberLast: false,
      fields: [{ id: "level", kind: "stepper", label: "Level", default: 3, min: 1, max: 3, step: 1 }],
    };
    const element = draw(context, form);
    const raise = one(element, ".stepper .btn:last-child");
    expect(raise.getAttribute("aria-label")).toBe("Raise Level");
    raise.click();
    expect(textOf(element, ".row-value")).toEqual(["3"]);
    expect(context.sent).toEqual([]);
    one(element, ".btn.primary").click();
    expect(context.sent[0]!.body.parameter).toBe("3");
    expect(context.saves).toBe(0);
    expect(Object.keys(context.prefs.formValues)).toEqual([]);
  });

  it("reads Apply for the climate form in every language, Apply and the label otherwise", () => {
    setLanguage("es");
    expect(textOf(draw(recording(), ac("Climatización")), ".btn.primary")).toEqual(["Aplicar"]);
    expect(textOf(draw(recording(), control("K10+ Pro Combo", "Limpieza")), ".btn.primary")).toEqual([
      "Aplicar limpieza",
    ]);
    setLanguage("ja");
    expect(textOf(draw(recording(), ac("空調")), ".btn.primary")).toEqual(["適用"]);
  });
});

describe("renderControl", () => {
  it("draws nothing for a kind it does not know", () => {
    expect(renderControl(recording(), { kind: "hologram", label: "x" } as unknown as Control)).toBeUndefined();
  });
});

beforeEach(() => document.body.replaceChildren());
