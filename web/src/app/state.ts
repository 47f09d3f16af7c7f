// The page's one state record and what lives beside it for the page's whole
// life; `render`, which rebuilds the window content from it; the bottom bar
// with its toast or confirmation; and the header every screen shares. Views
// import this module and register themselves in its table; it imports no view.
import type { Backend, DeviceList, StatusRecord } from "../backends/backend";
import { CloudBackend } from "../backends/cloud";
import type { CommandError } from "../backends/errors";
import { buildElement } from "../dom";
import { translate } from "../i18n";
import { iconElement } from "../icons";
import { announceMessages, liveMessage } from "./live";
import { renderScreen } from "./place";

export type Screen = "loading" | "setup" | "main" | "settings";

export interface Toast {
  readonly text: string;
  readonly kind: "info" | "error";
}

export interface ConfirmPrompt {
  /** The question, translated and filled in. */
  readonly text: string;
  /** What "Yes" runs; it closes the prompt itself before it acts. */
  readonly go: () => void;
}

/** The custom-button scan: running, or the last one finished. */
export type ScanState =
  | {
      readonly running: true;
      /** 1-based number of the remote being scanned; 0 before the first. */
      readonly remote: number;
      readonly remotes: number;
      readonly current: string;
      readonly found: number;
      readonly cancelled: boolean;
    }
  | {
      readonly running: false;
      readonly found: number;
      /** "Remote: Name, Name" for each remote on which something was found. */
      readonly byRemote: readonly string[];
      /** Why the scan could not go on asking, when it ended early. */
      readonly failure?: CommandError;
    };

/** What the setup screen is doing, kept here so that no render loses it. */
export interface SetupState {
  token: string;
  secret: string;
  /** "Show" is ticked: both boxes show their text. */
  reveal: boolean;
  /** SwitchBot is checking the pair; Connect is disabled. */
  checking: boolean;
  /** The last check's failure, worded for the status line. */
  failure: string | undefined;
  /** Why the keyring could not tell whether a pair is stored (kind "keychain"). */
  keyring: CommandError | undefined;
  /** The keyring is being asked again; its Retry is disabled. */
  askingKeyring: boolean;
}

export function newSetupState(): SetupState {
  return {
    token: "",
    secret: "",
    reveal: false,
    checking: false,
    failure: undefined,
    keyring: undefined,
    askingKeyring: false,
  };
}

/** What the settings screen last learnt of start at login. */
export interface StartAtLoginState {
  /** The last answer; false until one came. */
  enabled: boolean;
  /** Asked since the settings screen was opened. */
  asked: boolean;
}

export interface AppState {
  screen: Screen;
  list: DeviceList | undefined;
  /** Device id to its last status record. */
  readonly statuses: Map<string, StatusRecord>;
  /** Device id to when its status arrived, in ms since the epoch; never emptied. */
  readonly statusAt: Map<string, number>;
  readonly expanded: Set<string>;
  readonly showAdvanced: Set<string>;
  /** Busy keys of the commands and scenes in flight. */
  readonly busy: Set<string>;
  loading: boolean;
  /** Why the last load failed, while there is no list to show instead. */
  listFailure: CommandError | undefined;
  message: Toast | undefined;
  confirm: ConfirmPrompt | undefined;
  pointerDown: boolean;
  renderPending: boolean;
  scanPrompt: boolean;
  scan: ScanState | undefined;
  setup: SetupState;
  readonly startAtLogin: StartAtLoginState;
}

export const state: AppState = {
  screen: "loading",
  list: undefined,
  statuses: new Map(),
  statusAt: new Map(),
  expanded: new Set(),
  showAdvanced: new Set(),
  busy: new Set(),
  loading: false,
  listFailure: undefined,
  message: undefined,
  confirm: undefined,
  pointerDown: false,
  renderPending: false,
  scanPrompt: false,
  scan: undefined,
  setup: newSetupState(),
  startAtLogin: { enabled: false, asked: false },
};

export const isMac: boolean = globalThis.navigator?.userAgent.includes("Mac") ?? false;

/** Age in ms after which a device's status counts as stale. */
export const statusStaleMs = 20000;

// The system's language tag: the web view's own until start-up asks the program.
let languageTag: string = globalThis.navigator?.language ?? "en";

export function systemLanguageTag(): string {
  return languageTag;
}

export function setSystemLanguageTag(tag: string): void {
  languageTag = tag;
}

// The backend in use, and a count of the changes of it: a flow notes the
// count before it waits and drops its answer when the count has moved, so
// that nothing from an old account or from the demo lands after a switch.
let currentBackend: Backend = new CloudBackend();
let session = 0;

export function backend(): Backend {
  return currentBackend;
}

export function backendSession(): number {
  return session;
}

export function setBackend(next: Backend): void {
  currentBackend = next;
  session += 1;
}

