// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import { setLanguage } from "../i18n";
import { actionErrorText, CommandError, errorText, toCommandError } from "./errors";

afterEach(() => setLanguage("en"));

describe("toCommandError", () => {
  it.each([
    ["a native record", { code: 161, kind: "api", message: "device offline" }, ["api", "device offline", 161]],
    ["a record with a null code", { code: null, kind: "network", message: "down" }, ["network", "down", undefined]],
    ["a record without a message", { kind: "timeout" }, ["timeout", "", undefined]],
    ["the shell's plain text", "label_tray: missing argument quit", ["unknown", "label_tray: missing argument quit", undefined]],
    // Nothing in these would tell the user anything.
    ["a failure of the page's own code", new TypeError("x is not text"), ["unknown", "", undefined]],
    ["storage that refuses", new DOMException("quota", "QuotaExceededError"), ["unknown", "", undefined]],
    ["a record without a kind", { message: "odd" }, ["unknown", "", undefined]],
    ["nothing at all", undefined, ["unknown", "", undefined]],
  ])("turns %s into kind, message and code", (_, value, [kind, message, code]) => {
    const error = toCommandError(value);
    expect(error).toBeInstanceOf(CommandError);
    expect(error).toBeInstanceOf(Error);
    expect([error.kind, error.message, error.code]).toEqual([kind, message, code]);
  });

  it("gives a CommandError back as it is", () => {
    const error = new CommandError("api", "invalid value", 3005);
    expect(toCommandError(error)).toBe(error);
  });
});

describe("errorText", () => {
  const record = (kind: string, message: string, code: number | null = null) => ({ code, kind, message });

  it.each([
    [
      record("unauthorized", "Http 401"),
      "SwitchBot rejected the token and secret. Check them in Settings (or today's 10,000-call limit was reached).",
    ],
    [record("network", "curl: could not connect"), "Can't reach SwitchBot. Check your internet connection."],
    [record("timeout", "15 s"), "SwitchBot took too long to answer. Try again."],
    [record("rate_limited", "429"), "Too many requests at once. Wait a moment and try again."],
    [record("keychain", "locked"), "Couldn't read or save the token in the system keychain."],
    [record("invalid_input", "Both the token and the secret are needed"), "Both the token and the secret are needed"],
    [record("api", "x", 151), "This device type doesn't support that."],
    [record("api", "x", 152), "SwitchBot can't find this device any more. Refresh the list."],
    [record("api", "x", 160), "This device doesn't support that command."],
    [record("api", "x", 161), "The device is offline."],
    [record("api", "x", 171), "The hub this device uses is offline."],
    [record("api", "x", 190), "The device rejected the command."],
    [record("api", "invalid value", 3005), "SwitchBot error 3005: invalid value"],
    [record("api", "no code"), "SwitchBot error : no code"],
    [record("not_configured", "No SwitchBot credentials are stored"), "No SwitchBot credentials are stored"],
    [record("invalid_request", "path not allowed"), "path not allowed"],
    [record("bad_response", "not JSON"), "not JSON"],
    [record("bad_response", ""), "Something went wrong."],
    ["plain text from the shell", "plain text from the shell"],
    [new CommandError("unknown", ""), "Something went wrong."],
    [record("invalid_input", ""), "Something went wrong."],
    [{ reason: "odd" }, "Something went wrong."],
    [new TypeError("deviceName is not text"), "Something went wrong."],
  ])("%j reads %j", (failure, text) => {
    expect(errorText(failure)).toBe(text);
  });

  it.each([
    [record("network", "down"), "No se puede conectar con SwitchBot. Revisa tu conexión a internet."],
    [record("invalid_input", "Both the token and the secret are needed"), "Se necesitan el token y la clave secreta"],
    [record("api", "invalid value", 3005), "Error de SwitchBot 3005: invalid value"],
    // Native messages of these kinds reach the user in English in every language.
    [record("not_configured", "No SwitchBot credentials are stored"), "No SwitchBot credentials are stored"],
    [record("bad_response", ""), "Algo salió mal."],
    [record("invalid_input", ""), "Algo salió mal."],
    [{ reason: "odd" }, "Algo salió mal."],
  ])("in Spanish %j reads %j", (failure, text) => {
    setLanguage("es");
    expect(errorText(failure)).toBe(text);
  });

  it("fills a message that looks like a placeholder in literally", () => {
    expect(errorText(record("api", "{code} $& {message}", 999))).toBe("SwitchBot error 999: {code} $& {message}");
  });
});

describe("actionErrorText", () => {
  const unanswered = {
    command: [
      "No answer from SwitchBot, so the command may not have reached the device. Check the device before you try again.",
      "SwitchBot no respondió, así que puede que el comando no haya llegado al dispositivo. Compruébalo antes de volver a intentarlo.",
      "SwitchBotから応答がなかったため、コマンドがデバイスに届いていない可能性があります。もう一度試す前にデバイスを確認してください。",
    ],
    scene: [
      "No answer from SwitchBot, so the scene may not have run. Check your devices before you try again.",
      "SwitchBot no respondió, así que puede que la escena no se haya ejecutado. Revisa tus dispositivos antes de volver a intentarlo.",
      "SwitchBotから応答がなかったため、シーンが実行されていない可能性があります。もう一度試す前にデバイスを確認してください。",
    ],
  };

  // Whether it was carried out is in doubt after no answer; never "try again".
  it.each(["network", "timeout"])("words %s as maybe not carried out, in every language", (kind) => {
    const failure = { code: null, kind, message: "the connection ended" };
    (["en", "es", "ja"] as const).forEach((language, column) => {
      setLanguage(language);
      expect(actionErrorText(failure, "command")).toBe(unanswered.command[column]);
      expect(actionErrorText(failure, "scene")).toBe(unanswered.scene[column]);
    });
  });

  it("words every other failure as errorText does", () => {
    for (const failure of [
      { code: 161, kind: "api", message: "offline" },
      { code: null, kind: "unauthorized", message: "401" },
      { code: null, kind: "bad_response", message: "The answer is longer than 4 MiB" },
      "plain text from the shell",
    ]) {
      expect(actionErrorText(failure, "command")).toBe(errorText(failure));
      expect(actionErrorText(failure, "scene")).toBe(errorText(failure));
    }
  });
});
