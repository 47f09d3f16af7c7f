import { describe, expect, it } from "vitest";
import { parsePastedKeys } from "./pasted-keys";

// A run of `length` letters and digits, told apart by its first character.
const run = (length: number, first = "a") => (first + "0123456789abcdefXYZ".repeat(8)).slice(0, length);

const t96 = run(96, "T");
const s32 = run(32, "S");

describe("parsePastedKeys", () => {
  it.each([
    ["nothing", "", {}],
    ["runs shorter than 24 only", `Token: ${run(23)} Secret: ${run(20)}`, {}],
    ["one long run: the token", t96, { token: t96 }],
    ["one run of exactly 64: the token", run(64), { token: run(64) }],
    ["one run of exactly 24: the secret", `Secret: ${run(24)}`, { secret: run(24) }],
    ["one run of 32: the secret", `  ${s32}\n`, { secret: s32 }],
    ["one run of exactly 40: the secret", run(40), { secret: run(40) }],
    ["one run of 41 to 63: for the box pasted into", run(50), { single: run(50) }],
    ["token line then secret line", `Token: ${t96}\nSecret: ${s32}`, { token: t96, secret: s32 }],
    ["secret line then token line", `Secret key ${s32}\r\nToken ${t96}`, { token: t96, secret: s32 }],
    ["a 32 wins over a 40 for the secret", `${t96} ${run(40, "F")} ${s32}`, { token: t96, secret: s32 }],
    [
      "without a 32, the shortest that came last",
      `${t96} ${run(30, "A")} ${run(30, "B")}`,
      { token: t96, secret: run(30, "B") },
    ],
    [
      "equally long tokens: the first one",
      `${run(70, "P")} ${run(70, "Q")}`,
      { token: run(70, "P"), secret: run(70, "Q") },
    ],
    ["the same run twice counts once", `${t96}\n${t96}`, { token: t96 }],
    ["hyphens and underscores split runs", `${run(40, "A")}-${run(30, "B")}_${s32}`, { token: run(40, "A"), secret: s32 }],
    ["letters outside ASCII end a run", `${run(30, "A")}é${run(25, "B")}`, { token: run(30, "A"), secret: run(25, "B") }],
  ])("%s", (_case, text, expected) => {
    expect(parsePastedKeys(text)).toEqual(expected);
  });
});
