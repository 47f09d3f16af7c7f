// Choosing one of a few values: segmented buttons when the labels fit the
// popup's width, else a drop-down. Used by the select control and by the
// select fields of forms.
import type { CatalogValue, Option } from "../../catalog/types";
import { markApplied } from "../app/place";
import { onChoice } from "../choice";
import { buildElement } from "../dom";
import { translate } from "../i18n";
import { pickerIsSegmented, sameValue } from "./values";

// The arrow keys move the focus along the segments: one tab stop per group,
// on the chosen segment (else the first), as in a toolbar.
const steps: Readonly<Record<string, number>> = { ArrowLeft: -1, ArrowUp: -1, ArrowRight: 1, ArrowDown: 1 };

function moveAlong(group: HTMLElement, event: KeyboardEvent): void {
  const segments = [...group.querySelectorAll<HTMLButtonElement>(".seg")];
  const at = segments.indexOf(event.target as HTMLButtonElement);
  const step = steps[event.key];
  const to =
    event.key === "Home" ? 0 : event.key === "End" ? segments.length - 1 : step === undefined ? undefined : at + step;
  const next = to === undefined || at < 0 ? undefined : segments[Math.min(Math.max(to, 0), segments.length - 1)];
  if (next === undefined) return;
  event.preventDefault();
  for (const segment of segments) segment.tabIndex = segment === next ? 0 : -1;
  next.focus();
}

function segmented(
  options: readonly Option[],
  current: unknown,
  disabled: boolean,
  pick: (value: CatalogValue) => void,
  label: string,
): HTMLElement {
  const chosen = options.findIndex((option) => sameValue(current, option.value));
  const group: HTMLElement = buildElement(
    "div",
    { class: "segmented", role: "group", "aria-label": label, onKeydown: (event: KeyboardEvent) => moveAlong(group, event) },
    options.map((option, index) =>
      buildElement(
        "button",
        {
          class: index === chosen ? "seg active" : "seg",
          type: "button",
          disabled,
          "aria-pressed": String(index === chosen),
          tabIndex: index === Math.max(chosen, 0) ? 0 : -1,
          onClick: () => pick(option.value),
        },
        option.label,
      ),
    ),
  );
  return group;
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
