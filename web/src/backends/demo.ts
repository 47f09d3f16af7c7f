// The demo: the sample account served from memory after short delays, with
// commands changing the sample statuses as the real devices would. No native
// command and no network.
import { translate } from "../i18n";
import type { Backend, CommandBody, DeviceList, StatusRecord } from "./backend";
import { demoCustomButtons, demoDevices, demoScenes, demoStatuses } from "./demo-data";
import { CommandError } from "./errors";

// The page's own copy of the sample statuses: every simulated change lasts
// until the page is loaded again, across leaving and entering the demo.
const statuses = new Map([...demoStatuses].map(([id, status]) => [id, structuredClone(status) as StatusRecord]));

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export class DemoBackend implements Backend {
  readonly isDemo = true;

  async list(): Promise<DeviceList> {
    await wait(250);
    return {
      devices: demoDevices.map((device) => ({ ...device, name: translate(device.name) })),
      scenes: demoScenes.map((scene) => ({ ...scene, name: translate(scene.name) })),
    };
  }

  async status(deviceId: string): Promise<StatusRecord> {
    await wait(120);
    return structuredClone(statuses.get(deviceId) ?? {});
  }

  /** Fails like SwitchBot (3005) for a custom button the remote does not know. */
  async send(deviceId: string, body: CommandBody): Promise<void> {
    await wait(250);
    if (body.commandType === "customize" && !demoCustomButtons.get(deviceId)?.has(body.command)) {
      throw new CommandError("api", "invalid value", 3005);
    }
    console.info("[demo] command", deviceId, body);
    simulateCommand(deviceId, body);
  }

  async runScene(sceneId: string): Promise<void> {
    await wait(300);
    console.info("[demo] scene", sceneId);
  }
}

type Parameter = CommandBody["parameter"];
type Effect = (status: StatusRecord, parameter: Parameter, deviceId: string) => void;

const set =
  (field: string, value: (parameter: Parameter) => unknown): Effect =>
  (status, parameter) => {
    status[field] = value(parameter);
  };
const same = (parameter: Parameter) => parameter;
const fixed = (value: string) => () => value;

// A relay's channels and a curtain's open and closed count as power.
const power =
  (on: boolean): Effect =>
  (status, parameter, deviceId) => {
    if (deviceId === "demo-relay2") status[`switch${String(parameter)}Status`] = on ? 1 : 0;
    else if (deviceId === "demo-curtain") status.slidePosition = on ? 0 : 100;
    else status.power = on ? "on" : "off";
  };

// "0,ff,40" (mode, speed, position) or a bare position.
const position = (parameter: Parameter) => {
  const text = String(parameter);
  return Number(text.slice(text.lastIndexOf(",") + 1));
};

const modeOf = (parameter: Parameter) =>
  typeof parameter === "object" && Object.hasOwn(parameter, "mode") ? parameter.mode : Number(parameter);

// What each command does to the sample status; any other changes nothing.
const effects = new Map<string, Effect>([
  ["turnOn", power(true)],
  ["turnOff", power(false)],
  ["setBrightness", set("brightness", Number)],
  ["setColor", set("color", same)],
  ["setColorTemperature", set("colorTemperature", Number)],
  ["setPosition", set("slidePosition", position)],
  ["lock", set("lockState", fixed("lock"))],
  ["unlock", set("lockState", fixed("unlock"))],
  ["setWindSpeed", set("fanSpeed", Number)],
  ["setWindMode", set("mode", same)],
  ["start", set("workingStatus", fixed("Clearing"))],
  ["startClean", set("workingStatus", fixed("Clearing"))],
  ["dock", set("workingStatus", fixed("GotoChargeBase"))],
  ["pause", set("workingStatus", fixed("Paused"))],
  ["setMode", set("mode", modeOf)],
]);

/** Writes a command's effect into the sample status of the device. */
export function simulateCommand(deviceId: string, { command, parameter }: CommandBody): void {
  let status = statuses.get(deviceId);
  if (status === undefined) {
    status = {};
    statuses.set(deviceId, status);
  }
  effects.get(command)?.(status, parameter, deviceId);
}
