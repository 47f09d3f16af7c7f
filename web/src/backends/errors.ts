// Every failure the page can meet, as one error type, and the one line of
// text in the user's language that the page shows for it.
import { translate } from "../i18n";

export class CommandError extends Error {
  /**
   * One of the native side's kinds ("not_configured", "invalid_input",
   * "invalid_request", "rate_limited", "unauthorized", "timeout", "network",
   * "bad_response", "api", "keychain"), or "unknown" for anything else.
   */
  readonly kind: string;
  /** The SwitchBot status code, for kind "api" only. */
  readonly code: number | undefined;

  constructor(kind: string, message: string, code?: number) {
    super(message);
    this.name = "CommandError";
    this.kind = kind;
    this.code = code;
  }
}

/**
 * A command's rejection as a `CommandError`: the native record `{code, kind,
 * message}` keeps its members; the shell's own plain-text refusals become
 * kind "unknown" with that text. Anything else (a failure of the page's own
 * code, a record without a kind) becomes kind "unknown" without a message:
 * nothing in it would tell the user anything.
 */
export function toCommandError(value: unknown): CommandError {
  if (value instanceof CommandError) return value;
  if (typeof value === "object" && value !== null && "kind" in value) {
    const { kind, message, code } = value as { kind: unknown; message?: unknown; code?: unknown };
    return new CommandError(
      String(kind),
      typeof message === "string" ? message : "",
      typeof code === "number" ? code : undefined,
    );
  }
  return new CommandError("unknown", typeof value === "string" ? value : "");
}

// The page's own wording replaces the native message of these kinds.
const kindTexts = new Map<string, string>([
  [
    "unauthorized",
    "SwitchBot rejected the token and secret. Check them in Settings (or today's 10,000-call limit was reached).",
  ],
  ["network", "Can't reach SwitchBot. Check your internet connection."],
  ["timeout", "SwitchBot took too long to answer. Try again."],
  ["rate_limited", "Too many requests at once. Wait a moment and try again."],
  ["keychain", "Couldn't read or save the token in the system keychain."],
]);

// SwitchBot status codes that have a sentence of their own.
const apiCodeTexts = new Map<number, string>([
  [151, "This device type doesn't support that."],
  [152, "SwitchBot can't find this device any more. Refresh the list."],
  [160, "This device doesn't support that command."],
  [161, "The device is offline."],
  [171, "The hub this device uses is offline."],
  [190, "The device rejected the command."],
]);

// A command or a scene that got no answer may have been carried out all the
// same: the user is told so, rather than to try again, which could run it
// twice (a Bot's press, an infrared power toggle).
const unansweredTexts = {
  command:
    "No answer from SwitchBot, so the command may not have reached the device. Check the device before you try again.",
  scene: "No answer from SwitchBot, so the scene may not have run. Check your devices before you try again.",
} as const;

/**
 * `errorText` for a failed command or scene: a network failure or a time-out
 * leaves in doubt whether it was carried out.
 */
export function actionErrorText(failure: unknown, action: keyof typeof unansweredTexts): string {
  const error = toCommandError(failure);
  if (error.kind === "network" || error.kind === "timeout") return translate(unansweredTexts[action]);
  return errorText(error);
}

/** The one translated line that tells the user what went wrong. */
export function errorText(failure: unknown): string {
  const error = toCommandError(failure);
  const kindText = kindTexts.get(error.kind);
  if (kindText !== undefined) return translate(kindText);
  if (error.kind === "invalid_input" && error.message !== "") return translate(error.message);
  if (error.kind === "api") {
    const codeText = error.code === undefined ? undefined : apiCodeTexts.get(error.code);
    return translate(codeText ?? "SwitchBot error {code}: {message}", {
      code: error.code ?? "",
      message: error.message,
    });
  }
  return error.message || translate("Something went wrong.");
}
