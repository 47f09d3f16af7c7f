// The first screen without credentials: where the SwitchBot app hides the
// token and secret key, two boxes for them (one paste of both fills both),
// the check with SwitchBot that stores them, and the way into the demo. When
// the keyring could not tell whether keys are stored, the screen says so
// first, with a way to ask again. What the user typed and whether a check
// runs live in the state, so a render during the check changes nothing on
// show.
import { liveMessage } from "../app/live";
import { showStoredAccount } from "../app/start";
import { isMac, newSetupState, render, screenHeader, setBackend, showToast, state } from "../app/state";
import { CloudBackend } from "../backends/cloud";
import { checkCredentials, saveCredentials } from "../backends/commands";
import { DemoBackend } from "../backends/demo";
import { errorText, type CommandError } from "../backends/errors";
import { buildElement } from "../dom";
import { loadList } from "../flows";
import { translate, translatePlural } from "../i18n";
import { parsePastedKeys } from "../pasted-keys";
import { prefs, savePrefs } from "../prefs";
import { unsendableKeys } from "../sendable-keys";

const steps = [
  "Open the **SwitchBot** app on your phone.",
  "Go to **Profile → Preferences** (on some versions: **Profile → Preferences → About**).",
  "Tap **App Version** 10 times. **Developer Options** appears.",
  "Open it and copy the **Token** and the **Secret key**.",
];

/** A translated step with the pieces between pairs of "**" in bold. */
function stepItem(key: string): HTMLElement {
  const pieces = translate(key).split("**");
  return buildElement(
    "li",
    {},
    pieces.map((piece, index) => (index % 2 === 1 ? buildElement("b", {}, piece) : piece)),
  );
}

function keyStore(): string {
  if (isMac) return translate("your Mac's Keychain");
  if (navigator.userAgent.includes("Linux")) return translate("your system keyring");
  return translate("Windows Credential Manager");
}

type Box = "token" | "secret";

/**
 * A paste that holds a key goes where the key belongs, replacing the whole
 * content of that box; a paste without one is left to the box.
 */
function pasteKeys(event: ClipboardEvent, into: Box, boxes: Record<Box, HTMLInputElement>): void {
  const keys = parsePastedKeys(event.clipboardData?.getData("text/plain") ?? "");
  const fills: Partial<Record<Box, string>> =
    keys.single !== undefined ? { [into]: keys.single } : { token: keys.token, secret: keys.secret };
  const entries = Object.entries(fills).filter(([, value]) => value !== undefined) as [Box, string][];
  if (entries.length === 0) return;
  event.preventDefault();
  for (const [box, value] of entries) {
    boxes[box].value = value;
    state.setup[box] = value;
  }
}

// The program's text for a keyring that is locked; only the user can mend
// that, and the screen tells them how.
const lockedKeyring = "The system keyring is locked; unlock it and try again";

function keyringText(failure: CommandError): string {
  if (failure.message === lockedKeyring) {
    return translate(
      "Your system keyring is locked, so Tovik can't tell whether your keys are stored. Unlock it, then try again.",
    );
  }
  return translate(
    "Tovik couldn't read {store}, so it can't tell whether your keys are stored. Make sure it's running and unlocked, then try again.",
    { store: keyStore() },
  );
}

/** Asks the keyring again and goes on as start-up would. */
async function askKeyringAgain(): Promise<void> {
  state.setup.askingKeyring = true;
  render();
  const stored = await checkCredentials();
  state.setup.askingKeyring = false;
  // The demo link was taken meanwhile.
  if (state.screen !== "setup") return;
  showStoredAccount(stored);
  render();
  if (stored === true) void loadList();
}

