import { describe, expect, it } from "vitest";
import { Translations, translationKeys } from "./translations";

const placeholders = (text: string) => [...text.matchAll(/\{\w+\}/g)].map(([p]) => p).sort();
const boldMarkers = (text: string) => text.split("**").length - 1;

describe("translation table", () => {
  it("holds 373 rows of three non-empty texts with unique keys", () => {
    expect(Translations).toHaveLength(373);
    for (const row of Translations) {
      expect(row).toHaveLength(3);
      for (const text of row) expect(typeof text === "string" && text.length > 0, JSON.stringify(row)).toBe(true);
    }
    expect(translationKeys.size).toBe(Translations.length);
  });

  it("has 15 state rows, each naming an English word", () => {
    const states = Translations.filter(([key]) => key.startsWith("state:"));
    expect(states).toHaveLength(15);
    for (const [key] of states) expect(key).toMatch(/^state:[A-Z][a-z]+( [a-z]+)*$/);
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
