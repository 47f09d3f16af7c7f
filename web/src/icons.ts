// The page's pictograms: 48 line drawings of the Lucide icon set, built as
// inline SVG so they take the colour of the surrounding text and scale freely.
import {
  Activity,
  AirVent,
  Bell,
  Blinds,
  Box,
  Cctv,
  ChevronDown,
  ChevronLeft,
  ChevronRight,
  ChevronUp,
  CircleDot,
  Disc,
  DoorOpen,
  Droplets,
  Fan,
  FastForward,
  Flame,
  Heater,
  Keyboard,
  Lamp,
  LampCeiling,
  Lightbulb,
  Lock,
  Pause,
  Play,
  Plug,
  Pointer,
  Power,
  RadioReceiver,
  RefreshCw,
  Rewind,
  Router,
  Settings,
  SkipBack,
  SkipForward,
  Speaker,
  Square,
  Sun,
  SunDim,
  Thermometer,
  ToggleRight,
  Tv,
  Volume1,
  Volume2,
  VolumeX,
  Warehouse,
  Wind,
  X,
  type IconNode,
} from "lucide";

/** An SVG element to build: its tag, its attributes and its children in order. */
export type SvgNode = readonly [
  tag: string,
  attributes: Readonly<Record<string, string | number | undefined>>,
  children?: readonly SvgNode[],
];

const svgNamespace = "http://www.w3.org/2000/svg";

/** The root attributes of every icon: an unfilled outline in the text colour on a 24-unit grid. */
export const iconDefaults = {
  xmlns: svgNamespace,
  width: "24",
  height: "24",
  viewBox: "0 0 24 24",
  fill: "none",
  stroke: "currentColor",
  "stroke-width": "2",
  "stroke-linecap": "round",
  "stroke-linejoin": "round",
} as const;

const drawings: ReadonlyArray<readonly [name: string, drawing: IconNode]> = [
  ["activity", Activity],
  ["air-vent", AirVent],
  ["bell", Bell],
  ["blinds", Blinds],
  ["box", Box],
  ["cctv", Cctv],
  ["chevron-down", ChevronDown],
  ["chevron-left", ChevronLeft],
  ["chevron-right", ChevronRight],
  ["chevron-up", ChevronUp],
  ["circle-dot", CircleDot],
  ["disc", Disc],
  ["door-open", DoorOpen],
  ["droplets", Droplets],
  ["fan", Fan],
  ["fast-forward", FastForward],
  ["flame", Flame],
  ["heater", Heater],
  ["keyboard", Keyboard],
  ["lamp", Lamp],
  ["lamp-ceiling", LampCeiling],
  ["lightbulb", Lightbulb],
  ["lock", Lock],
  ["pause", Pause],
  ["play", Play],
  ["plug", Plug],
  ["pointer", Pointer],
  ["power", Power],
  ["radio-receiver", RadioReceiver],
  ["refresh-cw", RefreshCw],
  ["rewind", Rewind],
  ["router", Router],
  ["settings", Settings],
  ["skip-back", SkipBack],
  ["skip-forward", SkipForward],
  ["speaker", Speaker],
  ["square", Square],
  ["sun", Sun],
  ["sun-dim", SunDim],
  ["thermometer", Thermometer],
  ["toggle-right", ToggleRight],
  ["tv", Tv],
  ["volume-1", Volume1],
  ["volume-2", Volume2],
  ["volume-x", VolumeX],
  ["warehouse", Warehouse],
  ["wind", Wind],
  ["x", X],
];

/** The names callers may use, in kebab case; the catalog's checks read them. */
export const iconNames: readonly string[] = drawings.map(([name]) => name);

/**
 * The key of a name: each hyphen-separated piece with its first character
 * upper-cased, joined ("volume-1" gives Volume1). Nothing is lower-cased, so
 * "Chevron-Down" and "chevron-down" meet while "chevrondown" does not.
 */
export function iconKey(name: string): string {
  return name
    .split("-")
    .map((piece) => piece.charAt(0).toUpperCase() + piece.slice(1))
    .join("");
}

/** The drawings by key. A Map, so that no name can reach an inherited member. */
export const IconSet: ReadonlyMap<string, IconNode> = new Map(
  drawings.map(([name, drawing]) => [iconKey(name), drawing]),
);

/** The element tree of an icon at `size` px; a name the set lacks draws the box. */
export function iconNode(name: string, size = 16): SvgNode {
  const drawing = IconSet.get(iconKey(name)) ?? Box;
  const px = String(size);
  const attributes = { ...iconDefaults, width: px, height: px, "stroke-width": "2", "aria-hidden": "true" };
  return ["svg", attributes, drawing];
}

/** A new SVG element of the named icon, `size` px wide and high. */
export function iconElement(name: string, size = 16): SVGSVGElement {
  return svgElement(iconNode(name, size)) as SVGSVGElement;
}

/** Builds `node` and its children in the SVG namespace, every attribute as text. */
export function svgElement([tag, attributes, children = []]: SvgNode): SVGElement {
  const element = document.createElementNS(svgNamespace, tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (value !== undefined) element.setAttribute(name, String(value));
  }
  for (const child of children) element.append(svgElement(child));
  return element;
}
