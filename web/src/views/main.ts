// The home screen: the scan box, the scenes as chips, the favourite devices,
// then every other visible device in its category's section, each as a card.
import { lookupProfile } from "../../catalog/resolve";
import type { CategoryId, DeviceProfile } from "../../catalog/types";
import { liveMessage } from "../app/live";
import { render, screenHeader, state } from "../app/state";
import type { Device, DeviceList } from "../backends/backend";
import { errorText, type CommandError } from "../backends/errors";
import { buildElement } from "../dom";
import { loadList, runSceneAction, sceneBusyKey } from "../flows";
import { translate } from "../i18n";
import { iconElement } from "../icons";
import { isVisible, prefs } from "../prefs";
import { deviceCard } from "./card";
import { scanBox } from "./scan";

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
const headingOf: ReadonlyMap<CategoryId, string> = new Map(categorySections);
const headings: readonly string[] = [...new Set(headingOf.values())];

/** A listed device with its profile, resolved once per render. */
interface Entry {
  readonly device: Device;
  readonly profile: DeviceProfile;
}

function iconButton(label: string, icon: string, onClick: () => void, spinning = false): HTMLElement {
  return buildElement(
    "button",
    {
      class: spinning ? "icon-btn spinning" : "icon-btn",
      type: "button",
      title: translate(label),
      "aria-label": translate(label),
      onClick,
    },
    iconElement(icon, 16),
  );
}

export function mainView(): HTMLElement {
  const refresh = iconButton("Refresh", "refresh-cw", () => void loadList(true), state.loading);
  const settings = iconButton("Settings", "settings", () => {
    state.screen = "settings";
    render();
  });
  const list = state.list;
  return buildElement(
    "div",
    { class: "screen" },
    screenHeader("Tovik", [refresh, settings]),
    buildElement(
      "div",
      { class: "content" },
      list !== undefined
        ? listSections(list)
        : state.listFailure !== undefined
          ? loadFailure(state.listFailure)
          : buildElement("div", { class: "center" }, buildElement("div", { class: "spinner" })),
    ),
  );
}

function loadFailure(failure: CommandError): HTMLElement {
  return buildElement(
    "div",
    { class: "empty" },
    liveMessage(buildElement("p", { class: "error" }, errorText(failure)), "assertive"),
    buildElement("button", { class: "btn", type: "button", onClick: () => void loadList() }, translate("Retry")),
  );
}

function listSections(list: DeviceList): (HTMLElement | undefined)[] {
  const visible = list.devices
    .map((device) => ({ device, profile: lookupProfile(device.kind, device.type) }))
    .filter(({ device, profile }) => isVisible(device, profile));
  const isFavorite = ({ device }: Entry) => prefs.favorites.includes(device.id);
  const favorites = visible.filter(isFavorite);
  const others = visible.filter((entry) => !isFavorite(entry));
  return [
    scanBox(false),
    list.scenes.length > 0 ? scenesSection(list) : undefined,
    favorites.length > 0 ? deviceSection(translate("Favorites"), favorites) : undefined,
    ...headings.map((heading) => {
      const entries = others.filter(({ profile }) => headingOf.get(profile.category) === heading);
      return entries.length > 0 ? deviceSection(translate(heading), entries) : undefined;
    }),
    visible.length === 0 && list.scenes.length === 0 ? emptyNotice(list) : undefined,
  ];
}

function emptyNotice(list: DeviceList): HTMLElement {
  return buildElement(
    "div",
    { class: "empty" },
    buildElement(
      "p",
      {},
      translate(list.devices.length > 0 ? "All devices are hidden." : "No devices found in this SwitchBot account."),
    ),
    buildElement("p", { class: "hint" }, translate("Add devices in the SwitchBot app, then press refresh.")),
  );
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

// Alphabetical as a reader of the web view's locale expects; equal names keep
// their list order (the sort is stable).
const byName = new Intl.Collator();

function deviceSection(heading: string, entries: readonly Entry[]): HTMLElement {
  const sorted = [...entries].sort((a, b) => byName.compare(a.device.name, b.device.name));
  return buildElement(
    "section",
    {},
    buildElement("h2", {}, heading),
    sorted.map(({ device, profile }) => deviceCard(device, profile)),
  );
}
