// A button that sends one fixed command, after a confirmation when the
// catalog asks for one. The card gathers consecutive buttons into a grid.
import type { ButtonControl } from "../../catalog/types";
import { buildElement } from "../dom";
import { commandBusyKey } from "../flows";
import { iconElement } from "../icons";
import type { ControlContext } from "./context";
import { commandBody, confirmation } from "./values";

export function renderButton(context: ControlContext, control: ButtonControl): HTMLElement {
  const busyKey = commandBusyKey(context.device.id, control.command, control.param);
  return buildElement(
    "button",
    {
      class: "btn",
      type: "button",
      disabled: context.isBusy(busyKey),
      onClick: () =>
        context.run(busyKey, commandBody(control.command, control.param), {
          confirm: confirmation(control.confirm, context.device.name),
        }),
    },
    control.icon !== undefined && iconElement(control.icon, 14),
    control.label || control.command,
  );
}