/**
 * Drops the list on show and its statuses (sign-out, leaving the demo), and
 * makes every flow still waiting drop its answer.
 */
export function forgetList(): void {
  state.list = undefined;
  state.listFailure = undefined;
  state.statuses.clear();
  session += 1;
}

type View = () => HTMLElement;
const views = new Map<Screen, View>();

/** Makes `view` build the screen whenever `screen` is on show. */
export function registerView(screen: Screen, view: View): void {
  views.set(screen, view);
}

const loadingView: View = () => buildElement("div", { class: "center" }, buildElement("div", { class: "spinner" }));

// The select whose list last closed with a choice.
let choiceMadeIn: HTMLSelectElement | undefined;

/** A choice from a select's list closes the list, though the window may not have the focus back yet. */
export function choiceMade(select: HTMLSelectElement): void {
  choiceMadeIn = select;
}

/**
 * A select's list is open: the web view has handed the keyboard to the list,
 * and the select still holds the page's focus. Replacing the select now would
 * leave its list on screen but deaf to the user's choice.
 */
function choosingFromList(): boolean {
  const active = document.activeElement;
  return active instanceof HTMLSelectElement && active !== choiceMadeIn && !document.hasFocus();
}

/**
 * Rebuilds the window content from the state, keeping the user's place. While
 * a pointer is pressed or a select's list is open it only notes that a render
 * is due: the release, or the window's focus once the list has closed,
 * renders once.
 */
export function render(): void {
  if (state.pointerDown || choosingFromList()) {
    state.renderPending = true;
    return;
  }
  state.renderPending = false;
  // The select that it chose from is about to be replaced.
  choiceMadeIn = undefined;
  const root = document.getElementById("app");
  if (root === null) return;
  renderScreen(root, state.screen, () => {
    const screen = (views.get(state.screen) ?? loadingView)();
    screen.dataset.key = state.screen;
    return [screen, bottomBar()];
  });
  announceMessages(root);
}

/**
 * The pointer is up again (or will never report its release): a deferred
 * render follows at once, yet only after the events of the release itself
 * (the click, a slider's change), which would otherwise reach elements that
 * the render had already replaced, and be lost.
 */
export function pointerReleased(): void {
  state.pointerDown = false;
  renderSoonIfPending();
}

/** A render that waited follows after the events of the moment. */
export function renderSoonIfPending(): void {
  if (state.renderPending) setTimeout(renderIfPending);
}

function renderIfPending(): void {
  if (state.renderPending) render();
}

function bottomBar(): HTMLElement {
  const prompt = state.confirm;
  if (prompt !== undefined) {
    const cancel = () => {
      state.confirm = undefined;
      render();
    };
    return buildElement(
      "div",
      { class: "toast confirm", role: "alertdialog", "aria-label": prompt.text, "data-key": "bar" },
      buildElement("span", {}, prompt.text),
      buildElement(
        "div",
        { class: "pair" },
        buildElement("button", { class: "btn small", type: "button", onClick: cancel }, translate("Cancel")),
        buildElement("button", { class: "btn small danger", type: "button", onClick: () => prompt.go() }, translate("Yes")),
      ),
    );
  }
  const toast = state.message;
  if (toast !== undefined) {
    const bar = buildElement("div", { class: `toast ${toast.kind}`, "data-key": "bar" }, toast.text);
    return liveMessage(bar, toast.kind === "error" ? "assertive" : "polite", toast);
  }
  return buildElement("div", { class: "toast-placeholder", "data-key": "bar" });
}

/**
 * Shows a toast at once, replacing any other. It goes after `durationMs`
 * (6000 ms for an error, 2500 ms otherwise), unless a newer one took its place.
 */
export function showToast(text: string, kind: Toast["kind"] = "info", durationMs?: number): void {
  const toast: Toast = { text, kind };
  state.message = toast;
  render();
  setTimeout(
    () => {
      if (state.message !== toast) return;
      state.message = undefined;
      render();
    },
    durationMs ?? (kind === "error" ? 6000 : 2500),
  );
}

/** Opens the confirmation bar, replacing one already open. */
export function askConfirmation(text: string, go: () => void): void {
  state.confirm = { text, go };
  render();
}

/** A screen's header: an optional back button, the title, the demo badge, then the actions at the right. */
export function screenHeader(title: string, actions: readonly HTMLElement[] = [], back?: () => void): HTMLElement {
  return buildElement(
    "header",
    { class: "header" },
    back &&
      buildElement(
        "button",
        { class: "icon-btn", type: "button", "aria-label": translate("Back"), onClick: back },
        iconElement("chevron-left", 16),
      ),
    buildElement("h1", {}, title),
    backend().isDemo && state.screen !== "setup" && buildElement("span", { class: "badge" }, translate("Demo")),
    buildElement("div", { class: "spacer" }),
    actions,
  );
}
