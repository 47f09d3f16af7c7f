// Catalog entries for infrared remotes, searched in this order with the
// remote's `remoteType`. Only "DIY " remotes are matched by their beginning.
import type { CatalogEntry } from "./types";

export const infrared: CatalogEntry[] = [
  {
    id: "ir-ac",
    match: ["Air Conditioner"],
    category: "climate",
    icon: "air-vent",
    extends: ["ir-power", "ir-extra"],
    controls: [
      {
        kind: "form",
        label: "Climate",
        command: "setAll",
        param: "{temp},{mode},{fan},on",
        rememberLast: true,
        fields: [
          { id: "temp", kind: "stepper", label: "Temperature", min: 16, max: 30, step: 1, default: 24, unit: "°C" },
          {
            id: "mode",
            kind: "select",
            label: "Mode",
            default: 2,
            options: [
              { label: "Auto", value: 1 },
              { label: "Cool", value: 2 },
              { label: "Dry", value: 3 },
              { label: "Fan", value: 4 },
              { label: "Heat", value: 5 },
            ],
          },
          {
            id: "fan",
            kind: "select",
            label: "Fan",
            default: 1,
            options: [
              { label: "Auto", value: 1 },
              { label: "Low", value: 2 },
              { label: "Medium", value: 3 },
              { label: "High", value: 4 },
            ],
          },
        ],
      },
    ],
  },
  {
    id: "ir-tv",
    match: ["TV", "IPTV", "Streamer", "Set Top Box"],
    category: "media",
    icon: "tv",
    extends: ["ir-power", "ir-volume", "ir-channels"],
    controls: [
      { kind: "button", label: "Mute", command: "setMute", icon: "volume-x" },
      { kind: "customButtons", label: "Extra buttons", collapsed: true },
    ],
  },
  {
    id: "ir-speaker",
    match: ["Speaker"],
    category: "media",
    icon: "speaker",
    extends: ["ir-power", "ir-volume", "ir-media", "ir-extra"],
  },
  {
    id: "ir-dvd",
    match: ["DVD", "DVD Player"],
    category: "media",
    icon: "disc",
    extends: ["ir-power", "ir-media", "ir-extra"],
  },
  {
    id: "ir-fan",
    match: ["Fan"],
    category: "climate",
    icon: "fan",
    extends: ["ir-power", "ir-extra"],
    controls: [
      { kind: "button", label: "Low", command: "lowSpeed" },
      { kind: "button", label: "Medium", command: "middleSpeed" },
      { kind: "button", label: "High", command: "highSpeed" },
      { kind: "button", label: "Swing", command: "swing" },
      { kind: "button", label: "Timer", command: "timer", advanced: true },
    ],
  },
  {
    id: "ir-light",
    match: ["Light"],
    category: "light",
    icon: "lightbulb",
    extends: ["ir-power", "ir-extra"],
    controls: [
      { kind: "button", label: "Dimmer", command: "brightnessDown", icon: "sun-dim" },
      { kind: "button", label: "Brighter", command: "brightnessUp", icon: "sun" },
    ],
  },
  {
    id: "ir-power-only",
    match: ["Projector", "Camera", "Air Purifier", "Water Heater", "Robot Vacuum Cleaner"],
    category: "other",
    icon: "power",
    extends: ["ir-power", "ir-extra"],
  },
  { id: "ir-others", match: ["Others"], category: "other", icon: "radio-receiver", extends: "ir-custom" },
  // The prefix keeps its space, so a bare "DIY" falls back like any unknown type.
  {
    id: "ir-diy",
    matchPrefix: ["DIY "],
    category: "other",
    icon: "radio-receiver",
    extends: ["ir-power", "ir-custom"],
  },
];
