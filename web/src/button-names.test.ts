import { describe, expect, it } from "vitest";
import { commonButtonNames, layoutButtons, scanCandidates, splitButtonNames, withNames } from "./button-names";

describe("splitButtonNames", () => {
  it.each([
    ["Up, Down ;OK,,Up", ["Up", "Down", "OK"]],
    ["HDMI 1\nHDMI 2\r\nhdmi 1", ["HDMI 1", "HDMI 2", "hdmi 1"]],
    ["  Netflix  ", ["Netflix"]],
    [" , ;\n ", []],
    ["", []],
  ])("%j gives %j", (text, names) => {
    expect(splitButtonNames(text)).toEqual(names);
  });
});

describe("withNames", () => {
  it("appends only names not saved yet, each once, case counting", () => {
    expect(withNames(["Up", "Down"], ["up", "Down", "OK", "OK"])).toEqual(["Up", "Down", "up", "OK"]);
  });
});

describe("scanCandidates", () => {
  const spellings = (saved: string[]) => scanCandidates(saved).flatMap((candidate) => candidate.spellings);

  it("tries every common name with its spellings: 58 in all", () => {
    const all = scanCandidates([]);
    expect(all.map((candidate) => candidate.name)).toEqual(commonButtonNames);
    expect(all.find((candidate) => candidate.name === "HDMI 1")?.spellings).toEqual(["HDMI 1", "hdmi 1", "HDMI1"]);
    expect(all.find((candidate) => candidate.name === "Up")?.spellings).toEqual(["Up", "up"]);
    expect(spellings([])).toHaveLength(58);
  });

  it("skips the names saved in any of their spellings, in any case", () => {
    const left = spellings(["up", "NETFLIX", "hdmi 1", "Hdmi2", "Something else"]);
    for (const gone of ["Up", "up", "Netflix", "netflix", "HDMI 1", "HDMI1", "HDMI 2", "hdmi 2", "HDMI2"]) {
      expect(left).not.toContain(gone);
    }
    expect(left).toContain("HDMI 3");
    expect(left).toHaveLength(58 - 2 - 2 - 3 - 3);
  });
});

describe("layoutButtons", () => {
  const layout = (names: string[]) => {
    const { dpad, navRow, others } = layoutButtons(names);
    return { dpad: dpad && Object.fromEntries(dpad), navRow, others };
  };

  it.each([
    [
      "all five positions, Back under them, Netflix below",
      ["Up", "Down", "Left", "Right", "OK", "Back", "Netflix"],
      {
        dpad: { up: "Up", down: "Down", left: "Left", right: "Right", ok: "OK" },
        navRow: ["Back"],
        others: ["Netflix"],
      },
    ],
    ["Enter alone is no D-pad", ["Enter", "Menu"], { dpad: undefined, navRow: [], others: ["Enter", "Menu"] }],
    ["two arrows make one", ["Up", "Down"], { dpad: { up: "Up", down: "Down" }, navRow: [], others: [] }],
    [
      "the first matching name fills a position, trimmed and in any case",
      [" select ", "OK", "up", "Home", "Input"],
      { dpad: { up: "up", ok: " select " }, navRow: ["Home", "Input"], others: ["OK"] },
    ],
  ])("%s", (_case, names, expected) => {
    expect(layout(names)).toEqual(expected);
  });
});
