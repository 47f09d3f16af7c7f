// Shared building blocks of catalog entries, reached only through `extends`.
// A template's controls and readouts follow those of the templates it extends.
import type { CatalogTemplate } from "./types";

export const templates: Record<string, CatalogTemplate> = {
  power: {
    controls: [
      { kind: "toggle", label: "Power", on: "turnOn", off: "turnOff", state: { field: "power", on: ["on"] } },
    ],
  },

  "light-basic": {
    extends: "power",
    controls: [
      {
        kind: "slider",
        label: "Brightness",
        command: "setBrightness",
        min: 1,
        max: 100,
        step: 1,
        unit: "%",
        state: "brightness",
      },
    ],
  },

  "light-color": {
    extends: "light-basic",
    controls: [{ kind: "color", label: "Color", command: "setColor", state: "color" }],
  },

  "light-color-temp": {
    controls: [
      {
        kind: "slider",
        label: "Warmth",
        command: "setColorTemperature",
        min: 2700,
        max: 6500,
        step: 100,
        unit: "K",
        state: "colorTemperature",
      },
    ],
  },

  battery: {
    readouts: [{ field: "battery", label: "Battery", unit: "%" }],
  },

  "climate-readouts": {
    readouts: [
      { field: "temperature", label: "Temperature", unit: "°C", decimals: 1, primary: true },
      { field: "humidity", label: "Humidity", unit: "%", primary: true },
    ],
  },

  curtain: {
    extends: "battery",
    controls: [
      { kind: "button", label: "Open", command: "turnOn" },
      { kind: "button", label: "Close", command: "turnOff" },
      { kind: "button", label: "Pause", command: "pause" },
      {
        kind: "slider",
        label: "Closed",
        command: "setPosition",
        param: "0,ff,{value}",
        min: 0,
        max: 100,
        step: 1,
        unit: "%",
        state: "slidePosition",
      },
    ],
    readouts: [{ field: "moving", label: "Moving", map: { "true": "Moving", "false": "Idle" } }],
  },

  lock: {
    extends: "battery",
    controls: [
      {
        kind: "toggle",
        label: "Lock",
        on: "lock",
        off: { command: "unlock", confirm: "Unlock {name}?" },
        onLabel: "Locked",
        offLabel: "Unlocked",
        state: { field: "lockState", on: ["lock", "locked", "latchBoltLocked"] },
      },
    ],
    readouts: [
      {
        field: "lockState",
        label: "Lock",
        map: {
          lock: "Locked",
          locked: "Locked",
          latchBoltLocked: "Locked (latch)",
          unlock: "Unlocked",
          unlocked: "Unlocked",
          jammed: "Jammed!",
        },
        alertValues: ["jammed"],
        primary: true,
      },
      {
        field: "doorState",
        label: "Door",
        map: { open: "Open", close: "Closed", closed: "Closed", opened: "Open" },
      },
    ],
  },

  "lock-deadbolt": {
    extends: "lock",
    controls: [
      {
        kind: "button",
        label: "Release latch",
        command: "deadbolt",
        confirm: "Release the latch on {name}?",
        advanced: true,
      },
    ],
  },

  // A keypad's card offers no command and shows no value.
  keypad: {
    readouts: [],
  },

  "relay-mode": {
    controls: [
      {
        kind: "select",
        label: "Switch mode",
        command: "setMode",
        advanced: true,
        options: [
          { label: "Toggle", value: "0" },
          { label: "Edge", value: "1" },
          { label: "Detached", value: "2" },
          { label: "Momentary", value: "3" },
        ],
      },
    ],
  },

  "circulator-fan": {
    extends: "power",
    controls: [
      {
        kind: "slider",
        label: "Speed",
        command: "setWindSpeed",
        min: 1,
        max: 100,
        step: 1,
        unit: "%",
        state: "fanSpeed",
      },
      {
        kind: "select",
        label: "Mode",
        command: "setWindMode",
        state: "mode",
        options: [
          { label: "Direct", value: "direct" },
          { label: "Natural", value: "natural" },
          { label: "Sleep", value: "sleep" },
          { label: "Ultra quiet", value: "baby" },
        ],
      },
      {
        kind: "select",
        label: "Night light",
        command: "setNightLightMode",
        state: "nightStatus",
        advanced: true,
        options: [
          { label: "Off", value: "off" },
          { label: "Bright", value: "1" },
          { label: "Dim", value: "2" },
        ],
      },
    ],
  },

  "air-purifier": {
    extends: "power",
    controls: [
      {
        kind: "form",
        label: "Mode",
        command: "setMode",
        param: { mode: "{mode}", fanGear: "{fanGear}" },
        fields: [
          {
            id: "mode",
            kind: "select",
            label: "Mode",
            default: 2,
            state: "mode",
            options: [
              { label: "Fan", value: 1 },
              { label: "Auto", value: 2 },
              { label: "Sleep", value: 3 },
              { label: "Pet", value: 4 },
            ],
          },
          {
            id: "fanGear",
            kind: "stepper",
            label: "Fan level",
            min: 1,
            max: 3,
            step: 1,
            default: 2,
            showIf: { field: "mode", in: [1] },
          },
        ],
      },
      {
        kind: "toggle",
        label: "Child lock",
        on: { command: "setChildLock", param: "1" },
        off: { command: "setChildLock", param: "0" },
        state: { field: "childLock", on: [1] },
        advanced: true,
      },
    ],
  },

  "vacuum-basic": {
    extends: "battery",
    controls: [
      { kind: "button", label: "Clean", command: "start" },
      { kind: "button", label: "Stop", command: "stop" },
      { kind: "button", label: "Dock", command: "dock" },
      {
        kind: "select",
        label: "Suction",
        command: "PowLevel",
        options: [
          { label: "Quiet", value: "0" },
          { label: "Standard", value: "1" },
          { label: "Strong", value: "2" },
          { label: "Max", value: "3" },
        ],
      },
    ],
    readouts: [{ field: "workingStatus", label: "Status", primary: true }],
  },

  "vacuum-advanced": {
    extends: "battery",
    controls: [
      {
        kind: "form",
        label: "Clean",
        command: "startClean",
        param: {
          action: "{action}",
          param: { fanLevel: "{fanLevel}", waterLevel: "{waterLevel}", times: "{times}" },
        },
        fields: [
          {
            id: "action",
            kind: "select",
            label: "Mode",
            default: "sweep",
            options: [
              { label: "Vacuum", value: "sweep" },
              { label: "Vacuum + mop", value: "sweep_mop" },
            ],
          },
          { id: "fanLevel", kind: "stepper", label: "Suction", min: 1, max: 4, step: 1, default: 2 },
          { id: "waterLevel", kind: "stepper", label: "Water", min: 1, max: 2, step: 1, default: 1 },
          { id: "times", kind: "stepper", label: "Passes", min: 1, max: 2, step: 1, default: 1 },
        ],
      },
      { kind: "button", label: "Pause", command: "pause" },
      { kind: "button", label: "Dock", command: "dock" },
      {
        kind: "slider",
        label: "Volume",
        command: "setVolume",
        min: 0,
        max: 100,
        step: 5,
        unit: "%",
        advanced: true,
      },
    ],
    readouts: [
      { field: "workingStatus", label: "Status", primary: true },
      { field: "taskType", label: "Task" },
    ],
  },

  // No state: the remote cannot report one, so the card shows On and Off.
  "ir-power": {
    controls: [{ kind: "toggle", label: "Power", on: "turnOn", off: "turnOff" }],
  },

  "ir-volume": {
    controls: [
      { kind: "button", label: "Vol \u2212", command: "volumeSub", icon: "volume-1" },
      { kind: "button", label: "Vol +", command: "volumeAdd", icon: "volume-2" },
    ],
  },

  "ir-channels": {
    controls: [
      { kind: "button", label: "Ch \u2212", command: "channelSub" },
      { kind: "button", label: "Ch +", command: "channelAdd" },
      { kind: "number", label: "Go to channel", command: "SetChannel", min: 1, max: 9999, advanced: true },
    ],
  },

  "ir-media": {
    controls: [
      { kind: "button", label: "Previous", command: "Previous", icon: "skip-back" },
      { kind: "button", label: "Rewind", command: "Rewind", icon: "rewind", advanced: true },
      { kind: "button", label: "Play", command: "Play", icon: "play" },
      { kind: "button", label: "Pause", command: "Pause", icon: "pause" },
      { kind: "button", label: "Stop", command: "Stop", icon: "square", advanced: true },
      { kind: "button", label: "Fast forward", command: "FastForward", icon: "fast-forward", advanced: true },
      { kind: "button", label: "Next", command: "Next", icon: "skip-forward" },
      { kind: "button", label: "Mute", command: "setMute", icon: "volume-x" },
    ],
  },

  "ir-custom": {
    controls: [{ kind: "customButtons", label: "My buttons" }],
  },

  "ir-extra": {
    controls: [{ kind: "customButtons", label: "Extra buttons", collapsed: true }],
  },
};
