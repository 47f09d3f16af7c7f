// What a device card shows, worked out from the device, its profile and its
// last status: the quick control, the other controls, the readouts in the
// subtitle and in the body, the alert, the subtitle text. No page, no state.
import type { Control, DeviceProfile, ToggleControl } from "../../catalog/types";
import type { Device, StatusRecord } from "../backends/backend";
import { showIfHolds, toggleReading } from "../controls/values";
import { translate } from "../i18n";
import { automaticReadouts, readoutView, type ReadoutView } from "../readouts";

export interface CardFacts {
  /** A physical device whose cloud service is off: SwitchBot can neither read nor command it. */
  readonly noCloud: boolean;
  readonly quick: ToggleControl | undefined;
  /**
   * The visible controls other than the quick one, advanced ones included;
   * none without cloud. A quick toggle that can tell neither on nor off is
   * here too, so that both its sides stay at hand.
   */
  readonly otherControls: readonly Control[];
  /** The readouts in the subtitle, and those left for the open card's body. */
  readonly subtitleViews: readonly ReadoutView[];
  readonly bodyReadouts: readonly ReadoutView[];
  readonly alert: boolean;
}

// The status fields that controls show: a toggle's state field, another
// control's state when it names a field. The automatic readouts leave them out.
function boundFields(controls: readonly Control[]): Set<string> {
  const fields = new Set<string>();
  for (const control of controls) {
    if (control.kind === "toggle") {
      if (control.state !== undefined) fields.add(control.state.field);
    } else if ("state" in control && typeof control.state === "string") {
      fields.add(control.state);
    }
  }
  return fields;
}

function readoutViews(profile: DeviceProfile, status: StatusRecord | undefined): ReadoutView[] {
  const readouts = [...profile.readouts];
  if (profile.autoReadouts) {
    const shown = boundFields(profile.controls);
    for (const readout of profile.readouts) shown.add(readout.field);
    readouts.push(...automaticReadouts(status).filter((readout) => !shown.has(readout.field)));
  }
  return readouts.flatMap((readout) => readoutView(readout, status) ?? []);
}

export function cardFacts(device: Device, profile: DeviceProfile, status: StatusRecord | undefined): CardFacts {
  const noCloud = device.kind === "physical" && device.cloud === false;
  if (noCloud) {
    return { noCloud, quick: undefined, otherControls: [], subtitleViews: [], bodyReadouts: [], alert: false };
  }

  const visible = profile.controls.filter((control) => showIfHolds(control.showIf, status));
  const quick = visible.find((control): control is ToggleControl => control.kind === "toggle" && !control.advanced);
  const views = readoutViews(profile, status);
  let subtitleViews = views.filter((view) => view.primary || view.alert);
  if (subtitleViews.length === 0 && profile.category === "sensor") {
    subtitleViews = views.filter((view) => !view.advanced).slice(0, 2);
  }
  return {
    noCloud,
    quick,
    otherControls: visible.filter(
      (control) => control !== quick || toggleReading(quick, status) === "unplaced",
    ),
    subtitleViews,
    bodyReadouts: views.filter((view) => !subtitleViews.includes(view)),
    alert: views.some((view) => view.alert),
  };
}

/** The line under the device's name. */
export function cardSubtitle(device: Device, facts: CardFacts): string {
  if (facts.noCloud) return translate("Turn on Cloud Services for it in the SwitchBot app");
  if (facts.subtitleViews.length > 0) return facts.subtitleViews.map((view) => view.text).join(" · ");
  if (device.kind === "infrared") {
    const type = device.type.startsWith("DIY ") ? device.type.slice(4) : device.type;
    return translate(type) + translate(" · infrared");
  }
  return translate(device.type);
}
