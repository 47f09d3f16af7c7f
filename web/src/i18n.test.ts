// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import {
  detectLanguage,
  localizeProfile,
  setLanguage,
  stateWord,
  translate,
  translatePlural,
} from "./i18n";

afterEach(() => {
  setLanguage("en");
});

describe("detectLanguage", () => {
  it.each([
    ["es-419", "es"],
    ["ja_JP.UTF-8", "ja"],
    ["EN-GB", "en"],
    ["es", "es"],
    ["JA", "ja"],
    ["pt-BR", "en"],
    ["zh-Hans-CN", "en"],
    ["", "en"],
    [".es", "en"],
    ["esp", "en"],
  ])("%j gives %s", (tag, code) => {
    expect(detectLanguage(tag)).toBe(code);
  });
});

describe("translate", () => {
  it.each([
    ["en", "Remove {name}", {}, "Remove {name}"],
    ["es", "Remove {name}", {}, "Quitar {name}"],
    ["es", "Remove {name}", { name: "Up" }, "Quitar Up"],
    ["es", "{label} for {name}", { name: "Lamp" }, "{label} de Lamp"],
    ["ja", "{label} for {name}", { label: "電源", name: "ランプ" }, "ランプの電源"],
    // Inserted text is never scanned again, even when it looks like a placeholder.
    ["en", "Remove {name}", { name: "{n}", n: 3 }, "Remove {n}"],
    [
      "en",
      "Looking for custom buttons on {name} ({i} of {total})…",
      { name: "TV", i: 2, total: 0.5 },
      "Looking for custom buttons on TV (2 of 0.5)…",
    ],
    // Names that every object inherits are not parameters.
    ["en", "Remove {constructor}", {}, "Remove {constructor}"],
    ["es", "Quantum Toaster", {}, "Quantum Toaster"],
    ["es", "Vol −", {}, "Vol −"],
    ["es", " · infrared", {}, " · infrarrojos"],
    ["es", "Desk Lamp", {}, "Lámpara del escritorio"],
    ["es", "Online status", {}, "Conexión"],
    ["pt", "Open", {}, "Open"],
  ])("in %s, %j with %j gives %j", (code, key, params, text) => {
    setLanguage(code);
    expect(translate(key, params)).toBe(text);
  });

  it("matches keys exactly, case and typographic quotes included", () => {
    setLanguage("es");
    expect(translate("open")).toBe("open");
    expect(translate('Ran "{name}"', { name: "x" })).toBe('Ran "x"');
    expect(translate("Ran “{name}”", { name: "x" })).toBe("Se ejecutó “x”");
  });
});

describe("translatePlural", () => {
  it.each([
    ["en", 0, "Found 0 buttons:"],
    ["en", 1, "Found 1 button:"],
    ["en", 2, "Found 2 buttons:"],
    ["en", 1.5, "Found 1.5 buttons:"],
    ["es", 0, "Se encontraron 0 botones:"],
    ["es", 1, "Se encontró 1 botón:"],
    ["es", 2, "Se encontraron 2 botones:"],
    ["ja", 1, "1個のボタンが見つかりました:"],
    ["ja", 2, "2個のボタンが見つかりました:"],
  ])("in %s, %d gives %j", (code, n, text) => {
    setLanguage(code);
    expect(translatePlural(n, "Found {n} button:", "Found {n} buttons:")).toBe(text);
  });
});

describe("stateWord", () => {
  it.each([
    ["en", "Open", "Open"],
    ["en", "Charge done", "Charge done"],
    ["es", "Open", "Abierto"],
    ["es", "Closed", "Cerrado"],
    ["es", "On", "Encendido"],
    ["es", "Dry", "Seco"],
    ["es", "Goto charge base", "Volviendo a la base"],
    ["es", "Quantum", "Quantum"],
    ["ja", "Dry", "正常"],
  ])("in %s, %j reads %j", (code, word, text) => {
    setLanguage(code);
    expect(stateWord(word)).toBe(text);
  });

  it("differs from the action word where a state row exists", () => {
    setLanguage("es");
    expect(translate("Open")).toBe("Abrir");
    expect(translate("Dry")).toBe("Secar");
  });
});

describe("localizeProfile", () => {
  const lock = () => ({
    id: "lock-basic",
    icon: "lock",
    controls: [
      {
        kind: "toggle",
        label: "Lock",
        on: "lock",
        off: { command: "unlock", confirm: "Unlock {name}?" },
        onLabel: "Locked",
        offLabel: "Unlocked",
        state: { field: "lockState", on: ["lock", "locked"] },
      },
      { kind: "select", label: "Mode", command: "setMode", options: [{ label: "Auto", value: "0" }, { label: "Sleep", value: 3 }] },
    ],
    readouts: [
      { field: "doorState", label: "Door", map: { open: "Open", close: "Closed", ajar: "Ajar" }, primary: true },
      { field: "CO2", label: "CO₂", unit: "ppm", alertAbove: 1200 },
    ],
  });

  it("returns the very same value in English", () => {
    const profile = lock();
    expect(localizeProfile(profile)).toBe(profile);
  });

  it("translates labels, confirmations and display words in a copy, and nothing else", () => {
    setLanguage("es");
    const profile = lock();
    const localized = localizeProfile(profile);
    expect(localized).toEqual({
      id: "lock-basic",
      icon: "lock",
      controls: [
        {
          kind: "toggle",
          label: "Cerradura",
          on: "lock",
          off: { command: "unlock", confirm: "¿Abrir la cerradura {name}?" },
          onLabel: "Bloqueada",
          offLabel: "Desbloqueada",
          state: { field: "lockState", on: ["lock", "locked"] },
        },
        { kind: "select", label: "Modo", command: "setMode", options: [{ label: "Auto", value: "0" }, { label: "Sueño", value: 3 }] },
      ],
      readouts: [
        // A display word takes its state row; one without any row stays English.
        { field: "doorState", label: "Puerta", map: { open: "Abierto", close: "Cerrado", ajar: "Ajar" }, primary: true },
        { field: "CO2", label: "CO₂", unit: "ppm", alertAbove: 1200 },
      ],
    });
    expect(profile).toEqual(lock());
    expect(Object.keys(localized.controls[0]!)).toEqual(Object.keys(profile.controls[0]!));
  });

  it("leaves members of those names alone when they are not texts", () => {
    setLanguage("ja");
    expect(localizeProfile({ label: 5, map: ["Open"], confirm: null, nested: [{ label: "Open" }] })).toEqual({
      label: 5,
      map: ["Open"],
      confirm: null,
      nested: [{ label: "開ける" }],
    });
  });

  it('returns primitives and null unchanged and keeps a "__proto__" member a plain member', () => {
    setLanguage("es");
    expect(localizeProfile(null)).toBe(null);
    expect(localizeProfile("Open")).toBe("Open");
    const localized = localizeProfile(JSON.parse('{"__proto__": {"label": "Open"}}') as object);
    expect(Object.getPrototypeOf(localized)).toBe(Object.prototype);
    expect(Object.getOwnPropertyDescriptor(localized, "__proto__")?.value).toEqual({ label: "Abrir" });
  });
});

describe("setLanguage", () => {
  it("sets the page root lang, even for a code without texts", () => {
    setLanguage("pt");
    expect(document.documentElement.lang).toBe("pt");
    expect(translate("Open")).toBe("Open");
  });
});
