// The settings screen: start at login, the language, the custom buttons
// (scan and clearing), hidden devices, the account, the about block and
// quitting.
import { lookupProfile } from "../../catalog/resolve";
import { applyLanguage } from "../app/language";
import { markApplied } from "../app/place";
import {
  askConfirmation,
  backend,
  forgetList,
  newSetupState,
  render,
  screenHeader,
  setBackend,
  showToast,
  state,
  type Screen,
} from "../app/state";
import { inApp } from "../bridge";
import type { Device } from "../backends/backend";
import { CloudBackend } from "../backends/cloud";
import { checkCredentials, clearCredentials, quitApp } from "../backends/commands";
import { errorText } from "../backends/errors";
import { onChoice } from "../choice";
import { buildElement, type Child } from "../dom";
import { loadList, refreshStatuses } from "../flows";
import { Languages, translate, translatePlural } from "../i18n";
import { idRecord, isVisible, prefs, savePrefs, toggleInList } from "../prefs";
import { productName, productPage, productVersion } from "../product";
import { infraredRemotes, scanCustomButtons, stopScan } from "../scan";
import { openLink, setStartAtLogin, startsAtLogin } from "../shell";
import { scanBox } from "./scan";

/** Leaves the settings screen; the next visit asks about start at login again. */
function leaveSettings(screen: Screen): void {
  state.screen = screen;
  state.startAtLogin.asked = false;
}

async function askStartAtLogin(): Promise<void> {
  try {
    state.startAtLogin.enabled = await startsAtLogin();
  } catch (error) {
    // Unknown is not on: the switch claims nothing it cannot vouch for.
    state.startAtLogin.enabled = false;
    showToast(errorText(error), "error");
  }
  render();
}

async function changeStartAtLogin(enabled: boolean): Promise<void> {
  const before = state.startAtLogin.enabled;
  state.startAtLogin.enabled = enabled;
  try {
    await setStartAtLogin(enabled);
  } catch (error) {
    state.startAtLogin.enabled = before;
    // The facility's own words; errorText gives a text rejection as it is.
    showToast(errorText(error), "error");
  }
  await askStartAtLogin();
}

function startAtLoginRow(): HTMLElement {
  const known = state.startAtLogin;
  if (inApp && !known.asked) {
    known.asked = true;
    void askStartAtLogin();
  }
  const toggle = buildElement("input", {
    type: "checkbox",
    role: "switch",
    class: "switch",
    "aria-label": translate("Open at login"),
    checked: inApp && known.enabled,
    disabled: !inApp,
    onChange: () => void changeStartAtLogin(toggle.checked),
  });
  return buildElement("div", { class: "row" }, buildElement("span", {}, translate("Open at login")), toggle);
}

export function languageSelect(): HTMLElement {
  const select = buildElement(
    "select",
    // Keyed: its name changes with the language it chooses.
    { class: "language", "aria-label": translate("Language"), "data-key": "language" },
    buildElement("option", { value: "" }, translate("Same as system")),
    Languages.map(({ code, name }) => buildElement("option", { value: code }, name)),
  );
  select.value = prefs.language ?? "";
  markApplied(select);
  onChoice(select, () => {
    if (select.value === "") delete prefs.language;
    else prefs.language = select.value;
    savePrefs();
    applyLanguage();
    render();
  });
  return select;
}

/** The custom button names saved over all remotes, those gone from the list included. */
function savedButtonCount(): number {
  return Object.values(prefs.customButtons).reduce((sum, names) => sum + names.length, 0);
}

function customButtonsSection(): Child[] {
  const scanning = state.scan?.running === true;
  const saved = savedButtonCount();
  const hasRemotes = infraredRemotes().length > 0;
  return [
    buildElement("div", { class: "divider" }),
    buildElement("h2", {}, translate("Custom buttons")),
    buildElement(
      "p",
      { class: "hint" },
      translate(
        "SwitchBot can't tell apps which buttons you taught your remotes. Tovik can look for common names (arrows, OK, Back, Home, HDMI 1…) on all your remotes. Any button found is pressed once, so turn your devices off first.",
      ),
    ),
    // A column, so that the clear link sits centred under the scan button.
    buildElement(
      "div",
      { class: "stack" },
      scanBox(true),
      !scanning &&
        buildElement(
          "button",
          { class: "btn wide", type: "button", disabled: !hasRemotes, onClick: () => void scanCustomButtons() },
          translate(hasRemotes ? "Find custom buttons" : "No remotes to scan"),
        ),
      !scanning &&
        saved > 0 &&
        buildElement(
          "button",
          { class: "link danger", type: "button", onClick: confirmClear },
          translate("Clear all custom buttons ({n})", { n: saved }),
        ),
    ),
  ];
}

