// The main screen for now: the scenes, then every visible device by name in
// its category's section. The device cards with their controls come later.
import { lookupProfile } from "../../catalog/resolve";
import type { CategoryId } from "../../catalog/types";
import { render, screenHeader, state } from "../app/state";
import type { Device, DeviceList } from "../backends/backend";
import { buildElement } from "../dom";
import { loadList, runSceneAction, sceneBusyKey } from "../flows";
import { translate } from "../i18n";
import { iconElement } from "../icons";
import { isVisible } from "../prefs";

// Display order; "other" and "info" share one section.
const categorySections: readonly (readonly [CategoryId, string])[] = [
  ["light", "Lights"],
  ["plug", "Plugs"],
  ["switch", "Switches"],
  ["media", "TV & audio"],
  ["climate", "Climate"],
  ["cover", "Curtains & blinds"],
  ["lock", "Locks"],
  ["door", "Doors"],
  ["vacuum", "Vacuums"],
  ["sensor", "Sensors"],
  ["camera", "Cameras"],
  ["other", "Other"],
  ["info", "Other"],
];

export function mainView(): HTMLElement {
  const refresh = buildElement(
    "button",
    {
      class: state.loading ? "icon-btn spinning" : "icon-btn",
      type: "button",
      title: translate("Refresh"),
      "aria-label": translate("Refresh"),
      onClick: () => void loadList(true),
    },
    iconElement("refresh-cw", 16),
  );
  const settings = buildElement(
    "button",
    {
      class: "icon-btn",
      type: "button",
      title: translate("Settings"),
      "aria-label": translate("Settings"),
      onClick: () => {
        state.screen = "settings";
        render();
      },
    },
    iconElement("settings", 16),
  );
  const list = state.list;
  return buildElement(
    "div",
    { class: "screen" },
    screenHeader("Tovik", [refresh, settings]),
    buildElement(
      "div",
      { class: "content" },
      list === undefined
        ? buildElement("div", { class: "center" }, buildElement("div", { class: "spinner" }))
        : listSections(list),
    ),
  );
}

function listSections(list: DeviceList): HTMLElement[] {
  const visible = list.devices
    .map((device) => ({ device, profile: lookupProfile(device.kind, device.type) }))
    .filter(({ device, profile }) => isVisible(device, profile));
  const sections: HTMLElement[] = [];
  if (list.scenes.length > 0) sections.push(scenesSection(list));
  const headings = [...new Set(categorySections.map(([, heading]) => heading))];
  for (const heading of headings) {
    const devices = visible
      .filter(({ profile }) => categorySections.some(([id, name]) => id === profile.category && name === heading))
      .map(({ device }) => device);
    if (devices.length > 0) sections.push(deviceSection(translate(heading), devices));
  }
  if (sections.length === 0) {
    sections.push(
      buildElement(
        "div",
        { class: "empty" },
        buildElement(
          "p",
          {},
          translate(
            list.devices.length > 0 ? "All devices are hidden." : "No devices found in this SwitchBot account.",
          ),
        ),
        buildElement("p", { class: "hint" }, translate("Add devices in the SwitchBot app, then press refresh.")),
      ),
    );
  }
  return sections;
}

function scenesSection(list: DeviceList): HTMLElement {
  return buildElement(
    "section",
    {},
    buildElement("h2", {}, translate("Scenes")),
    buildElement(
      "div",
      { class: "scenes" },
      list.scenes.map((scene) =>
        buildElement(
          "button",
          {
            class: "chip",
            type: "button",
            disabled: state.busy.has(sceneBusyKey(scene.id)),
            onClick: () => void runSceneAction(scene.id, scene.name),
          },
          iconElement("play", 12),
          scene.name,
        ),
      ),
    ),
  );
}

const byName = new Intl.Collator();

function deviceSection(heading: string, devices: readonly Device[]): HTMLElement {
  const sorted = [...devices].sort((a, b) => byName.compare(a.name, b.name));
  return buildElement("section", {}, buildElement("h2", {}, heading), sorted.map(deviceLine));
}

function deviceLine(device: Device): HTMLElement {
  const profile = lookupProfile(device.kind, device.type);
  return buildElement(
    "div",
    { class: "card" },
    buildElement(
      "div",
      { class: "card-head" },
      buildElement("div", { class: "card-icon" }, iconElement(profile.icon, 18)),
      buildElement(
        "div",
        { class: "card-title" },
        buildElement("div", { class: "name" }, device.name),
        buildElement("div", { class: "sub" }, translate(device.type)),
      ),
    ),
  );
}
