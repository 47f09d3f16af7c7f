// A pick among the catalog's options, sent as the value's text or, with
// `paramKey`, as a record holding the value with its type.
import type { CatalogValue, SelectControl } from "../../catalog/types";
import { buildElement } from "../dom";
import { commandBusyKey } from "../flows";
import { textForm } from "../format";
import type { ControlContext } from "./context";
import { renderPicker } from "./picker";
import { commandBody, ownMember } from "./values";

export function renderSelect(context: ControlContext, control: SelectControl): HTMLElement {
  const busyKey = commandBusyKey(context.device.id, control.command);
  const current = control.state === undefined ? undefined : ownMember(context.status, control.state);
  const pick = (value: CatalogValue) =>
    context.run(
      busyKey,
      commandBody(control.command, control.paramKey === undefined ? textForm(value) : { [control.paramKey]: value }),
      { optimistic: control.state === undefined ? undefined : { [control.state]: value } },
    );
  return buildElement(
    "div",
    { class: "stack" },
    buildElement("span", { class: "row-label" }, control.label),
    renderPicker(control.options, current, context.isBusy(busyKey), pick, control.label),
  );
}
