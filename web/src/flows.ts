// The four flows that talk to the backend on the user's behalf: loading the
// list, reading statuses, sending a command, running a scene. None of them
// fails outwards: a failure ends in an error toast. Each notes the backend
// session before it waits and drops its answer when the session has moved on
// (sign-out, entering or leaving the demo).
import { lookupProfile } from "../catalog/resolve";
import {
  askConfirmation,
  backend,
  backendSession,
  render,
  showToast,
  state,
  statusStaleMs,
} from "./app/state";
import type { Backend, CommandBody, Device, StatusRecord } from "./backends/backend";
import { actionErrorText, errorText, toCommandError } from "./backends/errors";
import { translate } from "./i18n";
import { isVisible, prefs, savePrefs } from "./prefs";

/**
 * The busy key of a command control: the device id, ":", the command and the
 * control's fixed parameter text, if it has one. Controls that send a chosen
 * value (sliders, steppers, pickers, colours, forms) leave `param` out, so
 * every value they send shares one key.
 */
export function commandBusyKey(deviceId: string, command: string, param = ""): string {
  return `${deviceId}:${command}${param}`;
}

export function customButtonBusyKey(deviceId: string, name: string): string {
  return `${deviceId}:custom:${name}`;
}

export function sceneBusyKey(sceneId: string): string {
  return `scene:${sceneId}`;
}

const parallelStatusReads = 4;
const rereadAfterMs = 2500;

// The status reads in flight, by session and device id.
const readsInFlight = new Set<string>();

/**
 * Reads one device's status and shows it, unless a read of that device is
 * already in flight, whose answer will do. A failed read keeps the old record.
 */
async function readStatus(source: Backend, session: number, deviceId: string): Promise<void> {
  const key = `${session} ${deviceId}`;
  if (readsInFlight.has(key)) return;
  readsInFlight.add(key);
  try {
    const status = await source.status(deviceId);
    if (backendSession() !== session) return;
    state.statuses.set(deviceId, status);
    state.statusAt.set(deviceId, Date.now());
    render();
  } catch {
    // Nothing is shown: the old record, or the optimistic values, stay.
  } finally {
    readsInFlight.delete(key);
  }
}

/** Fetches devices and scenes, caches them (cloud only), may offer the button scan, then reads every status. */
export async function loadList(force = false): Promise<void> {
  const session = backendSession();
  const source = backend();
  state.loading = true;
  state.listFailure = undefined;
  render();
  try {
    const list = await source.list();
    if (backendSession() !== session) return;
    state.list = list;
    if (!source.isDemo) {
      prefs.cache = { devices: list.devices, scenes: list.scenes, at: Date.now() };
      // A refused save counts as a failed load; savePrefs has said so.
      if (!savePrefs()) return;
    }
    const hasRemotes = list.devices.some((device) => device.kind === "infrared");
    if (hasRemotes && !state.scan?.running && (force || !prefs.buttonScanAsked)) {
      state.scanPrompt = true;
      state.scan = undefined;
    }
    render();
    await refreshStatuses(true);
  } catch (error) {
    if (backendSession() !== session) return;
    // Without a list the failure takes the list's place, with a way to try again.
    if (state.list === undefined) state.listFailure = toCommandError(error);
    else showToast(errorText(error), "error");
  } finally {
    state.loading = false;
    render();
  }
}

/**
 * Reads the status of every listed physical device that can report one and
 * is visible, four at a time, in list order; unless `force`, only those read
 * more than 20 s ago (or never). A device whose read is in flight is not read
 * again. A failed read keeps the old record.
 */
export async function refreshStatuses(force = false): Promise<void> {
  const now = Date.now();
  const session = backendSession();
  const source = backend();
  const candidates = (state.list?.devices ?? []).filter((device) => {
    if (device.kind !== "physical" || device.cloud === false) return false;
    const profile = lookupProfile(device.kind, device.type);
    if (profile.noStatus || !isVisible(device, profile)) return false;
    return force || now - (state.statusAt.get(device.id) ?? 0) > statusStaleMs;
  });
  let next = 0;
  const worker = async () => {
    for (let device = candidates[next++]; device !== undefined; device = candidates[next++]) {
      await readStatus(source, session, device.id);
      if (backendSession() !== session) return;
    }
  };
  await Promise.all(Array.from({ length: parallelStatusReads }, worker));
}

/**
 * The popup was opened on the main screen: a list that could not be loaded
 * is asked for again, else the stale statuses are read.
 */
export async function refreshOnOpening(): Promise<void> {
  if (state.list !== undefined) await refreshStatuses(false);
  else if (!state.loading) await loadList();
}

export interface SendOptions {
  /** A translated question with the name filled in: nothing is sent until "Yes". */
  readonly confirm?: string;
  /** Status fields to show at once when the command succeeds. */
  readonly optimistic?: StatusRecord;
}

/**
 * Sends one command to a device, after a confirmation when one is asked for.
 * The busy key marks it in flight; success shows the optimistic fields and,
 * for a physical device, reads its status again 2.5 s later.
 */
export async function sendCommand(
  device: Device,
  busyKey: string,
  body: CommandBody,
  options: SendOptions = {},
): Promise<void> {
  if (options.confirm) {
    askConfirmation(options.confirm, () => void runCommand(device, busyKey, body, options.optimistic));
    return;
  }
  await runCommand(device, busyKey, body, options.optimistic);
}

async function runCommand(
  device: Device,
  busyKey: string,
  body: CommandBody,
  optimistic: StatusRecord | undefined,
): Promise<void> {
  const session = backendSession();
  state.confirm = undefined;
  state.busy.add(busyKey);
  render();
  try {
    await backend().send(device.id, body);
    if (backendSession() !== session) return;
    if (optimistic !== undefined) state.statuses.set(device.id, { ...state.statuses.get(device.id), ...optimistic });
    if (device.kind === "infrared") {
      showToast(translate("✓ Sent to {name}", { name: device.name }), "info", 1500);
    } else {
      setTimeout(() => rereadStatus(device.id, session), rereadAfterMs);
    }
  } catch (error) {
    if (backendSession() !== session) return;
    const hint =
      body.commandType === "customize"
        ? translate(
            " Check that “{name}” matches the button name in the SwitchBot app exactly, including capital letters.",
            { name: body.command },
          )
        : "";
    showToast(`${device.name}: ${actionErrorText(error, "command")}${hint}`, "error");
  } finally {
    state.busy.delete(busyKey);
    render();
  }
}

function rereadStatus(deviceId: string, session: number): void {
  if (backendSession() === session) void readStatus(backend(), session, deviceId);
}

/** Runs a scene; the toast says whether it ran. */
export async function runSceneAction(sceneId: string, name: string): Promise<void> {
  const session = backendSession();
  const busyKey = sceneBusyKey(sceneId);
  state.busy.add(busyKey);
  render();
  try {
    await backend().runScene(sceneId);
    if (backendSession() === session) showToast(translate("Ran “{name}”", { name }));
  } catch (error) {
    if (backendSession() === session) showToast(`${name}: ${actionErrorText(error, "scene")}`, "error");
  } finally {
    state.busy.delete(busyKey);
    render();
  }
}
