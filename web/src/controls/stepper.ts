// The "−", value and "+" of a stepper, shared by the stepper control and
// the stepper fields of forms; each button is named with the label it moves.
import { buildElement } from "../dom";
import { translate } from "../i18n";

export function stepperGroup(
  label: string,
  shown: HTMLElement,
  press: (direction: 1 | -1) => void,
  disabled = false,
): HTMLElement {
  const button = (text: string, name: string, direction: 1 | -1) =>
    buildElement(
      "button",
      {
        class: "btn small",
        type: "button",
        "aria-label": translate(name, { label }),
        disabled,
        onClick: () => press(direction),
      },
      text,
    );
  return buildElement("div", { class: "stepper" }, button("−", "Lower {label}", -1), shown, button("+", "Raise {label}", 1));
}
