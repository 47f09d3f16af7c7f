import { describe, expect, it } from "vitest";
import type { FormParam } from "../../catalog/types";
import { formParameter, type FormValues } from "./form-parameter";

const purifier: FormParam = { mode: "{mode}", fanGear: "{fanGear}" };
const vacuum: FormParam = {
  action: "{action}",
  param: { fanLevel: "{fanLevel}", waterLevel: "{waterLevel}", times: "{times}" },
};

describe("formParameter", () => {
  it.each<[string, FormParam | undefined, FormValues, string[], unknown]>([
    ["a text template", "{temp},{mode},{fan},on", { temp: 24, mode: 2, fan: 1 }, [], "24,2,1,on"],
    ["hidden fields fill a text too", "{temp},{mode}", { temp: 24, mode: 2 }, ["temp"], "24,2"],
    ["an unknown placeholder gives nothing", "{temp}/{nope}", { temp: 24 }, [], "24/"],
    ["a lone placeholder keeps its type", purifier, { mode: 1, fanGear: 2 }, [], { mode: 1, fanGear: 2 }],
    ["a hidden field gives no member", purifier, { mode: 2, fanGear: 2 }, ["fanGear"], { mode: 2 }],
    [
      "records at any depth",
      vacuum,
      { action: "sweep", fanLevel: 2, waterLevel: 1, times: 1 },
      ["times"],
      { action: "sweep", param: { fanLevel: 2, waterLevel: 1 } },
    ],
    ["an unknown lone placeholder gives no member", { a: "{a}", b: "{b}" }, { a: "x" }, [], { a: "x" }],
    ["mixed text is filled", { target: "t{a}-{b}" }, { a: 1, b: true }, ["a"], { target: "t1-true" }],
    ["a text without placeholders stays", { kind: "fixed" }, {}, [], { kind: "fixed" }],
    // Values typed by a user stay literal: no pattern is expanded.
    ["values as they stand", "{a}", { a: "$&{a}" }, [], "$&{a}"],
    ["no template", undefined, { a: 1 }, [], undefined],
  ])("%s", (_case, param, values, hidden, parameter) => {
    expect(formParameter(param, values, hidden)).toEqual(parameter);
  });

  it("leaves numbers, flags and null in a template unchanged and keeps member order", () => {
    const template = { z: 1, a: true, m: null, b: "{x}" } as unknown as FormParam;
    const built = formParameter(template, { x: 3 }, []) as Record<string, unknown>;
    expect(Object.entries(built)).toEqual([
      ["z", 1],
      ["a", true],
      ["m", null],
      ["b", 3],
    ]);
  });

  it("reads no inherited value for a placeholder", () => {
    expect(formParameter("{toString}", {}, [])).toBe("");
    expect(formParameter({ a: "{constructor}" }, {}, [])).toEqual({});
  });
});
