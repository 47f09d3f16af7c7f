import { describe, expect, it } from "vitest";
import { unsendableKeys } from "./sendable-keys";

const token = "3f9c2a7d5e1b4c8a9d0e6f2b7a1c5d3e";
const secret = "a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6";
const tokenRefused =
  "“Token” can hold only letters A–Z, digits and symbols, without spaces, and at most 256 characters.";
const secretRefused =
  "“Secret key” can hold only letters A–Z, digits and symbols, without spaces, and at most 256 characters.";
// Every visible ASCII character, from "!" to "~".
const visibleAscii = String.fromCharCode(...Array.from({ length: 94 }, (_, index) => 0x21 + index));

// The same table as the program's own: what one side refuses, the other does.
describe("unsendableKeys", () => {
  it.each([
    ["a pair as SwitchBot issues it", token, secret, undefined],
    ["every visible ASCII character", visibleAscii, visibleAscii, undefined],
    ["keys of 256 characters", "a".repeat(256), "b".repeat(256), undefined],
    ["empty boxes, which the program words itself", "", "", undefined],
    ["white space around, which the program trims", ` \t${token}\r\n\u3000`, `\u0085${secret}\u00a0`, undefined],
    ["a space inside the token", "3f9c 2a7d", secret, tokenRefused],
    ["a tab inside the token", "3f9c\t2a7d", secret, tokenRefused],
    ["a line break inside the token", "3f9c\n2a7d", secret, tokenRefused],
    ["a control character", "3f9c\u0001", secret, tokenRefused],
    ["DEL", "3f9c\u007f", secret, tokenRefused],
    ["a letter outside ASCII", "3f9cé", secret, tokenRefused],
    ["a byte-order mark, which is no white space", `\ufeff${token}`, secret, tokenRefused],
    ["a token of 257 characters", "a".repeat(257), secret, tokenRefused],
    ["a token of 100 KB", "a".repeat(100 * 1024), secret, tokenRefused],
    ["a space inside the secret", token, "a1b2 c3d4", secretRefused],
    ["an ideographic space inside the secret", token, "a1b2\u3000c3d4", secretRefused],
    ["a secret of 257 characters", token, "b".repeat(257), secretRefused],
    ["both at fault: the token first", "bad token", "bad secret", tokenRefused],
  ])("%s", (_, typedToken, typedSecret, refusal) => {
    const got = unsendableKeys(typedToken, typedSecret);
    if (refusal === undefined) {
      expect(got).toBeUndefined();
    } else {
      expect(got).toMatchObject({ kind: "invalid_input", message: refusal });
    }
  });
});
