// @vitest-environment happy-dom
// Keys that reach the page after a click made after them: each event carries
// the time at which it was made, as WebKitGTK's do.
import { beforeAll, expect, it } from "vitest";
import { keepKeysBeforeClicks } from "./late-keys";

function madeAt<T extends Event>(event: T, time: number): T {
  Object.defineProperty(event, "timeStamp", { value: time });
  return event;
}

const key = (target: Element, text: string, time: number) =>
  target.dispatchEvent(madeAt(new KeyboardEvent("keydown", { key: text, bubbles: true, cancelable: true }), time));

beforeAll(keepKeysBeforeClicks);

it("types a key made before a click into the box that had the focus, and leaves later keys alone", () => {
  const token = document.createElement("input");
  const secret = document.createElement("input");
  document.body.replaceChildren(token, secret);
  const typed: string[] = [];
  token.addEventListener("input", () => typed.push(token.value));
  token.focus();
  token.value = "abc";
  // The click into the secret box, made at 100 ms, moves the focus there.
  secret.dispatchEvent(madeAt(new PointerEvent("pointerdown", { bubbles: true }), 100));
  secret.focus();

  expect(key(secret, "d", 90)).toBe(false);
  expect(key(secret, "Enter", 95)).toBe(false);
  expect(key(secret, "e", 110)).toBe(true);
  expect([token.value, secret.value, typed]).toEqual(["abcd", "", ["abcd"]]);
  expect(document.activeElement).toBe(secret);
});
