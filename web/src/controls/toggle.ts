// The toggle: a switch while the device's state is known, an On and an Off
// button while it is not. Either way a click asks for a side; the switch
// itself moves only when the status says so. A state that is neither on nor
// off (a jammed lock) claims no position: the card head shows the switch
// undecided and disabled, the card's body both buttons.
import type { ToggleControl, ToggleSide } from "../../catalog/types";
import { buildElement } from "../dom";
import { commandBusyKey } from "../flows";
import { translate } from "../i18n";
import type { ControlContext } from "./context";
import { commandBody, confirmation, oppositeOf, toggleReading } from "./values";

function sideOf(side: string | ToggleSide): ToggleSide {
  return typeof side === "string" ? { command: side } : side;
}

/**
 * The toggle's element; `compact` leaves out the labelled row (the card
 * head's quick control).
 */
export function renderToggle(context: ControlContext, control: ToggleControl, compact = false): HTMLElement {
  const { device, status } = context;
  const on = sideOf(control.on);
  const off = sideOf(control.off);
  const busyKey = (side: ToggleSide) => commandBusyKey(device.id, side.command, side.param);
  const busy = context.isBusy(busyKey(on)) || context.isBusy(busyKey(off));
  const state = control.state;
  const reading = toggleReading(control, status);
  const known = reading === "on" || reading === "off";
  const isOn = reading === "on";
  const label = control.label || translate("Power");

  if (compact && reading === "unplaced") {
    // A checkbox, not a switch: only a checkbox can say that it is neither.
    return buildElement("input", {
      type: "checkbox",
      class: "switch",
      indeterminate: true,
      disabled: true,
      "aria-label": translate("{label} for {name}", { label, name: device.name }),
    });
  }

  const switchTo = (wantOn: boolean) => {
    const side = wantOn ? on : off;
    const onValue = state?.on[0];
    context.run(busyKey(side), commandBody(side.command, side.param), {
      confirm: confirmation(side.confirm, device.name),
      optimistic:
        state === undefined || onValue === undefined
          ? undefined
          : { [state.field]: wantOn ? onValue : oppositeOf(onValue) },
    });
  };

  if (known) {
    const input = buildElement("input", {
      type: "checkbox",
      role: "switch",
      class: "switch",
      checked: isOn,
      disabled: busy,
      "aria-label": translate("{label} for {name}", { label, name: device.name }),
      onChange: () => {
        const wanted = input.checked;
        input.checked = isOn;
        switchTo(wanted);
      },
    });
    if (compact) return input;
    const rowLabel = control.onLabel && control.offLabel ? (isOn ? control.onLabel : control.offLabel) : label;
    return buildElement("div", { class: "row" }, buildElement("span", { class: "row-label" }, rowLabel), input);
  }

  const onText = control.onLabel || translate("On");
  const offText = control.offLabel || translate("Off");
  // "On" alone says nothing in a list of devices: the name tells whose it is.
  const named = (text: string) => translate("{label} for {name}", { label: text, name: device.name });
  const pair = buildElement(
    "div",
    { class: busy ? "pair busy" : "pair" },
    buildElement(
      "button",
      {
        class: "btn small",
        type: "button",
        title: onText,
        "aria-label": named(onText),
        disabled: busy,
        onClick: () => switchTo(true),
      },
      onText,
    ),
    buildElement(
      "button",
      { class: "btn small", type: "button", "aria-label": named(offText), disabled: busy, onClick: () => switchTo(false) },
      offText,
    ),
  );
  if (compact) return pair;
  return buildElement("div", { class: "row" }, buildElement("span", { class: "row-label" }, label), pair);
}
