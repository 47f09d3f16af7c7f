// The shape of the device catalog and of the profiles resolved from it.
// Values keep their JSON type: the option value "0" and the option value 0 are
// different values, and the controls send them differently.

export type CatalogValue = string | number | boolean;

export type DeviceKind = "physical" | "infrared";

export const categoryIds = [
  "light",
  "plug",
  "switch",
  "media",
  "climate",
  "cover",
  "lock",
  "door",
  "vacuum",
  "sensor",
  "camera",
  "info",
  "other",
] as const;

export type CategoryId = (typeof categoryIds)[number];

// Shown only while the status field holds one of `in`, or none of `notIn`.
export interface ShowIf {
  field: string;
  in?: CatalogValue[];
  notIn?: CatalogValue[];
}

export interface Option {
  label: string;
  value: CatalogValue;
}

interface ControlBase {
  label: string;
  advanced?: boolean;
  showIf?: ShowIf;
}

export interface ToggleSide {
  command: string;
  param?: string;
  confirm?: string;
}

export interface ToggleControl extends ControlBase {
  kind: "toggle";
  // A bare command name stands for a side with only `command`.
  on: string | ToggleSide;
  off: string | ToggleSide;
  state?: { field: string; on: CatalogValue[] };
  onLabel?: string;
  offLabel?: string;
}

export interface ButtonControl extends ControlBase {
  kind: "button";
  command: string;
  param?: string;
  // "{name}" stands for the device name.
  confirm?: string;
  icon?: string;
}

export interface SliderControl extends ControlBase {
  kind: "slider";
  command: string;
  min: number;
  max: number;
  step: number;
  unit: string;
  // "{value}" stands for the chosen value.
  param?: string;
  state?: string;
}

export interface StepperControl extends ControlBase {
  kind: "stepper";
  command: string;
  min: number;
  max: number;
  step: number;
  unit: string;
  default: number;
}

export interface NumberControl extends ControlBase {
  kind: "number";
  command: string;
  min: number;
  max: number;
}

export interface SelectControl extends ControlBase {
  kind: "select";
  command: string;
  options: Option[];
  state?: string;
  // Send a record holding the value under this key instead of the bare value.
  paramKey?: string;
}

export interface ColorControl extends ControlBase {
  kind: "color";
  command: string;
  state: string;
}

// A field id in braces stands for that field's value.
export type FormParam = string | { [key: string]: FormParam };

export interface SelectField {
  id: string;
  kind: "select";
  label: string;
  default?: CatalogValue;
  options: Option[];
  state?: string;
}

export interface StepperField {
  id: string;
  kind: "stepper";
  label: string;
  default: number;
  min: number;
  max: number;
  step: number;
  unit?: string;
  // Tested against the form's current values, not the device status.
  showIf?: ShowIf;
}

export type FormField = SelectField | StepperField;

export interface FormControl extends ControlBase {
  kind: "form";
  command: string;
  param: FormParam;
  fields: FormField[];
  rememberLast?: boolean;
}

export interface CustomButtonsControl extends ControlBase {
  kind: "customButtons";
  collapsed?: boolean;
}

export type Control =
  | ToggleControl
  | ButtonControl
  | SliderControl
  | StepperControl
  | NumberControl
  | SelectControl
  | ColorControl
  | FormControl
  | CustomButtonsControl;

export type ControlKind = Control["kind"];

export interface Readout {
  field: string;
  label: string;
  unit?: string;
  decimals?: number;
  // From the status value written as text to the display word.
  map?: Record<string, string>;
  alertValues?: CatalogValue[];
  alertAbove?: number;
  primary?: boolean;
  advanced?: boolean;
}

// Templates are reached only through `extends`, and give only controls and
// readouts; everything else about a device is its entry's own.
export interface CatalogTemplate {
  extends?: string | string[];
  controls?: Control[];
  readouts?: Readout[];
  notes?: string;
}

export interface CatalogEntry extends CatalogTemplate {
  id?: string;
  match?: string[];
  // Tried only after the `match` lists of every entry of the kind.
  matchPrefix?: string[];
  category?: CategoryId;
  icon?: string;
  hiddenByDefault?: boolean;
  noStatus?: boolean;
  autoReadouts?: boolean;
  // "command.fieldId" of a form, to the options that replace that field's.
  fieldOverrides?: Record<string, Option[]>;
  source?: string;
}

export interface Catalog {
  $comment: string;
  schemaVersion: 1;
  templates: Record<string, CatalogTemplate>;
  physical: CatalogEntry[];
  infrared: CatalogEntry[];
  fallback: Record<DeviceKind, CatalogEntry>;
}

// What every view learns about a device. Read-only: in English the records
// are the catalog's own, shared by every profile that uses them.
export interface DeviceProfile {
  readonly id: string;
  readonly category: CategoryId;
  readonly icon: string;
  readonly controls: readonly Control[];
  readonly readouts: readonly Readout[];
  readonly hiddenByDefault: boolean;
  readonly noStatus: boolean;
  readonly autoReadouts: boolean;
  readonly isFallback: boolean;
}
