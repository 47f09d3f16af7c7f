// A form: several values gathered into one command ("Apply"), each field a
// picker or a stepper. The values last applied are remembered per device and
// command, and win over the device's status the next time the form is built;
// values changed but not applied yet outlive renders until the screen changes.
import type { CatalogValue, FormControl, FormField, SelectField, StepperField } from "../../catalog/types";
import { dropUnapplied, keepingPlace, keepUnapplied, unappliedChoice } from "../app/place";
import { buildElement } from "../dom";
import { commandBusyKey } from "../flows";
import { controlValueText, numericValue, textForm } from "../format";
import { translate } from "../i18n";
import { idRecord } from "../prefs";
import type { ControlContext } from "./context";
import { formParameter } from "./form-parameter";
import { renderPicker } from "./picker";
import { stepperGroup } from "./stepper";
import { commandBody, ownMember, showIfHolds } from "./values";

type Values = Record<string, CatalogValue>;

function startValue(field: FormField, remembered: unknown, status: ControlContext["status"]): CatalogValue {
  const kept = ownMember(remembered as Values | undefined, field.id);
  if (typeof kept === "string" || typeof kept === "number" || typeof kept === "boolean") return kept;
  if (field.kind === "select" && field.state !== undefined) {
    const reported = ownMember(status, field.state);
    if (typeof reported === "number" || typeof reported === "string") return reported;
  }
  if (field.default !== undefined) return field.default;
  if (field.kind === "select") return field.options[0]?.value ?? 0;
  return field.min ?? 0;
}

function isShown(field: FormField, values: Values): boolean {
  return field.kind === "select" || showIfHolds(field.showIf, values);
}

function applyText(label: string): string {
  if (!label || label === translate("Climate")) return translate("Apply");
  return translate("Apply {label}", { label: label.toLowerCase() });
}

export function renderForm(context: ControlContext, control: FormControl): HTMLElement {
  const key = commandBusyKey(context.device.id, control.command);
  const remembered = ownMember(context.prefs.formValues, key);
  const values = unappliedChoice<Values>(key) ?? idRecord<CatalogValue>();
  for (const field of control.fields) values[field.id] ??= startValue(field, remembered, context.status);
  const change = (id: string, value: CatalogValue) => {
    values[id] = value;
    keepUnapplied(key, values);
  };

  const selectField = (field: SelectField) =>
    buildElement(
      "div",
      { class: "stack tight", "data-key": field.id },
      buildElement("span", { class: "field-label" }, field.label),
      renderPicker(
        field.options,
        values[field.id],
        false,
        (value) => {
          change(field.id, value);
          // Only the form: a pick may show or hide other fields.
          keepingPlace(() => form.replaceChildren(...contents()));
        },
        field.label,
      ),
    );

  const stepperField = (field: StepperField) => {
    const min = field.min ?? 0;
    const max = field.max ?? 100;
    const step = field.step ?? 1;
    const valueText = () => controlValueText(textForm(values[field.id]!), field.unit);
    const shown = buildElement("span", { class: "row-value" }, valueText());
    const press = (direction: 1 | -1) => {
      const now = numericValue(values[field.id]) ?? min;
      change(field.id, Math.min(max, Math.max(min, now + direction * step)));
      shown.textContent = valueText();
    };
    return buildElement(
      "div",
      { class: "row", "data-key": field.id },
      buildElement("span", { class: "field-label" }, field.label),
      stepperGroup(field.label, shown, press),
    );
  };

  const apply = () => {
    dropUnapplied(key);
    if (control.rememberLast !== false) {
      context.prefs.formValues[key] = Object.assign(idRecord<CatalogValue>(), values);
      // A refused save has been reported; the command goes out all the same.
      context.savePrefs();
    }
    const hidden = control.fields.filter((field) => !isShown(field, values)).map((field) => field.id);
    context.run(key, commandBody(control.command, formParameter(control.param, values, hidden)));
  };

  const contents = () => [
    ...control.fields
      .filter((field) => isShown(field, values))
      .map((field) => (field.kind === "select" ? selectField(field) : stepperField(field))),
    buildElement(
      "button",
      { class: "btn primary", type: "button", disabled: context.isBusy(key), onClick: apply },
      applyText(control.label),
    ),
  ];
  const form = buildElement("div", { class: "form" }, contents());
  return buildElement(
    "div",
    { class: "stack" },
    buildElement("span", { class: "row-label" }, control.label),
    form,
  );
}
