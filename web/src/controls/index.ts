// One renderer per control kind of the catalog. A kind this page does not
// know draws nothing.
import type { Control } from "../../catalog/types";
import { renderButton } from "./button";
import { renderColor } from "./color";
import type { ControlContext } from "./context";
import { renderCustomButtons } from "./custom-buttons";
import { renderForm } from "./form";
import { renderNumeric } from "./numeric";
import { renderSelect } from "./select";
import { renderToggle } from "./toggle";

export function renderControl(context: ControlContext, control: Control): HTMLElement | undefined {
  switch (control.kind) {
    case "toggle":
      return renderToggle(context, control);
    case "button":
      return renderButton(context, control);
    case "slider":
    case "stepper":
    case "number":
      return renderNumeric(context, control);
    case "select":
      return renderSelect(context, control);
    case "color":
      return renderColor(context, control);
    case "form":
      return renderForm(context, control);
    case "customButtons":
      return renderCustomButtons(context, control);
    default:
      return unknownKind(control);
  }
}

// Every known kind is handled above; one from a newer catalog draws nothing.
function unknownKind(_control: never): undefined {
  return undefined;
}
