// The program's eight native commands, each wrapped in what its failure
// means for the page: passed on as a `CommandError`, passed on as received,
// or replaced by a harmless answer.
import { invoke } from "../bridge";
import { mapDevices, type Device } from "./backend";
import { toCommandError, type CommandError } from "./errors";

async function converted<T>(call: Promise<T>): Promise<T> {
  try {
    return await call;
  } catch (error) {
    throw toCommandError(error);
  }
}

/** One allowed SwitchBot request; gives the answer's body. */
export function apiRequest(method: string, path: string, body: unknown = null): Promise<unknown> {
  return converted(invoke("api_request", { method, path, body }));
}

/** Checks and stores the pair (the native side trims them); gives the account's devices. */
export function saveCredentials(token: string, secret: string): Promise<Device[]> {
  return converted(invoke("save_credentials", { token, secret }).then(mapDevices));
}

/**
 * Whether credentials are stored, or the keyring's failure (kind "keychain")
 * when it could not tell, so that the user learns why no account shows. Any
 * other failure to tell counts as none stored.
 */
export async function checkCredentials(): Promise<boolean | CommandError> {
  try {
    return (await invoke("has_credentials", {})) === true;
  } catch (error) {
    const failure = toCommandError(error);
    return failure.kind === "keychain" ? failure : false;
  }
}

/** Deletes the stored pair; a failure is passed on as received. */
export async function clearCredentials(): Promise<void> {
  await invoke("clear_credentials", {});
}

/** Opens the connection to SwitchBot ahead of use; nothing depends on it succeeding. */
export async function warmUp(): Promise<void> {
  await invoke("warm_up", {}).catch(() => undefined);
}

/**
 * The system's language tag. A failure, or an answer that is not text, gives
 * the web view's own language.
 */
export async function systemLanguage(): Promise<string> {
  const answer = await invoke("system_language", {}).catch(() => undefined);
  return typeof answer === "string" ? answer : navigator.language;
}

/** Relabels the tray menu; the tray keeps its old label when this fails. */
export async function labelTray(quit: string, open: string): Promise<void> {
  await invoke("label_tray", { quit, open }).catch(() => undefined);
}

/** Ends the program; a failure is passed on as received. */
export async function quitApp(): Promise<void> {
  await invoke("quit_app", {});
}
