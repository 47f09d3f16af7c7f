// Ten colour swatches, one Tab stop; the one matching the device's colour is marked.
import type { ColorControl } from "../../catalog/types";
import { buildElement } from "../dom";
import { commandBusyKey } from "../flows";
import { hexToRgb, rgbToHex } from "../format";
import { translate } from "../i18n";
import type { ControlContext } from "./context";
import { oneTabStop } from "./one-tab-stop";
import { commandBody, ownMember } from "./values";

const swatches = [
  "#ffd6a0",
  "#ffffff",
  "#ff3b30",
  "#ff9500",
  "#ffcc00",
  "#34c759",
  "#5ac8fa",
  "#007aff",
  "#af52de",
  "#ff2d92",
] as const;

export function renderColor(context: ControlContext, control: ColorControl): HTMLElement {
  const busyKey = commandBusyKey(context.device.id, control.command);
  const busy = context.isBusy(busyKey);
  const current = control.state === undefined ? undefined : rgbToHex(ownMember(context.status, control.state));
  const choose = (swatch: string) => {
    const rgb = hexToRgb(swatch);
    context.run(busyKey, commandBody(control.command, rgb), {
      optimistic: control.state === undefined ? undefined : { [control.state]: rgb },
    });
  };
  const label = control.label || translate("Color");
  const chosen = swatches.findIndex((swatch) => swatch === current);
  const buttons = swatches.map((swatch) =>
    buildElement("button", {
      class: swatch === current ? "swatch active" : "swatch",
      type: "button",
      style: { background: swatch },
      disabled: busy,
      "aria-label": translate("Color {hex}", { hex: swatch }),
      "aria-pressed": String(swatch === current),
      onClick: () => choose(swatch),
    }),
  );
  return buildElement(
    "div",
    { class: "stack" },
    buildElement("span", { class: "row-label" }, label),
    oneTabStop(buildElement("div", { class: "swatches", role: "group", "aria-label": label }, buttons), buttons, chosen),
  );
}
