// The demo's sample account: devices, scenes, their statuses and the custom
// infrared buttons the sample remotes would accept. Names are English keys of
// the translation table. Tables keyed by id are Maps, so that no id can reach
// an inherited member.
import type { Device, Scene, StatusRecord } from "./backend";

const physical = (id: string, name: string, type: string, cloud = true): Device => ({
  id,
  name,
  kind: "physical",
  type,
  cloud,
});
const infrared = (id: string, name: string, type: string): Device => ({ id, name, kind: "infrared", type });

export const demoDevices: readonly Device[] = [
  physical("demo-bulb", "Desk Lamp", "Color Bulb"),
  physical("demo-strip", "TV Backlight", "Strip Light"),
  physical("demo-plug", "Coffee Maker", "Plug Mini (US)"),
  physical("demo-relay2", "Garden Lights", "Relay Switch 2PM"),
  physical("demo-bot", "Old Light Switch", "Bot"),
  physical("demo-curtain", "Bedroom Curtain", "Curtain3"),
  physical("demo-lock", "Front Door", "Smart Lock Pro"),
  physical("demo-hub", "Living Room Hub", "Hub 2"),
  physical("demo-meter", "Nursery", "MeterPro(CO2)"),
  physical("demo-contact", "Back Door", "Contact Sensor"),
  physical("demo-leak", "Under the Sink", "Water Detector"),
  physical("demo-purifier", "Air Purifier", "Air Purifier VOC"),
  physical("demo-fan", "Circulator", "Battery Circulator Fan"),
  physical("demo-vacuum", "Robot Vacuum", "Robot Vacuum Cleaner S10"),
  physical("demo-thermo", "Radiator", "Smart Radiator Thermostat"),
  physical("demo-nocloud", "Hallway Plug", "Plug Mini (US)", false),
  physical("demo-unknown", "Brand New Gadget", "Quantum Toaster"),
  infrared("demo-ac", "Bedroom AC", "Air Conditioner"),
  infrared("demo-tv", "Living Room TV", "TV"),
  infrared("demo-speaker", "Soundbar", "Speaker"),
  infrared("demo-irfan", "Ceiling Fan", "Fan"),
  infrared("demo-irlight", "Kitchen Light", "Light"),
  infrared("demo-diy", "HDMI Switch", "DIY Set Top Box"),
  infrared("demo-others", "Fireplace", "Others"),
];

export const demoScenes: readonly Scene[] = [
  { id: "demo-scene-movie", name: "Movie night" },
  { id: "demo-scene-leave", name: "Leaving home" },
];

export const demoStatuses: ReadonlyMap<string, Readonly<StatusRecord>> = new Map([
  ["demo-bulb", { power: "on", brightness: 80, color: "255:180:90", colorTemperature: 3000 }],
  ["demo-strip", { power: "off", brightness: 50, color: "80:120:255" }],
  ["demo-plug", { power: "on", voltage: 120.4, electricCurrent: 830 }],
  ["demo-relay2", { switch1Status: 1, switch2Status: 0, position: 0 }],
  ["demo-bot", { power: "off", battery: 87, deviceMode: "switchMode" }],
  ["demo-curtain", { slidePosition: 0, moving: false, battery: 80, calibrate: true }],
  ["demo-lock", { lockState: "lock", doorState: "close", battery: 64 }],
  ["demo-hub", { temperature: 21.6, humidity: 44, lightLevel: 9 }],
  ["demo-meter", { temperature: 22.1, humidity: 51, CO2: 1320, battery: 100 }],
  ["demo-contact", { openState: "close", moveDetected: false, battery: 60, brightness: "dim" }],
  ["demo-leak", { status: 0, battery: 90 }],
  ["demo-purifier", { power: "on", mode: 2, childLock: 0 }],
  ["demo-fan", { power: "off", mode: "natural", fanSpeed: 40, nightStatus: "off", battery: 72 }],
  ["demo-vacuum", { workingStatus: "ChargeDone", onlineStatus: "online", battery: 100, taskType: "standBy" }],
  ["demo-thermo", { power: "on", mode: 1, temperature: 19.5, battery: 70 }],
  ["demo-unknown", { power: "off", crumbLevel: 3, toastiness: "golden", firmwareChannel: "beta" }],
]);

/** The custom button names each sample remote accepts, compared exactly. */
export const demoCustomButtons: ReadonlyMap<string, ReadonlySet<string>> = new Map([
  ["demo-tv", new Set(["Up", "Down", "Left", "Right", "OK", "Back", "Home", "Netflix"])],
  ["demo-diy", new Set(["HDMI 1", "HDMI 2", "p1"])],
]);
