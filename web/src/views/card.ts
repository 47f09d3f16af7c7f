// A device's card: a head with icon, name, subtitle and the quick toggle,
// which opens into the body with the readouts, the controls and the links
// to show more options, star and hide the device. Every card opens, so that
// even a device with nothing to control can be starred and hidden.
import type { Control, DeviceProfile } from "../../catalog/types";
import { render, showToast, state } from "../app/state";
import type { Device } from "../backends/backend";
import type { ControlContext } from "../controls/context";
import { renderControl } from "../controls/index";
import { renderToggle } from "../controls/toggle";
import { buildElement } from "../dom";
import { sendCommand } from "../flows";
import { translate } from "../i18n";
import { iconElement } from "../icons";
import { prefs, savePrefs, toggleInList } from "../prefs";
import type { ReadoutView } from "../readouts";
import { cardFacts, cardSubtitle, type CardFacts } from "./card-model";

function controlContext(device: Device): ControlContext {
  return {
    device,
    status: state.statuses.get(device.id),
    prefs,
    savePrefs,
    isBusy: (busyKey) => state.busy.has(busyKey),
    run: (busyKey, body, options) => void sendCommand(device, busyKey, body, options),
    rerender: render,
  };
}

function toggleIn(set: Set<string>, id: string): void {
  if (!set.delete(id)) set.add(id);
}

export function deviceCard(device: Device, profile: DeviceProfile): HTMLElement {
  const context = controlContext(device);
  const facts = cardFacts(device, profile, context.status);
  const open = state.expanded.has(device.id);
  const favorite = prefs.favorites.includes(device.id);
  const alert = facts.alert ? " alert" : "";

  // A click anywhere on the head opens the card; its button (the icon and
  // the title) is the way in from the keyboard, the quick toggle beside it.
  const head = buildElement(
    "div",
    {
      class: "card-head clickable",
      onClick: () => {
        toggleIn(state.expanded, device.id);
        render();
      },
    },
    buildElement(
      "button",
      {
        class: "card-open",
        type: "button",
        "data-key": "head",
        "aria-expanded": String(open),
        "aria-controls": open ? bodyIdOf(device) : undefined,
      },
      buildElement("div", { class: `card-icon${alert}` }, iconElement(profile.icon, 18)),
      buildElement(
        "div",
        { class: "card-title" },
        buildElement(
          "div",
          { class: "name" },
          device.name,
          favorite && buildElement("span", { class: "star", "aria-hidden": "true" }, "★"),
        ),
        buildElement("div", { class: `sub${alert}` }, cardSubtitle(device, facts)),
      ),
    ),
    facts.quick !== undefined &&
      buildElement(
        "div",
        // The quick toggle never opens or closes the card.
        { class: "quick", "data-key": "quick", onClick: (event: Event) => event.stopPropagation() },
        renderToggle(context, facts.quick, true),
      ),
    buildElement(
      "div",
      { class: open ? "chevron open" : "chevron", "aria-hidden": "true" },
      iconElement("chevron-down", 14),
    ),
  );
  return buildElement(
    "div",
    { class: open ? "card expanded" : "card", "data-key": device.id },
    head,
    open && cardBody(device, profile, context, facts),
  );
}

const bodyIdOf = (device: Device) => `body-${device.id}`;

function cardBody(device: Device, profile: DeviceProfile, context: ControlContext, facts: CardFacts): HTMLElement {
  const advancedShown = state.showAdvanced.has(device.id);
  const shown = <T extends { advanced?: boolean }>(items: readonly T[]) =>
    items.filter((item) => advancedShown || !item.advanced);
  const hasAdvanced = [...facts.otherControls, ...facts.bodyReadouts].some((item) => item.advanced);
  const readouts = shown(facts.bodyReadouts);

  // All cards may be open at once: the group says whose "Favorite" or "Vol −" this is.
  return buildElement(
    "div",
    { class: "card-body", id: bodyIdOf(device), role: "group", "aria-label": device.name },
    profile.isFallback &&
      !facts.noCloud &&
      buildElement(
        "p",
        { class: "hint" },
        translate("“{type}” isn't in Tovik's catalog yet, so only basic controls are shown.", {
          type: device.type,
        }),
      ),
    readouts.length > 0 && readoutList(readouts),
    controlElements(context, profile, shown(facts.otherControls)),
    cardFoot(device, profile, hasAdvanced, advancedShown),
  );
}

function readoutList(views: readonly ReadoutView[]): HTMLElement {
  return buildElement(
    "dl",
    { class: "readouts" },
    views.map((view) =>
      buildElement(
        "div",
        { class: view.alert ? "alert" : undefined },
        buildElement("dt", {}, view.label),
        buildElement("dd", {}, view.text),
      ),
    ),
  );
}

// Each run of consecutive buttons shares one grid. Each control is keyed by
// its place in the profile, which no status changes.
function controlElements(context: ControlContext, profile: DeviceProfile, controls: readonly Control[]): HTMLElement[] {
  const elements: HTMLElement[] = [];
  let grid: HTMLElement | undefined;
  for (const control of controls) {
    const element = renderControl(context, control);
    if (element === undefined) continue;
    element.dataset.key = `control-${profile.controls.indexOf(control)}`;
    if (control.kind === "button") {
      if (grid === undefined) {
        grid = buildElement("div", { class: "button-grid" });
        elements.push(grid);
      }
      grid.append(element);
    } else {
      elements.push(element);
      grid = undefined;
    }
  }
  return elements;
}

// Keyed by what it does: its text changes with a click (Favorite, Unfavorite).
function link(key: string, text: string, onClick: () => void): HTMLElement {
  return buildElement("button", { class: "link", type: "button", "data-key": key, onClick }, translate(text));
}

function cardFoot(device: Device, profile: DeviceProfile, hasAdvanced: boolean, advancedShown: boolean): HTMLElement {
  const favorite = prefs.favorites.includes(device.id);
  return buildElement(
    "div",
    { class: "card-foot" },
    hasAdvanced &&
      link("advanced", advancedShown ? "Fewer options" : "More options", () => {
        toggleIn(state.showAdvanced, device.id);
        render();
      }),
    buildElement("div", { class: "spacer" }),
    link("favorite", favorite ? "Unfavorite" : "Favorite", () => {
      prefs.favorites = toggleInList(prefs.favorites, device.id, !favorite);
      savePrefs();
      render();
    }),
    link("hide", "Hide", () => {
      if (profile.hiddenByDefault) prefs.shown = toggleInList(prefs.shown, device.id, false);
      else prefs.hidden = toggleInList(prefs.hidden, device.id, true);
      // A refused save has shown its error, which the info toast must not cover.
      if (savePrefs()) showToast(translate("{name} hidden. Show it again in Settings.", { name: device.name }));
      else render();
    }),
  );
}
