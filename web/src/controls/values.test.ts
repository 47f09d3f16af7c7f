import { describe, expect, it } from "vitest";
import type { CatalogValue, ShowIf } from "../../catalog/types";
import { commandBody, fillIn, ownMember, pickerIsSegmented, sameValue, showIfHolds } from "./values";

describe("sameValue compares text forms without case", () => {
  it.each<[unknown, CatalogValue, boolean]>([
    [1, 1, true],
    [1, "1", true],
    ["1", 1, true],
    ["ON", "on", true],
    [true, true, true],
    [true, "TRUE", true],
    [20.5, "20.50", false],
    [0, false, false],
    [undefined, "on", false],
    [null, "null", false],
    [{}, "[object Object]", false],
    [["on"], "on", false],
  ])("%j against %j: %j", (status, listed, same) => {
    expect(sameValue(status, listed)).toBe(same);
  });
});

describe("showIfHolds", () => {
  const bot: ShowIf = { field: "deviceMode", in: ["switchMode"] };
  const press: ShowIf = { field: "deviceMode", notIn: ["switchMode"] };
  it.each<[string, ShowIf | undefined, Record<string, unknown> | undefined, boolean]>([
    ["no condition", undefined, undefined, true],
    ["in, before the status", bot, undefined, false],
    ["in, field absent", bot, { power: "on" }, false],
    ["in, matching", bot, { deviceMode: "SWITCHMODE" }, true],
    ["in, other value", bot, { deviceMode: "pressMode" }, false],
    ["in, null", bot, { deviceMode: null }, false],
    ["notIn, before the status", press, undefined, true],
    ["notIn, matching", press, { deviceMode: "switchMode" }, false],
    ["notIn, other value", press, { deviceMode: "customizeMode" }, true],
    ["notIn, null counts as present and matches nothing", press, { deviceMode: null }, true],
    ["both lists: only in counts", { field: "mode", in: [1], notIn: [1] }, { mode: 1 }, true],
    ["neither list", { field: "mode" }, {}, true],
    ["a number in a text list", { field: "mode", in: ["1"] }, { mode: 1 }, true],
    // Inherited members are not status fields.
    ["notIn on an inherited name", { field: "toString", notIn: ["x"] }, {}, true],
    ["in on an inherited name", { field: "constructor", in: ["function Object() { [native code] }"] }, {}, false],
  ])("%s", (_case, condition, values, holds) => {
    expect(showIfHolds(condition, values)).toBe(holds);
  });
});

describe("small helpers", () => {
  it("builds command bodies, with an empty parameter sent as it is", () => {
    expect(commandBody("turnOn")).toEqual({ command: "turnOn", parameter: "default", commandType: "command" });
    expect(commandBody("setPosition", "")).toEqual({ command: "setPosition", parameter: "", commandType: "command" });
    expect(commandBody("setMode", { mode: 1 }).parameter).toEqual({ mode: 1 });
  });

  it("fills a placeholder with text as typed, patterns included", () => {
    expect(fillIn("Unlock {name}? {name}!", "name", "$& $1 $$ {name}")).toBe("Unlock $& $1 $$ {name}? $& $1 $$ {name}!");
  });

  it("reads own members only", () => {
    expect(ownMember({ power: "on" }, "power")).toBe("on");
    expect(ownMember({}, "toString")).toBeUndefined();
    expect(ownMember(JSON.parse('{"__proto__": 5}'), "__proto__")).toBe(5);
    expect(ownMember(undefined, "power")).toBeUndefined();
  });
});

describe("pickerIsSegmented", () => {
  const options = (...labels: string[]) => labels.map((label, value) => ({ label, value }));
  it.each([
    ["no options", options(), true],
    ["four of up to 9", options("Quiet", "Standard", "Strong", "Max"), true],
    ["a label 10 wide", options("Quiet", "Standard12"), false],
    ["the fan's modes (11 wide)", options("Direct", "Natural", "Sleep", "Ultra quiet"), false],
    ["five of up to 6", options("Auto", "Cool", "Dry", "Fan", "Heat"), true],
    ["five with one 7 wide", options("Auto", "Cooling", "Dry", "Fan", "Heat"), false],
    ["five of three CJK characters", options("自動中", "冷房中", "除湿中", "送風中", "暖房中"), true],
    ["five with four CJK characters", options("自動運転", "冷房中", "除湿中", "送風中", "暖房中"), false],
    ["six short ones", options("0", "1", "2", "3", "4", "5"), false],
  ])("%s: %j", (_case, list, segmented) => {
    expect(pickerIsSegmented(list)).toBe(segmented);
  });
});
