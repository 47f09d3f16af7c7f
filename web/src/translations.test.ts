import { describe, expect, it } from "vitest";
import { Translations, translationKeys } from "./translations";

const placeholders = (text: string) => [...text.matchAll(/\{\w+\}/g)].map(([p]) => p).sort();
const boldMarkers = (text: string) => text.split("**").length - 1;

// The page's own code, whose literal texts pass through the table.
const pageSources = import.meta.glob<string>(["./**/*.ts", "!./**/*.test.ts"], {
  query: "?raw",
  import: "default",
  eager: true,
});

describe("translation table", () => {
  it("holds rows of three non-empty texts with unique keys", () => {
    for (const row of Translations) {
      expect(row).toHaveLength(3);
      for (const text of row) expect(typeof text === "string" && text.length > 0, JSON.stringify(row)).toBe(true);
    }
    expect(translationKeys.size).toBe(Translations.length);
  });

  it("has a row for every text the page's code translates", () => {
    const literal = /\btranslate(?:Plural)?\(\s*("(?:[^"\\]|\\.)*")(?:\s*,\s*("(?:[^"\\]|\\.)*"))?/g;
    const texts = Object.values(pageSources).flatMap((source) =>
      [...source.matchAll(literal)].flatMap((match) => match.slice(1).filter((text) => text !== undefined)),
    );
    const keys = texts.map((text) => JSON.parse(text) as string);
    expect(keys).toContain("Quit Tovik");
    expect(keys.filter((key) => !translationKeys.has(key))).toEqual([]);
  });

  it("words status values in their own state rows", () => {
    expect(Translations.filter(([key]) => key.startsWith("state:")).map(([key]) => key)).toEqual([
      "state:Open",
      "state:Pause",
      "state:Off",
      "state:On",
      "state:Charge done",
      "state:Charging",
      "state:Clearing",
      "state:Stand by",
      "state:Paused",
      "state:Goto charge base",
      "state:In dormant",
      "state:In trouble",
      "state:Online",
      "state:Offline",
      "state:Dry",
    ]);
  });

  // Rows whose words differ by use (an action, a state) or by number.
  it.each([
    ["Same as system", "Igual que el sistema", "システムに合わせる"],
    ["Open", "Abrir", "開ける"],
    ["state:Open", "Abierto", "開いています"],
    ["Pause", "Pausar", "一時停止"],
    ["state:Pause", "En pausa", "一時停止"],
    ["On", "On", "オン"],
    ["state:On", "Encendido", "オン"],
    ["Off", "Off", "オフ"],
    ["state:Off", "Apagado", "オフ"],
    ["Dry", "Secar", "除湿"],
    ["state:Dry", "Seco", "正常"],
    ["state:Stand by", "En espera", "待機中"],
    ["state:Paused", "En pausa", "一時停止中"],
    ["state:Goto charge base", "Volviendo a la base", "充電台に戻る途中"],
    ["state:In trouble", "Con un problema", "エラー"],
    ["Found {n} button:", "Se encontró {n} botón:", "{n}個のボタンが見つかりました:"],
    ["Found {n} buttons:", "Se encontraron {n} botones:", "{n}個のボタンが見つかりました:"],
    [
      "Connected. Found {n} device.",
      "Conectado. Se encontró {n} dispositivo.",
      "接続しました。{n}台のデバイスが見つかりました。",
    ],
    ["Quit Tovik", "Salir de Tovik", "Tovikを終了"],
  ])("reads %j as %j and %j", (key, spanish, japanese) => {
    expect(Translations.find(([english]) => english === key)).toEqual([key, spanish, japanese]);
  });

  describe.each([
    ["Spanish", 1],
    ["Japanese", 2],
  ] as const)("%s column", (_language, column) => {
    it("carries exactly the placeholders of each key", () => {
      for (const row of Translations) expect(placeholders(row[column]), row[0]).toEqual(placeholders(row[0]));
    });

    it("keeps the bold marker pairs of each key", () => {
      for (const row of Translations) {
        expect(boldMarkers(row[column]), row[0]).toBe(boldMarkers(row[0]));
        expect(boldMarkers(row[column]) % 2, row[0]).toBe(0);
      }
    });

    it("starts with a blank exactly where the key does, since those texts are appended to others", () => {
      for (const row of Translations) expect(row[column].startsWith(" "), row[0]).toBe(row[0].startsWith(" "));
    });
  });
});
