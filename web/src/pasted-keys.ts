// Finding the SwitchBot token and secret key in a pasted text, so that one
// paste of both (from a note, a chat or the app's screen) fills both boxes.

/**
 * What a paste holds: the token, the secret key, both, or `single`, a key
 * whose length does not tell which it is and which belongs in the box pasted
 * into. Empty when the text holds no key at all.
 */
export interface PastedKeys {
  readonly token?: string;
  readonly secret?: string;
  readonly single?: string;
}

// A key is a run of at least 24 ASCII letters and digits; labels such as
// "Token:" are too short to count, and "-" or "_" end a run.
const keyRun = /[A-Za-z0-9]{24,}/g;
// SwitchBot's tokens are far longer than its 32-character secret keys.
const tokenLength = 64;
const secretMaxLength = 40;
const secretLength = 32;

export function parsePastedKeys(text: string): PastedKeys {
  const runs = [...new Set(text.match(keyRun) ?? [])];
  if (runs.length === 0) return {};
  if (runs.length === 1) {
    const [only] = runs;
    if (only.length >= tokenLength) return { token: only };
    if (only.length <= secretMaxLength) return { secret: only };
    return { single: only };
  }
  // Longest first; the sort is stable, so equal lengths keep the text's order.
  const byLength = runs.sort((a, b) => b.length - a.length);
  const token = byLength[0];
  const secret = byLength.find((run) => run !== token && run.length === secretLength) ?? byLength[byLength.length - 1];
  return { token, secret };
}
