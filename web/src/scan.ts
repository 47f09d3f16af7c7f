// The custom-button scan: presses the common button names on every infrared
// remote, one at a time, and saves those SwitchBot accepts. The scan alone
// writes its progress into the state; others may only ask it to stop.
import { backend, backendSession, render, state } from "./app/state";
import type { Backend, Device } from "./backends/backend";
import { toCommandError, type CommandError } from "./backends/errors";
import { customizeBody, isSaved, scanCandidates, type ScanCandidate } from "./button-names";
import { prefs, savePrefs } from "./prefs";

/** The infrared remotes of the list on show, hidden ones included, in list order. */
export function infraredRemotes(): Device[] {
  return (state.list?.devices ?? []).filter((device) => device.kind === "infrared");
}

// SwitchBot's answer for a custom button that the remote does not have.
const noSuchButton = 3005;
// Answers that say nothing about the name: the device is gone or cannot be reached.
const deviceUnreachable = new Set([152, 161, 171]);

/**
 * Whether a failed press leaves SwitchBot unable to answer for any further
 * name (no credentials, refused, rate limited, no network, the device or its
 * hub offline). Other SwitchBot errors concern that one name.
 */
function couldNotAsk(error: CommandError): boolean {
  return error.kind !== "api" || (error.code !== undefined && deviceUnreachable.has(error.code));
}

let running: Promise<void> | undefined;
let stopAsked = false;

/**
 * Runs one scan to its end; never fails. While a scan runs, starting another
 * only gives the running one.
 */
export function scanCustomButtons(): Promise<void> {
  running ??= scan().finally(() => {
    running = undefined;
  });
  return running;
}

/** Asks a running scan to stop after the press in flight; resolves once it has ended. */
export function stopScan(): Promise<void> {
  const scan = state.scan;
  if (running === undefined) return Promise.resolve();
  stopAsked = true;
  if (scan?.running) {
    state.scan = { ...scan, cancelled: true };
    render();
  }
  return running;
}

async function scan(): Promise<void> {
  state.scanPrompt = false;
  prefs.buttonScanAsked = true;
  savePrefs();
  stopAsked = false;
  const session = backendSession();
  const source = backend();
  const remotes = infraredRemotes();
  let found = 0;
  const byRemote: string[] = [];
  let failure: CommandError | undefined;
  const showProgress = (remote: number, current: string) => {
    state.scan = { running: true, remote, remotes: remotes.length, current, found, cancelled: stopAsked };
  };
  showProgress(0, "");
  for (const [index, remote] of remotes.entries()) {
    showProgress(index + 1, remote.name);
    render();
    const hits: Hit[] = [];
    failure = await tryNames(source, remote, hits, session);
    // Read again: the user may have added some of them while the press was
    // in flight. Only names the remote still lacks are saved and counted.
    const saved = prefs.customButtons[remote.id] ?? [];
    const added = hits.filter((hit) => !isSaved(saved, hit.candidate)).map((hit) => hit.spelling);
    if (added.length > 0) {
      prefs.customButtons[remote.id] = [...saved, ...added];
      savePrefs();
      found += added.length;
      byRemote.push(`${remote.name}: ${added.join(", ")}`);
    }
    if (failure !== undefined || stopAsked || backendSession() !== session) break;
  }
  // After sign-out or a switch of backend nothing of this scan is shown.
  state.scan = backendSession() === session ? { running: false, found, byRemote, failure } : undefined;
  render();
}

/** A common name that a remote accepted, in the spelling that worked. */
interface Hit {
  readonly candidate: ScanCandidate;
  readonly spelling: string;
}

/**
 * Presses each spelling of each candidate name on one remote until one is
 * accepted, adding it to `hits`; a name the user saves meanwhile is not
 * pressed. Gives the failure that ended the asking early.
 */
async function tryNames(
  source: Backend,
  remote: Device,
  hits: Hit[],
  session: number,
): Promise<CommandError | undefined> {
  for (const candidate of scanCandidates(prefs.customButtons[remote.id] ?? [])) {
    if (isSaved(prefs.customButtons[remote.id] ?? [], candidate)) continue;
    for (const spelling of candidate.spellings) {
      if (stopAsked || backendSession() !== session) return undefined;
      try {
        await source.send(remote.id, customizeBody(spelling));
        hits.push({ candidate, spelling });
        break;
      } catch (failure) {
        const error = toCommandError(failure);
        if (error.kind === "api" && error.code === noSuchButton) continue;
        if (couldNotAsk(error)) return error;
        break;
      }
    }
  }
  return undefined;
}
