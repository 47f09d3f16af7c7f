// Start-up: the language, the backend and the first screen, then the
// page-wide listeners and the connection warm-up timer.
import { inApp, storageWritable } from "../bridge";
import { CloudBackend } from "../backends/cloud";
import { checkCredentials, systemLanguage, warmUp } from "../backends/commands";
import { DemoBackend } from "../backends/demo";
import type { CommandError } from "../backends/errors";
import { loadList, refreshOnOpening } from "../flows";
import { prefs, tellSettingsNotSaved } from "../prefs";
import { hideWindow } from "../shell";
import { applyLanguage } from "./language";
import { keepKeysBeforeClicks } from "./late-keys";
import { liveRegions } from "./live";
import {
  backend,
  choiceMade,
  newSetupState,
  pointerReleased,
  render,
  renderSoonIfPending,
  setBackend,
  setSystemLanguageTag,
  state,
} from "./state";

const warmUpEveryMs = 45000;

/** Runs once, when the page's script has loaded. */
export async function startApp(): Promise<void> {
  // In the page before any message, so that the first one is heard too.
  liveRegions();
  try {
    await chooseLanguageAndScreen();
  } catch (error) {
    // Nothing above is expected to throw; if it does, the page still shows a
    // screen from which the user can go on.
    console.error(error);
    if (state.screen === "loading") state.screen = "setup";
  }
  // Listeners first: nothing that goes wrong while rendering may leave Escape dead.
  addListeners();
  render();
  // The storage takes the page's saves without a word even where it keeps
  // nothing: the program found out, and the user is told once.
  if (!storageWritable) whenOnScreen(tellSettingsNotSaved);
  if (state.screen === "main") void loadList();
}

// The popup starts hidden: what is shown before it opens would be gone unseen.
function whenOnScreen(show: () => void): void {
  if (document.hasFocus()) show();
  else window.addEventListener("focus", show, { once: true });
}

async function chooseLanguageAndScreen(): Promise<void> {
  if (inApp) {
    setSystemLanguageTag(await systemLanguage());
  } else {
    // A plain browser always shows the demo; this reaches storage with the next save.
    prefs.demo = true;
  }
  applyLanguage();
  if (prefs.demo) {
    setBackend(new DemoBackend());
    state.screen = "main";
  } else {
    showStoredAccount(await checkCredentials());
  }
}

/**
 * The screen for the answer of `checkCredentials`: the account on the main
 * screen with its last known list, or the setup screen, which says why when
 * the keyring could not tell. The caller renders and starts the load.
 */
export function showStoredAccount(stored: boolean | CommandError): void {
  if (stored !== true) {
    state.screen = "setup";
    state.setup.keyring = stored === false ? undefined : stored;
    return;
  }
  setBackend(new CloudBackend());
  state.screen = "main";
  state.setup = newSetupState();
  if (prefs.cache !== undefined) state.list = { devices: prefs.cache.devices, scenes: prefs.cache.scenes };
}

function addListeners(): void {
  keepKeysBeforeClicks();
  // The native side focuses the window each time it shows it; the focus also
  // comes back when a select's list closes. The web view may tell the page of
  // one gain of the focus with several focus events: only a focus after a
  // blur counts.
  let focused = false;
  window.addEventListener("focus", () => {
    renderSoonIfPending();
    if (focused) return;
    focused = true;
    if (state.screen === "main") void refreshOnOpening();
  });
  window.addEventListener("blur", () => {
    focused = false;
  });
  // A choice from a select's list renders at once, before the focus is back.
  document.addEventListener(
    "change",
    (event) => {
      if (event.target instanceof HTMLSelectElement) choiceMade(event.target);
    },
    true,
  );
  setInterval(() => {
    if (inApp && !backend().isDemo && document.hasFocus()) void warmUp();
  }, warmUpEveryMs);
  // Escape's press and release are marked handled where the page acts on
  // them. WebKitGTK gives a key that the page leaves unhandled back to the
  // window; when Escape has hidden the window by then, that key is dropped on
  // the way, and the web view passes the next key press to the window instead
  // of the page: the first Escape after the next opening would be lost.
  document.addEventListener("keydown", (event) => {
    if (event.key !== "Escape") return;
    if (state.confirm !== undefined) {
      event.preventDefault();
      state.confirm = undefined;
      render();
    } else if (inApp) {
      event.preventDefault();
      void hideWindow();
    }
  });
  document.addEventListener("keyup", (event) => {
    if (event.key === "Escape" && inApp) event.preventDefault();
  });
  // Captured, so that no control can keep a press from being noted.
  window.addEventListener(
    "pointerdown",
    () => {
      state.pointerDown = true;
    },
    true,
  );
  window.addEventListener("pointerup", pointerReleased, true);
  // A press whose release the page never sees (cancelled by the system, the
  // popup hidden or left mid-press) must not hold rendering back.
  window.addEventListener("pointercancel", pointerReleased, true);
  window.addEventListener("blur", pointerReleased);
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) pointerReleased();
  });
}