function confirmClear(): void {
  const count = savedButtonCount();
  const question = translatePlural(
    count,
    "Remove {n} custom button from Tovik? Your remotes in the SwitchBot app aren't changed.",
    "Remove all {n} custom buttons from Tovik? Your remotes in the SwitchBot app aren't changed.",
  );
  askConfirmation(question, async () => {
    state.confirm = undefined;
    render();
    // A scan started after the question was asked ends first, so that it
    // neither saves into the cleared record nor loses its progress halfway.
    await stopScan();
    // "Yes" holds for the number asked about: a changed number is asked anew.
    if (savedButtonCount() !== count) {
      if (savedButtonCount() > 0) confirmClear();
      return;
    }
    prefs.customButtons = idRecord();
    state.scan = undefined;
    savePrefs();
    showToast(translate("Custom buttons cleared"));
  });
}

function showDevice(device: Device): void {
  if (lookupProfile(device.kind, device.type).hiddenByDefault) {
    prefs.shown = toggleInList(prefs.shown, device.id, true);
  } else {
    prefs.hidden = toggleInList(prefs.hidden, device.id, false);
  }
  savePrefs();
  render();
  void refreshStatuses(false);
}

function hiddenDevicesSection(): HTMLElement[] {
  const hidden = (state.list?.devices ?? []).filter((device) => !isVisible(device));
  const row = (device: Device) =>
    buildElement(
      "div",
      { class: "row" },
      buildElement("span", {}, device.name, buildElement("span", { class: "muted" }, " · "), translate(device.type)),
      buildElement("button", { class: "link", type: "button", onClick: () => showDevice(device) }, translate("Show")),
    );
  return [
    buildElement("div", { class: "divider" }),
    buildElement("h2", {}, translate("Hidden devices")),
    ...(hidden.length > 0 ? hidden.map(row) : [buildElement("p", { class: "hint" }, translate("None."))]),
  ];
}

/** What an account change leaves behind: no scan of the old account, no question about it. */
function dropAccountWork(): void {
  void stopScan();
  state.confirm = undefined;
  forgetList();
}

async function leaveDemo(): Promise<void> {
  prefs.demo = false;
  savePrefs();
  dropAccountWork();
  const stored = await checkCredentials();
  if (stored === true) {
    setBackend(new CloudBackend());
    leaveSettings("main");
    void loadList();
  } else {
    state.setup.keyring = stored === false ? undefined : stored;
    leaveSettings("setup");
    render();
  }
}

async function signOut(): Promise<void> {
  try {
    await clearCredentials();
  } catch (error) {
    // Still signed in: the pair is still stored, so nothing else changes.
    showToast(errorText(error), "error");
    return;
  }
  delete prefs.cache;
  savePrefs();
  dropAccountWork();
  state.setup = newSetupState();
  leaveSettings("setup");
  render();
}

function accountSection(): HTMLElement[] {
  const account = backend().isDemo
    ? buildElement(
        "button",
        { class: "btn wide", type: "button", disabled: !inApp, onClick: () => void leaveDemo() },
        translate("Leave demo and use my SwitchBot account"),
      )
    : buildElement(
        "button",
        { class: "btn wide", type: "button", onClick: () => void signOut() },
        translate("Change token / sign out"),
      );
  return [
    buildElement("div", { class: "divider" }),
    buildElement("h2", {}, translate("Account")),
    account,
    buildElement(
      "p",
      { class: "hint" },
      translate("SwitchBot allows 10,000 requests a day per account. Normal use stays far below that."),
    ),
  ];
}

function aboutBlock(): HTMLElement {
  return buildElement(
    "div",
    { class: "about" },
    buildElement(
      "div",
      { class: "about-name" },
      productName,
      buildElement("span", { class: "muted" }, ` ${productVersion}`),
    ),
    buildElement("div", { class: "about-tagline" }, translate("Your SwitchBot devices, one click away.")),
    buildElement(
      "button",
      { class: "link", type: "button", onClick: () => void openLink(productPage) },
      new URL(productPage).hostname,
    ),
  );
}

export function settingsView(): HTMLElement {
  const back = () => {
    leaveSettings("main");
    render();
  };
  // Outside the program there is nothing to quit; the failure says only that.
  const quit = () => void quitApp().catch(() => undefined);
  return buildElement(
    "div",
    { class: "screen" },
    screenHeader(translate("Settings"), [], back),
    buildElement(
      "div",
      { class: "content padded" },
      startAtLoginRow(),
      buildElement("div", { class: "row" }, buildElement("span", {}, translate("Language")), languageSelect()),
      customButtonsSection(),
      hiddenDevicesSection(),
      accountSection(),
      buildElement("div", { class: "divider" }),
      aboutBlock(),
      buildElement("button", { class: "btn wide", type: "button", onClick: quit }, translate("Quit Tovik")),
    ),
  );
}
