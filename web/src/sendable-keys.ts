// What the token and the secret key may hold: the rule the program applies
// before it sends them, so that Connect can say at once which box is wrong.
// SwitchBot issues both as short runs of letters and digits; anything else
// is a slip of the copy (a space or a line break inside, a letter from
// another alphabet, half a document), which SwitchBot would refuse without
// saying which of the two is wrong.
import { CommandError } from "./backends/errors";

// Far above SwitchBot's own lengths (96 and 32); the program holds the same.
const maxKeyLength = 256;

// Unicode's White_Space characters, which the program trims off both ends.
const whiteSpace = /[\t-\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]/.source;
const outerWhiteSpace = new RegExp(`^${whiteSpace}+|${whiteSpace}+$`, "g");

// Visible ASCII, "!" to "~", and nothing else.
const visibleAscii = /^[!-~]*$/;

// The program's own refusals, word for word: they are translation keys.
const refusals = {
  token: "“Token” can hold only letters A–Z, digits and symbols, without spaces, and at most 256 characters.",
  secret: "“Secret key” can hold only letters A–Z, digits and symbols, without spaces, and at most 256 characters.",
} as const;

function sendable(text: string): boolean {
  const key = text.replace(outerWhiteSpace, "");
  return key.length <= maxKeyLength && visibleAscii.test(key);
}

/**
 * The refusal ("invalid_input") that the program would give the pair as
 * typed, naming the first box at fault; nothing when both may be sent. An
 * empty box passes: the program says that both are needed.
 */
export function unsendableKeys(token: string, secret: string): CommandError | undefined {
  if (!sendable(token)) return new CommandError("invalid_input", refusals.token);
  if (!sendable(secret)) return new CommandError("invalid_input", refusals.secret);
  return undefined;
}
