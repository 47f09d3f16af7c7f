// The three controls that send one number: a slider that sends when it is
// let go, a stepper that sends 700 ms after its last press, and a number box
// with a "Go" button. They share how the value is found, shown and sent.
import type { NumberControl, SliderControl, StepperControl } from "../../catalog/types";
import { dropUnapplied, keepUnapplied, markApplied, unappliedChoice } from "../app/place";
import { buildElement } from "../dom";
import { commandBusyKey } from "../flows";
import { controlValueText, fixedText, numericValue, roundToHundredths, textForm } from "../format";
import { translate } from "../i18n";
import type { ControlContext } from "./context";
import { stepperGroup } from "./stepper";
import { commandBody, fillIn, ownMember } from "./values";

type NumericControl = SliderControl | StepperControl | NumberControl;

// What the renderer reads of any of the three; each kind has a part of it.
interface NumericKeys {
  readonly label: string;
  readonly command: string;
  readonly min: number;
  readonly max: number;
  readonly step?: number;
  readonly unit?: string;
  readonly default?: number;
  readonly param?: string;
  readonly state?: string;
}

const stepperDelayMs = 700;

/** A stepper's presses waiting for their send. */
interface PendingRun {
  value: number;
  timer?: ReturnType<typeof setTimeout>;
}

/** The value on show: the status's, else the default, else the middle of the range (halves up). */
function numericStart(control: NumericKeys, status: Readonly<Record<string, unknown>> | undefined): number {
  const fromStatus = control.state === undefined ? undefined : numericValue(ownMember(status, control.state));
  if (fromStatus !== undefined && Number.isFinite(fromStatus)) return fromStatus;
  return control.default ?? Math.round((control.min + control.max) / 2);
}

/** The value as shown: one digit after the point when the step has a fraction, then the unit. */
function numericText(value: number, step: number, unit?: string): string {
  return controlValueText(Number.isInteger(step) ? textForm(value) : fixedText(value, 1), unit);
}

export function renderNumeric(context: ControlContext, control: NumericControl): HTMLElement {
  const keys: NumericKeys = control;
  const busyKey = commandBusyKey(context.device.id, keys.command);
  const busy = context.isBusy(busyKey);
  const step = keys.step ?? 1;
  let value = numericStart(keys, context.status);
  const valueText = () => numericText(value, step, keys.unit);

  const send = (chosen: number) => {
    const written = textForm(chosen);
    context.run(
      busyKey,
      commandBody(keys.command, keys.param === undefined ? written : fillIn(keys.param, "value", written)),
      { optimistic: keys.state === undefined ? undefined : { [keys.state]: chosen } },
    );
  };
  const label = buildElement("span", { class: "row-label" }, keys.label);

  if (control.kind === "slider") {
    const shown = buildElement("span", { class: "row-value" }, valueText());
    // Range first, then the value: a value set before its bounds is clamped to 0..100.
    const input = buildElement("input", {
      type: "range",
      min: keys.min,
      max: keys.max,
      step,
      value,
      disabled: busy,
      "aria-label": keys.label,
      onInput: () => {
        value = Number(input.value);
        shown.textContent = valueText();
      },
      // "change" comes once the drag is let go or the key press is done.
      onChange: () => send(Number(input.value)),
    });
    return buildElement("div", { class: "stack" }, buildElement("div", { class: "row" }, label, shown), input);
  }

  if (control.kind === "stepper") {
    // A run of presses not sent yet goes on from where it was, whatever renders meanwhile.
    const pending = unappliedChoice<PendingRun>(busyKey);
    if (pending !== undefined) value = pending.value;
    const shown = buildElement("span", { class: "row-value" }, valueText());
    const press = (direction: 1 | -1) => {
      value = Math.min(keys.max, Math.max(keys.min, roundToHundredths(value + direction * step)));
      shown.textContent = valueText();
      const run = unappliedChoice<PendingRun>(busyKey) ?? keepUnapplied<PendingRun>(busyKey, { value });
      run.value = value;
      clearTimeout(run.timer);
      run.timer = setTimeout(() => {
        dropUnapplied(busyKey);
        send(run.value);
      }, stepperDelayMs);
    };
    return buildElement("div", { class: "row" }, label, stepperGroup(keys.label, shown, press, busy));
  }

  const input = buildElement("input", {
    type: "number",
    class: "num",
    min: keys.min,
    max: keys.max,
    step,
    value: "",
    placeholder: "",
    "aria-label": keys.label,
    onKeydown: (event: KeyboardEvent) => {
      if (event.key === "Enter") go();
    },
  });
  // A whole step takes whole numbers only: 12.5 is no channel.
  const go = () => {
    const entered = input.value.trim() === "" ? NaN : Number(input.value);
    if (!Number.isFinite(entered) || entered < keys.min || entered > keys.max) return;
    if (Number.isInteger(step) && !Number.isInteger(entered)) return;
    markApplied(input);
    send(entered);
  };
  return buildElement(
    "div",
    { class: "row" },
    label,
    buildElement(
      "div",
      { class: "pair" },
      input,
      buildElement("button", { class: "btn small", type: "button", disabled: busy, onClick: go }, translate("Go")),
    ),
  );
}