async function connect(): Promise<void> {
  const setup = state.setup;
  // A pair the program would refuse unsent: say at once which box is wrong.
  const unsendable = unsendableKeys(setup.token, setup.secret);
  if (unsendable !== undefined) {
    setup.failure = errorText(unsendable);
    render();
    return;
  }
  setup.checking = true;
  setup.failure = undefined;
  render();
  try {
    // Exactly as typed: the native side trims the pair and refuses empty boxes.
    const devices = await saveCredentials(setup.token, setup.secret);
    state.setup = newSetupState();
    // The user is in the demo now: the stored pair waits for later. One who
    // went there and came back to this screen sees the connection finish.
    if (state.screen !== "setup") return;
    prefs.demo = false;
    savePrefs();
    setBackend(new CloudBackend());
    state.list = { devices, scenes: [] };
    state.screen = "main";
    showToast(translatePlural(devices.length, "Connected. Found {n} device.", "Connected. Found {n} devices."));
    void loadList();
  } catch (error) {
    setup.checking = false;
    setup.failure = errorText(error);
    render();
  }
}

function enterDemo(): void {
  prefs.demo = true;
  savePrefs();
  setBackend(new DemoBackend());
  state.screen = "main";
  // The load renders at once, with its loading mark.
  void loadList();
}

export function setupView(): HTMLElement {
  const setup = state.setup;
  const box = (name: Box, placeholder: string) =>
    buildElement("input", {
      class: "text",
      type: setup.reveal ? "text" : "password",
      name,
      value: setup[name],
      placeholder: translate(placeholder),
      "aria-label": translate(placeholder),
      onInput: () => {
        setup[name] = boxes[name].value;
      },
      onPaste: (event: ClipboardEvent) => pasteKeys(event, name, boxes),
      onKeydown: (event: KeyboardEvent) => {
        if (event.key === "Enter" && !setup.checking) void connect();
      },
    });
  const boxes: Record<Box, HTMLInputElement> = { token: box("token", "Token"), secret: box("secret", "Secret key") };
  const reveal = buildElement("input", {
    type: "checkbox",
    checked: setup.reveal,
    onChange: () => {
      setup.reveal = reveal.checked;
      for (const input of Object.values(boxes)) input.type = setup.reveal ? "text" : "password";
    },
  });
  const status = setup.checking ? translate("Checking with SwitchBot…") : (setup.failure ?? "");
  const failed = Boolean(setup.failure) && !setup.checking;
  const keyring = setup.keyring !== undefined && [
    buildElement(
      "div",
      { class: "stack" },
      liveMessage(buildElement("p", { class: "error" }, keyringText(setup.keyring)), "assertive"),
      buildElement(
        "button",
        { class: "btn", type: "button", disabled: setup.askingKeyring, onClick: () => void askKeyringAgain() },
        translate("Retry"),
      ),
    ),
    buildElement("div", { class: "divider" }),
  ];
  return buildElement(
    "div",
    { class: "screen" },
    screenHeader(translate("Connect SwitchBot")),
    buildElement(
      "div",
      { class: "content padded" },
      keyring,
      buildElement("p", {}, translate("Tovik needs your SwitchBot token and secret key. It takes about a minute:")),
      buildElement("ol", { class: "steps" }, steps.map(stepItem)),
      isMac &&
        buildElement(
          "p",
          { class: "hint" },
          translate("On an iPhone, copy on the phone and paste here: Universal Clipboard sends it to your Mac."),
        ),
      buildElement("p", { class: "hint" }, translate("You can paste both at once into either box.")),
      buildElement(
        "div",
        { class: "stack" },
        boxes.token,
        boxes.secret,
        buildElement("label", { class: "check" }, reveal, translate("Show")),
      ),
      buildElement(
        "button",
        { class: "btn primary wide", type: "button", disabled: setup.checking, onClick: () => void connect() },
        translate("Connect"),
      ),
      liveMessage(buildElement("p", { class: failed ? "hint error" : "hint" }, status), failed ? "assertive" : "polite"),
      buildElement(
        "p",
        { class: "hint" },
        translate("Your keys are stored in {store} and are only ever sent to SwitchBot.", { store: keyStore() }),
      ),
      buildElement("div", { class: "divider" }),
      buildElement(
        "button",
        { class: "link", type: "button", onClick: enterDemo },
        translate("Just looking? Try the demo with sample devices"),
      ),
    ),
  );
}
