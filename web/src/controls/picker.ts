// Choosing one of a few values: segmented buttons when the labels fit the
// popup's width, else a drop-down. Used by the select control and by the
// select fields of forms.
import type { CatalogValue, Option } from "../../catalog/types";
import { markApplied } from "../app/place";
import { onChoice } from "../choice";
import { buildElement } from "../dom";
import { translate } from "../i18n";
import { oneTabStop } from "./one-tab-stop";
import { pickerIsSegmented, sameValue } from "./values";

function segmented(
  options: readonly Option[],
  current: unknown,
  disabled: boolean,
  pick: (value: CatalogValue) => void,
  label: string,
): HTMLElement {
  const chosen = options.findIndex((option) => sameValue(current, option.value));
  const segments = options.map((option, index) =>
    buildElement(
      "button",
      {
        class: index === chosen ? "seg active" : "seg",
        type: "button",
        disabled,
        "aria-pressed": String(index === chosen),
        onClick: () => pick(option.value),
      },
      option.label,
    ),
  );
  return oneTabStop(
    buildElement("div", { class: "segmented", role: "group", "aria-label": label }, segments),
    segments,
    chosen,
  );
}

export function renderPicker(
  options: readonly Option[],
  current: unknown,
  disabled: boolean,
  pick: (value: CatalogValue) => void,
  label = "",
): HTMLElement {
  if (pickerIsSegmented(options)) return segmented(options, current, disabled, pick, label);
  const select = buildElement(
    "select",
    { disabled, "aria-label": label || undefined },
    current === undefined && buildElement("option", { value: "", disabled: true }, translate("Choose…")),
    options.map((option, index) => buildElement("option", { value: String(index) }, option.label)),
  );
  // Chosen once the entries stand; a value that matches no option marks none, rather than the first.
  const matching = options.findIndex((option) => sameValue(current, option.value));
  select.selectedIndex = current === undefined ? 0 : matching;
  markApplied(select);
  onChoice(select, () => {
    const option = options[Number(select.value)];
    if (option !== undefined) pick(option.value);
  });
  return select;
}
