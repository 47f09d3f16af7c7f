// Choosing one of a few values: segmented buttons when the labels fit the
// popup's width, else a drop-down. Used by the select control and by the
// select fields of forms.
import type { CatalogValue, Option } from "../../catalog/types";
import { buildElement } from "../dom";
import { translate } from "../i18n";
import { pickerIsSegmented, sameValue } from "./values";

export function renderPicker(
  options: readonly Option[],
  current: unknown,
  disabled: boolean,
  pick: (value: CatalogValue) => void,
): HTMLElement {
  if (pickerIsSegmented(options)) {
    return buildElement(
      "div",
      { class: "segmented" },
      options.map((option) =>
        buildElement(
          "button",
          {
            class: sameValue(current, option.value) ? "seg active" : "seg",
            type: "button",
            disabled,
            onClick: () => pick(option.value),
          },
          option.label,
        ),
      ),
    );
  }
  const select = buildElement(
    "select",
    {
      disabled,
      onChange: () => {
        const option = options[Number(select.value)];
        if (option !== undefined) pick(option.value);
      },
    },
    current === undefined && buildElement("option", { value: "", disabled: true }, translate("Choose…")),
    options.map((option, index) => buildElement("option", { value: String(index) }, option.label)),
  );
  // Chosen once the entries stand; a value that matches no option marks none, rather than the first.
  const matching = options.findIndex((option) => sameValue(current, option.value));
  select.selectedIndex = current === undefined ? 0 : matching;
  return select;
}
