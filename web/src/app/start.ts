// Start-up: the language, the backend and the first screen, then the
// page-wide listeners and the connection warm-up timer.
import { inApp } from "../bridge";
import { CloudBackend } from "../backends/cloud";
import { checkCredentials, systemLanguage, warmUp } from "../backends/commands";
import { DemoBackend } from "../backends/demo";
import type { CommandError } from "../backends/errors";
import { loadList, refreshOnOpening } from "../flows";
import { prefs } from "../prefs";
import { hideWindow } from "../shell";
import { applyLanguage } from "./language";
import { keepKeysBeforeClicks } from "./late-keys";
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
  if (state.screen === "main") void loadList();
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
  document.addEventListener("keydown", (event) => {
    if (event.key !== "Escape") return;
    if (state.confirm !== undefined) {
      state.confirm = undefined;
      render();
    } else {
      void hideWindow();
    }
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
